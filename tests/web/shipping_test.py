#!/usr/bin/python3
"""What the web build ships: the font subsets, what the folder's page asks
for before it is ready, and the zip.

usage: shipping_test.py --zip ZIP --fonts DIR --single HTML --site DIR --assets DIR [--date SECONDS]

--date is the commit's time the build took (empty where it had none).
"""

import argparse
import base64
import gzip
import hashlib
import html
import io
import json
import os
import re
import sys
import time
import unittest
import zipfile

from fontTools.ttLib import TTFont

ARGS = None

# The faces, what the page calls them, and words of the licence each one
# carries (from the font packages' copyright files).
FACES = [
    ("li", "jiajian li", "SIL OPEN FONT LICENSE Version 1.1", "LXGW-WenKai-OFL-1.1.txt"),
    ("song", "jiajian song", "ARPHIC PUBLIC LICENSE", "AR-PL-UMing-Arphic-Public-License.txt"),
    ("hei", "jiajian hei", "font embedding exception", "WenQuanYi-Zen-Hei-GPL-2-font-exception.txt"),
]
# Names the SIL Open Font License reserves for the original LXGW WenKai.
RESERVED = ("LXGW", "霞鹜")
NAMING_IDS = {1, 3, 4, 6, 16, 17, 18, 21, 22}

# Texts the program shows that come from the drill, not from the forms: each
# must be drawn by every face that shows it (the feedback and rating in 隶书,
# the problem number and the report in 宋体), and full-width digits and the
# ideographic space an input method types into the boxes (宋体).
SHOWN = {
    "li": "您真棒!请继续出题没关系,请再试试!祝贺您得了满分!请更进一步!请继续努力!二十以内加减法练习出题确定退出",
    "song": "第 12题 您的成绩为: ---- 总计: 正确: 错误: 得分: 0123456789０１２３４５６７８９\u3000继续做题退出第一个数第二个数答案",
    "hei": "+-=作者：电话：E-mail:一百以内加减法练习成绩关于本次练习已结束。重新开始",
}


class Fonts(unittest.TestCase):
    def font(self, face):
        return TTFont(f"{ARGS.fonts}/{face}.woff2")

    def test_subsets_are_woff2_renamed_and_small(self):
        for face, family, _, _ in FACES:
            with self.subTest(face=face):
                font = self.font(face)
                self.assertEqual(font.flavor, "woff2")
                names = font["name"]
                self.assertEqual(names.getDebugName(1), family)
                for record in names.names:
                    if record.nameID in NAMING_IDS:
                        text = record.toUnicode()
                        for reserved in RESERVED:
                            self.assertNotIn(reserved, text, f"name id {record.nameID}")
                self.assertLess(len(font.getGlyphOrder()), 1200, "a subset, not the whole font")

    def test_every_text_shown_has_its_glyphs(self):
        for face, text in SHOWN.items():
            with self.subTest(face=face):
                cmap = self.font(face).getBestCmap()
                missing = sorted({c for c in text if ord(c) not in cmap and c != " "})
                self.assertEqual(missing, [])

    def test_each_face_holds_only_what_it_shows(self):
        # Words only one face shows, kept out of the others' subsets.
        only = {
            "li": "您真棒祝贺满分努力",
            "song": "第数答案",
            "hei": "作者电话关于成绩本次已结束重新开始浏览器磁盘",
        }
        for face, _, _, _ in FACES:
            cmap = self.font(face).getBestCmap()
            for other, words in only.items():
                if other == face:
                    continue
                with self.subTest(face=face, words=words):
                    held = sorted({c for c in words if ord(c) in cmap and c not in SHOWN[face]})
                    self.assertEqual(held, [], f"{face} holds what only {other} shows")

    def test_each_subset_keeps_its_copyright_and_licence_notice(self):
        for face, _, words, _ in FACES:
            with self.subTest(face=face):
                names = self.font(face)["name"]
                self.assertIn("copyright", (names.getDebugName(0) + (names.getDebugName(13) or "")).lower())
                licence = names.getDebugName(13) or ""
                self.assertTrue(licence, "a licence description")


def pointer_png(name):
    """A pointer's image as the folder's style sheet carries it, inlined."""
    import base64

    with open(f"{ARGS.site}/page.css", encoding="utf-8") as f:
        found = re.search(rf'\.pointer-{name} {{ cursor: url\("data:image/png;base64,([^"]+)"\)', f.read())
    return base64.b64decode(found.group(1))


