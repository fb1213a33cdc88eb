"""Installs jiajian with its installer, silently, in the test run's Wine
prefix, starts the installed program and waits for its first window (关于) on
the session's display, closes it, uninstalls silently and checks that
nothing is left: the program's folder, the Start-menu link and the entry in
the list of installed programs.

Runs inside the Wine session (cmake/wine.cmake): WINEPREFIX, DISPLAY and
JIAJIAN_WINE come from there.
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "e2e"))
import desktop as shared_desktop  # noqa: E402  (the session's display: windows and input)

UNINSTALL_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\jiajian"
failures = []


class Failure(AssertionError):
    pass


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


def poll(what, probe, timeout=30.0, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        seen = probe()
        if seen:
            return seen
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def wine(*argv, timeout=120, log=None):
    """Runs a Windows program to its end, its output into the log (Wine's
    helpers it starts would keep a pipe open)."""
    with open(log or os.devnull, "ab") as out:
        return subprocess.run([os.environ["JIAJIAN_WINE"], *map(str, argv)], stdin=subprocess.DEVNULL,
                              stdout=out, stderr=subprocess.STDOUT, timeout=timeout, check=False).returncode


def registry_key(work):
    """The uninstall entry's values, from regedit's export; None when there is no such key."""
    export = work / "uninstall-key.reg"
    export.unlink(missing_ok=True)
    wine("regedit", "/E", export, UNINSTALL_KEY, log=work / "wine.log")
    if not export.exists():
        return None
    values = {}
    for line in export.read_text(encoding="utf-16").splitlines():
        match = re.fullmatch(r'"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-fA-F]{8}))', line)
        if match:
            name, text, dword = match.groups()
            unescape = lambda s: re.sub(r"\\(.)", r"\1", s)
            values[unescape(name)] = unescape(text) if text is not None else int(dword, 16)
    return values


def windows_path(prefix, path):
    relative = pathlib.Path(path).relative_to(pathlib.Path(prefix) / "drive_c")
    return "C:\\" + "\\".join(relative.parts)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", required=True, help="jiajian-<version>-setup.exe")
    parser.add_argument("--exe", required=True, help="the jiajian.exe the installer was built with")
    parser.add_argument("--title", required=True, help="the name in the Start menu and the programs list")
    parser.add_argument("--version", required=True)
    parser.add_argument("--publisher", required=True)
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()
    for name in ("JIAJIAN_WINE", "WINEPREFIX", "DISPLAY", "JIAJIAN_DESKTOP_STATE"):
        if name not in os.environ:
            print(f"FAIL: {name} is not set: run this inside the Wine session (cmake/wine.cmake)")
            return 1
    screen = shared_desktop.Desktop.attach(os.environ["JIAJIAN_DESKTOP_STATE"])
    prefix = pathlib.Path(os.environ["WINEPREFIX"])
    work = pathlib.Path(args.work_dir)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    users = [user for user in (prefix / "drive_c" / "users").iterdir() if user.name != "Public"]
    if len(users) != 1:
        print(f"FAIL: want one user in the prefix, found {[user.name for user in users]}")
        return 1
    user = users[0]
    folder = user / "AppData" / "Local" / "Programs" / "jiajian"
    link = user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / f"{args.title}.lnk"
    if folder.exists() or link.exists() or registry_key(work) is not None:
        print("FAIL: the prefix holds an earlier installation")
        return 1

    # Install.
    started = time.monotonic()
    code = wine(args.setup, "/S", log=work / "setup.log")
    print(f"setup.exe /S exited {code} after {time.monotonic() - started:.1f} s")
    if code != 0:
        fail(f"setup.exe /S exited {code}")
    program = folder / "jiajian.exe"
    if not program.exists():
        fail(f"no {program} after the installation")
        return 1
    if program.read_bytes() != pathlib.Path(args.exe).read_bytes():
        fail(f"the installed {program.name} is not the one that was built")
    if not (folder / "LICENSE.txt").exists():
        fail("no LICENSE.txt beside the program")
    if not (folder / "uninstall.exe").exists():
        fail("no uninstall.exe beside the program")
    if not link.exists():
        fail(f"no Start-menu link {link.name}")
    elif "jiajian.exe".encode("utf-16-le") not in link.read_bytes() and b"jiajian.exe" not in link.read_bytes():
        fail(f"the Start-menu link {link.name} does not name jiajian.exe")

    where = windows_path(prefix, folder)
    key = registry_key(work) or {}
    want = {
        "DisplayName": args.title,
        "DisplayVersion": args.version,
        "Publisher": args.publisher,
        "UninstallString": f'"{where}\\uninstall.exe"',
        "DisplayIcon": f"{where}\\jiajian.exe,0",
        "InstallLocation": where,
    }
    for name, value in want.items():
        if key.get(name) != value:
            fail(f"uninstall entry {name} is {key.get(name)!r}, want {value!r}")
    print(f"installed into {where}; uninstall entry: {sorted(key)}")

    # The installed program shows its first window.
    with open(work / "jiajian.log", "ab") as out:
        running = subprocess.Popen([os.environ["JIAJIAN_WINE"], str(program)], cwd=folder,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    try:
        started = time.monotonic()
        wid = screen.find_window("关于", timeout=60)["id"]
        print(f"window 关于 ({wid:#x}) shown {time.monotonic() - started:.1f} s after the start")
        # Closed as a user closes it, with Alt+F4 (which Wine turns into the
        # close box's command): that ends the program.
        screen.activate(wid)
        shared_desktop.poll("关于 to become the active window", screen.active_window,
                            check=lambda active: active == wid, timeout=10)
        # For the double-click interval and a quarter after it became active
        # a window takes no close request (Wine's default interval: 500 ms).
        time.sleep(0.8)
        screen.key("alt+F4")
        try:
            code = running.wait(timeout=30)
            if code != 0:
                fail(f"the program exited {code} when its window 关于 was closed")
        except subprocess.TimeoutExpired:
            fail("the program did not end within 30 s of closing its window 关于")
    except (Failure, shared_desktop.Failure) as error:
        fail(str(error))
    finally:
        if running.poll() is None:
            wine("taskkill", "/F", "/IM", "jiajian.exe", log=work / "wine.log")
            try:
                running.wait(timeout=30)
            except subprocess.TimeoutExpired:
                running.kill()
                running.wait()

    # Uninstall: uninstall.exe copies itself to a temporary folder, starts
    # that copy and returns at once, so wait for the files to go.
    code = wine(folder / "uninstall.exe", "/S", log=work / "uninstall.log")
    if code != 0:
        fail(f"uninstall.exe /S exited {code}")
    try:
        poll("the uninstaller to remove the program's folder", lambda: not folder.exists(), timeout=60)
    except Failure as error:
        fail(str(error))
    left = [str(path.relative_to(prefix)) for path in (folder, link) if path.exists()]
    if left:
        fail(f"left after the uninstallation: {left}")
    if registry_key(work) is not None:
        fail("the uninstall entry is still in the registry")

    if failures:
        return 1
    print("installed, started, closed and uninstalled without a trace")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as error:
        print(f"FAIL: {error}")
        sys.exit(1)
