#!/usr/bin/python3
"""The page where it is installed, taken offline, locked down or cannot run,
in headless Chromium.

usage: install_test.py (--site DIR | --single FILE) --scratch DIR --source DIR --assets DIR [unittest arguments]

--source is the folder of the page's sources (windows/web), whose offline.py
writes a folder's service worker: the update test makes a new build of a
copy of the folder with it. Each test starts a Chromium of its own, with a
fresh profile, so no service worker or cache carries over from another test.
"""

import json
import os
import shutil
import sys
import threading
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import browser

ARGS = None

# The client area of every window, in CSS pixels from the page's top-left.
FRAME = (99, 90, 428, 315)
PRAISE = "您真棒!请继续出题"
NOTICE_SCRIPT = "这个练习需要打开 JavaScript。"


def offline_module():
    sys.path.insert(0, ARGS.source)
    import offline
    return offline


def contrast(a, b):
    """The WCAG contrast ratio of two "rgb(r, g, b)" colours."""
    def luminance(colour):
        channels = [int(c) / 255 for c in colour[colour.index("(") + 1:colour.index(")")].split(",")[:3]]
        linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


class BrowserTest(unittest.TestCase):
    flags = ()
    page_load = "normal"

    def setUp(self):
        self.scratch = os.path.join(ARGS.scratch, self.id().split(".")[-1])
        shutil.rmtree(self.scratch, ignore_errors=True)
        os.makedirs(self.scratch)
        self.d = browser.start_chromium(self.scratch, self.flags, self.page_load)
        self.addCleanup(self.d.quit)

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def js_async(self, script, *args):
        """A script whose last argument, done, is called with its result."""
        return self.d.execute_async_script(script, *args)

    def wait(self, condition, message, timeout=10):
        browser.wait_until(self.d, lambda d: condition(), timeout=timeout, message=message)

    def keys(self, *keys):
        ActionChains(self.d).send_keys(*keys).perform()

    def node(self, selector):
        """A node of the page for the DevTools protocol's DOM and CSS
        commands (a node found earlier is no longer known after this)."""
        self.d.execute_cdp_cmd("DOM.enable", {})
        self.d.execute_cdp_cmd("CSS.enable", {})
        root = self.d.execute_cdp_cmd("DOM.getDocument", {"depth": -1, "pierce": True})["root"]["nodeId"]
        return self.d.execute_cdp_cmd("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]

    def style(self, node):
        styles = self.d.execute_cdp_cmd("CSS.getComputedStyleForNode", {"nodeId": node})["computedStyle"]
        return {s["name"]: s["value"] for s in styles}

    def drawn_in(self, node):
        """The fonts a node's text is drawn in, by family."""
        return [f["familyName"] for f in self.d.execute_cdp_cmd("CSS.getPlatformFontsForNode", {"nodeId": node})["fonts"]]

    def faces(self, which="f.status === 'loaded'"):
        """The page's faces (document.fonts) that which holds for, by family."""
        return self.js(f"return [...document.fonts].filter(f => {which})"
                       ".map(f => f.family.replace(/[\"']/g, '')).sort()")

    def served(self, folder, **how):
        """folder over a local HTTP server for the rest of the test (how as
        browser.serve takes it); gives its address."""
        server = browser.serve(folder, **how)
        url, _ = server.__enter__()
        self.addCleanup(server.__exit__, None, None, None)
        return url, server

    def site_copy(self):
        copy = os.path.join(self.scratch, "site")
        shutil.copytree(ARGS.site, copy)
        return copy

    def page_url(self):
        if ARGS.site:
            return self.served(ARGS.site)[0]
        return "file://" + os.path.abspath(ARGS.single)

    def loading(self):
        """The text where 正在加载…… stood, and whether it is said at once (an alert)."""
        return self.js("const e = document.getElementById('loading');"
                       "return e ? [e.textContent, e.getAttribute('role')] : null")

    def severe_logs(self):
        return [e["message"] for e in self.d.get_log("browser") if e["level"] == "SEVERE"]

    def short_run(self):
        """With keys: 继续, 出题, the right answer, 确定; the praise must show."""
        self.keys(Keys.SPACE)
        self.wait(lambda: self.js("return !!document.getElementById('SF')"), "the practice window did not open")
        self.keys(Keys.TAB, Keys.SPACE)
        first, sign, second = (self.js(f"return document.getElementById('SF-{n}')[arguments[0]]", p)
                               for n, p in (("Text1", "value"), ("Label1", "textContent"), ("Text2", "value")))
        answer = int(first) + int(second) if sign == "+" else int(first) - int(second)
        self.keys(str(answer), Keys.TAB, Keys.SPACE)
        self.assertEqual(self.js("return document.getElementById('SF-Label7').textContent"), PRAISE)


# ---- the folder on a server: offline and installed -----------------------

class Offline(BrowserTest):
    def controlled(self):
        return self.js("return !!navigator.serviceWorker.controller")

    def caches(self):
        """Each cache's name and the addresses it holds."""
        return self.js_async(
            "const done = arguments[arguments.length - 1];"
            "caches.keys().then(names => Promise.all(names.map(name => caches.open(name)"
            ".then(cache => cache.keys()).then(requests => [name, requests.map(r => r.url).sort()]))))"
            ".then(done, e => done(String(e)))")

    def worker_settled(self):
        """No worker installing, waiting or activating: an update is in place or has failed."""
        return self.js_async(
            "const done = arguments[arguments.length - 1];"
            "navigator.serviceWorker.getRegistration().then(r => done(!!r && !r.installing && !r.waiting"
            " && !!r.active && r.active.state === 'activated'))")

    def update(self):
        """Asks the browser to look for a new worker now, and waits until it is done with it."""
        self.js_async("const done = arguments[arguments.length - 1];"
                      "navigator.serviceWorker.getRegistration().then(r => r.update()).then(() => done(), () => done())")
        self.wait(self.worker_settled, "the new service worker neither took over nor failed")

    def reload_offline(self, url):
        """The page again with its server stopped and the browser's HTTP cache off."""
        self.d.execute_cdp_cmd("Network.enable", {})
        self.d.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        self.d.get(url)
        browser.wait_ready(self.d)

    def body_background(self):
        return self.js("return getComputedStyle(document.body).backgroundColor")

    def test_a_reload_with_the_server_stopped_is_served_by_the_worker(self):
        folder = self.site_copy()
        url, server = self.served(folder)
        self.d.get(url)
        browser.wait_ready(self.d)
        self.wait(self.controlled, "no service worker took over on the first visit")
        # One cache, named by the build, holding the folder's own files.
        files = sorted(url + path for path in offline_module().site_files(folder))
        name = "jiajian-" + offline_module().build(folder)["name"]
        self.assertEqual(self.caches(), [[name, files]])

        server.__exit__(None, None, None)
        for address in (url, url + "index.html"):
            with self.subTest(address=address):
                self.reload_offline(address)
                self.assertTrue(self.controlled())
                self.short_run()
                self.assertEqual(self.faces(), ["jiajian hei", "jiajian li", "jiajian song"])
        self.assertEqual(self.severe_logs(), [])

    def test_a_new_build_replaces_the_old_one_whole(self):
        folder = self.site_copy()
        url, server = self.served(folder)
        self.d.get(url)
        browser.wait_ready(self.d)
        self.wait(self.controlled, "no service worker took over on the first visit")
        old = self.caches()
        old_background = self.body_background()

        # The new build: another page.css, and the worker written for it.
        css = os.path.join(folder, "page.css")
        with open(css, encoding="utf-8") as f:
            old_css = f.read()
        new_css = old_css + "body { background: rgb(1, 2, 3); }\n"
        with open(css, "w", encoding="utf-8") as f:
            f.write(new_css)
        offline_module().write_worker(folder, os.path.join(ARGS.source, "sw.js"))
        new_name = "jiajian-" + offline_module().build(folder)["name"]

        # A server caught halfway: the new worker, but the old page.css. The
        # check fails and the old build stays whole.
        with open(css, "w", encoding="utf-8") as f:
            f.write(old_css)
        self.update()
        self.assertEqual(self.caches(), old)
        self.d.get(url)
        browser.wait_ready(self.d)
        self.assertEqual(self.body_background(), old_background)

        # The whole new build: it takes over and the old cache is gone.
        with open(css, "w", encoding="utf-8") as f:
            f.write(new_css)
        self.update()
        caches = self.caches()
        self.assertEqual([name for name, _ in caches], [new_name])
        self.d.get(url)
        browser.wait_ready(self.d)
        self.assertEqual(self.body_background(), "rgb(1, 2, 3)")
        server.__exit__(None, None, None)
        self.reload_offline(url)
        self.assertEqual(self.body_background(), "rgb(1, 2, 3)", "offline, the new build is served")
        self.short_run()


class Manifest(BrowserTest):
    def test_the_folder_installs_as_an_app(self):
        url, _ = self.served(ARGS.site)
        self.d.get(url)
        browser.wait_ready(self.d)
        got = self.d.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(got["url"], url + "manifest.webmanifest")
        self.assertEqual(got["errors"], [])
        written = json.loads(got["data"])
        self.assertEqual(written["lang"], "zh-CN")
        self.assertEqual(written["short_name"], "加减")
        manifest = got["manifest"]
        self.assertEqual(manifest["name"], "二十以内加减法练习")
        self.assertEqual(manifest["display"], "kStandalone")
        self.assertEqual(manifest["startUrl"], url)
        self.assertEqual(manifest["scope"], url)
        self.assertEqual(self.d.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])

        # The icons, at the sizes they claim, show the program's icon.
        from PIL import Image, ImageChops, ImageStat
        program = Image.open(os.path.join(ARGS.assets, "icon-256.png")).convert("RGBA")
        icons = {icon["sizes"]: icon["url"] for icon in manifest["icons"]}
        self.assertEqual(sorted(icons), ["192x192", "512x512"])
        for sizes, address in icons.items():
            with self.subTest(icon=sizes):
                self.assertTrue(address.startswith(url))
                image = Image.open(os.path.join(ARGS.site, address[len(url):])).convert("RGBA")
                self.assertEqual("%dx%d" % image.size, sizes)
                difference = ImageChops.difference(image.resize((64, 64), Image.LANCZOS), program.resize((64, 64), Image.LANCZOS))
                self.assertLess(max(ImageStat.Stat(difference).mean), 4, "the program's icon")


