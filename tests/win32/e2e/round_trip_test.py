#!/usr/bin/python3
"""The real jiajian.exe under Wine, on the Wine session's desktop (private
Xvfb with openbox), driven with xdotool through a whole run:

    关于: a double click on 继续 (the second click must not press 退出 of the
    practice window, which opens where 继续 was) -> 出题 -> the right answer ->
    确定 -> 出题 -> a wrong answer -> 确定 -> a double click on 退出 (the second
    must not press 退出 of 成绩) -> the report -> 继续做题 -> 退出 -> 退出 ->
    the program ends with exit status 0.

Then a second, short run with the other speeds: a slow double click (400 ms)
on 继续 and a quick one (60 ms) on 退出, each leaving the next window open.
Then short runs for the window rules: a double click (60 and 400 ms) on
成绩's close box closes 成绩 alone; one click on 出题 of the practice window
while 成绩 is active sets a problem; and ended from outside (taskkill without
/F, a log-off's WM_QUERYENDSESSION and WM_ENDSESSION) the program ends with
status 0 and no jiajian.exe is left.

And a run as a pupil meets the windows with the keyboard and the pointer:
关于 has the keyboard focus as it opens (Space on 继续 works without a
click); the tips of 出题 and 退出 show when the pointer rests on them; and
with 成绩 open beneath the practice window (brought back as the taskbar
does), 退出 again writes a further report in 成绩 and puts it on top, in
the Win32 z-order and the X stacking, with the sky on the screen.

The problem is read from the running program by readback.exe, a small
program of the test's own that reads the controls' texts through the Win32
API in the same Wine session (the shipped program has no test hooks). Each
window is photographed into --screenshots and checked against the forms'
tables as readback.exe prints them: the client area's place and size, the
background, every label's colour in its rectangle, the text boxes, buttons
and the texts shown.

Run inside the Wine session (cmake/wine.cmake: jiajian_add_wine_test).
"""

import argparse
import os
import pathlib
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "tools"))
import desktop as shared_desktop  # noqa: E402  (the session's display: windows, pictures, input)

CAPTIONS = {"about": "关于", "SF": "一百以内加减法练习", "cj": "成绩"}
PRAISE = "您真棒!请继续出题"
ENCOURAGEMENT = "没关系,请再试试!"
# More than the program's guard after a window appears: the desktop's
# double-click interval (Wine's default: 500 ms) and a quarter.
AFTER_GUARD = 0.8

failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}", flush=True)


def wine(*argv, timeout=60):
    return subprocess.run([os.environ["JIAJIAN_WINE"], *argv], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=timeout)


# The tips of the practice window's buttons.
TIPS = {"Command1": "单击此处出题", "Command3": "再见"}


class Readback:
    def __init__(self, exe):
        self.exe = exe

    def forms(self):
        out = wine(self.exe, "forms")
        if out.returncode != 0:
            raise shared_desktop.Failure(f"readback.exe forms exited {out.returncode}")
        windows, controls = {}, {}
        for line in out.stdout.decode("utf-8").splitlines():
            parts = line.split("\t")
            if parts[0] == "window":
                windows[parts[1]] = {"caption": parts[2], "background": tuple(map(int, parts[3].split(",")))}
                controls[parts[1]] = []
            elif parts[0] == "control":
                colour = None if parts[5] == "-" else tuple(map(int, parts[5].split(",")))
                controls[parts[1]].append({"name": parts[2], "kind": parts[3],
                                           "rect": tuple(map(int, parts[4].split(","))), "colour": colour,
                                           "text": parts[6] if len(parts) > 6 else ""})
        return windows, controls

    def read(self, window):
        """The window's client area on the screen and its controls' texts; None while it is not open."""
        out = wine(self.exe, "read", window)
        if out.returncode == 2:
            return None
        if out.returncode != 0:
            raise shared_desktop.Failure(f"readback.exe read {window} exited {out.returncode}")
        texts, report = {}, []
        for line in out.stdout.decode("utf-8").splitlines():
            name, _, text = line.partition("\t")
            if name == "client":
                texts["client"] = tuple(map(int, text.split(",")))
            elif name == "Report":
                report.append(text)
            else:
                texts[name] = text
        texts["Report"] = report
        return texts

    def lines(self, command):
        out = wine(self.exe, command)
        if out.returncode != 0:
            raise shared_desktop.Failure(f"readback.exe {command} exited {out.returncode}")
        return out.stdout.decode("utf-8").splitlines()

    def z_order(self):
        """The Win32 foreground window's class, and the program's visible
        windows by class (about, SF, cj), topmost first."""
        lines = self.lines("zorder")
        foreground = next((line.partition("\t")[2] for line in lines if line.startswith("foreground\t")), "")
        return foreground, [line for line in lines if not line.startswith("foreground\t")]

    def tips(self):
        """The texts of the tooltips shown now."""
        return [line.partition("\t")[2] for line in self.lines("tip") if line.startswith("tip\t")]

    def wait(self, window, check, what, timeout=20):
        def probe():
            texts = self.read(window)
            if texts is None:
                raise shared_desktop.NotYet(f"{window} is not open")
            return texts
        return shared_desktop.poll(what, probe, check=check, timeout=timeout, interval=0.1)


