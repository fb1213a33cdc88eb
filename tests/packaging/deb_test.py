"""Builds the Debian package with CPack from the build folder and checks its
control fields (computed library dependencies, the fonts, section,
maintainer) and its contents (every file under /usr where desktops look,
the program stripped).

Exits 77 (skipped) when dpkg-deb, dpkg-shlibdeps or file is missing: not a
Debian-like machine.
"""

import argparse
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
        "/usr/share/icons/hicolor/32x32/apps/jiajian.png",
        "/usr/share/icons/hicolor/128x128/apps/jiajian.png",
        f"/usr/share/metainfo/{args.app_id}.metainfo.xml",
    }
    for path in sorted(want_paths - paths):
        fail(f"package lacks {path}")
    for path in sorted(p for p in paths - want_paths if p != "/usr/share/doc/jiajian/copyright"):
        fail(f"package holds {path}, which is not part of the program")

    unpacked = work / "unpacked"
    run(["dpkg-deb", "-x", deb, unpacked])
    readelf = shutil.which("readelf")
    if readelf and (unpacked / "usr/bin/jiajian").exists():
        sections = run([readelf, "-S", "-W", unpacked / "usr/bin/jiajian"])
        if ".debug_info" in sections or ".symtab" in sections:
            fail("/usr/bin/jiajian in the package is not stripped")

    if failures:
        return 1
    print(f"{deb.name} is complete")
    return 0


if __name__ == "__main__":
    sys.exit(main())
