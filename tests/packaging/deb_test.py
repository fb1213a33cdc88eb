"""Builds the Debian package with CPack from the build folder and checks its
control fields (computed library dependencies, the fonts, section,
maintainer) and its contents (every file under /usr where desktops look,
the manual pages and the changelog, the program stripped as Debian strips
it and linked with full RELRO). qt.package.lintian then reads the package
this test leaves in its work folder.

Exits 77 (skipped) when dpkg-deb, dpkg-shlibdeps or file is missing: not a
Debian-like machine.
"""

import argparse
import gzip
import pathlib
import re
import shutil
import subprocess
import sys

SKIP = 77
failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


def run(command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        print(f"$ {' '.join(map(str, command))}\n{done.stdout}{done.stderr}")
        raise SystemExit(f"FAIL: {pathlib.Path(command[0]).name} exited {done.returncode}")
    return done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--app-id", required=True)
    args = parser.parse_args()

    missing = [tool for tool in ("dpkg-deb", "dpkg-shlibdeps", "file") if not shutil.which(tool)]
    if missing:
        print(f"SKIP: {', '.join(missing)} not found; the Debian package needs dpkg-dev and file")
        return SKIP

    work = pathlib.Path(args.work_dir)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    build = pathlib.Path(args.build_dir)
    run([args.cpack, "-G", "DEB", "--config", build / "CPackConfig.cmake", "-B", work])
    debs = sorted(work.glob("*.deb"))
    if len(debs) != 1:
        fail(f"cpack wrote {[d.name for d in debs]}, want one .deb")
        return 1
    deb = debs[0]
    arch = run(["dpkg", "--print-architecture"]).strip()
    if deb.name != f"jiajian_{args.version}_{arch}.deb":
        fail(f"package file {deb.name}, want jiajian_{args.version}_{arch}.deb")

    fields = {}
    control = run(["dpkg-deb", "-f", deb])
    print(control, end="")
    for line in control.splitlines():
        if line and not line[0].isspace() and ":" in line:
            name, value = line.split(":", 1)
            fields[name] = value.strip()

    for name, want in (("Package", "jiajian"), ("Version", args.version), ("Section", "education"),
                       ("Architecture", arch)):
        if fields.get(name) != want:
            fail(f"{name}: {fields.get(name)!r}, want {want!r}")
    if not re.fullmatch(r".+ <[^<>@\s]+@[^<>@\s]+>", fields.get("Maintainer", "")):
        fail(f"Maintainer: {fields.get('Maintainer')!r} is not 'name <address>'")
    # Description: the summary, then lines indented by exactly one space
    # (two or more make a desktop show them as preformatted text).
    description = run(["dpkg-deb", "-f", deb, "Description"]).rstrip("\n").split("\n")
    if not description[0].strip() or len(description) < 2:
        fail(f"Description {description!r} has no summary or no long text")
    for line in description[1:]:
        if not line.startswith(" ") or line.startswith("  ") or not line.strip():
            fail(f"Description line {line!r} is not indented by one space")

    def relations(field):
        return [[alt.strip().split()[0] for alt in group.split("|")]
                for group in fields.get(field, "").split(",") if group.strip()]

    depends = relations("Depends")
    recommends = relations("Recommends")
    flat = {name for group in depends for name in group}
    # Computed by dpkg-shlibdeps from the program's libraries.
    for library in ("libc6", "libqt6widgets6", "libqt6gui6", "libqt6core6"):
        if library not in flat:
            fail(f"Depends lacks {library}: were the library dependencies computed? ({fields.get('Depends')})")
    fonts = depends + recommends
    for want in (["fonts-wqy-zenhei", "fonts-noto-cjk"], ["fonts-lxgw-wenkai", "fonts-arphic-ukai"],
                 ["fonts-arphic-uming", "fonts-noto-cjk"]):
        if want not in fonts:
            fail(f"neither Depends nor Recommends holds {' | '.join(want)}")
    if ["fonts-wqy-zenhei", "fonts-noto-cjk"] not in depends:
        fail("Depends must hold a CJK font, or nothing on screen can be read")

    listing = run(["dpkg-deb", "-c", deb])
    paths = {line.split()[-1].lstrip(".") for line in listing.splitlines() if not line.startswith("d")}
    want_paths = {
        "/usr/bin/jiajian",
        "/usr/share/applications/jiajian.desktop",
        f"/usr/share/metainfo/{args.app_id}.metainfo.xml",
        "/usr/share/man/man1/jiajian.1.gz",
        "/usr/share/man/zh_CN/man1/jiajian.1.gz",
        "/usr/share/doc/jiajian/changelog.gz",
    } | {f"/usr/share/icons/hicolor/{size}x{size}/apps/jiajian.png" for size in (16, 22, 24, 32, 48, 64, 128, 256)}
    for path in sorted(want_paths - paths):
        fail(f"package lacks {path}")
    for path in sorted(p for p in paths - want_paths if p != "/usr/share/doc/jiajian/copyright"):
        fail(f"package holds {path}, which is not part of the program")

    unpacked = work / "unpacked"
    run(["dpkg-deb", "-x", deb, unpacked])
    readelf = shutil.which("readelf")
    program = unpacked / "usr/bin/jiajian"
    if readelf and program.exists():
        sections = {columns[1] for line in run([readelf, "-S", "-W", program]).splitlines()
                    if (columns := line.replace("[ ", "[").split()) and columns[0].startswith("[") and len(columns) > 1}
        if ".debug_info" in sections or ".symtab" in sections:
            fail("/usr/bin/jiajian in the package is not stripped")
        for section in sorted(sections & {".comment", ".note"}):
            fail(f"/usr/bin/jiajian in the package keeps the section {section}, which Debian strips")
        if "GNU_RELRO" not in run([readelf, "-l", "-W", program]):
            fail("/usr/bin/jiajian has no read-only relocations (link with -z relro)")
        if not re.search(r"\(FLAGS(_1)?\).*\b(BIND_NOW|NOW)\b", run([readelf, "-d", "-W", program])):
            fail("/usr/bin/jiajian resolves its symbols lazily (link with -z now)")

    # The changelog's newest entry is this version, signed by the Maintainer.
    changelog = unpacked / "usr/share/doc/jiajian/changelog.gz"
    if changelog.exists() and shutil.which("dpkg-parsechangelog"):
        plain = work / "changelog"
        plain.write_bytes(gzip.decompress(changelog.read_bytes()))
        for name, want in (("Version", args.version), ("Maintainer", fields.get("Maintainer"))):
            got = run(["dpkg-parsechangelog", "-l", plain, "-S", name]).strip()
            if got != want:
                fail(f"the changelog's newest entry has {name} {got!r}, the package {want!r}")

    if failures:
        return 1
    print(f"{deb.name} is complete")
    return 0


if __name__ == "__main__":
    sys.exit(main())