class Pointers(unittest.TestCase):
    def test_each_pointer_png_shows_its_xpm(self):
        from PIL import Image

        for name in ("brush", "pen", "rulers", "exit"):
            with self.subTest(pointer=name):
                # Pillow's own XPM reader, not the build's.
                drawn = Image.open(f"{ARGS.assets}/{name}.xpm").convert("RGBA")
                shipped = Image.open(io.BytesIO(pointer_png(name))).convert("RGBA")
                self.assertEqual(shipped.size, (32, 32))
                self.assertEqual(drawn.size, shipped.size)
                for at, (want, got) in enumerate(zip(drawn.getdata(), shipped.getdata())):
                    visible = want[3] != 0
                    self.assertEqual(got[3] != 0, visible, f"pixel {at % 32},{at // 32}")
                    if visible:
                        self.assertEqual(got[:3], want[:3], f"pixel {at % 32},{at // 32}")


class FirstVisit(unittest.TestCase):
    """What the folder's page asks for before it is ready, and from where."""

    def setUp(self):
        with open(f"{ARGS.site}/index.html", encoding="utf-8") as f:
            self.html = f.read()
        with open(f"{ARGS.site}/page.css", encoding="utf-8") as f:
            self.css = f.read()
        self.head = self.html[:self.html.index("</head>")]

    def later_scripts(self):
        """The scripts ready.js asks for and runs once the page is ready."""
        with open(f"{ARGS.site}/ready.js", encoding="utf-8") as f:
            listed = re.search(r"const SCRIPTS = \[([^\]]*)\]", f.read())
        self.assertIsNotNone(listed, "ready.js names no scripts")
        return re.findall(r"'([^']+)'", listed.group(1))

    def test_the_head_asks_for_the_fonts_and_the_module(self):
        # The three faces and the sheet from the head, while the page is
        # still read: the faces by a script in the head itself (its hash in
        # the policy), the files and families the sheet's rules name too; the
        # start-up's own script, not deferred, once the first window is read:
        # it runs as soon as the sheet is in, waits for the faces, and asks
        # for the module's and the page's scripts.
        self.assertRegex(self.head, r'<link rel="stylesheet" href="page.css">')
        rules = re.findall(r'font-family: "([^"]+)";\s*src: url\("(fonts/[^"]+\.woff2)"\)', self.css)
        self.assertEqual(sorted(rules), sorted((family, f"fonts/{face}.woff2") for face, family, _, _ in FACES))
        scripts = re.findall(r"<script([^>]*)>(.*?)</script>", self.head, re.S)
        self.assertEqual(len(scripts), 1, "one script in the head")
        attributes, text = scripts[0]
        faces = json.loads(html.unescape(re.fullmatch(r' data-faces="([^"]*)"', attributes).group(1)))
        self.assertEqual(sorted((family, url) for family, url, _ in faces), sorted(rules))
        self.assertIn("'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii") + "'",
                      re.search(r'http-equiv="Content-Security-Policy" content="([^"]*)"', self.head).group(1))
        self.assertLess(self.head.index("<script"), self.head.index('<link rel="stylesheet"'))
        body = self.html[len(self.head):]
        self.assertEqual(re.findall(r"<script(?![^>]*application/json)[^>]*>", body),
                         ['<script src="ready.js" data-shape="site">'], "no other script in the markup")
        self.assertLess(body.index("</section>"), body.index('<script src="ready.js"'))
        self.assertEqual(self.later_scripts(), ["jiajian.js", "page.js", "offline.js"])
        # A preload is refused, and logged as an error, where the folder is
        # opened from a disk (ready.js asks for none there); the module
        # fetched its preloaded wasm again.
        self.assertNotIn('rel="preload"', self.html)

    def test_the_first_window_and_the_images_are_in_the_page(self):
        body = self.html[len(self.head):]
        self.assertRegex(body, r'<section class="window" id="about" role="dialog"[^>]*>.*继续</button>')
        images = re.findall(r'url\("([^"]+)"\)', self.css) + re.findall(r'<(?:img|link)[^>]* (?:src|href)="([^"]+)"',
                                                                        self.html)
        fetched = [url for url in images if not url.startswith("data:") and not url.endswith((".woff2", ".css", ".wasm"))]
        self.assertEqual(fetched, [])

    def test_what_a_first_visit_fetches_is_at_most_140_kb_gzip(self):
        wanted = ["index.html"]
        wanted += re.findall(r'<(?:link|script)[^>]* (?:src|href)="(?!data:)([^"]+)"', self.html)
        wanted += re.findall(r'url\("(?!data:)([^"]+)"\)', self.css)
        wanted += self.later_scripts()
        wanted.append("jiajian.wasm")  # which the module asks for
        sent = 0
        for path in sorted(set(wanted)):
            with open(os.path.join(ARGS.site, path), "rb") as f:
                data = f.read()
            # Fonts are compressed already and go as they are; the rest gzip.
            sent += len(data) if path.endswith(".woff2") else len(gzip.compress(data, 9))
        self.assertLessEqual(sent, 140 * 1024, f"{sent / 1024:.1f} KB for {sorted(set(wanted))}")


