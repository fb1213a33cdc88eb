"""Runs lintian, Debian's package checker, on the package qt.package.deb built,
with the informational and pedantic tags shown. Any error or warning fails,
and so do the informational tags that name a flaw the build can fix (a
program without Debian's hardening, or with sections Debian strips); the
other informational and pedantic tags are printed for a reader to judge.

Exits 77 (skipped) when lintian is not installed.
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys

SKIP = 77

# Informational tags about the build itself, not a matter of taste.
FAILING_INFO_TAGS = {
    "binary-has-unneeded-section",
    "hardening-no-bindnow",
    "hardening-no-fortify-functions",
    "hardening-no-pie",
    "hardening-no-relro",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb-dir", required=True, help="the folder qt.package.deb wrote the package to")
    parser.add_argument("--unfortified", action="store_true",
                        help="the build leaves out _FORTIFY_SOURCE on purpose (sanitizer or unoptimised builds)")
    args = parser.parse_args()
    failing_info = FAILING_INFO_TAGS - ({"hardening-no-fortify-functions"} if args.unfortified else set())

    lintian = shutil.which("lintian")
    if not lintian:
        print("SKIP: lintian not found: install the Debian package lintian (tools/setup.sh does)")
        return SKIP
    debs = sorted(pathlib.Path(args.deb_dir).glob("*.deb"))
    if len(debs) != 1:
        print(f"FAIL: want one package in {args.deb_dir}, found {[d.name for d in debs]}: did qt.package.deb run?")
        return 1

    # Lintian warns on stderr that it runs as root (CI does); that is no
    # finding about the package.
    done = subprocess.run([lintian, "--display-info", "--pedantic", "--display-experimental", "--tag-display-limit", "0",
                           "--color", "never", str(debs[0])], capture_output=True, text=True)
    print(done.stdout, end="")
    for line in done.stderr.splitlines():
        if "running with root privileges is not recommended" not in line:
            print(line, file=sys.stderr)

    failing = []
    for line in done.stdout.splitlines():
        match = re.match(r"([EWIPXON]): \S+: (\S+)", line)
        if not match:
            continue
        kind, tag = match.groups()
        if kind in "EW" or tag in failing_info:
            failing.append(line)
    # 2 means an error tag was found (listed below); any other non-zero
    # status, lintian itself failed.
    if done.returncode not in (0, 2) or (done.returncode == 2 and not failing):
        print(f"FAIL: lintian exited {done.returncode}")
        return 1
    for line in failing:
        print(f"FAIL: {line}")
    if failing:
        return 1
    print(f"lintian finds no error or warning in {debs[0].name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
