"""Checks what the Windows build ships, without running it: jiajian.exe is a
64-bit windowed program that imports only Windows' own DLLs (nothing of
MinGW's runtime: it is linked statically); the zip holds exactly the program
and its licence; the installer is a 64-bit program whose properties carry
the version, in Chinese (PRC), and whose manifest asks for no
administrator rights (a teacher installs for herself without a prompt) and
declares it dpi-aware (sharp on a screen of more than 96 dpi).

    package_test.py --objdump x86_64-w64-mingw32-objdump --exe jiajian.exe --zip ... --setup ... --license LICENSE
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "packaging"))
from windows_resource_test import parse_block  # noqa: E402  (the version block reader)

# DLLs that every Windows since 7 has in its system folder, which is what a
# program of this kind may need; the universal C runtime's api sets are
# matched by pattern below.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "ucrtbase.dll",
    "advapi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll", "oleacc.dll", "uxtheme.dll",
    "imm32.dll", "msimg32.dll", "shlwapi.dll", "dwmapi.dll", "version.dll", "comdlg32.dll", "winmm.dll",
    "ws2_32.dll", "bcrypt.dll", "shcore.dll",
}
API_SET = re.compile(r"api-ms-win-[a-z0-9-]+\.dll")
failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


def pe_facts(objdump, path):
    out = subprocess.run([objdump, "-p", str(path)], capture_output=True, text=True, check=True).stdout
    magic = re.search(r"^Magic\s+(\w+)", out, re.M)
    subsystem = re.search(r"^Subsystem\s+(\w+)", out, re.M)
    dlls = re.findall(r"DLL Name:\s*(\S+)", out)
    return (magic.group(1) if magic else None, int(subsystem.group(1), 16) if subsystem else None, dlls)


def version_strings(path):
    raw = subprocess.run(["wrestool", "-x", "--raw", "-t", "16", str(path)], capture_output=True,
                         check=True).stdout
    _, _, _, children, _ = parse_block(raw)
    tables = [table for child in children if child[0] == "StringFileInfo" for table in child[3]]
    return {table[0]: {entry[0]: entry[2] for entry in table[3]} for table in tables}


def installer_manifest(path):
    """requestedExecutionLevel and dpiAware of the installer's own manifest."""
    raw = subprocess.run(["wrestool", "-x", "--raw", "-t", "24", "-n", "1", str(path)], capture_output=True,
                         check=True).stdout
    root = ElementTree.fromstring(raw)
    levels = [element.get("level") for element in root.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
    aware = [(element.text or "").strip() for element in root.iter()
             if element.tag.endswith("}dpiAware")]
    return levels, aware


def check_license_page(page_path, license_path):
    """The installer's licence page: UTF-8 with a byte-order mark (NSIS reads
    the text by it), Windows line ends, the Chinese translation first, then
    the licence's English text, word for word, one line per paragraph, so
    that the page wraps each to its width instead of breaking it where the
    file did."""
    raw = pathlib.Path(page_path).read_bytes()
    if not raw.startswith(b"\xef\xbb\xbf"):
        fail("the licence page has no UTF-8 byte-order mark")
    if b"\n" in raw.replace(b"\r\n", b""):
        fail("the licence page has line ends other than CR LF")
    text = raw.decode("utf-8-sig").replace("\r\n", "\n")
    english = pathlib.Path(license_path).read_text(encoding="utf-8").replace("\r\n", "\n")
    paragraphs = [" ".join(block.split("\n")) for block in english.strip().split("\n\n")]
    lines = text.split("\n")
    if not lines[0].startswith("许可协议"):
        fail(f"the licence page starts with {lines[0]!r}, want the Chinese heading 许可协议")
    said = text.find("英文原文")
    if said < 0 or (paragraphs[0] in text and said > text.index(paragraphs[0])):
        fail("the licence page does not say, before the English text, that the English original follows")
    where = [lines.index(paragraph) if paragraph in lines else None for paragraph in paragraphs]
    if None in where:
        missing = [paragraph[:40] for paragraph, line in zip(paragraphs, where) if line is None]
        fail(f"paragraphs of the licence not on one line of the page: {missing}")
    elif where != sorted(where) or where[0] < 2:
        fail(f"the licence's paragraphs are out of order on the page (lines {where})")
    elif "".join(lines[where[0]:]).replace(" ", "") != "".join(paragraphs).replace(" ", ""):
        fail("the licence page's English part holds more or other text than the licence")
    chinese = [line for line in lines[:where[0] if None not in where else len(lines)]
               if re.search("[\u4e00-\u9fff]", line)]
    if len(chinese) < 4:
        fail(f"the licence page has {len(chinese)} Chinese lines before the English text, want the translation")
    print(f"licence page: {len(chinese)} Chinese lines, then {len(paragraphs)} English paragraphs")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--zip", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--license", required=True)
    parser.add_argument("--license-page", required=True, help="the text of the installer's licence page")
    parser.add_argument("--version", required=True, help="PROJECT_VERSION, e.g. 1.0.0.0")
    parser.add_argument("--title", required=True)
    args = parser.parse_args()
    if not shutil.which("wrestool"):
        print("FAIL: wrestool not found (icoutils; tools/packages.txt lists it)")
        return 1
    exe = pathlib.Path(args.exe)

    magic, subsystem, dlls = pe_facts(args.objdump, exe)
    print(f"jiajian.exe: {exe.stat().st_size} bytes ({exe.stat().st_size / 1024:.0f} KiB), imports {', '.join(dlls)}")
    if magic != "020b":
        fail(f"jiajian.exe is not PE32+ (64-bit): optional header magic {magic}")
    if subsystem != 2:
        fail(f"jiajian.exe subsystem {subsystem}, want 2 (Windows GUI: no console)")
    foreign = [dll for dll in dlls if dll.lower() not in SYSTEM_DLLS and not API_SET.fullmatch(dll.lower())]
    if foreign:
        fail(f"jiajian.exe imports DLLs that are not Windows' own: {foreign}")
    for needed in ("kernel32.dll", "user32.dll", "gdi32.dll"):
        if needed not in [dll.lower() for dll in dlls]:
            fail(f"jiajian.exe does not import {needed}: is it the windowed program?")

    with zipfile.ZipFile(args.zip) as archive:
        names = sorted(name for name in archive.namelist() if not name.endswith("/"))
        if names != ["jiajian/LICENSE.txt", "jiajian/jiajian.exe"]:
            fail(f"the zip holds {names}, want jiajian/LICENSE.txt and jiajian/jiajian.exe")
        else:
            if archive.read("jiajian/jiajian.exe") != exe.read_bytes():
                fail("the zip's jiajian.exe is not the one that was built")
            text = archive.read("jiajian/LICENSE.txt")
            want = pathlib.Path(args.license).read_bytes().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            if text != want:
                fail("the zip's LICENSE.txt is not the licence with Windows line ends")

    magic, subsystem, _ = pe_facts(args.objdump, args.setup)
    if magic != "020b":
        fail(f"the installer is not PE32+ (64-bit): magic {magic}; wine64 and 64-bit Windows want it so")
    if subsystem != 2:
        fail(f"the installer's subsystem is {subsystem}, want 2 (Windows GUI)")
    check_license_page(args.license_page, args.license)
    levels, aware = installer_manifest(args.setup)
    print(f"installer manifest: requestedExecutionLevel {levels}, dpiAware {aware}")
    if levels != ["asInvoker"]:
        fail(f"the installer's manifest asks for the execution level {levels}, want ['asInvoker']: "
             "an install for the current user must not ask for administrator rights")
    if [value.lower() for value in aware] != ["true"]:
        fail(f"the installer's manifest has dpiAware {aware}, want ['true']")
    tables = version_strings(args.setup)
    strings = tables.get("080404b0") or tables.get("080404B0")
    if strings is None:
        fail(f"the installer's version block has the string tables {sorted(tables)}, want 080404b0 (Chinese, PRC)")
    else:
        parts = [int(part) for part in args.version.split(".")]
        text_version = f"{parts[0]}.{parts[1]:02d}"
        for name, value in {"ProductName": args.title, "ProductVersion": text_version,
                            "FileVersion": text_version}.items():
            if strings.get(name) != value:
                fail(f"the installer's {name} is {strings.get(name)!r}, want {value!r}")
        for name in ("CompanyName", "LegalCopyright", "FileDescription"):
            if not strings.get(name):
                fail(f"the installer's {name} is missing")
        print(f"installer: {pathlib.Path(args.setup).stat().st_size} bytes; " +
              ", ".join(f"{name} = {value}" for name, value in sorted(strings.items())))

    if failures:
        return 1
    print("jiajian.exe, the zip and the installer are as they should be")
    return 0


if __name__ == "__main__":
    sys.exit(main())