# ---- where the page cannot run --------------------------------------------

class NoWasm(BrowserTest):
    # A browser without a JIT, as locked-down browsers are: no WebAssembly.
    flags = ("--js-flags=--jitless",)

    def test_says_why_and_what_to_do_at_once(self):
        self.d.get(self.page_url())
        # Said while the page loads: the load has ended, and the text is there.
        self.assertEqual(self.js("return typeof WebAssembly"), "undefined")
        text, role = self.loading()
        self.assertEqual(role, "alert")
        for words in ("WebAssembly", "换一个浏览器"):
            self.assertIn(words, text)
        self.assertIsNone(self.js("return document.documentElement.dataset.ready"))
        self.assertEqual(self.js("return document.querySelectorAll('section[role=dialog]').length"), 0)


class ModuleFails(BrowserTest):
    def test_a_folder_whose_module_does_not_load(self):
        cases = [  # what is wrong with the folder on the server
            ("no jiajian.wasm", lambda folder: os.remove(os.path.join(folder, "jiajian.wasm"))),
            ("no jiajian.js", lambda folder: os.remove(os.path.join(folder, "jiajian.js"))),
            ("jiajian.wasm is not wasm", lambda folder: open(os.path.join(folder, "jiajian.wasm"), "wb").write(b"<html>")),
        ]
        for case, spoil in cases:
            with self.subTest(case=case):
                folder = os.path.join(self.scratch, case.replace(" ", "-"))
                shutil.copytree(ARGS.site, folder)
                spoil(folder)
                url, _ = self.served(folder)
                self.d.get(url)
                self.wait(lambda: (self.loading() or [None, None])[1] == "alert", "no message")
                text = self.loading()[0]
                for words in ("刷新", "jiajian.html"):
                    self.assertIn(words, text)
                self.assertIsNone(self.js("return document.documentElement.dataset.ready"))


