"""The build settings a school sets (credits, e-mail, app id, homepage,
screenshot address) reach the metadata as written: configured with values
full of XML's own characters, the metainfo still validates and reads back
the values, the Debian Maintainer field and the changelog hold the author and
address; and a value the Maintainer field (or a file name, or a control
field line) cannot hold stops configure with a message naming the setting.

Each configure runs in a folder of its own under the work folder.
"""

import argparse
import concurrent.futures
import pathlib
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


def configure(args, name, settings):
    folder = pathlib.Path(args.work_dir) / name
    shutil.rmtree(folder, ignore_errors=True)
    command = [args.cmake, "-S", args.source_dir, "-B", str(folder), "-G", args.generator,
               "-DBUILD_TESTING=OFF", "-DJIAJIAN_BENCH=OFF", "-DJIAJIAN_FUZZ=OFF"]
    command += [f"-D{key}={value}" for key, value in settings.items()]
    done = subprocess.run(command, capture_output=True, text=True)
    # CMake wraps and indents its messages: compare with the blanks folded.
    return folder, done.returncode, " ".join((done.stdout + done.stderr).split())


ODD = {
    "JIAJIAN_AUTHOR": "张老师 & 李老师",
    "JIAJIAN_MAKER": "<学校> \"第一小学\" & '家长'",
    "JIAJIAN_PHONE": "<电话号码>",
    "JIAJIAN_EMAIL": "zhang.li+math@school-1.example.cn",
    "JIAJIAN_APP_ID": "cn.example.school.jiajian_math",
    "JIAJIAN_HOMEPAGE": "https://school.example.cn/jiajian?lang=zh&grade=1",
    "JIAJIAN_SCREENSHOT_URL": "https://school.example.cn/a&b/screenshots",
}

# Values each field cannot hold, and the words the message must say.
REFUSED = [
    ("author in angle brackets", {"JIAJIAN_AUTHOR": "<作者>"}, ["JIAJIAN_AUTHOR=\"<作者>\"", "Maintainer"]),
    ("two authors with a comma", {"JIAJIAN_AUTHOR": "张老师, 李老师"}, ["JIAJIAN_AUTHOR=", "Maintainer"]),
    ("author with a line break", {"JIAJIAN_AUTHOR": "张老师\n李老师"}, ["JIAJIAN_AUTHOR=", "Maintainer"]),
    ("e-mail placeholder", {"JIAJIAN_EMAIL": "<邮箱>"}, ["JIAJIAN_EMAIL=\"<邮箱>\"", "Maintainer"]),
    ("e-mail without a domain", {"JIAJIAN_EMAIL": "teacher@school"}, ["JIAJIAN_EMAIL=\"teacher@school\""]),
    ("app id with a blank", {"JIAJIAN_APP_ID": "org.example.jia jian"}, ["JIAJIAN_APP_ID=", "reverse-DNS"]),
    ("homepage with a blank", {"JIAJIAN_HOMEPAGE": "https://example.org/jia jian"}, ["JIAJIAN_HOMEPAGE="]),
]


