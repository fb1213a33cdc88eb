"""Installs jiajian with its installer, silently, in the test run's Wine
prefix, in each way a school deploys it, and uninstalls it again:

  - for the current user (the default, and /CurrentUser): the program in
    %LOCALAPPDATA%\Programs\jiajian, the Start-menu link, the HKCU entry in
    the list of installed programs, no desktop link; the installed program
    shows its first window (关于) and ends when it is closed;
  - an update and an uninstallation while the installed program runs: it is
    closed, replaced or removed, and the run returns 0;
  - a program there that will not close: the installer and the uninstaller
    end with a non-zero status and a log line, and change nothing;
  - /AllUsers /DesktopShortcut: Program Files, HKLM, the all-users Start menu
    and the desktop link;
  - /D=folder, written as a deployment tool writes it (last, unquoted, blanks
    and all), for the current user and for all users, with blanks, Chinese
    and several new folders in the path: the install goes there and nowhere
    else, an update without /D= stays there, one with /D= naming another
    folder moves it (the program running in the old folder is closed, the
    old folder and what it made go), and the uninstaller removes it with
    the folders it made; a quoted or relative /D=, which NSIS passes over,
    is refused with ERROR_BAD_PATHNAME (161) and a log line;
  - Windows Vista (as Wine reports it for that installer): refused with
    ERROR_BAD_ENVIRONMENT (10) and a log line, nothing installed; Windows 7 SP1
    accepted.

After each uninstallation nothing of the install is left: the folder, the
parent folder the installer made, the links, the entry.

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

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "tools"))
import desktop as shared_desktop  # noqa: E402  (the session's display: windows and input)

UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\jiajian"
EXIT_OLD_WINDOWS = 10
EXIT_STILL_RUNNING = 32
EXIT_BAD_FOLDER = 161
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


def registry_key(work, root):
    """The uninstall entry's values under root (HKEY_CURRENT_USER or
    HKEY_LOCAL_MACHINE), from regedit's export; None when there is no such key."""
    export = work / "uninstall-key.reg"
    # regedit ends with 0 whether or not the key is there; anything else is
    # Wine failing to start it at all ("ShellExecuteEx failed", now and then
    # with many programs starting at once), which is asked again.
    for attempt in range(3):
        export.unlink(missing_ok=True)
        code = wine("regedit", "/E", export, f"{root}\\{UNINSTALL_KEY}", log=work / "wine.log")
        if code == 0:
            break
        time.sleep(1)
    else:
        raise Failure(f"regedit did not run (status {code}): see {work / 'wine.log'}")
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


def prefix_path(prefix, folder):
    """Where C:\\... is in the prefix."""
    drive, _, rest = folder.partition(":\\")
    assert drive.upper() == "C", folder
    return pathlib.Path(prefix, "drive_c", *rest.split("\\"))


def new_folders(path):
    """The folders of path, from the top, that are not there yet."""
    return [folder for folder in reversed([path, *path.parents]) if not folder.exists()]


class Layout:
    """Where an install for the current user or for all users puts things."""

    def __init__(self, prefix, user, title, all_users, folder=None):
        """folder: the folder given by /D= (C:\\...), else the default one."""
        drive = prefix / "drive_c"
        self.all_users = all_users
        if all_users:
            self.parent = drive / "Program Files"
            self.start_menu = drive / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
            self.desktop = drive / "users" / "Public" / "Desktop"
            self.root = "HKEY_LOCAL_MACHINE"
        else:
            self.parent = user / "AppData" / "Local" / "Programs"
            self.start_menu = user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
            self.desktop = user / "Desktop"
            self.root = "HKEY_CURRENT_USER"
        self.folder = self.parent / "jiajian" if folder is None else prefix_path(prefix, folder)
        self.program = self.folder / "jiajian.exe"
        self.link = self.start_menu / f"{title}.lnk"
        self.desktop_link = self.desktop / f"{title}.lnk"
        self.other_root = "HKEY_CURRENT_USER" if all_users else "HKEY_LOCAL_MACHINE"

    def name(self):
        return "for all users" if self.all_users else "for the current user"