class SlowServer(BrowserTest):
    page_load = "none"  # the page is looked at while it is still loading

    def test_the_faces_are_asked_for_before_the_sheet_is_in(self):
        # A server slow to send the sheet: the three faces are on their way
        # meanwhile, and the page gets ready once it has come.
        sheet, asked = threading.Event(), []
        url, _ = self.served(ARGS.site, held={"/page.css": sheet}, asked=asked)
        fonts = {"/fonts/li.woff2", "/fonts/song.woff2", "/fonts/hei.woff2"}
        self.d.get(url + "index.html")
        try:
            self.wait(lambda: fonts <= set(asked), f"the faces were not asked for while the sheet was held: {asked}")
            self.assertIsNone(self.js("return document.documentElement.dataset.ready"))
        finally:
            sheet.set()
        browser.wait_ready(self.d)
        self.assertEqual(self.js("return document.activeElement.id"), "about-Command1")
        # Each face loaded once: the sheet's rules for the same files are not
        # loaded besides, then or once the page has drawn its windows.
        self.wait(lambda: self.js("return document.documentElement.dataset.started") == "yes", "the module did not start")
        self.assertEqual(self.faces("f.status !== 'unloaded'"), ["jiajian hei", "jiajian li", "jiajian song"])


class FromDisk(BrowserTest):
    def test_the_folder_opened_from_a_disk_points_to_the_single_file(self):
        self.d.get("file://" + os.path.abspath(os.path.join(ARGS.site, "index.html")))
        text, role = self.loading()
        self.assertEqual(role, "alert")
        self.assertIn("jiajian.html", text)
        self.assertIsNone(self.js("return document.documentElement.dataset.ready"))
        self.assertEqual(self.drawn_in(self.node("#loading")), ["jiajian hei"], "the words in the page's 黑体")
        # Nothing is tried that a file:// page cannot have: no module, no
        # manifest, no service worker, so no error either.
        self.assertIsNone(self.js("return document.querySelector('link[rel=manifest]')"))
        self.assertEqual(self.js("return performance.getEntriesByType('resource').map(e => e.name)"
                                 ".filter(n => /\\.(wasm|webmanifest)$|sw\\.js$/.test(n))"), [])
        self.assertEqual(self.severe_logs(), [])


