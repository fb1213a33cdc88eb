#!/usr/bin/python3
"""Puts the browser face together in its two shapes, and the zip of both.

  site/          index.html with the module and the fonts beside it, for any
                 web server, with a web app manifest and a service worker
                 that keeps the folder for offline use;
  jiajian.html   one file with everything inlined as data: URLs (browsers
                 refuse to fetch a .wasm or a font beside a file:// page);
  jiajian-<version>-web.zip   both, with the program's and the fonts'
                 licences and a note in Chinese on how to open them, its
                 entries dated at the commit.

So that a first visit is ready soon after its fonts are in, the first
window (关于) is written into the page as markup from the forms, the forms
themselves (jj_forms, as the build ran it: page_data.js) and the images are
in the page, and the folder's head asks for the three faces (faces.js,
inline) and the sheet while the page is still being read. The start-up's
own small script (ready.js) follows the first window: it runs as soon as
the sheet is in, waits for the faces (in the single file, asks for them),
gives the first window's first control the focus once they are in and
marks the page ready; the module's script and page.js run after that.

Each shape carries a content security policy that lets only its own scripts
run (the folder's files, or the single file's inline scripts by their
hashes) and WebAssembly compile, and loads nothing from elsewhere.

usage: assemble.py --source DIR --module JS --wasm WASM --single-module JS
                   --forms JSON --fonts DIR --pointers DIR --assets DIR
                   --icons DIR --licences DIR --site DIR --single HTML
                   --zip ZIP --version TEXT [--date SECONDS]
"""

import argparse
import base64
import hashlib
import html as markup
import json
import os
import re
import shutil
import time
import zipfile

import offline

FONT_FILES = {"li": "li.woff2", "song": "song.woff2", "hei": "hei.woff2"}
FIRST_WINDOW = "about"  # the window a run opens with, written into the page
FAMILY = {"li": "jiajian li", "song": "jiajian song", "hei": "jiajian hei"}
POINTERS = ["brush", "pen", "rulers", "exit"]
MIME = {".png": "image/png", ".woff2": "font/woff2"}


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def data_url(path):
    mime = MIME[os.path.splitext(path)[1]]
    return f"data:{mime};base64," + base64.b64encode(read(path, "rb")).decode("ascii")


# Each face's descriptors besides its family and file, in the sheet's rules
# and in faces.js's (as FontFace takes them).
FACE_DESCRIPTORS = {"weight": "400", "style": "normal", "display": "block"}


def fonts_css(url_of):
    rules = []
    for face, file in FONT_FILES.items():
        rules.append(
            "@font-face {\n"
            f'    font-family: "{FAMILY[face]}";\n'
            f'    src: url("{url_of(file)}") format("woff2");\n'
            + "".join(f"    font-{name}: {value};\n" for name, value in FACE_DESCRIPTORS.items()) + "}"
        )
    return "\n".join(rules) + "\n"


def faces_script(source, url_of):
    """The folder's faces asked for from its head (faces.js, inline), the
    families and files the sheet's @font-face rules name."""
    faces = json.dumps([[FAMILY[face], url_of(file), FACE_DESCRIPTORS] for face, file in FONT_FILES.items()],
                       separators=(",", ":"))
    text = page_script(os.path.join(source, "faces.js"))
    return inline_script(text, f'<script data-faces="{markup.escape(faces)}">')


def page_script(path):
    """One of the page's own scripts as it ships: without its whole-line
    comments (the page's scripts hold no multi-line strings), which are the
    larger part of what a first visit would fetch and parse of them."""
    lines = read(path).split("\n")
    return "\n".join(line for line in lines if not line.lstrip().startswith("//"))


def later_script(text):
    """A script kept as a block of text that does not run, which ready.js
    runs as it is once the page is ready."""
    return inline_script(text, '<script type="text/plain" data-later>')


def inline_script(text, opening="<script>"):
    # Nothing inside may end the element early.
    return opening + "\n" + text.replace("</script", "<\\/script") + "\n</script>"


# The start-up's own script (the faces asked for, the first window's first
# control focused, the ready mark), run as soon as the page and its sheet are
# read, before the module and page.js; it is told which shape it is in.
def ready_script(shape, src=None):
    return f'<script src="{src}" data-shape="{shape}">' if src else f'<script data-shape="{shape}">'


def inline_style(text):
    return "<style>\n" + text.replace("</style", "<\\/style") + "</style>"


def content_hash(element):
    """The policy's source for an inline <script> or <style> element: the hash of its text."""
    text = element[element.index(">") + 1:element.rindex("</")]
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii") + "'"


