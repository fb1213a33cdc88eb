"""A headless Chromium for the page's tests, and the page in either shape.

Chromium runs with a fresh profile in the build tree, no network services of
its own, and --no-sandbox only as root (it refuses to start as root
otherwise). The folder is served by a local HTTP server on 127.0.0.1 that the
fixture starts and ends, and which records every request; the single file is
opened through file://.
"""

import argparse
import contextlib
import functools
import http.server
import os
import tempfile
import threading
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
WINDOW = (1024, 768)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".woff2": "font/woff2",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
    }

    def do_GET(self):
        self.server.asked.append(self.path)
        held = self.server.held.get(self.path)
        if held is not None:
            held.wait(30)
        super().do_GET()

    def log_message(self, format, *args):
        self.server.requests.append((self.command, self.path, args[1] if len(args) > 1 else ""))


@contextlib.contextmanager
def serve(folder, held=None, asked=None):
    """An HTTP server for folder on a free port; yields (url, requests), the
    requests as answered. A path in held (a threading.Event by path) is
    answered only once its event is set; asked, a list, gets each path as
    it is asked for."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    server.requests = []
    server.held = held or {}
    server.asked = [] if asked is None else asked
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/", server.requests
    finally:
        server.shutdown()
        server.server_close()
        thread.join()


# A Chromium that asks for nothing beyond the page (this machine's network is
# closed) and draws at one device pixel per CSS pixel, in Chinese.
QUIET_FLAGS = (
    "--disable-gpu",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--disable-dev-shm-usage",
    "--force-device-scale-factor=1",
    "--lang=zh-CN",
)


def start_chromium(scratch, flags=(), page_load="normal"):
    """Chromium with a fresh profile; flags are added to the usual ones;
    page_load is the driver's page load strategy ("none": a navigation
    returns at once, and nothing waits for the page to load)."""
    options = webdriver.ChromeOptions()
    options.page_load_strategy = page_load
    options.binary_location = CHROMIUM
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    for flag in (
        "--headless=new",
        *QUIET_FLAGS,
        f"--window-size={WINDOW[0]},{WINDOW[1]}",
        f"--user-data-dir={profile}",
        f"--crash-dumps-dir={scratch}",
        *flags,
    ):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(CHROMEDRIVER, log_path=os.path.join(scratch, "chromedriver.log"))
    driver = webdriver.Chrome(service=service, options=options)
    # The viewport itself must be WINDOW, whatever the browser's own frame takes.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": WINDOW[0], "height": WINDOW[1], "deviceScaleFactor": 1, "mobile": False})
    return driver


def wait_until(driver, condition, timeout=10, message=""):
    return WebDriverWait(driver, timeout, poll_frequency=0.02).until(lambda d: condition(d), message)


def wait_ready(driver):
    wait_until(driver, lambda d: d.execute_script("return document.documentElement.dataset.ready") == "yes",
               message="the page did not get ready")


# ---- input as the pupil's hands give it, through the DevTools protocol ----

def mouse_click(driver, x, y, count=1):
    """One click at (x, y) in CSS pixels of the viewport: the pointer moves
    there, the left button goes down and comes up; count is the click count
    the system would give (2 for the second click of a double click)."""
    for kind, extra in (("mouseMoved", {}), ("mousePressed", {"button": "left", "buttons": 1, "clickCount": count}),
                        ("mouseReleased", {"button": "left", "buttons": 0, "clickCount": count})):
        driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, **extra})


KEYS = {
    "Enter": {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13, "text": "\r"},
    "Space": {"key": " ", "code": "Space", "windowsVirtualKeyCode": 32, "text": " "},
    "Escape": {"key": "Escape", "code": "Escape", "windowsVirtualKeyCode": 27},
}


def hold_key(driver, name, repeats):
    """The key pressed, held down for repeats of the keyboard's auto-repeat,
    and let go."""
    key = KEYS[name]
    for k in range(repeats + 1):
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyDown", "autoRepeat": k > 0, **key})
    up = {name: value for name, value in key.items() if name != "text"}
    driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", **up})


def page_arguments(*folders):
    """The command line of the page's tests: the page as a folder (--site) or
    as one file (--single), a scratch folder of the test's own, and the named
    folders (--assets, --source); returns them and the rest, for unittest."""
    parser = argparse.ArgumentParser()
    shape = parser.add_mutually_exclusive_group(required=True)
    shape.add_argument("--site")
    shape.add_argument("--single")
    parser.add_argument("--scratch", required=True)
    for folder in folders:
        parser.add_argument(f"--{folder}", required=True)
    args, rest = parser.parse_known_args()
    PageCase.args = args
    return args, rest


class PageQueries:
    """What the page shows, asked through the test's own self.js."""

    def text(self, window, name):
        """A control's text: a box's value, any other control's text."""
        return self.js("const e = document.getElementById(arguments[0]);"
                       "return e.tagName === 'INPUT' ? e.value : e.textContent;", f"{window}-{name}")

    def focused(self):
        return self.js("return document.activeElement && document.activeElement.id")

    def active_window(self):
        """The window that takes input: the one dialog not inert."""
        return self.js("const w = [...document.querySelectorAll('section[role=dialog]')]"
                       ".filter(e => !e.inert); return w.length === 1 ? w[0].id : w.map(e => e.id).join(',')")

    def open_windows(self):
        return self.js("return [...document.querySelectorAll('section[role=dialog]')].map(e => e.id)")


class PageCase(PageQueries, unittest.TestCase):
    """One Chromium for the class, the page in it served as a folder by a
    local HTTP server (the requests it answered in cls.requests) or opened as
    one file; the command line is page_arguments'."""

    args = None

    @classmethod
    def setUpClass(cls):
        args = PageCase.args
        os.makedirs(args.scratch, exist_ok=True)
        cls.driver = start_chromium(args.scratch)
        cls.server = None
        if args.site:
            cls.server = serve(args.site)
            cls.url, cls.requests = cls.server.__enter__()
        else:
            cls.url, cls.requests = "file://" + os.path.abspath(args.single), []

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        if cls.server:
            cls.server.__exit__(None, None, None)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)
