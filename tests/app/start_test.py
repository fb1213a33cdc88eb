"""How the program starts where it cannot show its window, or cannot show
Chinese: each case runs the real program in a clean environment and checks
that it says what is missing in one line, ends with status 1 and leaves no
core (no abort), or, for a missing Chinese font, says so and goes on.

The chinese_font_<platform> cases run the program on one Qt platform twice:
with the machine's fonts, where it must say nothing about fonts, and with a
font configuration whose only folder is empty, where it must name the
packages to install (but on the minimal platform, which has no fonts to look
at and cannot tell). xcb runs on an Xvfb of its own.

    start_test.py --binary PATH --case NAME
"""

import argparse
import contextlib
import functools
import os
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))

WAIT = 20.0  # seconds for the program to answer


def base_env():
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
    return env


def unused_display():
    """A display number no X server holds: no socket and no lock file."""
    for number in range(180, 400):
        if not Path(f"/tmp/.X11-unix/X{number}").exists() and not Path(f"/tmp/.X{number}-lock").exists():
            return f":{number}"
    raise SystemExit("no unused display number between :180 and :399")


def run_to_end(binary, env):
    done = subprocess.run([binary], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=WAIT)
    return done.returncode, [line for line in done.stderr.splitlines() if line.strip()]


def expect_one_line(binary, env, words):
    status, lines = run_to_end(binary, env)
    problems = []
    if status != 1:
        problems.append(f"exit status {status}, expected 1 (134 is an abort)")
    if len(lines) != 1 or not lines[0].startswith("jiajian: "):
        problems.append(f"expected one line starting 'jiajian: ', got {lines!r}")
    elif not all(word in lines[0] for word in words):
        problems.append(f"the line {lines[0]!r} does not name {words!r}")
    return problems


def case_dead_x_display(binary):
    display = unused_display()
    env = dict(base_env(), DISPLAY=display)
    return expect_one_line(binary, env, [display, "X server"])


def case_dead_x_display_on_wayland_desktop(binary):
    # DISPLAY wins over WAYLAND_DISPLAY: the program goes to X and says that
    # no X server answers.
    display = unused_display()
    env = dict(base_env(), DISPLAY=display, WAYLAND_DISPLAY="wayland-0")
    return expect_one_line(binary, env, [display])


def case_wayland_only(binary):
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as runtime:
        os.chmod(runtime, 0o700)
        env = dict(base_env(), WAYLAND_DISPLAY="wayland-jiajian-test", XDG_RUNTIME_DIR=runtime)
        return expect_one_line(binary, env, ["Wayland"])


def case_no_display(binary):
    return expect_one_line(binary, base_env(), ["DISPLAY", "WAYLAND_DISPLAY"])


def case_no_chinese_font(binary):
    # A font configuration with one Latin face only: the program says which
    # packages bring a Chinese face and goes on running.
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as folder:
        config = Path(folder, "fonts.conf")
        config.write_text(
            '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>'
            "<dir>/usr/share/fonts/truetype/dejavu</dir>"
            f"<cachedir>{folder}/cache</cachedir></fontconfig>\n")
        env = dict(base_env(), QT_QPA_PLATFORM="offscreen", FONTCONFIG_FILE=str(config),
                   XDG_RUNTIME_DIR=folder)
        os.chmod(folder, 0o700)
        program = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, text=True)
        try:
            line = ""
            deadline = time.monotonic() + WAIT
            while time.monotonic() < deadline:
                line = program.stderr.readline()
                if not line or "font" in line:
                    break
            time.sleep(0.5)
            still_running = program.poll() is None
        finally:
            program.kill()
            program.wait()
        problems = []
        if "fonts-" not in line or not line.startswith("jiajian: "):
            problems.append(f"no line naming a font package, got {line!r}")
        if not still_running:
            problems.append(f"the program ended (status {program.returncode}) instead of going on")
        return problems


# The Qt platforms the font check runs on: the case's name, QT_QPA_PLATFORM,
# and whether the platform can tell that no Chinese font is there.
FONT_PLATFORMS = (
    ("minimal", "minimal", False),
    ("minimal_enable_fonts", "minimal:enable_fonts", True),
    ("offscreen", "offscreen", True),
    ("xcb", "xcb", True),
)
# The font check's own account of what it saw, which comes after its line
# for the user (QT_LOGGING_RULES=jiajian.fonts.debug=true).
FONTS_SEEN = "jiajian.fonts: "


def lines_until_font_check(binary, env):
    """The program's lines on stderr up to the font check's account; the
    program is ended then (or after WAIT, when that never comes)."""
    program = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    watchdog = threading.Timer(WAIT, program.kill)
    watchdog.start()
    lines = []
    try:
        for line in program.stderr:
            lines.append(line.rstrip("\n"))
            if line.startswith(FONTS_SEEN):
                break
    finally:
        watchdog.cancel()
        program.kill()
        program.wait()
    return lines


@contextlib.contextmanager
def platform_env(platform, folder):
    """The environment of a run on that platform: an Xvfb of its own for xcb."""
    env = dict(base_env(), QT_QPA_PLATFORM=platform, QT_LOGGING_RULES="jiajian.fonts.debug=true",
               XDG_RUNTIME_DIR=folder)
    if platform != "xcb":
        yield env
        return
    import desktop  # noqa: E402  (tools/desktop.py: Xvfb on a display it picks)
    with desktop.Desktop(window_manager=None, dbus=False) as screen:
        yield dict(screen.env, **{name: value for name, value in env.items() if name != "XDG_RUNTIME_DIR"})


def case_chinese_font(binary, platform, can_tell):
    seen = subprocess.run(["fc-list", ":lang=zh-cn", "family"], capture_output=True, text=True).stdout.strip()
    if not seen:
        return ["no font for Simplified Chinese on this machine (fc-list :lang=zh-cn): "
                "install the packages in tools/packages.txt"]
    problems = []
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as folder:
        os.chmod(folder, 0o700)
        Path(folder, "empty").mkdir()
        config = Path(folder, "fonts.conf")
        config.write_text(
            '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>'
            f"<dir>{folder}/empty</dir><cachedir>{folder}/cache</cachedir></fontconfig>\n")
        with platform_env(platform, folder) as env:
            for fonts, more, told in (("with the machine's fonts", {}, False),
                                      ("with no font", {"FONTCONFIG_FILE": str(config)}, can_tell)):
                lines = lines_until_font_check(binary, dict(env, **more))
                said = [line for line in lines if line.startswith("jiajian: ")]
                if not lines or not lines[-1].startswith(FONTS_SEEN):
                    problems.append(f"{platform} {fonts}: the font check never said what it saw: {lines!r}")
                elif told and (len(said) != 1 or "fonts-" not in said[0] or "Chinese" not in said[0]):
                    problems.append(f"{platform} {fonts}: want one line naming the font packages, got {said!r} "
                                    f"({lines[-1]})")
                elif not told and said:
                    problems.append(f"{platform} {fonts}: want nothing said, got {said!r} ({lines[-1]})")
    return problems


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}
del CASES["chinese_font"]
CASES.update({f"chinese_font_{name}": functools.partial(case_chinese_font, platform=platform, can_tell=can_tell)
              for name, platform, can_tell in FONT_PLATFORMS})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    args = parser.parse_args()
    problems = CASES[args.case](args.binary)
    for problem in problems:
        print(f"FAIL {args.case}: {problem}")
    if not problems:
        print(f"ok {args.case}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