class Run:
    def __init__(self, args, screen, prefix, user, work):
        self.args, self.screen, self.prefix, self.user, self.work = args, screen, prefix, user, work
        temp = [folder for folder in (user / "Temp", user / "AppData" / "Local" / "Temp") if folder.is_dir()]
        self.temp = temp[0] if temp else user / "Temp"
        self.log = self.temp / "jiajian-setup.log"

    def setup(self, *switches, setup=None, folder=None):
        """setup.exe /S with the switches, and /D=folder last on the line,
        unquoted, as NSIS wants it (the probe writes the command line)."""
        started = time.monotonic()
        if folder is None:
            code = wine(setup or self.args.setup, "/S", *switches, log=self.work / "setup.log")
        else:
            switches = (*switches, f"/D={folder}")
            program = "Z:" + str(pathlib.Path(setup or self.args.setup).resolve()).replace("/", "\\")
            code = wine(self.args.probe, "run", program, "/S", *switches, log=self.work / "setup.log")
        print(f"setup.exe /S {' '.join(switches)} exited {code} after {time.monotonic() - started:.1f} s")
        return code

    def uninstall(self, place):
        started = time.monotonic()
        code = wine(place.folder / "uninstall.exe", "/S", log=self.work / "uninstall.log")
        print(f"uninstall.exe /S exited {code} after {time.monotonic() - started:.1f} s")
        return code

    def log_lines(self):
        if not self.log.exists():
            return []
        return self.log.read_bytes().decode("utf-16").splitlines()

    def start(self, program, title, *argv):
        """Starts a program and waits for its window; returns the process."""
        with open(self.work / "program.log", "ab") as out:
            running = subprocess.Popen([os.environ["JIAJIAN_WINE"], str(program), *argv], cwd=program.parent,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        try:
            wid = self.screen.find_window(title, timeout=60)["id"]
        except Exception:
            self.end(running)
            raise
        print(f"{program.name} runs, window {title} ({wid:#x})")
        return running

    @staticmethod
    def end(running):
        if running.poll() is None:
            running.kill()
            running.wait(timeout=30)

    def check_installed(self, place, desktop_link=False):
        what = place.name()
        if not place.program.exists():
            fail(f"{what}: no {place.program} after the installation")
            return False
        if place.program.read_bytes() != pathlib.Path(self.args.exe).read_bytes():
            fail(f"{what}: the installed {place.program.name} is not the one that was built")
        for name in ("LICENSE.txt", "uninstall.exe"):
            if not (place.folder / name).exists():
                fail(f"{what}: no {name} beside the program")
        where = windows_path(self.prefix, place.folder)
        target = f"{where}\\jiajian.exe".encode("utf-16-le").lower()
        if not place.link.exists():
            fail(f"{what}: no Start-menu link {place.link}")
        elif target not in place.link.read_bytes().lower():
            fail(f"{what}: the Start-menu link {place.link.name} does not name {where}\\jiajian.exe")
        if place.desktop_link.exists() != desktop_link:
            fail(f"{what}: the desktop link is {'missing' if desktop_link else 'there unasked'}")
        elif desktop_link and target not in place.desktop_link.read_bytes().lower():
            fail(f"{what}: the desktop link does not name {where}\\jiajian.exe")

        key = registry_key(self.work, place.root) or {}
        want = {
            "DisplayName": self.args.title,
            "DisplayVersion": self.args.version,
            "Publisher": self.args.publisher,
            "UninstallString": f'"{where}\\uninstall.exe"',
            "QuietUninstallString": f'"{where}\\uninstall.exe" /S',
            "DisplayIcon": f"{where}\\jiajian.exe,0",
            "InstallLocation": where,
        }
        for name, value in want.items():
            if key.get(name) != value:
                fail(f"{what}: uninstall entry {name} in {place.root} is {key.get(name)!r}, want {value!r}")
        if registry_key(self.work, place.other_root) is not None:
            fail(f"{what}: an uninstall entry in {place.other_root} as well")
        print(f"installed {what} into {where}")
        return True

    def check_removed(self, place, parent_made, made=()):
        """uninstall.exe /S has removed everything when it returns, but for
        itself and the folders it leaves empty, which a command line it
        starts last removes a moment after it has ended. made: the folders
        above the install's that the installation made."""
        inside = [path for path in place.folder.iterdir() if path.name != "uninstall.exe"] \
            if place.folder.exists() else []
        if inside:
            fail(f"{place.name()}: in the folder when uninstall.exe returned: {[path.name for path in inside]}")
        try:
            poll("uninstall.exe and its folder to go",
                 lambda: not place.folder.exists() and not any(folder.exists() for folder in made), timeout=5)
        except Failure as error:
            fail(f"{place.name()}: {error}")
        left = [path for path in (place.folder, place.link, place.desktop_link, *made) if path.exists()]
        if parent_made and place.parent.exists():
            left.append(place.parent)
        if left:
            fail(f"{place.name()}: left after the uninstallation: "
                 f"{[str(path.relative_to(self.prefix)) for path in left]}")
        if registry_key(self.work, place.root) is not None:
            fail(f"{place.name()}: the uninstall entry is still in {place.root}")
        # NSIS's own uninstaller copies itself to ~nsu*.tmp; an installer's
        # temporary files go to ns*.tmp.
        copies = [path.name for pattern in ("~nsu*", "ns*.tmp") for path in self.temp.glob(pattern)] \
            if self.temp.exists() else []
        if copies:
            fail(f"{place.name()}: the uninstaller left {copies} in %TEMP%")

    def clear(self, place):
        """Uninstalls what a failed case left there, for the next case."""
        if place.program.exists():
            self.uninstall(place)
            poll("the folder to go", lambda: not place.folder.exists(), timeout=5)

    def nothing_installed(self, place):
        return not place.program.exists() and registry_key(self.work, place.root) is None


def scenario(name):
    print(f"--- {name}")


# Installs into the folder /D= names. Each row: what, the switches before
# /D=, the folder, and the folder a second update moves the install to (or
# None). Each row also updates once without /D=, which keeps the folder.
# The move is asked for without /DesktopShortcut: a desktop link follows
# the install all the same.
CHOSEN_FOLDERS = (
    ("for the current user, into a new folder", (), r"C:\school2\jj", None),
    ("for all users, with a desktop link, into a new folder", ("/AllUsers", "/DesktopShortcut"),
     r"C:\school2\jj", None),
    ("for the current user, blanks, Chinese and three new folders, moved elsewhere", (),
     r"C:\学校 机房\数学 练习\加减", r"C:\school2\jj"),
    ("for all users, with a desktop link, blanks and Chinese, moved beside it", ("/AllUsers", "/DesktopShortcut"),
     r"C:\机房 软件\加减 甲", r"C:\机房 软件\加减 乙"),
)


# What NSIS passes over as /D= (it takes a whole path only, unquoted): each
# is refused, rather than installed into the default folder.
UNTAKEN_FOLDERS = ('"C:\\school2\\jj"', "school2\\jj")


def chosen_folders(run, prefix, user, title, helper):
    """helper: a program that ends on WM_CLOSE, run in the folder a move leaves."""
    for what, switches, folder, moved_to in CHOSEN_FOLDERS:
        scenario(f"/D=: {what}")
        all_users, desktop_link = "/AllUsers" in switches, "/DesktopShortcut" in switches
        place = Layout(prefix, user, title, all_users, folder)
        default = Layout(prefix, user, title, all_users)
        made = new_folders(place.folder.parent)
        if run.setup(*switches, folder=folder) != 0:
            fail(f"{what}: setup.exe /S {' '.join(switches)} /D={folder} did not exit 0")
        if not run.check_installed(place, desktop_link):
            run.clear(default)
            continue
        for path in (place.folder.parent, *made):
            if not path.is_dir():
                fail(f"{what}: {path} is not there after the installation")
        if default.program.exists():
            fail(f"{what}: the program went into {default.folder} as well")

        # An update without /D= goes where the install is.
        if run.setup(*switches) != 0:
            fail(f"{what}: the update without /D= did not exit 0")
        run.check_installed(place, desktop_link)
        if default.program.exists():
            fail(f"{what}: the update without /D= went into {default.folder}")

        if moved_to is not None:
            old, place = place, Layout(prefix, user, title, all_users, moved_to)
            made = [*made, *[path for path in new_folders(place.folder.parent) if path not in made]]
            old.program.write_bytes(helper)
            try:
                running = run.start(old.program, "closing window")
                try:
                    if run.setup(*[switch for switch in switches if switch != "/DesktopShortcut"],
                                 folder=moved_to) != 0:
                        fail(f"{what}: the update with /D={moved_to} did not exit 0")
                    try:
                        running.wait(timeout=10)
                    except subprocess.TimeoutExpired:
                        fail(f"{what}: the program running in {folder} was not closed by the move")
                finally:
                    run.end(running)
            except (Failure, shared_desktop.Failure) as error:
                fail(f"{what}: {error}")
            run.check_installed(place, desktop_link)
            # What the install made and no longer holds it goes with the move.
            gone = [path for path in (old.folder, *made) if path not in place.folder.parents]
            left = [str(path.relative_to(prefix)) for path in gone if path.exists()]
            if left:
                fail(f"{what}: left after the move to {moved_to}: {left}")

        if run.uninstall(place) != 0:
            fail(f"{what}: uninstall.exe /S did not exit 0")
        run.check_removed(place, parent_made=False, made=made)

    scenario("/D= that NSIS passes over")
    default = Layout(prefix, user, title, False)
    for folder in UNTAKEN_FOLDERS:
        before = len(run.log_lines())
        code = run.setup(folder=folder)
        if code != EXIT_BAD_FOLDER:
            fail(f"setup.exe /S /D={folder} exited {code}, want {EXIT_BAD_FOLDER}")
        lines = run.log_lines()[before:]
        if not any(f"/D={folder}" in line and "refused" in line for line in lines):
            fail(f"no log line refusing /D={folder} in {run.log}: {lines}")
        if not run.nothing_installed(default) or (prefix / "drive_c" / "school2").exists():
            fail(f"setup.exe /S /D={folder} installed something")
            run.clear(default)


class Wizard:
    """The installer's wizard as its user meets it, read by installer_probe.exe:
    each control of the page shown, with its text and check state."""

    FIELDS = ("where", "id", "kind", "visible", "checked", "height", "items", "text")

    def __init__(self, probe, caption, work):
        self.probe, self.caption, self.work = probe, caption, work
        self.pages = 0

    def controls(self):
        done = subprocess.run([os.environ["JIAJIAN_WINE"], self.probe, "page", self.caption],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if done.returncode != 0:
            return None
        rows = []
        for line in done.stdout.decode("utf-8", errors="replace").splitlines():
            values = line.split("\t", len(self.FIELDS) - 1)
            if len(values) == len(self.FIELDS):
                row = dict(zip(self.FIELDS, values))
                for name in ("id", "visible", "checked", "height", "items"):
                    row[name] = int(row[name])
                row["text"] = re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n", "t": "\t"}.get(m[1], m[1]),
                                     row["text"])
                rows.append(row)
        return rows

    def wait(self, what, check, timeout=30):
        """The page, once check(its controls) holds; also kept in the work folder."""
        seen = []

        def probe():
            rows = self.controls()
            seen[:] = rows or []
            return rows if rows and check(rows) else None
        try:
            rows = poll(what, probe, timeout=timeout, interval=0.3)
        except Failure:
            self.keep(what, seen)
            raise
        self.keep(what, rows)
        # The footer line of every page says nothing of the tool that made
        # the installer.
        branding = [row["text"] for row in rows if row["where"] == "frame" and row["visible"]
                    and ("Nullsoft" in row["text"] or "NSIS" in row["text"])]
        if branding:
            fail(f"{what}: the frame shows {branding}")
        return rows

    def keep(self, what, rows):
        self.pages += 1
        with open(self.work / f"wizard-{self.pages}.txt", "w", encoding="utf-8") as out:
            out.write(f"{what}\n" + "".join(f"{row}\n" for row in rows))

    def click(self, control_id):
        code = subprocess.run([os.environ["JIAJIAN_WINE"], self.probe, "click", self.caption, str(control_id)],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60).returncode
        if code != 0:
            raise Failure(f"no control {control_id} to click")


def page_has(rows, kind=None, text=None, where="page"):
    return [row for row in rows if row["where"] == where and row["visible"]
            and (kind is None or row["kind"].lower().startswith(kind.lower()))
            and (text is None or text in row["text"])]


NEXT = 1  # the wizard's 下一步 / 我接受 / 安装 / 完成 button


def interactive(run, mine, args, work):
    """Every page with its defaults, the way a teacher goes through them:
    what each shows, and that the defaults install for her alone, with no
    desktop shortcut."""
    wizard = Wizard(args.probe, args.title, work)
    with open(work / "wizard.log", "ab") as out:
        setup = subprocess.Popen([os.environ["JIAJIAN_WINE"], args.setup], stdin=subprocess.DEVNULL,
                                 stdout=out, stderr=subprocess.STDOUT)
    try:
        heading = f"欢迎安装\r\n{args.title}"
        rows = wizard.wait("the welcome page", lambda rows: page_has(rows, "static", "欢迎"))
        titles = [row["text"] for row in page_has(rows, "static", "欢迎")]
        if titles != [heading]:
            fail(f"the welcome page's heading is {titles}, want {heading!r}, broken between its two phrases")
        wizard.click(NEXT)

        rows = wizard.wait("the licence page", lambda rows: page_has(rows, "richedit"))
        licence = page_has(rows, "richedit")[0]["text"]
        if not licence.startswith("许可协议") or "Permission is hereby granted" not in licence:
            fail(f"the licence page shows {licence[:60]!r}…, want the Chinese text, then the English one")
        wizard.click(NEXT)

        rows = wizard.wait("the page of who installs", lambda rows: page_has(rows, "button", "所有用户"))
        everyone = page_has(rows, "button", "所有用户")[0]
        myself = page_has(rows, "button", "只为我")
        if everyone["checked"] != 0 or [row["checked"] for row in myself] != [1]:
            fail("the install for the current user is not the one chosen by default")
        wizard.click(NEXT)

        rows = wizard.wait("the components page", lambda rows: page_has(rows, "systreeview32"))
        if page_has(rows, "systreeview32")[0]["items"] != 2:
            fail("the components page does not offer the program and the desktop shortcut")
        wizard.click(NEXT)

        where = windows_path(run.prefix, mine.folder)
        rows = wizard.wait("the folder page", lambda rows: page_has(rows, "edit", "jiajian"))
        folder = page_has(rows, "edit", "jiajian")[0]["text"]
        if folder != where:
            fail(f"the folder page proposes {folder!r}, want {where!r}")
        wizard.click(NEXT)

        heading = f"{args.title}\r\n安装完成"
        rows = wizard.wait("the finish page", lambda rows: page_has(rows, "static", "安装完成"), timeout=60)
        titles = [row["text"] for row in page_has(rows, "static", "安装完成")]
        if titles != [heading]:
            fail(f"the finish page's heading is {titles}, want {heading!r}")
        start = [row for row in page_has(rows, "button") if row["checked"] == 1]
        if len(start) != 1:
            fail(f"the finish page has {len(start)} ticked boxes, want one to start the program")
        else:
            wizard.click(start[0]["id"])   # not started: the test has seen it start above
        wizard.click(NEXT)
        code = setup.wait(timeout=60)
        if code != 0:
            fail(f"the wizard's installer exited {code}")
    finally:
        if setup.poll() is None:
            setup.kill()
            setup.wait(timeout=30)
    if run.check_installed(mine, desktop_link=False):
        if run.uninstall(mine) != 0:
            fail("uninstall.exe /S after the wizard's install did not exit 0")
        run.check_removed(mine, parent_made=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", required=True, help="jiajian-<version>-setup.exe")
    parser.add_argument("--exe", required=True, help="the jiajian.exe the installer was built with")
    parser.add_argument("--stubborn", required=True,
                        help="a windowed program that ends on WM_CLOSE, or stays when started with the argument stay")
    parser.add_argument("--probe", required=True, help="installer_probe.exe, which reads and clicks the wizard")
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
    run = Run(args, screen, prefix, users[0], work)
    mine = Layout(prefix, users[0], args.title, all_users=False)
    everyone = Layout(prefix, users[0], args.title, all_users=True)
    # Wine links the prefix's desktop to $HOME, which the session keeps in
    # the build tree from run to run: a link an interrupted run left there
    # would read as made by this one.
    for stale in (mine.desktop_link, everyone.desktop_link):
        if stale.exists() or stale.is_symlink():
            print(f"removing {stale}, left by an earlier run")
            stale.unlink()
    if not run.nothing_installed(mine) or not run.nothing_installed(everyone):
        print("FAIL: the prefix holds an earlier installation")
        return 1
    parent_made = not mine.parent.exists()
    run.log.unlink(missing_ok=True)

    scenario("for the current user, by default")
    if run.setup() != 0:
        fail("setup.exe /S did not exit 0")
    if not run.check_installed(mine):
        return 1
    if parent_made and not mine.parent.exists():
        fail(f"{mine.parent} was not there before and is not there now")
    try:
        running = run.start(mine.program, "关于")
        wid = screen.find_window("关于", timeout=10)["id"]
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
        finally:
            run.end(running)
    except (Failure, shared_desktop.Failure) as error:
        fail(str(error))

    # The running program: a window in place of jiajian.exe that ends when
    # it is closed (WM_CLOSE), as jiajian.exe does; being different bytes
    # from the built program, it also shows whether the program was replaced.
    helper = pathlib.Path(args.stubborn).read_bytes()

    # An update and an uninstallation while the program runs: each closes it.
    for title, act, command, what, check in (
            ("an update while the program runs", run.setup, "setup.exe /S over a running program", "update",
             lambda: run.check_installed(mine)),
            ("an uninstallation while the program runs", lambda: run.uninstall(mine),
             "uninstall.exe /S with the program running", "uninstaller", lambda: run.check_removed(mine, parent_made))):
        scenario(title)
        mine.program.write_bytes(helper)
        try:
            running = run.start(mine.program, "closing window")
            try:
                if act() != 0:
                    fail(f"{command} did not exit 0")
                try:
                    running.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    fail(f"the running program was not closed by the {what}")
            finally:
                run.end(running)
            check()
        except (Failure, shared_desktop.Failure) as error:
            fail(str(error))

    scenario("a program there that will not close")
    if run.setup("/CurrentUser") != 0 or not run.check_installed(mine):
        fail("setup.exe /S /CurrentUser did not install for the current user")
        return 1
    mine.program.write_bytes(helper)
    before = len(run.log_lines())
    running = run.start(mine.program, "staying window", "stay")
    try:
        started = time.monotonic()
        code = run.setup()
        if code != EXIT_STILL_RUNNING:
            fail(f"setup.exe /S over a program that stays exited {code}, want {EXIT_STILL_RUNNING}")
        if time.monotonic() - started < 9:
            fail("setup.exe gave up before it had waited for the program to close")
        if running.poll() is not None:
            fail("the program that stays was ended by force")
        if mine.program.read_bytes() != helper:
            fail("setup.exe replaced the program although it still ran")
        code = run.uninstall(mine)
        if code != EXIT_STILL_RUNNING:
            fail(f"uninstall.exe /S with a program that stays exited {code}, want {EXIT_STILL_RUNNING}")
        lines = run.log_lines()[before:]
        print("log: " + " | ".join(lines))
        if len([line for line in lines if "did not close" in line]) != 2:
            fail(f"want a line 'did not close' from each of setup.exe and uninstall.exe in {run.log}, got {lines}")
    finally:
        run.end(running)
    if not mine.program.exists():
        fail("the uninstaller removed the install although the program still ran")
    if registry_key(work, mine.root) is None:
        fail("the uninstaller removed the uninstall entry although the program still ran")
    mine.program.write_bytes(pathlib.Path(args.exe).read_bytes())
    if run.uninstall(mine) != 0:
        fail("uninstall.exe /S after the program ended did not exit 0")
    run.check_removed(mine, parent_made)

    scenario("for all users, with a desktop link")
    if run.setup("/AllUsers", "/DesktopShortcut") != 0:
        fail("setup.exe /S /AllUsers /DesktopShortcut did not exit 0")
    if run.check_installed(everyone, desktop_link=True):
        if mine.program.exists() or mine.link.exists():
            fail("the install for all users put files in the user's own folders")
        if run.uninstall(everyone) != 0:
            fail("uninstall.exe /S of the install for all users did not exit 0")
        run.check_removed(everyone, parent_made=False)

    chosen_folders(run, prefix, users[0], args.title, helper)

    scenario("Windows too old, and Windows 7 SP1")
    for version, accepted in (("vista", False), ("win7", True)):
        # Wine reports the Windows version set for a program's file name.
        named = work / f"jiajian-setup-on-{version}.exe"
        shutil.copyfile(args.setup, named)
        wine("reg", "add", f"HKCU\\Software\\Wine\\AppDefaults\\{named.name}", "/v", "Version", "/d", version,
             "/f", log=work / "wine.log")
        before = len(run.log_lines())
        code = run.setup(setup=named)
        lines = run.log_lines()[before:]
        if accepted:
            if code != 0 or not run.check_installed(mine):
                fail(f"setup.exe on Windows {version} exited {code} and did not install")
            elif run.uninstall(mine) != 0:
                fail("uninstall.exe /S did not exit 0")
            run.check_removed(mine, parent_made)
        else:
            if code != EXIT_OLD_WINDOWS:
                fail(f"setup.exe on Windows {version} exited {code}, want {EXIT_OLD_WINDOWS}")
            if not run.nothing_installed(mine):
                fail(f"setup.exe on Windows {version} installed something")
            if not any("Windows 7 SP1" in line for line in lines):
                fail(f"no log line naming Windows 7 SP1 in {run.log}: {lines}")

    scenario("through the wizard, as a teacher clicks through it")
    try:
        interactive(run, mine, args, work)
    except (Failure, shared_desktop.Failure, subprocess.TimeoutExpired) as error:
        fail(f"the wizard: {error}")

    if failures:
        return 1
    print("installed, updated, refused and uninstalled as a school needs, without a trace")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as error:
        print(f"FAIL: {error}")
        sys.exit(1)