def check_accepted(args, folder, status, output):
    if status != 0:
        print(output)
        fail(f"configure refused {ODD}")
        return
    metainfo = folder / f"app/{ODD['JIAJIAN_APP_ID']}.metainfo.xml"
    try:
        component = ET.parse(metainfo).getroot()
    except (OSError, ET.ParseError) as error:
        fail(f"{metainfo} is not well-formed XML: {error}")
        return
    for path, want in (("id", ODD["JIAJIAN_APP_ID"]), ("developer_name", ODD["JIAJIAN_AUTHOR"]),
                       ("url[@type='homepage']", ODD["JIAJIAN_HOMEPAGE"])):
        if component.findtext(path) != want:
            fail(f"metainfo {path} reads {component.findtext(path)!r}, want {want!r}")
    for image in component.iter("image"):
        if not image.text.startswith(ODD["JIAJIAN_SCREENSHOT_URL"] + "/"):
            fail(f"metainfo screenshot {image.text!r} is not under {ODD['JIAJIAN_SCREENSHOT_URL']}")

    appstreamcli = shutil.which("appstreamcli")
    if appstreamcli:
        done = subprocess.run([appstreamcli, "validate", "--no-net", "--strict", "--explain", str(metainfo)],
                              capture_output=True, text=True)
        if done.returncode != 0:
            print(done.stdout + done.stderr)
            fail("appstreamcli finds the metainfo with these settings invalid")
    else:
        fail("appstreamcli not found: install appstream (tools/setup.sh does)")
    validate = shutil.which("desktop-file-validate")
    if validate:
        done = subprocess.run([validate, str(pathlib.Path(args.source_dir) / "app/jiajian.desktop")],
                              capture_output=True, text=True)
        if done.returncode != 0 or re.search(r"(error|warning|hint):", done.stdout + done.stderr):
            print(done.stdout + done.stderr)
            fail("desktop-file-validate finds fault with the desktop entry")
    else:
        fail("desktop-file-validate not found: install desktop-file-utils (tools/setup.sh does)")

    maintainer = f"{ODD['JIAJIAN_AUTHOR']} <{ODD['JIAJIAN_EMAIL']}>"
    cpack = (folder / "CPackConfig.cmake").read_text(encoding="utf-8")
    for variable, want in (("CPACK_DEBIAN_PACKAGE_MAINTAINER", maintainer),
                           ("CPACK_DEBIAN_PACKAGE_HOMEPAGE", ODD["JIAJIAN_HOMEPAGE"])):
        got = re.search(rf'^set\({variable} "(.*)"\)$', cpack, re.M)
        if not got or got.group(1) != want:
            fail(f"{variable} is {got.group(1) if got else None!r}, want {want!r}")
    if shutil.which("dpkg-parsechangelog"):
        done = subprocess.run(["dpkg-parsechangelog", "-l", str(folder / "app/docs/changelog"), "-S", "Maintainer"],
                              capture_output=True, text=True)
        if done.stdout.strip() != maintainer:
            print(done.stderr)
            fail(f"the changelog is signed {done.stdout.strip()!r}, want {maintainer!r}")


def check_xml_escape(args):
    """Values XML gives a meaning to, in an attribute and in text, read back
    as written; without the Maintainer check (no program in this build)."""
    folder = pathlib.Path(args.work_dir) / "xml_escape"
    folder.mkdir(parents=True, exist_ok=True)
    script = folder / "escape.cmake"
    script.write_text(f'include("{args.source_dir}/cmake/credits.cmake")\n'
                      'file(WRITE "${OUT}" "<credits author=\\"${JIAJIAN_AUTHOR_XML}\\" '
                      'phone=\'${JIAJIAN_PHONE_XML}\'>${JIAJIAN_MAKER_XML}</credits>")\n', encoding="utf-8")
    values = {"JIAJIAN_AUTHOR": "<作者> \"A&B\"", "JIAJIAN_PHONE": "'0571' <电话>", "JIAJIAN_MAKER": "&amp; <学校>"}
    out = folder / "credits.xml"
    done = subprocess.run([args.cmake, *[f"-D{k}={v}" for k, v in values.items()], f"-DOUT={out}", "-P", str(script)],
                          capture_output=True, text=True)
    if done.returncode != 0:
        print(done.stdout + done.stderr)
        fail("cmake/credits.cmake failed without a program to package")
        return
    try:
        element = ET.parse(out).getroot()
    except ET.ParseError as error:
        fail(f"escaped credits make malformed XML: {error}: {out.read_text(encoding='utf-8')}")
        return
    got = {"JIAJIAN_AUTHOR": element.get("author"), "JIAJIAN_PHONE": element.get("phone"),
           "JIAJIAN_MAKER": element.text}
    for key, value in values.items():
        if got[key] != value:
            fail(f"{key} reads back from XML as {got[key]!r}, want {value!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()

    check_xml_escape(args)
    with concurrent.futures.ThreadPoolExecutor() as pool:
        accepted = pool.submit(configure, args, "accepted", ODD)
        refused = [(name, words, pool.submit(configure, args, f"refused_{n}", settings))
                   for n, (name, settings, words) in enumerate(REFUSED)]
        check_accepted(args, *accepted.result())
        for name, words, future in refused:
            _, status, output = future.result()
            if status == 0:
                fail(f"{name}: configure succeeded")
            elif not all(word in output for word in words):
                print(output)
                fail(f"{name}: configure failed without saying {words}")

    if failures:
        return 1
    print("every setting reaches the metadata as written, and the ones a field cannot hold stop configure")
    return 0


if __name__ == "__main__":
    sys.exit(main())