def proc_file(pid, name):
    try:
        with open(f"/proc/{pid}/{name}", "rb") as f:
            return f.read()
    except OSError:
        return b""


def decode_png(data):
    """Pixels of the desktop helper's own PNGs (8-bit RGB, every row unfiltered)."""
    width, height = struct.unpack(">II", data[16:24])
    at, idat = 8, b""
    while at < len(data):
        length, = struct.unpack(">I", data[at:at + 4])
        if data[at + 4:at + 8] == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3 + 1
    rows = []
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        if row[0] != 0:
            raise ValueError("unexpected PNG filter")
        rows.append(row[1:])
    return width, height, rows


class Shot:
    def __init__(self, png):
        self.width, self.height, self.rows = decode_png(png)

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])

    def count(self, rect, test):
        x0, y0, w, h = rect
        n = 0
        for y in range(max(y0, 0), min(y0 + h, self.height)):
            for x in range(max(x0, 0), min(x0 + w, self.width)):
                if test(self.pixel(x, y)):
                    n += 1
        return n


def reports_in(texts):
    """How many reports 成绩's report box holds: one heading each."""
    return sum(1 for line in texts["Report"] if line.strip() == "您的成绩为:")


def near(colour, tolerance):
    return lambda p: all(abs(a - b) <= tolerance for a, b in zip(p, colour))


# Where a label's first line stands: the top of the ink of its first
# character, in pixels below the top of the label's rectangle at 96 dpi (a
# classic form's label draws its text from the rectangle's top-left corner).
# The character's width is the label's font size in pixels.
INK_LABELS = {("SF", "Label8"): ("第", 19), ("about", "Label4"): ("电", 21)}
# What jiajian.exe under Wine measured, for as long as the shared file of the
# faces' measurements (tests/support/label_ink.json) does not exist.
INK_TOP_MEASURED_HERE = {("SF", "Label8"): 1, ("about", "Label4"): 3}
INK_TOLERANCE = 2


def ink_top(shot, rect, width, background):
    """Rows from the rectangle's top to the first ink (a pixel far from the background) in its first `width` columns."""
    x, y, _, h = rect
    ink = lambda p: sum(abs(a - b) for a, b in zip(p, background)) > 150
    for row in range(y, y + h):
        if shot.count((x, row, width, 1), ink) > 0:
            return row - y
    return None


def expected_ink_tops(path):
    """The faces' shared ink tops, {(window, label): pixels}, or the ones measured here when the file is missing."""
    import json
    if not path or not pathlib.Path(path).exists():
        return INK_TOP_MEASURED_HERE, "measured from jiajian.exe under Wine"
    data = json.loads(pathlib.Path(path).read_text(encoding="utf-8"))
    if data.get("dpi", 96) != 96:
        raise shared_desktop.Failure(f"{path} is measured at {data['dpi']} dpi, not the session's 96")
    tops = data.get("inkTop", {})
    found = {}
    for window, label in INK_LABELS:
        value = tops.get(f"{window}.{label}")
        if not isinstance(value, (int, float)):
            raise shared_desktop.Failure(f"{path} has no ink top for {window}.{label}: {data}")
        found[(window, label)] = value
    return found, str(path)


