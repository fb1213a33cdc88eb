#!/usr/bin/python3
"""Times the browser face from navigation to its first window, beside a floor page.

The page (the folder served over HTTP, and the single file through file://)
is ready when its three fonts are loaded and 关于 is shown, fitted to the
viewport, with 继续 focused: it then sets data-ready="yes" on <html>. Its
module may come later (what the pupil does meanwhile is held for it); once
the module has started, the page sets data-started="yes", printed as a
figure of its own (the page works). The floor page (web_floor.html) is
the least page that shows the same window: the same three subset fonts, one
static about window, no module; it sets data-ready the same way. It is
also loaded as a single file made as large as the page's own by a comment
after it, which shows what reading that many bytes costs a file:// page
before any of it is parsed. Every load is a first visit in a headless
Chromium of its own (a fresh profile, the cache off, no service worker
yet): a second load in the same browser would reuse its renderer, its
compiled code and the folder's service worker, and hide what a pupil's
first visit costs. A script added before every document
records the moment data-ready appears and the frame after it, and the
moment data-started appears, in milliseconds from the start of navigation.

Also prints the bytes a first visit fetches, gzip-compressed as a web server
would send them, for the folder and the single file.

    /usr/bin/python3 bench/web_startup.py [--build build/web] [--runs 20] [--raw]

Needs a `cmake --build --preset web` first, Debian's chromium,
chromium-driver and python3-selenium. Writes only into the build tree.
"""

import argparse
import base64
import contextlib
import functools
import gzip
import html
import http.server
import os
import re
import statistics
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
FACES = ("li", "song", "hei")

# Added before every document: when <html> gets data-ready, note the time
# and the time of the next frame (two animation frames later the first one
# drawn with it has been produced); when it gets data-started, that time.
RECORDER = """
(() => {
  const bench = (window.__bench = {});
  const seen = () => {
    const root = document.documentElement;
    if (bench.started === undefined && root.dataset.started === 'yes') bench.started = performance.now();
    if (bench.ready !== undefined || root.dataset.ready !== 'yes') return false;
    bench.ready = performance.now();
    bench.fetched = performance.getEntriesByType('resource').map((e) => e.name);
    requestAnimationFrame(() => requestAnimationFrame(() => { bench.painted = performance.now(); }));
    return true;
  };
  new MutationObserver(seen).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-ready', 'data-started'] });
})();
"""


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".woff2": "font/woff2",
        ".js": "text/javascript",
    }

    def log_message(self, format, *args):
        pass


@contextlib.contextmanager
def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield server
    finally:
        server.shutdown()
        server.server_close()
        thread.join()


def credits(build):
    """The about window's credit lines this build was configured with."""
    values = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            m = re.match(r"JIAJIAN_(AUTHOR|MAKER|PHONE|EMAIL):STRING=(.*)$", line.rstrip("\n"))
            if m:
                values[m.group(1).lower()] = m.group(2)
    return values


def font_faces(url_of):
    return "".join(
        f'@font-face {{ font-family: "jiajian {face}"; src: url("{url_of(face)}") format("woff2"); }}\n'
        for face in FACES)


def make_floor(build, site, page_single, out):
    """The floor page as a folder (fonts beside it), as one file (fonts
    inlined), and as that file made as large as the page's single file."""
    with open(os.path.join(HERE, "web_floor.html"), encoding="utf-8") as f:
        template = f.read()
    for key, value in credits(build).items():
        template = template.replace(f"@{key}@", html.escape(value))
    folder = os.path.join(out, "floor")
    os.makedirs(os.path.join(folder, "fonts"), exist_ok=True)
    fonts = {}
    for face in FACES:
        with open(os.path.join(site, "fonts", face + ".woff2"), "rb") as f:
            fonts[face] = f.read()
        with open(os.path.join(folder, "fonts", face + ".woff2"), "wb") as f:
            f.write(fonts[face])
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(template.replace("@fonts@", font_faces(lambda face: f"fonts/{face}.woff2")))
    single = os.path.join(out, "floor.html")
    floor = template.replace("@fonts@", font_faces(
        lambda face: "data:font/woff2;base64," + base64.b64encode(fonts[face]).decode("ascii")))
    with open(single, "w", encoding="utf-8") as f:
        f.write(floor)
    # The same, as many bytes as the page's single file: a comment after the
    # page makes up the difference.
    padded = os.path.join(out, "floor-padded.html")
    with open(page_single, "rb") as f:
        missing = len(f.read()) - len(floor.encode("utf-8"))
    with open(padded, "w", encoding="utf-8") as f:
        f.write(floor + ("\n<!--" + "x" * (missing - 8) + "-->" if missing > 8 else ""))
    return folder, single, padded


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1024,768",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": RECORDER})
    return driver


def load(driver, url, module):
    """The page's times: ready, drawn, and (with a module) started; a build
    whose page is ready only once its module has started says nothing of it."""
    driver.get("about:blank")
    driver.get(url)
    WebDriverWait(driver, 30, poll_frequency=0.01).until(
        lambda d: d.execute_script("return window.__bench && window.__bench.painted !== undefined"))
    if module:
        with contextlib.suppress(TimeoutException):
            WebDriverWait(driver, 3, poll_frequency=0.01).until(
                lambda d: d.execute_script("return window.__bench.started !== undefined"))
    return driver.execute_script("const b = window.__bench; return [b.ready, b.painted, b.started === undefined ? null : b.started]")