def policy(script_src, style_src, font_src, img_src, connect_src, extra=""):
    """The page's content security policy as a meta element. A meta policy
    cannot carry frame-ancestors: a server sets that by a header (README)."""
    rules = (
        "default-src 'none'; "
        f"script-src {script_src} 'wasm-unsafe-eval'; style-src {style_src}; font-src {font_src}; "
        f"img-src {img_src}; connect-src {connect_src}; {extra}"
        "object-src 'none'; base-uri 'none'; form-action 'none'"
    )
    return f'<meta http-equiv="Content-Security-Policy" content="{rules}">'


def page_data(forms, images, shape):
    """What page.js starts from, as a data block (not a script: it never
    runs): the forms, the images it draws as data: URLs, and which shape
    the page is."""
    data = {"shape": shape, "images": images, "forms": forms, "firstWindow": FIRST_WINDOW}
    text = json.dumps(data, ensure_ascii=False, separators=(",", ":")).replace("</", "<\\/")
    return f'<script type="application/json" id="jiajian-data">{text}</script>'


def families(page_js):
    """The font-family each face is drawn with until page.js takes the window
    over: the page's own font, then the kind of face page.js names (its
    GENERIC). page.js then gives the window its whole lists, the module's
    substitutes among them, as it gives every window it builds; until the
    page's own fonts are in, a browser would look up each of those on the
    system to lay the window out."""
    generic = re.search(r"const GENERIC = \{([^}]*)\};", page_js)
    if not generic:
        raise SystemExit("page.js: no GENERIC")
    kinds = dict(re.findall(r"(\w+): '([^']*)'", generic.group(1)))
    if set(kinds) != set(FAMILY):
        raise SystemExit(f"page.js: GENERIC has {sorted(kinds)}")
    return {face: f'"{FAMILY[face]}", {kinds[face]}' for face in FAMILY}


# What page.js's FormWindow builds, written here for the first window so it
# shows with the page itself; page.js takes it over as it stands. The page's
# tests check that it is the window page.js draws. The policy lets no markup
# carry a style attribute, so each element's own style is a rule on its id.
FRAME_SIDE = 4
FRAME_TOP = 4 + 18 + 2


def rgb(c):
    return f"rgb({c[0]}, {c[1]}, {c[2]})"


def window_markup(forms, name, faces, images):
    """The window's markup and its style sheet."""
    form = forms["forms"][name]
    frame = forms["frame"]["px"]
    default = forms["windowDefaultFont"]
    esc = markup.escape
    rules = []

    def rule(element_id, declarations):
        rules.append(f"#{element_id} {{ " + " ".join(f"{k}: {v};" for k, v in declarations) + " }")

    def font(f):
        face, px = (default["face"], default["px"]) if f["face"] == "default" else (f["face"], f["px"])
        return [("font-family", faces[face]), ("font-size", f"{px}px"), ("font-weight", "400"),
                ("font-style", "normal"), ("text-decoration", "underline" if f.get("underline") else "none")]

    rules.append(f"#{name} {{ left: {frame['x'] - FRAME_SIDE}px; top: {frame['y'] - FRAME_TOP}px; }}")
    caption = []
    if form["icon"] != "none":
        caption.append(f'<img src="{images["icon"]}" alt="">')
    caption.append(f'<span class="title" id="{name}-caption">{esc(form["caption"])}</span>')
    caption.append('<button type="button" class="close" tabindex="-1" aria-label="关闭" title="关闭">×</button>')
    client = [("width", f"{frame['width']}px"), ("height", f"{frame['height']}px"),
              ("background-color", rgb(form["background"]))]
    if form["picture"] == "sky":
        client += [("background-image", f'url("{images["sky"]}")'), ("background-repeat", "no-repeat"),
                   ("background-position", "0px 0px")]
    rules.append(f"#{name} > .client {{ " + " ".join(f"{k}: {v};" for k, v in client) + " }")

    labels = {c["text"]: f'{name}-{c["name"]}' for c in form["controls"] if c["kind"] == "label"}
    controls = []
    for c in form["controls"]:
        element_id = f'{name}-{c["name"]}'
        attributes = []
        if c["kind"] == "textbox":
            tag = "input"
            attributes += [("type", "text"), ("inputmode", "numeric"), ("maxlength", str(forms["textBoxCharacters"])),
                           ("value", c["text"]), ("autocomplete", "off"), ("spellcheck", "false"),
                           ("autocapitalize", "off"), ("autocorrect", "off")]
        elif c["kind"] == "button":
            tag = "button"
            attributes.append(("type", "button"))
        else:
            tag = "div"
        classes = []
        if c["kind"] == "label":
            classes.append("label" + (" auto" if c["autoSize"] else ""))
        if c["pointer"] != "none":
            classes.append("pointer-" + c["pointer"])
        if classes:
            attributes.append(("class", " ".join(classes)))
        attributes += [("id", element_id), ("data-name", c["name"])]
        if c["tip"]:
            attributes.append(("title", c["tip"]))
        if c["kind"] == "textbox" and c["namedBy"]:
            if c["namedBy"] in labels:
                attributes.append(("aria-labelledby", labels[c["namedBy"]]))
            else:
                attributes.append(("aria-label", c["namedBy"]))
        style = [("left", f'{c["px"]["x"]}px'), ("top", f'{c["px"]["y"]}px')]
        if c["autoSize"]:
            style += [("width", "max-content"), ("height", "auto")]
        else:
            style += [("width", f'{c["px"]["width"]}px'), ("height", f'{c["px"]["height"]}px')]
        style += font(c["font"])
        if c["colour"]:
            style.append(("color", rgb(c["colour"])))
        elif c["kind"] == "label":
            style.append(("color", rgb(forms["windowTextColour"])))
        rule(element_id, style)
        opening = f"<{tag}" + "".join(f' {k}="{esc(v)}"' for k, v in attributes) + ">"
        controls.append(opening if tag == "input" else f"{opening}{esc(c['text'])}</{tag}>")

    caption_class = "caption movable" if form["movable"] else "caption"
    html = (f'<section class="window" id="{name}" role="dialog" aria-labelledby="{name}-caption" tabindex="-1">'
            f'<div class="{caption_class}">' + "".join(caption) + "</div>"
            '<div class="client">' + "".join(controls) + "</div></section>")
    return html, "\n".join(rules) + "\n"


