#!/usr/bin/python3
"""Puts the browser face together in its two shapes, and the zip of both.

  site/          index.html with the module, the fonts and the images beside
                 it, for any web server;
  jiajian.html   one file with everything inlined as data: URLs (browsers
                 refuse to fetch a .wasm or a font beside a file:// page);
  jiajian-<version>-web.zip   both, with the program's and the fonts'
                 licences.

usage: assemble.py --source DIR --module JS --wasm WASM --single-module JS
                   --fonts DIR --pointers DIR --assets DIR --licences DIR
                   --site DIR --single HTML --zip ZIP --version TEXT
"""

import argparse
import base64
import os
import shutil
import zipfile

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


def images_script(icon, sky, pointers):
    # Every image the page shows, so it can load them all before it starts.
    listed = ", ".join(f'"{url}"' for url in pointers)
    return f'window.jiajianImages = {{ icon: "{icon}", sky: "{sky}", pointers: [{listed}] }};'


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
    shutil.copyfile(args.module, os.path.join(site, "jiajian.js"))
    shutil.copyfile(args.wasm, os.path.join(site, "jiajian.wasm"))
    shutil.copyfile(os.path.join(args.source, "page.js"), os.path.join(site, "page.js"))
    with open(os.path.join(site, "page.css"), "w", encoding="utf-8") as css:
        css.write(read(os.path.join(args.source, "page.css")))
        css.write(read(os.path.join(args.pointers, "pointers.css")))
        css.write(fonts_css(lambda file: "fonts/" + file))
    page = (
        html.replace("<!--icon-->", '<link rel="icon" href="images/icon-32.png">')
        .replace("<!--styles-->", '<link rel="stylesheet" href="page.css">')
        .replace(
            "<!--scripts-->",
            inline_script(images_script("images/icon-16.png", "images/sky.png",
                                        [f"images/{name}.png" for name in POINTERS]))
            + '\n<script src="jiajian.js"></script>\n<script src="page.js"></script>',
        )
    )
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as out:
        out.write(page)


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
    scripts = "\n".join(
        [
            inline_script(
                images_script(
                    data_url(os.path.join(args.assets, "icon-16.png")), data_url(os.path.join(args.assets, "sky.png")), []
                )
            ),
            inline_script(read(args.single_module)),
            inline_script(read(os.path.join(args.source, "page.js"))),
        ]
    )
    page = (
        html.replace("<!--icon-->", '<link rel="icon" href="' + data_url(os.path.join(args.assets, "icon-32.png")) + '">')
        .replace("<!--styles-->", "<style>\n" + style + "</style>")
        .replace("<!--scripts-->", scripts)
    )
    with open(args.single, "w", encoding="utf-8") as out:
        out.write(page)


def build_zip(args):
    top = f"jiajian-{args.version}-web"
    # Fixed dates and order, so the same sources give the same zip.
    stamp = (2020, 1, 1, 0, 0, 0)

    def add(archive, path, name):
        info = zipfile.ZipInfo(f"{top}/{name}", stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        archive.writestr(info, read(path, "rb"))

    with zipfile.ZipFile(args.zip, "w") as archive:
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
    for option in ("source", "module", "wasm", "single-module", "fonts", "pointers", "assets", "licences",
                   "program-licence", "site", "single", "zip", "version"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    html = read(os.path.join(args.source, "index.html"))
    build_site(args, html)
    build_single(args, html)
    build_zip(args)


if __name__ == "__main__":
    main()
