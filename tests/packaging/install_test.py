"""Installs the build into a fresh DESTDIR under /usr, the way a distribution
package does, and checks that each file lands where desktop environments look
for it and that the files agree with each other: the desktop entry starts the
installed program and names an installed icon, the metainfo launches that
desktop entry and provides that program, every icon size is there and shows
the picture make_images.py drew, the manual pages and the changelog are
compressed as Debian keeps them.

The installation runs from a copy of the build's install scripts, so the
build's install_manifest.txt, which records a real installation for its
uninstall, is left as it was.
"""

import argparse
import configparser
import gzip
import os
import pathlib
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

try:
    from PIL import Image
except ImportError:
    sys.exit("FAIL: this test reads the icons with Pillow: install python3-pil (tools/setup.sh does)")

# Every size desktops look up in the hicolor theme.
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


# --- installing without touching the build's manifest -----------------------

def mirror_install_scripts(build, mirror):
    """Copies every cmake_install.cmake of the build into mirror, with the
    includes of each other and the manifest the top one writes pointed into
    mirror. Returns the top script, or None when the scripts do not look as
    expected (and installing from them would write the build's manifest)."""
    shutil.rmtree(mirror, ignore_errors=True)
    include = re.compile(r'include\("' + re.escape(str(build)) + r'/((?:[^"]*/)?cmake_install\.cmake)"\)')
    scripts_included = re.compile(r'include\("([^"]*cmake_install\.cmake)"\)')
    manifest_write = f'file(WRITE "{build}/${{CMAKE_INSTALL_MANIFEST}}"'
    top = None
    for script in build.rglob("cmake_install.cmake"):
        if mirror in script.parents:
            continue
        relative = script.relative_to(build)
        text = include.sub(lambda m: f'include("{mirror}/{m.group(1)}")', script.read_text())
        if relative == pathlib.Path("cmake_install.cmake"):
            if text.count(manifest_write) != 1:
                return None
            text = text.replace(manifest_write, f'file(WRITE "{mirror}/${{CMAKE_INSTALL_MANIFEST}}"')
            top = mirror / relative
        if any(not path.startswith(f"{mirror}/") for path in scripts_included.findall(text)):
            return None
        (mirror / relative).parent.mkdir(parents=True, exist_ok=True)
        (mirror / relative).write_text(text)
    return top


def snapshot(path):
    return path.read_bytes() if path.exists() else None


# --- images -----------------------------------------------------------------

def rgba(path):
    with Image.open(path) as image:
        return image.convert("RGBA")


def same_picture(a, b):
    """Equal sizes and pixels, every fully see-through pixel counted alike."""
    if a.size != b.size:
        return False
    clear = (0, 0, 0, 0)
    first = [p if p[3] else clear for p in a.getdata()]
    second = [p if p[3] else clear for p in b.getdata()]
    return first == second


def check_icons(usr, source):
    for size in ICON_SIZES:
        installed = usr / f"share/icons/hicolor/{size}x{size}/apps/jiajian.png"
        drawn = source / f"assets/icon-{size}.png"
        with Image.open(installed) as image:
            if image.format != "PNG" or image.size != (size, size) or image.mode != "RGBA":
                fail(f"{installed.name} in {size}x{size} is a {image.format} {image.size} {image.mode}, "
                     f"want a {size}x{size} RGBA PNG")
                continue
        picture = rgba(installed)
        if not same_picture(picture, rgba(drawn)):
            fail(f"the {size}x{size} icon does not show assets/icon-{size}.png")
        if not any(alpha == 255 for alpha in picture.getchannel("A").getdata()):
            fail(f"the {size}x{size} icon has no opaque pixel")
    # The desktop's 32-pixel icon is the windows' own title-bar icon.
    if not same_picture(rgba(usr / "share/icons/hicolor/32x32/apps/jiajian.png"), rgba(source / "assets/icon.xpm")):
        fail("the 32x32 icon differs from assets/icon.xpm, the icon the windows show")


# --- compressed documents ---------------------------------------------------

def check_gzip(path, root):
    """Debian's gzip -9n: no file name and no time stamp in the header, best
    compression; and the text inside must be readable."""
    data = path.read_bytes()
    name = f"/{path.relative_to(root)}"
    if data[:2] != b"\x1f\x8b":
        fail(f"{name} is not gzip-compressed")
        return ""
    flags, mtime, extra = data[3], int.from_bytes(data[4:8], "little"), data[8]
    if flags & 0x08 or mtime:
        fail(f"{name} carries a file name or a time stamp (compress with gzip -9n)")
    if extra != 2:
        fail(f"{name} is not compressed with gzip -9")
    return gzip.decompress(data).decode("utf-8")


