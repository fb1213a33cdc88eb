"""Installs the build into a fresh DESTDIR under /usr, the way a distribution
package does, and checks that each file lands where desktop environments look
for it and that the files agree with each other: the desktop entry starts the
installed program and names an installed icon, the metainfo launches that
desktop entry and provides that program, the 32x32 icon has the XPM's pixels.
"""

import argparse
import configparser
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


# --- images -----------------------------------------------------------------

def read_png(path):
    """Width, height, color type and rows of (r, g, b, a) of an 8-bit RGB(A) PNG."""
    data = pathlib.Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, ihdr = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, color, _, _, interlace = ihdr
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError(f"{path}: depth {depth}, color type {color}, interlace {interlace}: "
                         "expected 8-bit RGB or RGBA, not interlaced")
    bpp = 4 if color == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            up_left = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                row[i] = (row[i] + pred) & 0xFF
            elif kind != 0:
                raise ValueError(f"{path}: unknown filter {kind}")
        rows.append([tuple(row[x * bpp:x * bpp + 3]) + ((row[x * bpp + 3],) if bpp == 4 else (255,))
                     for x in range(width)])
        previous = row
    return width, height, color, rows


def read_xpm(path):
    """Rows of (r, g, b, a) of an XPM with hexadecimal colors or None."""
    text = pathlib.Path(path).read_text()
    strings = []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith('"'):
            strings.append(line[1:line.index('"', 1)])
    width, height, ncolors, cpp = (int(v) for v in strings[0].split()[:4])
    colors = {}
    for entry in strings[1:1 + ncolors]:
        key, fields = entry[:cpp], entry[cpp:].split()
        value = fields[fields.index("c") + 1]
        if value.lower() == "none":
            colors[key] = None
        elif value.startswith("#") and len(value) in (4, 7, 13):
            digits = (len(value) - 1) // 3
            colors[key] = tuple(int(value[1 + i * digits:1 + (i + 1) * digits], 16) * 255 // (16 ** digits - 1)
                                for i in range(3)) + (255,)
        else:
            raise ValueError(f"{path}: color {value!r} is neither None nor #hex")
    rows = []
    for line in strings[1 + ncolors:1 + ncolors + height]:
        rows.append([colors[line[x * cpp:(x + 1) * cpp]] for x in range(width)])
    return width, height, rows


def check_icon_from_xpm(png, xpm):
    width, height, color, png_rows = read_png(png)
    xpm_width, xpm_height, xpm_rows = read_xpm(xpm)
    if (width, height) != (xpm_width, xpm_height):
        fail(f"{png} is {width}x{height}, {xpm} is {xpm_width}x{xpm_height}")
        return
    transparent = any(pixel is None for row in xpm_rows for pixel in row)
    if transparent and color != 6:
        fail(f"{png} has no alpha channel, but {xpm} has transparent pixels")
    wrong = []
    for y in range(height):
        for x in range(width):
            want, got = xpm_rows[y][x], png_rows[y][x]
            same = got[3] == 0 if want is None else got == want
            if not same:
                wrong.append(f"({x},{y}) is {got}, want {'transparent' if want is None else want}")
    if wrong:
        fail(f"{png}: {len(wrong)} pixels differ from {xpm}, first: {wrong[0]}")


def png_size(path):
    data = pathlib.Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


# --- the installed tree -----------------------------------------------------

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()

    source = pathlib.Path(args.source_dir)
    root = pathlib.Path(args.work_dir) / "destdir"
    shutil.rmtree(root, ignore_errors=True)
    env = dict(os.environ, DESTDIR=str(root))
    done = subprocess.run([args.cmake, "--install", args.build_dir, "--prefix", "/usr"],
                          env=env, capture_output=True, text=True)
    print(done.stdout, end="")
    if done.returncode != 0:
        print(done.stderr, end="")
        print(f"FAIL: cmake --install exited {done.returncode}")
        return 1

    usr = root / "usr"
    program = usr / "bin/jiajian"
    desktop = usr / "share/applications/jiajian.desktop"
    icon_32 = usr / "share/icons/hicolor/32x32/apps/jiajian.png"
    icon_128 = usr / "share/icons/hicolor/128x128/apps/jiajian.png"
    metainfo = usr / f"share/metainfo/{args.app_id}.metainfo.xml"
    expected = {program, desktop, icon_32, icon_128, metainfo}
    if (source / "LICENSE").exists():
        expected.add(usr / "share/doc/jiajian/copyright")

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
                if str(pathlib.Path(args.build_dir).resolve()) in line or str(source.resolve()) in line:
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
    themed = sorted((usr / "share/icons/hicolor").glob(f"*/apps/{icon_name}.png"))
    if not icon_name or not themed:
        fail(f"Icon={icon_name} names no icon in the hicolor theme")
    if group.get("Name") != "二十以内加减法练习" or group.get("Name[zh_CN]") != "二十以内加减法练习":
        fail(f"the desktop entry's Name is {group.get('Name')!r}, Name[zh_CN] {group.get('Name[zh_CN]')!r}: "
             "the menu must show the window's heading")

    # Icon sizes must match the folders they sit in.
    for path, size in ((icon_32, (32, 32)), (icon_128, (128, 128))):
        if png_size(path) != size:
            fail(f"{path.relative_to(root)} is {png_size(path)}, want {size}")
    check_icon_from_xpm(icon_32, source / "assets/icon.xpm")
    if icon_128.read_bytes() != (source / "assets/icon-128.png").read_bytes():
        fail(f"{icon_128.relative_to(root)} differs from assets/icon-128.png")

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
