#!/usr/bin/python3
"""The Wine session the Windows build's tests run in: a private X display
(Xvfb with openbox), a Wine prefix of its own in the build tree with the
fonts a Chinese Windows has mapped to Debian's faces, and one persistent
wineserver for all the test processes.

    session.py start --state DIR [--probe font_probe.exe] [PREFIX OPTIONS]
                                                            set up, write DIR/session.json, return
    session.py stop  --state DIR                            end exactly what start started, remove the prefix
    session.py with  --state DIR [--probe ...] [PREFIX OPTIONS] -- PROGRAM.exe [ARGS...]
                                                            start, run the program, stop; its exit status
    session.py run   --state DIR -- PROGRAM.exe [ARGS...]   run a Windows program in the session
    session.py exec  --state DIR -- COMMAND [ARGS...]       run a host command with the session's environment
    session.py env   --state DIR                            print the environment (NAME=value lines)

CTest runs `start` as a fixture set-up and `stop` as its clean-up (see
cmake/wine.cmake). `with` is a session of a test's own, for a prefix unlike
the shared one; its PREFIX OPTIONS:

    --dpi N                 the screen's dots per inch (LogPixels), 96 unless given
    --unmap NAME            no font of that name (the mapping below without it)
    --map NAME=FACE[,FACE]  NAME drawn with the first of the Debian faces

so that, say, a Windows without 隶书 and 黑体 but with 楷体 and 微软雅黑 is
`--unmap 隶书 --unmap 黑体 --map 楷体="LXGW WenKai,AR PL UKai CN" --map
微软雅黑="WenQuanYi Zen Hei"`. `run` outside a session (GoogleTest listing its cases when
ctest starts) uses a listing prefix DIR/list-prefix instead, made once and
kept, with no display.

The environment a command gets: WINEPREFIX, WINEDEBUG=-all, WINEARCH,
WINEDLLOVERRIDES (no Mono or Gecko prompts), DISPLAY, LANG=C.UTF-8,
JIAJIAN_WINE (the wine loader), JIAJIAN_WINESERVER, JIAJIAN_WINE_STATE and
JIAJIAN_DESKTOP_STATE (the desktop's state file, for tools/desktop.py's
Desktop.attach).
The display comes from tools/desktop.py (JIAJIAN_X_DISPLAYS=FIRST-LAST
limits the display numbers it tries).
"""

import argparse
import fcntl
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

PATH = "/usr/bin:/bin"

# What each font name the windows ask for should be drawn with, best first:
# the Debian faces the window rules substitute on Linux (windows/rules/
# fonts.json, which the Qt build reads too). The dialog fonts (and the system
# font a control without a font of its own gets) stand for 宋体, as on a
# Chinese Windows.
FONTS_JSON = pathlib.Path(__file__).resolve().parents[2] / "windows" / "rules" / "fonts.json"


def linux_substitutes():
    with open(FONTS_JSON, encoding="utf-8") as f:
        faces = json.load(f)["faces"]
    fonts = {name: tuple(lists["linux"]) for name, lists in faces.items()}
    for dialog in ("MS Shell Dlg", "MS Shell Dlg 2", "System"):
        fonts[dialog] = fonts["宋体"]
    return fonts


FONTS = linux_substitutes()
# font_probe.exe's names for the last one
PROBE_NAMES = {"System": "(system font)"}


class SessionError(RuntimeError):
    pass


def find_wine():
    for name in ("wine", "wine64"):
        found = shutil.which(name, path=PATH)
        if found:
            return found
    return "/usr/lib/wine/wine64" if os.access("/usr/lib/wine/wine64", os.X_OK) else None


def find_wineserver(wine):
    found = shutil.which("wineserver", path=PATH)
    if found:
        return found
    beside = pathlib.Path(wine).resolve().parent / "wineserver"
    return str(beside) if beside.exists() else None