# --- the installed tree -----------------------------------------------------

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()

    source = pathlib.Path(args.source_dir)
    build = pathlib.Path(args.build_dir).resolve()
    work = pathlib.Path(args.work_dir).resolve()
    root = work / "destdir"
    shutil.rmtree(root, ignore_errors=True)

    top = mirror_install_scripts(build, work / "scripts")
    if top is None:
        print(f"FAIL: {build}/cmake_install.cmake does not include the others or write its manifest "
              "the way this test expects; it would overwrite the build's install_manifest.txt")
        return 1
    manifest = build / "install_manifest.txt"
    before = snapshot(manifest)
    env = dict(os.environ, DESTDIR=str(root))
    done = subprocess.run([args.cmake, "-DCMAKE_INSTALL_PREFIX=/usr", "-P", str(top)],
                          env=env, capture_output=True, text=True)
    print(done.stdout, end="")
    if done.returncode != 0:
        print(done.stderr, end="")
        print(f"FAIL: installing from {top} exited {done.returncode}")
        return 1
    if snapshot(manifest) != before:
        fail(f"installing for the test changed {manifest}")

    usr = root / "usr"
    program = usr / "bin/jiajian"
    desktop = usr / "share/applications/jiajian.desktop"
    metainfo = usr / f"share/metainfo/{args.app_id}.metainfo.xml"
    manual = usr / "share/man/man1/jiajian.1.gz"
    manual_zh = usr / "share/man/zh_CN/man1/jiajian.1.gz"
    changelog = usr / "share/doc/jiajian/changelog.gz"
    icons = {usr / f"share/icons/hicolor/{size}x{size}/apps/jiajian.png" for size in ICON_SIZES}
    expected = {program, desktop, metainfo, manual, manual_zh, changelog} | icons
    if (source / "LICENSE").exists():
        expected.add(usr / "share/doc/jiajian/copyright")
    drawn = {int(m.group(1)) for p in (source / "assets").glob("icon-*.png")
             if (m := re.fullmatch(r"icon-(\d+)\.png", p.name))}
    if drawn != set(ICON_SIZES):
        fail(f"assets/ holds the icon sizes {sorted(drawn)}, want {list(ICON_SIZES)}")

    found = {p for p in root.rglob("*") if p.is_file() or p.is_symlink()}
    for path in sorted(expected - found):
        fail(f"not installed: /{path.relative_to(root)}")
    for path in sorted(found - expected):
        fail(f"installed but not part of the program's installation: /{path.relative_to(root)}")
    if failures:
        return 1

    # The program.
    if not os.access(program, os.X_OK):
        fail(f"{program} is not executable")
    if program.read_bytes()[:4] != b"\x7fELF":
        fail(f"{program} is not an ELF executable")
    readelf = shutil.which("readelf")
    if readelf:
        dynamic = subprocess.run([readelf, "-d", str(program)], capture_output=True, text=True).stdout
        for line in dynamic.splitlines():
            if "RPATH" in line or "RUNPATH" in line:
                if str(build) in line or str(source.resolve()) in line:
                    fail(f"the installed program still looks for libraries in the build tree: {line.strip()}")

    # The desktop entry: what it starts and shows must be installed.
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(desktop, encoding="utf-8")
    group = entry["Desktop Entry"]
    exec_name = group.get("Exec", "").split()[0] if group.get("Exec") else ""
    if not (usr / "bin" / exec_name).is_file():
        fail(f"Exec={group.get('Exec')} names no program in /usr/bin")
    icon_name = group.get("Icon", "")
    if icon_name != "jiajian":
        fail(f"Icon={icon_name} names no icon in the hicolor theme")
    if group.get("Name") != "二十以内加减法练习" or group.get("Name[zh_CN]") != "二十以内加减法练习":
        fail(f"the desktop entry's Name is {group.get('Name')!r}, Name[zh_CN] {group.get('Name[zh_CN]')!r}: "
             "the menu must show the window's heading")

    check_icons(usr, source)

    # The metainfo names what was installed.
    component = ET.parse(metainfo).getroot()
    if component.findtext("id") != args.app_id:
        fail(f"metainfo id {component.findtext('id')!r} does not match its file name {metainfo.name}")
    launchable = component.findtext("launchable[@type='desktop-id']")
    if not launchable or not (usr / "share/applications" / launchable).is_file():
        fail(f"metainfo launchable {launchable!r} is not an installed desktop entry")
    binary = component.findtext("provides/binary")
    if not binary or not (usr / "bin" / binary).is_file():
        fail(f"metainfo provides binary {binary!r}, which is not installed")
    stock = component.findtext("icon[@type='stock']")
    if stock is not None and stock != icon_name:
        fail(f"metainfo icon {stock!r} differs from the desktop entry's Icon={icon_name}")

    # The manual pages name the program and say it takes no options; the
    # changelog's newest entry is this version.
    for page, options in ((manual, r"\.SH OPTIONS"), (manual_zh, r"\.SH 选项")):
        text = check_gzip(page, root)
        if not re.search(r"^\.TH JIAJIAN 1 .*" + re.escape(args.version), text, re.M):
            fail(f"/{page.relative_to(root)} has no .TH line for jiajian {args.version}")
        if not re.search("^" + options + "$", text, re.M):
            fail(f"/{page.relative_to(root)} has no section on options")
    first = check_gzip(changelog, root).split("\n", 1)[0]
    if not first.startswith(f"jiajian ({args.version}) "):
        fail(f"the changelog starts {first!r}, want an entry for jiajian ({args.version})")

    # AppStream's own check of the installed tree (metainfo, desktop entry, icons).
    appstreamcli = shutil.which("appstreamcli")
    if not appstreamcli:
        fail("appstreamcli not found: install the Debian package appstream (tools/setup.sh does)")
    else:
        done = subprocess.run([appstreamcli, "validate-tree", "--no-net", "--strict", str(root)],
                              capture_output=True, text=True)
        if done.returncode != 0:
            print(done.stdout + done.stderr)
            fail("appstreamcli validate-tree found issues in the installed tree")

    if failures:
        return 1
    print(f"installed tree under {root} is complete and consistent")
    return 0


if __name__ == "__main__":
    sys.exit(main())
