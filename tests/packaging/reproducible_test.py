"""Two builds of the same sources give byte-identical artefacts: jiajian.exe,
the installer and the portable zip (the MinGW-w64 cross build), and the
Debian package (the Linux build).

The sources are copied twice, each copy made just before its build (so the
files' own times differ, as in two fresh clones), into folders of different
names and depths; the first build folder lies inside its source copy (as
build/dev does), the second beside it. The two builds run one after the
other, so they start at different moments, under different time zones and
umasks. Both take the time of the last commit: the first copy is made a git
checkout of one commit at that time and built with no SOURCE_DATE_EPOCH in
the environment (the build finds the time itself), the second is a plain
folder built with SOURCE_DATE_EPOCH set. Only the targets that make the four
artefacts are built. Then every artefact must be
the same bytes in both, and carry the commit's time where it carries one: the
zip's entries, the .deb's members and files; jiajian.exe carries no time.

Everything is written under the work folder; on success only the artefacts
and the two builds' logs are kept there. Exits 77 (skipped) when neither build can be made here.
"""

import argparse
import io
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tarfile
import time
import zipfile

SKIP = 77
failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


def run(command, env, log):
    with open(log, "a", encoding="utf-8") as out:
        out.write(f"$ {' '.join(map(str, command))}\n")
        out.flush()
        done = subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, env=env)
    if done.returncode != 0:
        print(pathlib.Path(log).read_text(encoding="utf-8", errors="replace")[-6000:])
        raise SystemExit(f"FAIL: {pathlib.Path(command[0]).name} exited {done.returncode} (log: {log})")


def source_files(source):
    """The files of the tree as a fresh clone has them (plus new files not yet
    committed, so that a change can be tried before it is): git's list, or,
    outside a checkout, every file but the build folders."""
    try:
        listed = subprocess.run(["git", "-C", str(source), "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"], capture_output=True, check=True).stdout
        names = sorted({n.decode() for n in listed.split(b"\0") if n})
        return [n for n in names if (source / n).is_file()]
    except (OSError, subprocess.CalledProcessError):
        names = []
        for folder, subfolders, files in os.walk(source):
            subfolders[:] = [d for d in subfolders if d not in (".git", "build")]
            names += [str((pathlib.Path(folder) / f).relative_to(source)) for f in files]
        return sorted(names)


def commit_time(source):
    if os.environ.get("SOURCE_DATE_EPOCH", "").isdigit():
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        out = subprocess.run(["git", "-C", str(source), "log", "-1", "--format=%ct"],
                             capture_output=True, text=True, check=True).stdout.strip()
        return int(out)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return 1767225600  # not a checkout: any fixed time will do


def copy_tree(source, names, target):
    """Contents and modes; the times are those of the copy."""
    for name in names:
        to = target / name
        to.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source / name, to)
        shutil.copymode(source / name, to)


# Where each artefact lies in its build folder.
def artefacts(linux, windows, version):
    found = {}
    if linux:
        found["deb"] = linux / "deb" / f"jiajian_{version}_{dpkg_arch()}.deb"
    if windows:
        found["exe"] = windows / "app" / "win32" / "jiajian.exe"
        found["setup"] = windows / f"jiajian-{version}-setup.exe"
        found["zip"] = windows / f"jiajian-{version}-windows-x64.zip"
    return found


def dpkg_arch():
    return subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()


def commit_copy(tree, epoch):
    """Makes the copy a checkout of one commit made at `epoch`."""
    env = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL=os.devnull,
               GIT_AUTHOR_DATE=f"@{epoch} +0000", GIT_COMMITTER_DATE=f"@{epoch} +0000")
    identity = ["-c", "user.name=jiajian", "-c", "user.email=jiajian@example.org"]
    for command in (["init", "-q"], ["add", "-A"], ["commit", "-q", "--no-verify", "-m", "sources"]):
        subprocess.run(["git", *identity, "-C", str(tree), *command], env=env, check=True,
                       capture_output=True)