def image_urls(args):
    """The images page.js draws (the caption icon, the sky) as data: URLs."""
    return {"icon": data_url(os.path.join(args.assets, "icon-16.png")),
            "sky": data_url(os.path.join(args.assets, "sky.png"))}


def pointers_css(args):
    """The pointers' cursors, their images inlined."""
    css = read(os.path.join(args.pointers, "pointers.css"))
    for name in POINTERS:
        css = css.replace(f'"images/{name}.png"', '"' + data_url(os.path.join(args.pointers, name + ".png")) + '"')
    return css


# The written window shows only where scripting is on (without it the notice
# shows alone), and on a touch screen only once page.js has fitted the screen
# to it (html.fitted): at its designed size it would stand out of a phone's
# screen, and the browser would zoom the whole page out for it. Its texts
# (and 正在加载……) are laid out only once the page's fonts are in (html.faces,
# ready.js): until then a browser draws no text in a font still coming
# (font-display: block), but lays it out in substitutes, asking the system
# for a font for each face, weight and size, which took longer than the
# fonts took to come.
HIDDEN_WITHOUT_SCRIPT = ("@media (scripting: none) {{ #{0} {{ display: none; }} }}\n"
                         "@media (pointer: coarse) {{ html:not(.fitted) #{0} {{ display: none; }} }}\n"
                         "html:not(.faces) :is(#{0} :is(.title, .close, .client > *), #loading:not(.notice)) "
                         "{{ content-visibility: hidden; }}\n")


def build_site(args, html, forms):
    site = args.site
    if os.path.isdir(site):
        shutil.rmtree(site)
    os.makedirs(os.path.join(site, "fonts"))
    os.makedirs(os.path.join(site, "images"))  # the installed app's icons; the page's own are inlined
    for face, file in FONT_FILES.items():
        shutil.copyfile(os.path.join(args.fonts, file), os.path.join(site, "fonts", file))
    for name in os.listdir(args.licences):
        shutil.copyfile(os.path.join(args.licences, name), os.path.join(site, "fonts", name))
    for name in sorted(os.listdir(args.icons)):
        shutil.copyfile(os.path.join(args.icons, name), os.path.join(site, "images", name))
    shutil.copyfile(args.module, os.path.join(site, "jiajian.js"))
    shutil.copyfile(args.wasm, os.path.join(site, "jiajian.wasm"))
    for name in ("ready.js", "page.js", "offline.js"):
        with open(os.path.join(site, name), "w", encoding="utf-8") as out:
            out.write(page_script(os.path.join(args.source, name)))
    shutil.copyfile(os.path.join(args.source, "manifest.webmanifest"), os.path.join(site, "manifest.webmanifest"))
    images = image_urls(args)
    page_js = read(os.path.join(args.source, "page.js"))
    first, first_css = window_markup(forms, FIRST_WINDOW, families(page_js), images)
    with open(os.path.join(site, "page.css"), "w", encoding="utf-8") as css:
        css.write(read(os.path.join(args.source, "page.css")))
        css.write(pointers_css(args))
        # The faces are faces.js's where the page has script; the sheet's
        # rules are for a page without (its notice in the page's 黑体).
        css.write("@media (scripting: none) {\n" + fonts_css(lambda file: "fonts/" + file) + "}\n")
        css.write(first_css + HIDDEN_WITHOUT_SCRIPT.format(FIRST_WINDOW))
    # Asked for from the head, while the page below is still being read: the
    # three faces (faces.js, inline, its hash in the policy) and the sheet.
    # ready.js asks for the scripts once the sheet is in (preloads, but not
    # from a disk, where a browser refuses a preload and says so, and the
    # page only has to say that it cannot run there) and runs them once the
    # page is ready; the module asks for its wasm as it starts.
    faces = faces_script(args.source, lambda file: "fonts/" + file)
    head = [faces, '<link rel="stylesheet" href="page.css">']
    page = fill(html, {
        "policy": policy("'self' " + content_hash(faces), "'self'", "'self'", "'self' data:", "'self'",
                         "manifest-src 'self'; worker-src 'self'; "),
        "icon": '<link rel="icon" href="' + data_url(os.path.join(args.assets, "icon-32.png")) + '">',
        "styles": "\n".join(head),
        "windows": first,
        "scripts": ready_script("site", "ready.js") + "</script>\n" + page_data(forms, images, "site"),
    })
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as out:
        out.write(page)
    # Last: the worker lists every other file of the folder.
    offline.write_worker(site, os.path.join(args.source, "sw.js"))