def check_layout(window, shot, form, controls, texts):
    """The picture shows the form: background, label colours, boxes, buttons and the texts."""
    background = form["background"]
    area = (0, 0, shot.width, shot.height)
    if window == "cj":
        # The sky covers the whole client area: blue over white, no grey.
        skyish = shot.count(area, lambda p: p[2] > p[0] + 20)
        if skyish < shot.width * shot.height // 3:
            fail(f"{window}: the sky shows in only {skyish} pixels")
        if shot.count(area, near(background, 0)) > shot.width * shot.height // 20:
            fail(f"{window}: the grey under the sky shows")
    elif shot.count(area, near(background, 0)) < shot.width * shot.height // 2:
        fail(f"{window}: the background {background} fills less than half the window")
    for control in controls:
        name, rect, shown = control["name"], control["rect"], texts.get(control["name"])
        if shown is None:
            fail(f"{window}: no control {name} at its place {rect[:2]}")
            continue
        x, y, w, h = rect
        inner = (x + 3, y + 3, w - 6, h - 6)
        if control["kind"] == "label":
            if not shown.strip():
                continue
            ink = control["colour"] or (0, 0, 0)
            if shot.count(rect, near(ink, 60)) == 0:
                fail(f"{window}: {name} ({shown!r}) shows no pixel of its colour {ink}")
        elif control["kind"] == "textbox":
            if shot.count(inner, near((255, 255, 255), 0)) < inner[2] * inner[3] // 2:
                fail(f"{window}: the text box {name} is not white inside")
            if shown and shot.count(inner, near(control["colour"] or (0, 0, 0), 60)) == 0:
                fail(f"{window}: {name} shows {shown!r} but no pixel of its colour {control['colour']}")
        elif control["kind"] == "button":
            if shot.count(inner, near(background, 0)) > inner[2] * inner[3] // 4:
                fail(f"{window}: the button {name} does not show its face")
            if shot.count(inner, near((0, 0, 0), 90)) == 0:
                fail(f"{window}: the button {name} shows no caption")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--readback", required=True)
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--case", action="append", help="run only this part (repeatable)")
    parser.add_argument("--label-ink", help="the faces' shared ink tops of the labels (tests/support/label_ink.json)")
    args = parser.parse_args()
    for name in ("JIAJIAN_WINE", "WINEPREFIX", "DISPLAY", "JIAJIAN_DESKTOP_STATE"):
        if name not in os.environ:
            print(f"FAIL: {name} is not set: run this inside the Wine session (cmake/wine.cmake)")
            return 1
    screen = shared_desktop.Desktop.attach(os.environ["JIAJIAN_DESKTOP_STATE"])
    # The processes of this Wine session, and of no other on the machine.
    session_marker = f"WINEPREFIX={os.environ['WINEPREFIX']}".encode()
    readback = Readback(args.readback)
    forms, tables = readback.forms()
    shots = pathlib.Path(args.screenshots)
    shots.mkdir(parents=True, exist_ok=True)

    def window_on_screen(window):
        found = screen.find_window(CAPTIONS[window], timeout=30)
        texts = readback.wait(window, lambda t: "client" in t, f"{window} to be readable")
        want = (99, 90, 428, 315)
        if texts["client"] != want:
            fail(f"{window}: client area {texts['client']}, want {want}")
        if tuple(found["geometry"]) != texts["client"]:
            fail(f"{window}: the X window {found['geometry']} is not the client area {texts['client']}")
        shared_desktop.poll(f"{window} to become the active window", screen.active_window,
                            check=lambda active: active == found["id"], timeout=10)
        return found, texts

    def photograph(window, name):
        # No tip over the picture: the pointer goes off the window first.
        screen.move_pointer_away()
        time.sleep(0.3)
        texts = readback.read(window)
        png = screen.screenshot(texts["client"])
        (shots / f"{name}.png").write_bytes(png)
        check_layout(window, Shot(png), forms[window], tables[window], texts)
        return texts

    def check_label_ink(window, label, picture):
        """The ink of the label's first character starts where the faces agree."""
        character, width = INK_LABELS[(window, label)]
        rect = next(c["rect"] for c in tables[window] if c["name"] == label)
        shot = Shot((shots / f"{picture}.png").read_bytes())
        top = ink_top(shot, rect, width, forms[window]["background"])
        want, source = expected_ink_tops(args.label_ink)
        print(f"{window}.{label}: the ink of {character} starts {top} px below the label's top "
              f"(want {want[(window, label)]}, {source})", flush=True)
        if top is None or abs(top - want[(window, label)]) > INK_TOLERANCE:
            fail(f"{window}.{label}: the ink of {character} starts {top} px below the label's top, want "
                 f"{want[(window, label)]} within {INK_TOLERANCE} px ({source})")

    def centre(window, control):
        x, y, w, h = next(c["rect"] for c in tables[window] if c["name"] == control)
        return 99 + x + w // 2, 90 + y + h // 2

    def double_click(window, control, delay_ms):
        screen.move_pointer(*centre(window, control))
        screen.run(["xdotool", "click", "--repeat", "2", "--delay", str(delay_ms), "1"])

    def click(window, control):
        screen.click(*centre(window, control))

    def start_about():
        found = screen.find_window(CAPTIONS["about"], timeout=60)
        # openbox does not focus a program's first window by itself.
        screen.activate(found["id"])
        window_on_screen("about")
        return found

    def result_of(number):
        """Waits for problem `number` on SF and returns its result."""
        texts = readback.wait("SF", lambda t: t.get("Label8", "").strip() == f"第 {number}题", f"problem {number}")
        a, b, sign = int(texts["Text1"]), int(texts["Text2"]), texts["Label1"]
        return a + b if sign == "+" else a - b

    def double_click_on_continue(program, gap_ms):
        """A double click on 继续 leaves just the practice window open: its
        second click, on 退出 beneath the pointer, presses nothing."""
        time.sleep(AFTER_GUARD)
        double_click("about", "Command1", gap_ms)
        window_on_screen("SF")
        time.sleep(AFTER_GUARD)
        if program.poll() is not None or readback.read("about") is not None:
            fail(f"a double click on 继续 ({gap_ms} ms) did not leave just the practice window open")

    def whole_run(program):
        found = start_about()
        if "_NET_WM_STATE_SKIP_TASKBAR" not in screen.window(found["id"])["state"]:
            fail("about has a taskbar button")
        photograph("about", "about")
        check_label_ink("about", "Label4", "about")
        double_click_on_continue(program, 60)
        photograph("SF", "practice-empty")

        # A right answer, read off the window by readback.exe.
        click("SF", "Command1")
        screen.type(str(result_of(1)))
        click("SF", "Command2")
        readback.wait("SF", lambda t: t.get("Label7") == PRAISE, "the praise for the right answer")
        photograph("SF", "practice")
        check_label_ink("SF", "Label8", "practice")

        # A wrong answer to the next problem.
        click("SF", "Command1")
        screen.type(str(result_of(2) + 1))
        click("SF", "Command2")
        readback.wait("SF", lambda t: t.get("Label7") == ENCOURAGEMENT and t.get("Text3") == "",
                      "the encouragement for the wrong answer")

        # 退出 with a double click: the second click must not press 成绩's 退出.
        double_click("SF", "Command3", 400)
        window_on_screen("cj")
        time.sleep(AFTER_GUARD)
        if program.poll() is not None:
            raise shared_desktop.Failure(f"a double click on 退出 ended the program (exit {program.returncode})")
        texts = photograph("cj", "results")
        lines = texts["Report"]
        # The report box holds the report as it is read out: the lines
        # without the row of hyphens under the heading, then the rating.
        spoken = ["您的成绩为:", "总计:  2", "正确:  1", "错误:  1", "得分:  50", "请继续努力!"]
        if lines != spoken:
            fail(f"the report box reads {lines}, want {spoken}")
        if texts.get("Label1") != "  请继续努力!":  # a score of 50
            fail(f"the rating in 成绩 is {texts.get('Label1')!r}")

        click("cj", "Command1")  # 继续做题
        shared_desktop.poll("成绩 to close", lambda: readback.read("cj"), check=lambda t: t is None, timeout=20)
        window_on_screen("SF")
        texts = readback.read("SF")
        if texts.get("Label7") != ENCOURAGEMENT or texts.get("Label8", "").strip() != "第 2题":
            fail(f"the practice window did not come back as it was: {texts}")
        time.sleep(AFTER_GUARD)
        click("SF", "Command3")  # 退出: the report again, of the whole run
        window_on_screen("cj")
        texts = readback.wait("cj", lambda t: reports_in(t) >= 1, "the second report")
        time.sleep(AFTER_GUARD)
        click("cj", "Command2")  # 退出
        ended_with_zero(program, "退出 in 成绩")

    def other_speeds(program):
        # The double clicks again, the slow one on 继续 and the quick one on 退出.
        start_about()
        double_click_on_continue(program, 400)
        click("SF", "Command1")
        readback.wait("SF", lambda t: t.get("Label8", "").strip() == "第 1题", "the first problem")
        double_click("SF", "Command3", 60)
        window_on_screen("cj")
        time.sleep(AFTER_GUARD)
        if program.poll() is not None:
            raise shared_desktop.Failure(f"a quick double click on 退出 ended the program (exit {program.returncode})")
        click("cj", "Command2")  # 退出
        ended_with_zero(program, "退出 in 成绩")

    def x_stacking():
        """The top-level X windows, bottom first, as the window manager stacks them."""
        return screen.property(screen._root().id, "_NET_CLIENT_LIST_STACKING") or []

    def first_window_has_the_focus(program):
        # No activation from here: the window manager must focus 关于 by itself.
        found = screen.find_window(CAPTIONS["about"], timeout=60)
        try:
            shared_desktop.poll("关于 to have the keyboard focus by itself", screen.active_window,
                                check=lambda active: active == found["id"], timeout=10)
        except shared_desktop.Failure as error:
            fail(f"{error}: the first window opened without the focus")
            screen.activate(found["id"])
        window_on_screen("about")
        time.sleep(AFTER_GUARD)
        screen.key("space")  # 继续, the focused button
        window_on_screen("SF")
        if readback.read("about") is not None:
            fail("Space in 关于 did not press 继续")

    def tips_show_on_hover(program):
        for control, tip in TIPS.items():
            screen.move_pointer(*centre("SF", control))
            try:
                shared_desktop.poll(f"the tip {tip!r} of {control}", readback.tips, check=lambda shown: tip in shown,
                                    timeout=10, interval=0.2)
            except shared_desktop.Failure as error:
                fail(f"the pointer rests on {control} and no tip shows: {error}")
        screen.move_pointer_away()
        # A tip that goes may hand the focus back to the window beneath,
        # which then takes no click for the guard's interval.
        time.sleep(AFTER_GUARD)

    def quit_again_puts_the_results_on_top(program):
        click("SF", "Command1")
        readback.wait("SF", lambda t: t.get("Label8", "").strip() == "第 1题", "the first problem")
        click("SF", "Command3")  # 退出: 成绩 opens
        results, _ = window_on_screen("cj")
        first = len(readback.read("cj")["Report"])
        practice = screen.find_window(CAPTIONS["SF"])
        screen.activate(practice["id"])  # as its taskbar button does
        shared_desktop.poll("the practice window over 成绩", x_stacking,
                            check=lambda stack: practice["id"] in stack and results["id"] in stack and
                            stack.index(practice["id"]) > stack.index(results["id"]), timeout=10)
        time.sleep(AFTER_GUARD)
        click("SF", "Command3")  # 退出 again
        readback.wait("cj", lambda t: len(t["Report"]) > first, "the further report")
        # Wine 8 moves the keyboard to 成绩 without telling the window
        # manager (it has no _NET_ACTIVE_WINDOW): the Win32 foreground shows it.
        shared_desktop.poll("成绩 to become the foreground window", readback.z_order,
                            check=lambda z: z[0] == "cj", timeout=10)
        try:
            shared_desktop.poll("成绩 on top in the X stacking", x_stacking,
                                check=lambda stack: stack.index(results["id"]) > stack.index(practice["id"]),
                                timeout=10)
        except shared_desktop.Failure as error:
            fail(f"the further report was written beneath the practice window: {error}")
        _, order = readback.z_order()
        if order[:1] != ["cj"]:
            fail(f"the Win32 z-order is {order}, want 成绩 (cj) on top")
        photograph("cj", "results-on-top")
        time.sleep(AFTER_GUARD)
        click("cj", "Command2")  # 退出
        ended_with_zero(program, "退出 in 成绩")

    def keyboard_pointer_and_stacking(program):
        first_window_has_the_focus(program)
        tips_show_on_hover(program)
        quit_again_puts_the_results_on_top(program)

    def results_over_practice(program):
        """One problem set, then 退出: 成绩 open and active over the practice window."""
        start_about()
        time.sleep(AFTER_GUARD)
        click("about", "Command1")
        window_on_screen("SF")
        time.sleep(AFTER_GUARD)
        click("SF", "Command1")
        result_of(1)
        time.sleep(AFTER_GUARD)
        click("SF", "Command3")
        found, _ = window_on_screen("cj")
        return found

    def results_moved_aside(program):
        """成绩 open and active, moved aside so that the practice window shows."""
        found = results_over_practice(program)
        screen.run(["xdotool", "windowmove", str(found["id"]), "700", "500"])
        shared_desktop.poll("成绩 to move aside", lambda: screen.window(found["id"])["geometry"][:2],
                            check=lambda at: at[0] >= 600, timeout=10)
        time.sleep(AFTER_GUARD)
        return found

    def close_box(found):
        """The centre of the close box openbox draws at the right end of the title bar."""
        x, y, width, _ = found["geometry"]
        left, right, top, _ = found["frame"]
        return x + width + right - top // 2, y - top // 2

    def ended_with_zero(program, what):
        try:
            code = program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail(f"{what}: the program is still running 30 s later")
            return
        if code != 0:
            fail(f"{what}: the program exited {code}, want 0")
        left = [pid for pid in os.listdir("/proc")
                if pid.isdigit() and int(pid) != os.getpid() and b"jiajian.exe" in proc_file(pid, "cmdline")
                and session_marker in proc_file(pid, "environ").split(b"\0")]
        if left:
            fail(f"{what}: jiajian.exe processes left: {left}")

    def close_box_double_click(gap_ms):
        def steps(program):
            found = results_over_practice(program)
            if not found["frame"]:
                raise shared_desktop.Failure(f"成绩 has no frame: {found}")
            time.sleep(AFTER_GUARD)
            screen.move_pointer(*close_box(found))
            screen.run(["xdotool", "click", "--repeat", "2", "--delay", str(gap_ms), "1"])
            shared_desktop.poll("成绩 to close", lambda: readback.read("cj"), check=lambda t: t is None, timeout=20)
            time.sleep(AFTER_GUARD)
            if program.poll() is not None or readback.read("SF") is None:
                fail(f"a double click ({gap_ms} ms) on 成绩's close box closed the practice window too")
                return
            practice_window = screen.find_window(CAPTIONS["SF"], timeout=10)
            if close_box(practice_window) != close_box(found):
                fail(f"the practice window's close box {close_box(practice_window)} is not under 成绩's "
                     f"{close_box(found)}")
            # One click on the practice window's close box ends the run.
            screen.run(["xdotool", "click", "1"])
            ended_with_zero(program, "one click on the practice window's close box")
        return steps

    def click_on_inactive_window(program):
        # With 成绩 active and moved aside, one click on 出题 of the practice
        # window makes it active and sets a problem.
        found = results_moved_aside(program)
        click("SF", "Command1")
        result_of(2)
        # 退出 brings 成绩 back where it was moved; its 退出 ends the run.
        time.sleep(AFTER_GUARD)
        click("SF", "Command3")
        shared_desktop.poll("成绩 to become active again", screen.active_window,
                            check=lambda active: active == found["id"], timeout=10)
        time.sleep(AFTER_GUARD)
        x, y = centre("cj", "Command2")
        at = screen.window(found["id"])["geometry"]
        screen.click(x + at[0] - 99, y + at[1] - 90)
        ended_with_zero(program, "退出 after the click on the inactive window")

    def taskkill(program):
        # What Task Manager's End task and taskkill without /F do: WM_CLOSE
        # to every top-level window, the hidden one that owns 关于 too.
        results_over_practice(program)
        out = wine("taskkill", "/IM", "jiajian.exe")
        if out.returncode != 0:
            fail(f"taskkill /IM jiajian.exe exited {out.returncode}: {out.stdout!r}")
        ended_with_zero(program, "taskkill /IM jiajian.exe")

    def taskkill_at_the_about_window(program):
        start_about()
        time.sleep(AFTER_GUARD)
        wine("taskkill", "/IM", "jiajian.exe")
        ended_with_zero(program, "taskkill /IM jiajian.exe with 关于 open")

    def log_off(program):
        results_over_practice(program)
        out = wine(args.readback, "endsession", "SF")
        if out.returncode != 0:
            fail(f"readback.exe endsession exited {out.returncode}: {out.stdout!r}")
        ended_with_zero(program, "the log-off's WM_QUERYENDSESSION and WM_ENDSESSION")

    # The window rules, each run a pupil meets through real input -----------

    def still_running(program, what):
        if program.poll() is not None:
            raise shared_desktop.Failure(f"{what} ended the program (exit {program.returncode})")

    def practice_with_a_problem(program):
        """关于 -> 继续 -> 出题: the practice window with problem 1, waited past its guard."""
        start_about()
        time.sleep(AFTER_GUARD)
        click("about", "Command1")
        window_on_screen("SF")
        time.sleep(AFTER_GUARD)
        click("SF", "Command1")
        result_of(1)
        time.sleep(AFTER_GUARD)

    def double_clicks_inside_the_added_quarter(program):
        # 550 ms apart: past the double-click interval, within its added quarter.
        start_about()
        double_click_on_continue(program, 550)
        click("SF", "Command1")
        result_of(1)
        time.sleep(AFTER_GUARD)
        double_click("SF", "Command3", 550)
        window_on_screen("cj")
        time.sleep(AFTER_GUARD)
        still_running(program, "a double click (550 ms) on 退出")
        if readback.read("cj") is None:
            fail("a double click (550 ms) on 退出 closed 成绩 again")
        click("cj", "Command2")  # 退出
        ended_with_zero(program, "退出 in 成绩")

    def over_go_on_and_new_problem():
        """A point on the lower half of 继续做题 (成绩) that lies over 出题 of the practice window."""
        gx, gy, gw, gh = next(c["rect"] for c in tables["cj"] if c["name"] == "Command1")
        nx, ny, nw, nh = next(c["rect"] for c in tables["SF"] if c["name"] == "Command1")
        left, right = max(gx, nx), min(gx + gw, nx + nw)
        top, bottom = max(gy + gh // 2, ny), min(gy + gh, ny + nh)
        if left >= right or top >= bottom:
            raise shared_desktop.Failure("继续做题's lower half does not lie over 出题")
        return 99 + (left + right) // 2, 90 + (top + bottom) // 2

    def go_on_double_click(gap_ms):
        def steps(program):
            results_over_practice(program)
            time.sleep(AFTER_GUARD)
            screen.move_pointer(*over_go_on_and_new_problem())
            screen.run(["xdotool", "click", "--repeat", "2", "--delay", str(gap_ms), "1"])
            shared_desktop.poll("成绩 to close", lambda: readback.read("cj"), check=lambda t: t is None, timeout=20)
            time.sleep(AFTER_GUARD)
            still_running(program, f"a double click ({gap_ms} ms) on 继续做题")
            texts = readback.read("SF")
            if texts is None or texts.get("Label8", "").strip() != "第 1题":
                fail(f"the second click of a double click ({gap_ms} ms) on 继续做题 pressed 出题 beneath: {texts}")
            click("SF", "Command3")  # 退出: 成绩 again
            window_on_screen("cj")
            time.sleep(AFTER_GUARD)
            click("cj", "Command2")
            ended_with_zero(program, "退出 in 成绩")
        return steps

    def close_box_of_an_inactive_window(program):
        # 成绩 active and moved aside: one click on the practice window's
        # close box closes it, and 成绩 stays with the run's report.
        found = results_moved_aside(program)
        practice = screen.find_window(CAPTIONS["SF"])
        if screen.active_window() == practice["id"]:
            raise shared_desktop.Failure("the practice window is active before the click")
        screen.click(*close_box(practice))
        try:
            shared_desktop.poll("the practice window to close", lambda: readback.read("SF"),
                                check=lambda t: t is None, timeout=10)
        except shared_desktop.Failure:
            fail("one click on the close box of the inactive practice window did not close it")
            return
        still_running(program, "one click on the practice window's close box")
        if readback.read("cj") is None:
            fail("closing the practice window closed 成绩 too")
        time.sleep(AFTER_GUARD)
        x, y = centre("cj", "Command2")
        at = screen.window(found["id"])["geometry"]
        screen.click(x + at[0] - 99, y + at[1] - 90)
        ended_with_zero(program, "退出 in 成绩 after the practice window closed")

    def close_by_window_manager(wid):
        """What a taskbar's or pager's close does: _NET_CLOSE_WINDOW to the window manager."""
        from Xlib import X, protocol
        window = screen._window_object(wid)
        event = protocol.event.ClientMessage(window=window, client_type=screen._atom("_NET_CLOSE_WINDOW"),
                                             data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        screen._root().send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        screen._connection().flush()

    def window_manager_closes_practice_under_results(program):
        results_over_practice(program)
        time.sleep(AFTER_GUARD)
        close_by_window_manager(screen.find_window(CAPTIONS["SF"])["id"])
        try:
            shared_desktop.poll("the practice window to close", lambda: readback.read("SF"),
                                check=lambda t: t is None, timeout=10)
        except shared_desktop.Failure:
            fail("the window manager's close of the practice window beneath 成绩 was swallowed")
            return
        still_running(program, "the window manager's close of the practice window")
        if readback.read("cj") is None:
            fail("the window manager's close of the practice window closed 成绩 too")
        time.sleep(AFTER_GUARD)
        click("cj", "Command2")
        ended_with_zero(program, "退出 in 成绩")

    def hold(key, repeats):
        """The key pressed and held: its press, then `repeats` repeats, then its release."""
        screen.run(["xdotool"] + ["keydown", key] * (1 + repeats) + ["keyup", key])

    def held_key_on_quit(key, repeats):
        def steps(program):
            practice_with_a_problem(program)
            # From the answer box (the focus after 出题) to 退出: 确定, 退出.
            screen.key("Tab")
            screen.key("Tab")
            time.sleep(0.3)
            hold(key, repeats)
            window_on_screen("cj")
            time.sleep(AFTER_GUARD)
            still_running(program, f"{key} held on 退出 ({repeats} repeats)")
            texts = readback.read("cj")
            if texts is None:
                fail(f"{key} held on 退出 ({repeats} repeats) left 成绩 closed")
                return
            if reports_in(texts) != 1:
                fail(f"{key} held on 退出 ({repeats} repeats) wrote {reports_in(texts)} reports")
            if readback.read("SF") is None:
                fail(f"{key} held on 退出 ({repeats} repeats) closed the practice window")
            # 成绩's 退出, held the same way, ends the run.
            screen.key("Tab")  # from 继续做题 to 退出
            time.sleep(0.3)
            hold(key, repeats)
            ended_with_zero(program, f"{key} held on 成绩's 退出 ({repeats} repeats)")
        return steps

    def enter_and_escape_in_the_boxes(program):
        start_about()
        time.sleep(AFTER_GUARD)
        click("about", "Command1")
        window_on_screen("SF")
        for stage in ("before 出题", "after 出题"):
            if stage == "after 出题":
                time.sleep(AFTER_GUARD)
                click("SF", "Command1")
                result_of(1)
            before = readback.read("SF")
            for box in ("Text1", "Text2", "Text3"):
                time.sleep(AFTER_GUARD)
                click("SF", box)
                for key in ("Return", "Escape"):
                    screen.key(key)
                time.sleep(0.3)
                texts = readback.read("SF")
                still_running(program, f"Enter and Escape in {box} {stage}")
                changed = {name: (before.get(name), texts.get(name)) for name in ("Label7", "Label8", "Text1", "Text2")
                           if before.get(name) != texts.get(name)}
                if changed:
                    fail(f"Enter and Escape in {box} {stage} changed {changed}")
                if readback.read("cj") is not None:
                    fail(f"Enter and Escape in {box} {stage} opened 成绩")
        time.sleep(AFTER_GUARD)
        click("SF", "Command3")
        window_on_screen("cj")
        time.sleep(AFTER_GUARD)
        click("cj", "Command2")
        ended_with_zero(program, "退出 in 成绩")

    def alt_f4_at_once(program):
        practice_with_a_problem(program)
        # 退出, and Alt+F4 as soon as 成绩 has opened: it closes 成绩.
        screen.move_pointer(*centre("SF", "Command3"))
        screen.run(["xdotool", "click", "1", "sleep", "0.25", "key", "alt+F4"])
        shared_desktop.poll("Alt+F4 to close 成绩 at once", lambda: readback.read("cj"), check=lambda t: t is None,
                            timeout=10)
        still_running(program, "Alt+F4 on 成绩")
        # The practice window, active again just now: Alt+F4 closes it too.
        screen.key("alt+F4")
        ended_with_zero(program, "Alt+F4 on the practice window as soon as it was active again")

    def alt_f4_on_the_first_window_at_once(program):
        found = screen.find_window(CAPTIONS["about"], timeout=60)
        screen.run(["xdotool", "windowactivate", str(found["id"]), "key", "alt+F4"])
        ended_with_zero(program, "Alt+F4 on 关于 as soon as it opened")

    def taskkill_at_once(program):
        screen.find_window(CAPTIONS["about"], timeout=60)
        wine("taskkill", "/IM", "jiajian.exe")
        ended_with_zero(program, "taskkill /IM jiajian.exe as soon as 关于 opened")

    def taskkill_as_results_open(program):
        practice_with_a_problem(program)
        click("SF", "Command3")
        screen.find_window(CAPTIONS["cj"], timeout=30)
        wine("taskkill", "/IM", "jiajian.exe")
        ended_with_zero(program, "taskkill /IM jiajian.exe as soon as 成绩 opened")

    def run(name, steps):
        log = open(shots / f"{name}.log", "wb")
        program = subprocess.Popen([os.environ["JIAJIAN_WINE"], args.exe], stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT)
        try:
            steps(program)
        except (shared_desktop.Failure, subprocess.TimeoutExpired) as error:
            ended = program.poll()
            fail(f"{name}: {error}" + ("" if ended is None else f" (the program had ended, exit {ended})"))
        finally:
            if program.poll() is None:
                wine("taskkill", "/F", "/IM", "jiajian.exe")
                try:
                    program.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    program.kill()
                    program.wait()
            log.close()

    cases = {
        "whole-run": whole_run,
        "double-clicks": other_speeds,
        "focus-tips-stacking": keyboard_pointer_and_stacking,
        "close-box-60ms": close_box_double_click(60),
        "close-box-400ms": close_box_double_click(400),
        "click-on-inactive-window": click_on_inactive_window,
        "taskkill": taskkill,
        "taskkill-at-about": taskkill_at_the_about_window,
        "log-off": log_off,
        # The window rules.
        "double-clicks-550ms": double_clicks_inside_the_added_quarter,
        "close-box-550ms": close_box_double_click(550),
        "go-on-60ms": go_on_double_click(60),
        "go-on-400ms": go_on_double_click(400),
        "go-on-550ms": go_on_double_click(550),
        "close-box-of-an-inactive-window": close_box_of_an_inactive_window,
        "window-manager-closes-practice-under-results": window_manager_closes_practice_under_results,
        "held-enter-3-repeats": held_key_on_quit("Return", 3),
        "held-enter-4-repeats": held_key_on_quit("Return", 4),
        "held-space-3-repeats": held_key_on_quit("space", 3),
        "held-space-4-repeats": held_key_on_quit("space", 4),
        "enter-and-escape-in-the-boxes": enter_and_escape_in_the_boxes,
        "alt-f4-at-once": alt_f4_at_once,
        "alt-f4-on-about-at-once": alt_f4_on_the_first_window_at_once,
        "taskkill-at-once": taskkill_at_once,
        "taskkill-as-results-open": taskkill_as_results_open,
    }
    for name in args.case or cases:
        run(name, cases[name])
    print(f"screenshots in {shots}")
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print("PASS: a whole run under Wine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