def wine_env(prefix, wine, wineserver, display=None, state=None):
    env = {
        "PATH": PATH,
        "HOME": str(pathlib.Path(prefix).parent / "home"),
        "LANG": "C.UTF-8",
        "WINEPREFIX": str(prefix),
        "WINEARCH": "win64",
        "WINEDEBUG": "-all",
        # No offer to download Wine Mono or Gecko: nothing here needs them.
        "WINEDLLOVERRIDES": "mscoree=;mshtml=",
        "JIAJIAN_WINE": wine,
        "JIAJIAN_WINESERVER": wineserver,
    }
    if display:
        env["DISPLAY"] = display
    if state:
        env["JIAJIAN_WINE_STATE"] = str(state)
    os.makedirs(env["HOME"], exist_ok=True)
    return env


def quiet(argv, env, log, timeout):
    """Runs a Wine tool with its output in the log, away from ctest's pipes
    (Wine's own background processes would hold them open)."""
    with open(log, "ab") as out:
        return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                              timeout=timeout, check=False).returncode


def make_prefix(prefix, env, log):
    shutil.rmtree(prefix, ignore_errors=True)
    start = time.monotonic()
    code = quiet([env["JIAJIAN_WINE"], "wineboot", "--init"], env, log, timeout=300)
    quiet([env["JIAJIAN_WINESERVER"], "--wait"], env, log, timeout=120)
    if code != 0 or not (pathlib.Path(prefix) / "system.reg").exists():
        raise SessionError(f"wineboot --init failed ({code}) in {prefix}; see {log}")
    return time.monotonic() - start


