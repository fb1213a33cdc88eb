"""Compiles the program's Windows resource script (app/jiajian.rc, written by
CMake from jiajian.rc.in) with MinGW's windres into a stub Windows program,
or takes a built jiajian.exe (--exe), reads the resources back with icoutils'
wrestool and checks the version block, its language, the icon and the
application manifest.

Exits 77 (skipped) when the MinGW tools or wrestool are not installed.
"""

import argparse
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SKIP = 77
failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


def run(command):
    done = subprocess.run(command, capture_output=True)
    if done.returncode != 0:
        print(f"$ {' '.join(map(str, command))}\n{done.stdout.decode(errors='replace')}"
              f"{done.stderr.decode(errors='replace')}")
        raise SystemExit(f"FAIL: {pathlib.Path(command[0]).name} exited {done.returncode}")
    return done.stdout


def parse_block(data, offset=0):
    """One node of a VS_VERSIONINFO tree: (key, type, value, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    if length < 6 or offset + length > len(data):
        raise ValueError(f"block at {offset} has length {length} in {len(data)} bytes")
    end = offset + length
    pos = offset + 6
    key_end = pos
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[pos:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    if kind == 1:  # text: value_length counts UTF-16 units, the closing zero included
        value = data[pos:pos + value_length * 2].decode("utf-16-le").rstrip("\0")
        pos += value_length * 2
    else:
        value = data[pos:pos + value_length]
        pos += value_length
    children = []
    pos = (pos + 3) & ~3
    while pos < end:
        child = parse_block(data, pos)
        children.append(child)
        pos = (child[4] + 3) & ~3
    return key, kind, value, children, end


NS = {
    "v1": "urn:schemas-microsoft-com:asm.v1",
    "v3": "urn:schemas-microsoft-com:asm.v3",
    "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
    "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
    "ws2019": "http://schemas.microsoft.com/SMI/2019/WindowsSettings",
}


# PE machine types and the processorArchitecture a manifest names them by.
MACHINES = {0x8664: "amd64", 0x14C: "x86", 0xAA64: "arm64"}


def pe_machine(program):
    data = pathlib.Path(program).read_bytes()
    (offset,) = struct.unpack_from("<I", data, 0x3C)
    if data[offset:offset + 4] != b"PE\0\0":
        raise SystemExit(f"FAIL: {program} is not a PE file")
    (machine,) = struct.unpack_from("<H", data, offset + 4)
    return machine


def check_manifest(raw, machine):
    """The program's own identity for its machine (a manifest naming another
    one stops it from starting), common controls 6, per-monitor dpi awareness
    (v2, then v1, then the older per-monitor flag), UTF-8 as the narrow code
    page, no elevation and no uiAccess (which Windows refuses to start
    unsigned, outside Program Files)."""
    try:
        root = ElementTree.fromstring(raw)
    except ElementTree.ParseError as error:
        fail(f"the manifest is not well-formed XML: {error}")
        return
    identity = root.find("v1:assemblyIdentity", NS)
    want_architecture = MACHINES.get(machine, f"machine {machine:#x}")
    if identity is None:
        fail("the manifest has no assemblyIdentity of the program's own")
    elif (identity.get("processorArchitecture") or "").lower() != want_architecture:
        fail(f"the manifest's assemblyIdentity names processorArchitecture "
             f"{identity.get('processorArchitecture')!r}, the program is {want_architecture}")
    controls = [identity.attrib for identity in
                root.findall("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", NS)
                if identity.get("name") == "Microsoft.Windows.Common-Controls"]
    if [(c.get("version"), c.get("publicKeyToken")) for c in controls] != [("6.0.0.0", "6595b64144ccf1df")]:
        fail(f"common controls dependency {controls}, want version 6.0.0.0 with token 6595b64144ccf1df")
    settings = "v3:application/v3:windowSettings/"
    awareness = root.findtext(settings + "ws2016:dpiAwareness", default="", namespaces=NS)
    if [word.strip() for word in awareness.split(",")] != ["PerMonitorV2", "PerMonitor"]:
        fail(f"dpiAwareness {awareness!r}, want 'PerMonitorV2, PerMonitor'")
    aware = root.findtext(settings + "ws2005:dpiAware", default="", namespaces=NS)
    if aware.strip().lower() != "true/pm":
        fail(f"dpiAware {aware!r}, want 'true/pm' (per monitor before Windows 10)")
    codepage = root.findtext(settings + "ws2019:activeCodePage", default="", namespaces=NS)
    if codepage.strip() != "UTF-8":
        fail(f"activeCodePage {codepage!r}, want 'UTF-8'")
    requested = list(root.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel"))
    levels = [level.get("level") for level in requested]
    if levels != ["asInvoker"]:
        fail(f"requestedExecutionLevel {levels}, want ['asInvoker']")
    ui_access = [level.get("uiAccess") for level in requested]
    if ui_access != ["false"]:
        fail(f"uiAccess {ui_access}, want ['false']")
    print(f"  manifest: dpi {awareness}, code page {codepage}, {levels[0] if levels else '-'}")


# What Windows asks a program's icon for: the small and the large icon at
# 100 to 200 % and Explorer's biggest. The 32 is the 16-colour picture the
# windows always had; the 256 is kept as PNG.
ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def check_icon_group(wrestool, program, name):
    """The icon group as Windows reads it from the program: one entry per
    size, each pointing at an icon image of that size and depth."""
    group = run([wrestool, "-x", "--raw", "-t", "14", "-n", name, program])
    reserved, kind, count = struct.unpack_from("<HHH", group)
    if (reserved, kind) != (0, 1):
        fail(f"icon group {name} has the header {reserved}, {kind}")
        return
    entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * n) for n in range(count)]
    sizes = [width or 256 for width, *_ in entries]
    print(f"  icon group {name}: " + ", ".join(f"{width or 256} x {height or 256} at {bits} bits"
                                               for width, height, _, _, _, bits, _, _ in entries))
    if sorted(sizes) != ICON_SIZES:
        fail(f"the icon group holds the sizes {sizes}, want {ICON_SIZES}")
    for width, height, colours, _, _, bits, length, image_id in entries:
        size = width or 256
        image = run([wrestool, "-x", "--raw", "-t", "3", "-n", str(image_id), program])
        if len(image) != length:
            fail(f"icon {size}: the group says {length} bytes, the image {image_id} has {len(image)}")
        if (height or 256) != size:
            fail(f"icon {size}: {size} x {height or 256}, not square")
        if size == 256:
            if not image.startswith(PNG_SIGNATURE):
                fail("icon 256 is not stored as PNG")
            elif struct.unpack_from(">II", image, 16) != (256, 256):
                fail(f"icon 256's PNG is {struct.unpack_from('>II', image, 16)}")
            continue
        header, dib_width, dib_height, _, dib_bits = struct.unpack_from("<IiiHH", image)
        want_bits = 4 if size == 32 else 32
        if (header, dib_width, dib_height) != (40, size, 2 * size):
            fail(f"icon {size}: bitmap header {header}, {dib_width} x {dib_height}, want 40, {size} x {2 * size}")
        if (bits, dib_bits) != (want_bits, want_bits) or (size == 32 and colours != 16):
            fail(f"icon {size}: {bits} bits in the group, {dib_bits} in the image, {colours} colours; "
                 f"want {want_bits} bits" + (" and 16 colours" if size == 32 else ""))


def main():
    parser = argparse.ArgumentParser()
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--rc", help="the resource script, compiled into a stub program")
    source.add_argument("--exe", help="a built jiajian.exe")
    parser.add_argument("--ico", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--version", required=True, help="PROJECT_VERSION, e.g. 1.0.0.0")
    parser.add_argument("--title", required=True, help="the program's Chinese title")
    args = parser.parse_args()

    needed = ("wrestool",) if args.exe else ("x86_64-w64-mingw32-windres", "x86_64-w64-mingw32-gcc", "wrestool")
    tools = {name: shutil.which(name) for name in needed}
    missing = [name for name, path in tools.items() if not path]
    if missing:
        print(f"SKIP: {', '.join(missing)} not found; install the Debian packages mingw-w64 and icoutils "
              "to check the Windows resources")
        return SKIP

    work = pathlib.Path(args.work_dir)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    if args.exe:
        program = pathlib.Path(args.exe)
    else:
        stub = work / "stub.c"
        stub.write_text("#include <windows.h>\n"
                        "int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show) {\n"
                        "    (void)instance; (void)previous; (void)line; (void)show;\n"
                        "    return 0;\n"
                        "}\n")
        resources = work / "jiajian_res.o"
        program = work / "jiajian.exe"
        run([tools["x86_64-w64-mingw32-windres"], "-c", "65001", "-O", "coff", "-i", args.rc, "-o", resources])
        run([tools["x86_64-w64-mingw32-gcc"], "-mwindows", "-o", program, stub, resources])

    # Resource directory: type, name and language of each entry.
    listing = run([tools["wrestool"], "-l", program]).decode()
    print(listing, end="")
    entries = [dict(re.findall(r"--(type|name|language)=(\S+)", line)) for line in listing.splitlines()]
    versions = [e for e in entries if e.get("type") == "16"]
    groups = [e for e in entries if e.get("type") == "14"]
    icons = [e for e in entries if e.get("type") == "3"]
    if len(versions) != 1:
        fail(f"{len(versions)} version resources, want one")
    elif versions[0].get("language") != str(0x0804):
        fail(f"version resource language {versions[0].get('language')}, want {0x0804} (0x0804, Chinese PRC)")
    manifests = [e for e in entries if e.get("type") == "24"]
    if len(manifests) != 1 or manifests[0].get("name") != "1":
        fail(f"manifests (type 24) {manifests}, want one named 1 (the process's own)")
    else:
        check_manifest(run([tools["wrestool"], "-x", "--raw", "-t", "24", program]), pe_machine(program))
    if len(groups) != 1:
        fail(f"{len(groups)} icon groups (type 14), want one")
    ico = pathlib.Path(args.ico).read_bytes()
    reserved, ico_type, ico_count = struct.unpack_from("<HHH", ico, 0)
    if (reserved, ico_type) != (0, 1):
        fail(f"{args.ico} is not an icon file")
    elif len(icons) != ico_count:
        fail(f"{len(icons)} icon images (type 3) in the program, {args.ico} has {ico_count}")
    if len(groups) == 1:
        check_icon_group(tools["wrestool"], program, groups[0]["name"])

    # The version block itself.
    raw = run([tools["wrestool"], "-x", "--raw", "-t", "16", program])
    key, _, fixed, children, _ = parse_block(raw)
    if key != "VS_VERSION_INFO":
        fail(f"version block starts with {key!r}")
    if len(fixed) != 52:
        fail(f"VS_FIXEDFILEINFO is {len(fixed)} bytes, want 52")
        return 1
    (signature, _, file_ms, file_ls, product_ms, product_ls, _, _, _, file_type, _, _, _) = \
        struct.unpack("<13I", fixed)
    if signature != 0xFEEF04BD:
        fail(f"VS_FIXEDFILEINFO signature {signature:#x}")
    parts = [int(p) for p in args.version.split(".")] + [0, 0, 0, 0]
    want_ms, want_ls = (parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]
    as_text = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    if (file_ms, file_ls) != (want_ms, want_ls):
        fail(f"FILEVERSION {as_text(file_ms, file_ls)}, want {as_text(want_ms, want_ls)}")
    if (product_ms, product_ls) != (want_ms, want_ls):
        fail(f"PRODUCTVERSION {as_text(product_ms, product_ls)}, want {as_text(want_ms, want_ls)}")
    if file_type != 1:
        fail(f"FILETYPE {file_type}, want VFT_APP (1)")

    blocks = {child[0]: child for child in children}
    string_info = blocks.get("StringFileInfo")
    var_info = blocks.get("VarFileInfo")
    if not string_info or not var_info:
        fail(f"version block holds {sorted(blocks)}, want StringFileInfo and VarFileInfo")
        return 1
    tables = [table[0] for table in string_info[3]]
    if tables != ["080404B0"]:
        fail(f"string tables {tables}, want ['080404B0']")
    strings = {s[0]: s[2] for table in string_info[3] for s in table[3]}
    for name, value in sorted(strings.items()):
        print(f"  {name} = {value}")
    text_version = f"{parts[0]}.{parts[1]:02d}"
    want = {
        "FileVersion": text_version,
        "ProductVersion": text_version,
        "OriginalFilename": "jiajian.exe",
        "InternalName": "jiajian",
        "FileDescription": args.title,
        "ProductName": args.title,
    }
    for name, value in want.items():
        if strings.get(name) != value:
            fail(f"{name} is {strings.get(name)!r}, want {value!r}")
    for name in ("CompanyName", "LegalCopyright"):
        if not strings.get(name):
            fail(f"{name} is missing or empty")
    for name, value in strings.items():
        # UTF-8 read as a Windows code page turns 二 into "äº" and © into "Â©".
        if "\ufffd" in value or re.search("[\u00c0-\u00ff]", value):
            fail(f"{name} = {value!r} looks like UTF-8 read in the wrong code page")

    translations = [var for var in var_info[3] if var[0] == "Translation"]
    if len(translations) != 1 or len(translations[0][2]) != 4:
        fail(f"VarFileInfo holds {[var[0] for var in var_info[3]]}, want one Translation of two words")
    else:
        language, codepage = struct.unpack("<HH", translations[0][2])
        if (language, codepage) != (0x0804, 1200):
            fail(f"Translation {language:#06x}, {codepage}; want 0x0804, 1200")
        elif tables and tables[0] != f"{language:04X}{codepage:04X}":
            fail(f"string table {tables[0]} does not match Translation {language:04X}{codepage:04X}")

    if failures:
        return 1
    print("version block, language and icon of jiajian.exe are as they should be")
    return 0


if __name__ == "__main__":
    sys.exit(main())