def build(args, name, source_copy, build_root, tz, umask, epoch, as_checkout, do_linux, do_windows):
    """as_checkout: the copy is a git checkout and the environment has no
    SOURCE_DATE_EPOCH (the build takes the commit's time by itself); else a
    plain folder, with SOURCE_DATE_EPOCH set for every step."""
    started = time.time()
    source_copy.mkdir(parents=True)
    copy_tree(args.source_root, args.names, source_copy)
    env = dict(os.environ, TZ=tz)
    # Nothing from the caller's build may steer these builds.
    for variable in ("SOURCE_DATE_EPOCH", "CMAKE_BUILD_PARALLEL_LEVEL", "CMAKE_GENERATOR", "CMAKE_TOOLCHAIN_FILE",
                     "CXXFLAGS", "LDFLAGS", "CPPFLAGS"):
        env.pop(variable, None)
    if as_checkout:
        commit_copy(source_copy, epoch)
    else:
        env["SOURCE_DATE_EPOCH"] = str(epoch)
    log = args.work / f"{name}.log"
    old_umask = os.umask(umask)
    linux = windows = None
    try:
        if do_linux:
            linux = build_root / "linux"
            run([args.cmake, "-S", source_copy, "-B", linux, "-G", args.generator,
                 "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBUILD_TESTING=OFF", "-DJIAJIAN_BENCH=OFF"], env, log)
            run([args.cmake, "--build", linux, "--target", "jiajian", "-j", str(args.jobs)], env, log)
            run([args.cpack, "-G", "DEB", "--config", linux / "CPackConfig.cmake", "-B", linux / "deb"], env, log)
        if do_windows:
            windows = build_root / "windows"
            run([args.cmake, "-S", source_copy, "-B", windows, "-G", args.generator,
                 f"-DCMAKE_TOOLCHAIN_FILE={source_copy / 'cmake' / 'mingw-w64-x86_64.cmake'}",
                 "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DJIAJIAN_WITH_QT=OFF", "-DBUILD_TESTING=OFF"], env, log)
            run([args.cmake, "--build", windows, "--target", "jiajian_zip", "jiajian_installer",
                 "-j", str(args.jobs)], env, log)
    finally:
        os.umask(old_umask)
    how = "a git checkout" if as_checkout else f"SOURCE_DATE_EPOCH={epoch}"
    print(f"{name}: built in {time.time() - started:.0f} s "
          f"(sources {source_copy}, {how}; build {build_root}; TZ={tz}, umask {umask:03o})")
    return artefacts(linux, windows, args.version)