class NoScript(BrowserTest):
    def test_the_notice_alone_and_readable(self):
        self.d.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        self.d.get(self.page_url())
        # What is on the screen, as the accessibility tree has it.
        nodes = self.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        texts = [n["name"]["value"] for n in nodes
                 if n.get("role", {}).get("value") == "StaticText" and not n.get("ignored")]
        self.assertEqual(len(texts), 1, texts)
        self.assertTrue(texts[0].startswith(NOTICE_SCRIPT), texts)
        self.assertEqual(self.style(self.node("#loading"))["display"], "none")
        notice = self.node(".notice")
        style = self.style(notice)
        self.assertGreaterEqual(contrast(style["color"], style["background-color"]), 7, style)
        self.assertEqual(self.drawn_in(notice), ["jiajian hei"], "the notice in the page's 黑体")
        # Drawn so: its box on the screen in its own background.
        box = self.d.execute_cdp_cmd("DOM.getBoxModel", {"nodeId": notice})["model"]["content"]
        from PIL import Image
        path = os.path.join(self.scratch, "notice.png")
        self.d.save_screenshot(path)
        image = Image.open(path).convert("RGB")
        self.assertEqual("rgb(%d, %d, %d)" % image.getpixel((int(box[0]) + 1, int(box[1]) + 1)), style["background-color"])


# ---- what the page allows --------------------------------------------------