def font_registry(fonts):
    def multi(names):
        data = ("\0".join(names) + "\0\0").encode("utf-16-le")
        return "hex(7):" + ",".join(f"{byte:02x}" for byte in data)
    lines = ["Windows Registry Editor Version 5.00", "",
             r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"]
    lines += [f'"{name}"={multi(faces)}' for name, faces in fonts.items()]
    return "\r\n".join(lines + ["", ""])


def dpi_registry(dpi):
    return "\r\n".join(["Windows Registry Editor Version 5.00", "", r"[HKEY_CURRENT_USER\Control Panel\Desktop]",
                        f'"LogPixels"=dword:{dpi:08x}', "", ""])


def check_fonts(probe, env, log, fonts):
    """Runs font_probe.exe and checks that every name is drawn by one of its
    faces, and that the face has the Chinese characters."""
    # Its window starts Wine's desktop process, which would hold a pipe
    # open: the report goes through a file.
    with tempfile.TemporaryFile(dir=pathlib.Path(log).parent) as out:
        done = subprocess.run([env["JIAJIAN_WINE"], probe], env=env, stdin=subprocess.DEVNULL, stdout=out,
                              stderr=subprocess.DEVNULL, timeout=120, check=False)
        out.seek(0)
        text = out.read().decode("utf-8", errors="replace")
    with open(log, "a", encoding="utf-8") as file:
        file.write(text)
    report = {}
    for line in text.splitlines():
        fields = line.split("\t")
        if len(fields) == 3:
            report[fields[0]] = (fields[1], fields[2] == "yes")
    wrong = []
    for name, faces in fonts.items():
        family, chinese = report.get(PROBE_NAMES.get(name, name), ("(not reported)", False))
        if family not in faces or not chinese:
            wrong.append(f"{name} is drawn with {family}{'' if chinese else ' (no Chinese)'}, want one of {faces}")
    if done.returncode != 0 or wrong:
        raise SessionError(f"font substitutions did not take (probe exited {done.returncode}): " + "; ".join(wrong))
    return report


# --- the private display ------------------------------------------------------
# The end-to-end tests' desktop helper starts it (Xvfb on a display it picks
# through -displayfd, or one of JIAJIAN_X_DISPLAYS; openbox) and ends exactly
# what it started.

DESKTOP = pathlib.Path(__file__).resolve().parents[1] / "desktop.py"


def start_display(workdir):
    """Returns the display and the helper's state file."""
    state = workdir / "desktop.json"
    with open(workdir / "desktop.log", "ab") as log:
        code = subprocess.run([sys.executable, str(DESKTOP), "start", str(state), "--window-manager", "openbox"],
                              stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, check=False,
                              timeout=120).returncode
    if code != 0:
        raise SessionError(f"the desktop did not start; see {workdir / 'desktop.log'}")
    return json.loads(state.read_text(encoding="utf-8"))["display"], str(state)


def stop_display(state):
    if state and os.path.exists(state):
        subprocess.run([sys.executable, str(DESKTOP), "stop", state], stdin=subprocess.DEVNULL, check=False,
                       timeout=120)


# --- commands -------------------------------------------------------------------

def session_file(state):
    return pathlib.Path(state) / "session.json"


def load(state):
    try:
        return json.loads(session_file(state).read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return None


def stop(state):
    """Ends what a start recorded; also the remains of a run that was killed."""
    state = pathlib.Path(state)
    session = load(state)
    if session is None:
        return
    env = session["env"]
    prefix = pathlib.Path(env["WINEPREFIX"])
    if prefix.exists():
        quiet([env["JIAJIAN_WINESERVER"], "--kill"], env, state / "wine.log", timeout=60)
    stop_display(session.get("desktop"))
    shutil.rmtree(prefix, ignore_errors=True)
    session_file(state).unlink(missing_ok=True)


def start(state, probe, fonts=None, dpi=None):
    state = pathlib.Path(state)
    state.mkdir(parents=True, exist_ok=True)
    stop(state)
    wine = find_wine()
    if not wine:
        raise SessionError("wine not found: apt-get install wine64 wine (tools/packages.txt lists them)")
    wineserver = find_wineserver(wine)
    log = state / "wine.log"
    log.write_bytes(b"")
    began = time.monotonic()
    display, desktop = start_display(state)
    session = {"desktop": desktop}
    env = wine_env(state / "prefix", wine, wineserver, display, state)
    # For desktop.py's Desktop.attach(): windows, pictures and input.
    env["JIAJIAN_DESKTOP_STATE"] = desktop
    session["env"] = env
    # Written first, so that a failure below is still cleaned up by stop.
    session_file(state).write_text(json.dumps(session, indent=1), encoding="utf-8")
    booted = make_prefix(env["WINEPREFIX"], env, log)
    fonts = FONTS if fonts is None else fonts
    settings = {"fonts.reg": font_registry(fonts)}
    if dpi:
        settings["dpi.reg"] = dpi_registry(dpi)
    for name, text in settings.items():
        file = state / name
        file.write_text(text, encoding="utf-16")
        if quiet([wine, "reg", "import", str(file)], env, log, timeout=120) != 0:
            raise SessionError(f"could not import {file}; see {log}")
    # One server for the whole run: each test process would otherwise start
    # its own and wait for it.
    quiet([wineserver, "--wait"], env, log, timeout=60)
    quiet([wineserver, "--persistent"], env, log, timeout=60)
    report = check_fonts(probe, env, log, fonts) if probe else {}
    print(f"wine session: display {display}, prefix {env['WINEPREFIX']}{f' at {dpi} dpi' if dpi else ''} "
          f"(made in {booted:.1f} s, ready in {time.monotonic() - began:.1f} s)")
    for name, (family, _) in report.items():
        print(f"  {name} -> {family}")


def listing_env(state):
    """A prefix for GoogleTest's listing of its cases when ctest starts,
    before any session exists; made once, shared under a lock."""
    state = pathlib.Path(state)
    state.mkdir(parents=True, exist_ok=True)
    wine = find_wine()
    if not wine:
        raise SessionError("wine not found: apt-get install wine64 wine")
    env = wine_env(state / "list-prefix", wine, find_wineserver(wine))
    lock = open(state / "list-prefix.lock", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    if not (state / "list-prefix" / "system.reg").exists():
        make_prefix(env["WINEPREFIX"], env, state / "list-prefix.log")
    return env, lock


def prefix_fonts(unmap, mapped):
    fonts = {name: faces for name, faces in FONTS.items() if name not in unmap}
    for item in mapped:
        name, _, faces = item.partition("=")
        if not name or not faces:
            raise SessionError(f"--map {item!r}: want NAME=FACE[,FACE]")
        fonts[name] = tuple(face.strip() for face in faces.split(","))
    return fonts


def run_with(args, argv):
    """A session of the program's own: started, the program run in it, stopped."""
    if not argv:
        raise SessionError("with: no program given")
    start(args.state, args.probe, prefix_fonts(args.unmap, args.map), args.dpi)
    try:
        env = load(args.state)["env"]
        # Through a file, as the listing does: Wine's own processes would keep a pipe open.
        with tempfile.TemporaryFile(dir=args.state) as out:
            done = subprocess.run([env["JIAJIAN_WINE"], *argv], env={**os.environ, **env}, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=subprocess.STDOUT, check=False)
            out.seek(0)
            sys.stdout.buffer.write(out.read())
            sys.stdout.flush()
        return done.returncode
    finally:
        stop(args.state)


def run_gtest(state, env, argv):
    """Runs a GoogleTest program in the session. Its main writes a line
    before any test, so a failure without a word means the program never got
    there: Wine did not start it (which Wine does not explain with its
    messages off). That is said, with the status, and the program is run
    once more; a program that ran and failed is not."""
    for attempt in (1, 2):
        # Through a file, as elsewhere: Wine's background processes would hold a pipe.
        with tempfile.TemporaryFile(dir=state) as out:
            done = subprocess.run([env["JIAJIAN_WINE"], *argv], env={**os.environ, **env}, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=subprocess.STDOUT, check=False)
            out.seek(0)
            written = out.read()
        sys.stdout.buffer.write(written)
        sys.stdout.flush()
        if done.returncode == 0 or written.strip():
            return done.returncode
        print(f"wine session: {pathlib.Path(argv[0]).name} ended with status {done.returncode & 0xFFFFFFFF:#x} "
              f"before writing anything, so it never reached its main (try {attempt} of 2)", file=sys.stderr)
    return done.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=("start", "stop", "with", "run", "exec", "env"))
    parser.add_argument("--state", required=True, help="the session's folder in the build tree")
    parser.add_argument("--probe", help="font_probe.exe, to check the font substitutions (start, with)")
    parser.add_argument("--dpi", type=int, help="the screen's dots per inch (start, with)")
    parser.add_argument("--unmap", action="append", default=[], help="a font name left unmapped (start, with)")
    parser.add_argument("--map", action="append", default=[], help="NAME=FACE[,FACE] (start, with)")
    parser.add_argument("--gtest", action="store_true",
                        help="the program is a GoogleTest program: one that ends before writing a word never "
                             "reached its main, and is run once more (run)")
    own = sys.argv[1:]
    argv = []
    if "--" in own:
        at = own.index("--")
        own, argv = own[:at], own[at + 1:]
    args = parser.parse_args(own)
    try:
        if args.command == "start":
            start(args.state, args.probe, prefix_fonts(args.unmap, args.map), args.dpi)
            return 0
        if args.command == "with":
            return run_with(args, argv)
        if args.command == "stop":
            stop(args.state)
            return 0
        session = load(args.state)
        if args.command == "run" and session is None:
            env, lock = listing_env(args.state)
            # Through a file: Wine's server and services, started by this
            # program, would keep a pipe to the caller open after it ends.
            with tempfile.TemporaryFile(dir=args.state) as out:
                done = subprocess.run([env["JIAJIAN_WINE"], *argv], env=env, stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.STDOUT, check=False)
                quiet([env["JIAJIAN_WINESERVER"], "--kill"], env, pathlib.Path(args.state) / "list-prefix.log", 60)
                out.seek(0)
                sys.stdout.buffer.write(out.read())
            lock.close()
            return done.returncode
        if session is None:
            raise SessionError(f"no Wine session in {args.state}: its set-up test (win32.wine.setup) has not run")
        env = session["env"]
        if args.command == "env":
            for name, value in sorted(env.items()):
                print(f"{name}={value}")
            return 0
        if not argv:
            parser.error("no command given")
        if args.command == "run" and args.gtest:
            return run_gtest(args.state, env, argv)
        if args.command == "run":
            argv = [env["JIAJIAN_WINE"], *argv]
        os.execvpe(argv[0], argv, {**os.environ, **env})
    except SessionError as error:
        print(f"wine session: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
