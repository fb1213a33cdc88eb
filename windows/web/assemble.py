#!/usr/bin/python3
"""Puts the browser face together in its two shapes, and the zip of both.

  site/          index.html with the module, the fonts and the images beside
                 it, for any web server, with a web app manifest and a
                 service worker that keeps the folder for offline use;
  jiajian.html   one file with everything inlined as data: URLs (browsers
                 refuse to fetch a .wasm or a font beside a file:// page);
  jiajian-<version>-web.zip   both, with the program's and the fonts'
                 licences and a note in Chinese on how to open them, its
                 entries dated at the commit.

Each shape carries a content security policy that lets only its own scripts
run (the folder's files, or the single file's inline scripts by their
hashes) and WebAssembly compile, and loads nothing from elsewhere.

usage: assemble.py --source DIR --module JS --wasm WASM --single-module JS
                   --fonts DIR --pointers DIR --assets DIR --icons DIR
                   --licences DIR --site DIR --single HTML --zip ZIP
                   --version TEXT [--date SECONDS]
"""

import argparse
import base64
import hashlib
import os
import shutil
import time
import zipfile

import offline

FONT_FILES = {"li": "li.woff2", "song": "song.woff2", "hei": "hei.woff2"}
FAMILY = {"li": "jiajian li", "song": "jiajian song", "hei": "jiajian hei"}
POINTERS = ["brush", "pen", "rulers", "exit"]
MIME = {".png": "image/png", ".woff2": "font/woff2"}


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def data_url(path):
    mime = MIME[os.path.splitext(path)[1]]
    return f"data:{mime};base64," + base64.b64encode(read(path, "rb")).decode("ascii")


def fonts_css(url_of):
    rules = []
    for face, file in FONT_FILES.items():
        rules.append(
            "@font-face {\n"
            f'    font-family: "{FAMILY[face]}";\n'
            f'    src: url("{url_of(file)}") format("woff2");\n'
            "    font-weight: 400;\n    font-style: normal;\n    font-display: block;\n}"
        )
    return "\n".join(rules) + "\n"


def inline_script(text):
    # Nothing inside may end the element early.
    return "<script>\n" + text.replace("</script", "<\\/script") + "\n</script>"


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


def images_script(icon, sky, pointers, shape):
    # Every image the page shows, so it can load them all before it starts,
    # and which shape the page is.
    listed = ", ".join(f'"{url}"' for url in pointers)
    return (f'window.jiajianImages = {{ icon: "{icon}", sky: "{sky}", pointers: [{listed}] }};\n'
            f'window.jiajianShape = "{shape}";')


def build_site(args, html):
    site = args.site
    if os.path.isdir(site):
        shutil.rmtree(site)
    os.makedirs(os.path.join(site, "fonts"))
    os.makedirs(os.path.join(site, "images"))
    for face, file in FONT_FILES.items():
        shutil.copyfile(os.path.join(args.fonts, file), os.path.join(site, "fonts", file))
    for name in os.listdir(args.licences):
        shutil.copyfile(os.path.join(args.licences, name), os.path.join(site, "fonts", name))
    for name in POINTERS:
        shutil.copyfile(os.path.join(args.pointers, name + ".png"), os.path.join(site, "images", name + ".png"))
    for name in ("sky.png", "icon-16.png", "icon-32.png"):
        shutil.copyfile(os.path.join(args.assets, name), os.path.join(site, "images", name))
    for name in sorted(os.listdir(args.icons)):
        shutil.copyfile(os.path.join(args.icons, name), os.path.join(site, "images", name))
    shutil.copyfile(args.module, os.path.join(site, "jiajian.js"))
    shutil.copyfile(args.wasm, os.path.join(site, "jiajian.wasm"))
    for name in ("page.js", "offline.js", "manifest.webmanifest"):
        shutil.copyfile(os.path.join(args.source, name), os.path.join(site, name))
    with open(os.path.join(site, "images.js"), "w", encoding="utf-8") as script:
        script.write(images_script("images/icon-16.png", "images/sky.png",
                                   [f"images/{name}.png" for name in POINTERS], "site") + "\n")
    with open(os.path.join(site, "page.css"), "w", encoding="utf-8") as css:
        css.write(read(os.path.join(args.source, "page.css")))
        css.write(read(os.path.join(args.pointers, "pointers.css")))
        css.write(fonts_css(lambda file: "fonts/" + file))
    page = fill(html, {
        "policy": policy("'self'", "'self'", "'self'", "'self'", "'self'", "manifest-src 'self'; worker-src 'self'; "),
        "icon": '<link rel="icon" href="images/icon-32.png">',
        "styles": '<link rel="stylesheet" href="page.css">',
        "scripts": "\n".join(f'<script src="{name}"></script>'
                             for name in ("images.js", "jiajian.js", "page.js", "offline.js")),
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


def build_single(args, html):
    pointers = read(os.path.join(args.pointers, "pointers.css"))
    for name in POINTERS:
        pointers = pointers.replace(f'"images/{name}.png"', '"' + data_url(os.path.join(args.pointers, name + ".png")) + '"')
    # data: URLs need no loading ahead.
    style = (
        read(os.path.join(args.source, "page.css"))
        + pointers
        + fonts_css(lambda file: data_url(os.path.join(args.fonts, file)))
    )
    scripts = [
        inline_script(
            images_script(
                data_url(os.path.join(args.assets, "icon-16.png")), data_url(os.path.join(args.assets, "sky.png")), [],
                "single",
            )
        ),
        inline_script(read(args.single_module)),
        inline_script(read(os.path.join(args.source, "page.js"))),
    ]
    style = inline_style(style)
    # The module fetches its own inlined wasm (a data: URL) before it decodes it.
    page = fill(html, {
        "policy": policy(" ".join(content_hash(s) for s in scripts), content_hash(style), "data:", "data:", "data:"),
        "icon": '<link rel="icon" href="' + data_url(os.path.join(args.assets, "icon-32.png")) + '">',
        "styles": style,
        "scripts": "\n".join(scripts),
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
    for option in ("source", "module", "wasm", "single-module", "fonts", "pointers", "assets", "icons", "licences",
                   "program-licence", "site", "single", "zip", "version"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--date", default=os.environ.get("SOURCE_DATE_EPOCH"))
    args = parser.parse_args()
    html = read(os.path.join(args.source, "index.html"))
    build_site(args, html)
    build_single(args, html)
    build_zip(args)


if __name__ == "__main__":
    main()