# What injected code tries, and the directive of the page's policy that stops
# it. Each try would push its name onto window.marks if it ran. 127.0.0.1:9
# stands for anywhere else; nothing is sent there.
ELSEWHERE = "http://127.0.0.1:9/"
INJECTIONS = [
    ("inline script", "script-src-elem",
     "const s = document.createElement('script'); s.textContent = 'window.marks.push(\"inline script\")';"
     "document.body.append(s);"),
    ("script from elsewhere", "script-src-elem",
     f"const s = document.createElement('script'); s.src = '{ELSEWHERE}x.js'; document.body.append(s);"),
    ("event handler attribute", "script-src-attr",
     "const b = document.createElement('button'); b.setAttribute('onclick', 'window.marks.push(\"handler\")');"
     "document.body.append(b); b.click(); b.remove();"),
    # The page's own code runs these, later: not the test driver's evaluation.
    ("eval", "script-src",
     "setTimeout(() => { try { eval('window.marks.push(\"eval\")'); } catch (e) {} }, 0);"),
    ("new Function", "script-src",
     "setTimeout(() => { try { new Function('window.marks.push(\"new Function\")')(); } catch (e) {} }, 0);"),
    ("inline style", "style-src-elem",
     "const s = document.createElement('style'); s.textContent = 'body { --marked: 1; }'; document.head.append(s);"),
    ("base", "base-uri", f"const b = document.createElement('base'); b.href = '{ELSEWHERE}'; document.head.append(b);"),
    ("object", "object-src",
     f"const o = document.createElement('object'); o.data = '{ELSEWHERE}x'; document.body.append(o);"),
    ("form", "form-action",
     f"const f = document.createElement('form'); f.method = 'post'; f.action = '{ELSEWHERE}';"
     "document.body.append(f); f.submit();"),
    ("frame", "frame-src",
     f"const i = document.createElement('iframe'); i.src = '{ELSEWHERE}'; document.body.append(i);"),
    ("fetch elsewhere", "connect-src", f"fetch('{ELSEWHERE}').catch(() => {{}});"),
    ("image from elsewhere", "img-src", f"new Image().src = '{ELSEWHERE}x.png';"),
]


class Policy(BrowserTest):
    def test_only_the_pages_own_code_runs(self):
        url = self.page_url()
        self.d.get(url)
        browser.wait_ready(self.d)
        self.js("window.marks = []; window.blocked = [];"
                "document.addEventListener('securitypolicyviolation', e => window.blocked.push(e.effectiveDirective));")
        for name, _, script in INJECTIONS:
            self.js(script)
        wanted = {directive for _, directive, _ in INJECTIONS}
        self.wait(lambda: wanted <= set(self.js("return window.blocked")),
                  "not every injection was blocked by the policy")
        self.assertEqual(self.js("return window.marks"), [])
        self.assertEqual(self.js("return getComputedStyle(document.body).getPropertyValue('--marked')"), "")
        self.assertEqual(self.js("return location.href"), url, "the form was not sent")
        # The page's own scripts and its WebAssembly still run under it.
        self.short_run()


class Boxes(BrowserTest):
    def test_the_boxes_ask_for_digits_and_take_any_text(self):
        self.d.get(self.page_url())
        browser.wait_ready(self.d)
        self.keys(Keys.SPACE)
        self.wait(lambda: self.js("return !!document.getElementById('SF')"), "the practice window did not open")
        for box in ("Text1", "Text2", "Text3"):
            with self.subTest(box=box):
                self.assertEqual(self.js("const e = document.getElementById(arguments[0]);"
                                         "return [e.type, e.getAttribute('inputmode')]", "SF-" + box),
                                 ["text", "numeric"])
        self.keys(Keys.TAB, Keys.SPACE)
        first, sign, second = (self.js(f"return document.getElementById('SF-{n}')[arguments[0]]", p)
                               for n, p in (("Text1", "value"), ("Label1", "textContent"), ("Text2", "value")))
        answer = int(first) + int(second) if sign == "+" else int(first) - int(second)
        # As an input method commits it: full-width digits and letters after
        # them; the drill reads the number at the start.
        typed = "".join(chr(ord(c) - ord("0") + 0xFF10) for c in str(answer)) + "ab"
        self.d.execute_cdp_cmd("Input.insertText", {"text": typed})
        self.assertEqual(self.js("return document.getElementById('SF-Text3').value"), typed)
        self.keys(Keys.TAB, Keys.SPACE)
        self.assertEqual(self.js("return document.getElementById('SF-Label7').textContent"), PRAISE)


def main():
    global ARGS
    ARGS, rest = browser.page_arguments("source", "assets")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