def fill(html, parts):
    for name, text in parts.items():
        marker = f"<!--{name}-->"
        if html.count(marker) != 1:
            raise SystemExit(f"index.html: no single {marker}")
        html = html.replace(marker, text)
    return html


def build_single(args, html, forms):
    images = image_urls(args)
    page_js = read(os.path.join(args.source, "page.js"))
    first, first_css = window_markup(forms, FIRST_WINDOW, families(page_js), images)
    # data: URLs need no loading ahead.
    style = (
        read(os.path.join(args.source, "page.css"))
        + pointers_css(args)
        + fonts_css(lambda file: data_url(os.path.join(args.fonts, file)))
        + first_css + HIDDEN_WITHOUT_SCRIPT.format(FIRST_WINDOW)
    )
    scripts = [
        inline_script(page_script(os.path.join(args.source, "ready.js")), ready_script("single")),
        later_script(read(args.single_module)),
        later_script(page_script(os.path.join(args.source, "page.js"))),
    ]
    style = inline_style(style)
    # The module fetches its own inlined wasm (a data: URL) before it decodes it.
    page = fill(html, {
        "policy": policy(" ".join(content_hash(s) for s in scripts), content_hash(style), "data:", "data:", "data:"),
        "icon": '<link rel="icon" href="' + data_url(os.path.join(args.assets, "icon-32.png")) + '">',
        "styles": style,
        "windows": first,
        "scripts": "\n".join(scripts[:1] + [page_data(forms, images, "single")] + scripts[1:]),
    })
    with open(args.single, "w", encoding="utf-8") as out:
        out.write(page)


def zip_date(seconds):
    """The commit's time (UTC) as a zip entry's date; a zip has none before 1980."""
    if seconds is None or seconds == "":
        seconds = time.time()  # neither a checkout nor SOURCE_DATE_EPOCH: this build's time
    return max(time.gmtime(int(seconds))[:6], (1980, 1, 1, 0, 0, 0))


def build_zip(args):
    top = f"jiajian-{args.version}-web"
    # Fixed dates and order, so the same sources give the same zip.
    stamp = zip_date(args.date)

    def add_bytes(archive, data, name):
        info = zipfile.ZipInfo(f"{top}/{name}", stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        archive.writestr(info, data)

    def add(archive, path, name):
        add_bytes(archive, read(path, "rb"), name)

    # For Windows' Notepad too: a byte-order mark and CRLF line ends.
    note = read(os.path.join(args.source, "readme-zh.txt")).replace("@VERSION@", args.version)
    with zipfile.ZipFile(args.zip, "w") as archive:
        add_bytes(archive, ("\ufeff" + note.replace("\n", "\r\n")).encode("utf-8"), "说明.txt")
        add(archive, args.single, "jiajian.html")
        for root, _, files in sorted(os.walk(args.site)):
            for file in sorted(files):
                path = os.path.join(root, file)
                add(archive, path, "site/" + os.path.relpath(path, args.site).replace(os.sep, "/"))
        add(archive, args.program_licence, "licences/jiajian-LICENSE.txt")
        for name in sorted(os.listdir(args.licences)):
            add(archive, os.path.join(args.licences, name), "licences/" + name)


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    for option in ("source", "module", "wasm", "single-module", "forms", "fonts", "pointers", "assets", "icons",
                   "licences",
                   "program-licence", "site", "single", "zip", "version"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--date", default=os.environ.get("SOURCE_DATE_EPOCH"))
    args = parser.parse_args()
    html = read(os.path.join(args.source, "index.html"))
    with open(args.forms, encoding="utf-8") as f:
        forms = json.load(f)
    build_site(args, html, forms)
    build_single(args, html, forms)
    build_zip(args)


if __name__ == "__main__":
    main()