def pe_header_fields(data):
    """Offsets of the PE header's time stamp and checksum."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return {"the PE header's time stamp": (pe + 8, 4), "the PE header's checksum": (pe + 24 + 64, 4)}


def describe_difference(kind, a, b):
    first = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
    count = sum(x != y for x, y in zip(a, b)) + abs(len(a) - len(b))
    text = f"{len(a)} and {len(b)} bytes, {count} of them differ, the first at offset {first}"
    if kind in ("exe", "setup") and len(a) > 0x40:
        for field, (offset, size) in pe_header_fields(a).items():
            if a[offset:offset + size] != b[offset:offset + size]:
                text += f"; {field} differs"
    if kind == "zip":
        for x, y in zip(zipfile.ZipFile(io.BytesIO(a)).infolist(), zipfile.ZipFile(io.BytesIO(b)).infolist()):
            if (x.filename, x.date_time, x.external_attr, x.extra, x.CRC) != (
                    y.filename, y.date_time, y.external_attr, y.extra, y.CRC):
                text += f"; entry {x.filename} / {y.filename} differs"
    if kind == "deb":
        for (name, x), (_, y) in zip(ar_members(a), ar_members(b)):
            if x != y:
                text += f"; member {name} differs"
                if ".tar" in name and x[:60] != y[:60] and x[60:] == y[60:]:
                    text += " in its ar header only (mode or time)"
                elif ".tar" in name:
                    text += tar_differences(x[60:], y[60:])
    return text


def tar_entries(data):
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        return {info.name: (info.mode, info.mtime, info.uid, info.gid,
                            tar.extractfile(info).read() if info.isfile() else b"")
                for info in tar.getmembers()}


def tar_differences(a, b):
    x, y = tar_entries(a), tar_entries(b)
    names = sorted(n for n in set(x) | set(y) if x.get(n) != y.get(n))
    return f" ({', '.join(names[:8])}{' …' if len(names) > 8 else ''})" if names else " (same entries)"


def ar_members(data):
    """(name, header and contents) of each member of an ar archive."""
    assert data[:8] == b"!<arch>\n", "not an ar archive"
    members, at = [], 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        size = int(header[48:58])
        members.append((header[:16].decode().strip().rstrip("/"), data[at:at + 60 + size]))
        at += 60 + size + (size & 1)
    return members


def check_times(found, epoch):
    """Where an artefact carries a time, it is the commit's."""
    if "zip" in found:
        # DOS times have two-second steps, in UTC here.
        want = time.gmtime(epoch + (epoch & 1))[:6]
        for entry in zipfile.ZipFile(found["zip"]).infolist():
            if entry.date_time != want:
                fail(f"zip entry {entry.filename} dated {entry.date_time}, want the commit's {want} (UTC)")
            if entry.extra:
                fail(f"zip entry {entry.filename} has extra fields {entry.extra!r} (owner ids, times)")
    if "exe" in found:
        data = found["exe"].read_bytes()
        offset, _ = pe_header_fields(data)["the PE header's time stamp"]
        stamp = struct.unpack_from("<I", data, offset)[0]
        if stamp != 0:
            fail(f"jiajian.exe's PE header has the time stamp {stamp}, want none (0)")
    if "deb" in found:
        for name, member in ar_members(found["deb"].read_bytes()):
            mtime = int(member[16:28])
            if mtime != epoch:
                fail(f".deb member {name} dated {mtime}, want the commit's {epoch}")
            if name.endswith(".tar.gz") or name.endswith(".tar.xz") or name.endswith(".tar.zst"):
                with tarfile.open(fileobj=io.BytesIO(member[60:])) as tar:
                    for info in tar.getmembers():
                        if info.mtime != epoch or (info.uid, info.gid) != (0, 0):
                            fail(f".deb {name}: {info.name} dated {info.mtime}, owned by "
                                 f"{info.uid}:{info.gid}; want {epoch}, 0:0")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--jobs", type=int, default=6)
    args = parser.parse_args()
    args.source_root = pathlib.Path(args.source_dir).resolve()

    strict = os.environ.get("CI") == "true"
    do_linux = all(shutil.which(tool) for tool in ("dpkg-deb", "dpkg-shlibdeps", "dpkg"))
    do_windows = all(shutil.which(tool) for tool in ("x86_64-w64-mingw32-g++-posix", "makensis", "zip"))
    for wanted, what, packages in ((do_linux, "the .deb", "dpkg-dev"),
                                   (do_windows, "the Windows artefacts", "g++-mingw-w64-x86-64-posix nsis zip")):
        if not wanted:
            message = f"{what} cannot be built here (apt-get install {packages})"
            if strict:
                fail(message)
            else:
                print(f"SKIP: {message}")
    if failures:
        return 1
    if not (do_linux or do_windows):
        return SKIP

    work = pathlib.Path(args.work_dir).resolve()
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    args.work = work
    args.names = source_files(args.source_root)
    epoch = commit_time(args.source_root)
    print(f"SOURCE_DATE_EPOCH={epoch}; {len(args.names)} source files")

    started = time.time()
    first_tree = work / "one" / "jiajian"
    first = build(args, "first", first_tree, first_tree / "build" / "dev", "UTC", 0o022, epoch,
                  True, do_linux, do_windows)
    # A second start at least two seconds later: past the step of a zip's
    # times, and of a PE header's.
    time.sleep(max(0.0, 2.5 - (time.time() - started)))
    second_tree = work / "second-build" / "src" / "jiajian-copy"
    second = build(args, "second", second_tree, work / "second-build" / "out", "Asia/Shanghai", 0o002, epoch,
                   False, do_linux, do_windows)

    kept = work / "artefacts"
    for kind in sorted(first):
        a, b = first[kind], second[kind]
        missing = [path for path in (a, b) if not path.is_file()]
        for path in missing:
            fail(f"{kind}: {path} was not built")
        if missing:
            continue
        da, db = a.read_bytes(), b.read_bytes()
        if da == db:
            print(f"same: {a.name} ({len(da)} bytes)")
        else:
            fail(f"{a.name} differs between the two builds: {describe_difference(kind, da, db)}")
        for which, path in (("first", a), ("second", b)):
            (kept / which).mkdir(parents=True, exist_ok=True)
            shutil.copy2(path, kept / which / path.name)
    if not failures:
        check_times(first, epoch)

    print(f"both builds and the comparison took {time.time() - started:.0f} s")
    if failures:
        print(f"{len(failures)} failure(s); the build trees are kept in {work}")
        return 1
    for tree in ("one", "second-build"):
        shutil.rmtree(work / tree)
    print(f"the artefacts are kept in {kept}, the logs in {work}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