def first_visit(out, url, module=True):
    """One load in a Chromium of its own; gives (ready, painted, started,
    browser version, the URLs the page had fetched when it was ready)."""
    with tempfile.TemporaryDirectory(dir=out, prefix="profile-") as profile:
        driver = browser(profile)
        try:
            ready, painted, started = load(driver, url, module)
            fetched = driver.execute_script("return window.__bench.fetched")
            return ready, painted, started, driver.capabilities.get("browserVersion", "?"), fetched
        finally:
            driver.quit()


def wire_bytes(paths):
    """Bytes as sent with gzip, file by file (already-compressed fonts and
    images are sent as they are)."""
    raw = packed = 0
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(data) if path.endswith((".woff2", ".png")) else len(gzip.compress(data, 9))
    return raw, packed


def summary(values):
    return f"{statistics.median(values):7.1f} {min(values):7.1f} {max(values):7.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build", "web"))
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--warm-up", type=int, default=2)
    parser.add_argument("--raw", action="store_true", help="print every load's figures")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    site = os.path.join(build, "site")
    single = os.path.join(build, "jiajian.html")
    for path in (os.path.join(site, "index.html"), single):
        if not os.path.exists(path):
            sys.exit(f"web_startup: no {path}: cmake --preset web && cmake --build --preset web first")

    out = os.path.join(build, "bench-web")
    os.makedirs(out, exist_ok=True)
    floor_folder, floor_single, floor_padded = make_floor(build, site, single, out)

    with serve(site) as page_server, serve(floor_folder) as floor_server:
        pages = {
            "page, folder over HTTP": f"http://127.0.0.1:{page_server.server_port}/index.html",
            "floor, folder over HTTP": f"http://127.0.0.1:{floor_server.server_port}/index.html",
            "page, single file (file://)": "file://" + single,
            "floor, single file (file://)": "file://" + floor_single,
            "floor as large as the page": "file://" + floor_padded,
        }
        times = {name: ([], [], []) for name in pages}
        for run in range(args.warm_up + args.runs):
            for name, url in pages.items():  # interleaved, so a busy moment hits all alike
                ready, painted, started, version, _ = first_visit(out, url, name.startswith("page"))
                if run >= args.warm_up:
                    times[name][0].append(ready)
                    times[name][1].append(painted)
                    if started is not None:
                        times[name][2].append(started)
                    if args.raw:
                        print(f"{name:30} run {run - args.warm_up + 1:3}: ready {ready:7.1f} ms, "
                              f"drawn {painted:7.1f} ms" + ("" if started is None else f", started {started:7.1f} ms"))
        top = f"http://127.0.0.1:{page_server.server_port}/"
        fetched = ["index.html"] + sorted({url[len(top):].split("?")[0].split("#")[0]
                                           for url in first_visit(out, top + "index.html")[4] if url.startswith(top)})

    print(f"Chromium {version}, headless, each load a first visit in a browser of its own; {args.runs} loads "
          f"of each after {args.warm_up} untimed; ms from navigation start")
    print(f"{'':30} {'ready: median    min     max':28}   {'drawn: median    min     max':28}"
          f"   {'module started: median  min     max'}")
    for name, (ready, painted, started) in times.items():
        print(f"{name:30} {summary(ready):>28}   {summary(painted):>28}   " + (f"{summary(started):>28}" if started else ""))
    for shape in ("folder over HTTP", "single file (file://)"):
        page = statistics.median(times[f"page, {shape}"][1])
        floor = statistics.median(times[f"floor, {shape}"][1])
        page_ready = statistics.median(times[f"page, {shape}"][0])
        floor_ready = statistics.median(times[f"floor, {shape}"][0])
        print(f"page against floor, {shape}: ready {page_ready / floor_ready:.2f}x ({page_ready - floor_ready:+.1f} ms), "
              f"drawn {page / floor:.2f}x ({page - floor:+.1f} ms) (medians)")
    page_ready = statistics.median(times["page, single file (file://)"][0])
    floor_ready = statistics.median(times["floor as large as the page"][0])
    print(f"page against the floor as large as it, single file: ready {page_ready / floor_ready:.2f}x "
          f"({page_ready - floor_ready:+.1f} ms) (medians)")

    to_ready = [p for p in (os.path.join(site, path) for path in fetched) if os.path.isfile(p)]
    everything = [os.path.join(root, f) for root, _, files in os.walk(site) for f in files]
    floor_files = [os.path.join(root, f) for root, _, files in os.walk(floor_folder) for f in files]
    print("bytes (raw / on the wire with gzip):")
    for name, paths in (("folder, fetched to ready", to_ready), ("folder, every file", everything),
                        ("single file", [single]), ("floor folder", floor_files),
                        ("floor single file", [floor_single])):
        raw, packed = wire_bytes(paths)
        print(f"  {name:26} {raw / 1024:8.1f} KB / {packed / 1024:8.1f} KB")
    print("  fetched: " + " ".join(os.path.relpath(p, site) for p in to_ready))


if __name__ == "__main__":
    main()