class Zip(unittest.TestCase):
    def test_both_shapes_and_the_licences(self):
        with zipfile.ZipFile(ARGS.zip) as archive:
            names = archive.namelist()
            top = re.match(r"jiajian-[0-9.]+-web/", names[0]).group(0)
            self.assertTrue(all(n.startswith(top) for n in names))
            self.assertTrue(ARGS.zip.endswith(top.rstrip("/") + ".zip"))
            files = {n[len(top):] for n in names}
            for wanted in ("jiajian.html", "site/index.html", "site/jiajian.js", "site/jiajian.wasm",
                           "site/page.js", "site/page.css", "site/fonts/li.woff2", "site/fonts/song.woff2",
                           "site/fonts/hei.woff2", "site/images/icon-192.png", "site/images/icon-512.png",
                           "licences/jiajian-LICENSE.txt"):
                self.assertIn(wanted, files)
            for _, _, words, licence in FACES:
                with self.subTest(licence=licence):
                    self.assertIn(f"licences/{licence}", files)
                    self.assertIn(f"site/fonts/{licence}", files)
                    self.assertIn(words.lower(), archive.read(top + "licences/" + licence).decode().lower())
            with open(ARGS.single, "rb") as single:
                self.assertEqual(archive.read(top + "jiajian.html"), single.read())

    def test_a_note_in_chinese_on_how_to_open_each_shape(self):
        with zipfile.ZipFile(ARGS.zip) as archive:
            top = archive.namelist()[0].split("/")[0]
            data = archive.read(f"{top}/说明.txt")
        # Notepad on any Windows reads it as UTF-8: a byte-order mark, CRLF.
        self.assertTrue(data.startswith("\ufeff".encode("utf-8")))
        note = data.decode("utf-8-sig")
        self.assertNotIn("\n", note.replace("\r\n", ""))
        for words in ("jiajian.html", "双击", "site", "网站服务器", "index.html", "JavaScript", "WebAssembly"):
            self.assertIn(words, note)
        self.assertIn(top.split("-")[1], note, "the version")

    def test_entries_dated_at_the_commit(self):
        if not ARGS.date:
            self.skipTest("the build had no commit time (neither a checkout nor SOURCE_DATE_EPOCH)")
        # A zip keeps local times to two seconds; the build writes UTC.
        moment = time.gmtime(int(ARGS.date))
        wanted = tuple(moment[:5]) + (moment.tm_sec - moment.tm_sec % 2,)
        with zipfile.ZipFile(ARGS.zip) as archive:
            dates = {info.date_time for info in archive.infolist()}
        self.assertEqual(dates, {wanted})

    def test_the_single_file_needs_no_other_file(self):
        with open(ARGS.single, encoding="utf-8") as f:
            html = f.read()
        # Every reference a browser would follow is a data: URL.
        references = re.findall(r'(?:src|href)\s*=\s*"([^"]*)"|url\("([^"]*)"\)', html)
        outside = [r for pair in references for r in pair if r and not r.startswith("data:") and "'" not in r]
        self.assertEqual(outside, [])
        self.assertNotIn("<script src", html)
        # Nor a service worker or a manifest, which a file:// page cannot have.
        self.assertNotIn("serviceWorker", html)
        self.assertNotIn('rel="manifest"', html)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("zip", "fonts", "single", "site", "assets"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--date", default="")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
