#!/usr/bin/python3
"""Writes, for each face, the characters the page shows in it, for the font subsets.

A face shows the texts of the controls drawn in it: their texts in the forms
and every text the drill writes into them (page_data.js finds those by
driving the drill), and the report lines in the windows' own font. The text
boxes show whatever is typed, so their face holds printable ASCII, the
full-width forms and the ideographic space a Chinese input method types.
The page draws the caption bars, the taskbar, its notices and the ended
screen in 黑体 (page.css), so that face holds the captions and the page's
own texts (every character of the given page files, and printable ASCII for
the file names the notices give); 正在加载…… is in the page's body face.

usage: font_text.py FORMS.json TEXTS.json OUT_DIR PAGE_FILE...
writes OUT_DIR/characters-FACE.txt for li, song and hei
"""

import json
import os
import re
import sys

FACES = ("li", "song", "hei")
CHROME_FACE = "hei"  # caption bars, taskbar, notices, the ended screen (page.css)
BODY_FACE = "song"  # the page's body, where 正在加载…… shows (page.css)
ASCII = {chr(c) for c in range(0x20, 0x7F)}
TYPED = ASCII | {chr(c) for c in range(0xFF01, 0xFF5F)} | {"\u3000"}  # full-width forms, ideographic space


def shown(text):
    return {c for c in text if c.isprintable()}


def characters(forms, texts, page_files):
    faces = {face: set() for face in FACES}
    default = forms["windowDefaultFont"]["face"]

    def face_of(font):
        return default if font["face"] == "default" else font["face"]

    for name, form in forms["forms"].items():
        faces[CHROME_FACE] |= shown(form["caption"])
        drill = texts.get(name, {})
        for control in form["controls"]:
            chars = faces[face_of(control["font"])]
            chars |= shown(control["text"])
            for text in drill.get(control["name"], []):
                chars |= shown(text)
            if control["kind"] == "textbox":
                chars |= TYPED
        for line in drill.get("report", []):
            faces[default] |= shown(line)
    for path in page_files:
        with open(path, encoding="utf-8") as source:
            text = source.read()
        faces[CHROME_FACE] |= {c for c in text if ord(c) > 0x7F and c.isprintable()} | ASCII
        loading = re.search(r'<p id="loading">([^<]*)</p>', text)
        if loading:
            faces[BODY_FACE] |= shown(loading.group(1))
    return {face: "".join(sorted(chars)) for face, chars in faces.items()}


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        forms = json.load(f)
    with open(argv[2], encoding="utf-8") as f:
        texts = json.load(f)
    for face, text in characters(forms, texts, argv[4:]).items():
        with open(os.path.join(argv[3], f"characters-{face}.txt"), "w", encoding="utf-8") as out:
            out.write(text)


if __name__ == "__main__":
    main(sys.argv)
