#!/usr/bin/python3
"""End-to-end tests of jiajian: the real program on a private X server, driven
with the keyboard and the mouse (xdotool), read as a screen reader reads it
(AT-SPI) and as the window manager sees it (window properties, through
desktop.py).

    /usr/bin/python3 tests/qt/e2e/jiajian_e2e.py --binary build/dev/app/jiajian
    /usr/bin/python3 tests/qt/e2e/jiajian_e2e.py --case close_about_window --binary /usr/bin/jiajian
    /usr/bin/python3 tests/qt/e2e/jiajian_e2e.py --binary ... --screenshots DIR

JIAJIAN_BINARY, when set, names the program instead of --binary.
practice_round_trip saves about.png, practice.png and results.png of the real
windows in --screenshots DIR (CTest gives it a folder in the build tree); the
environment variable JIAJIAN_E2E_SCREENSHOTS, when set, names the folder
instead, a relative one counted from the top of the source tree.  Run it with
Debian's /usr/bin/python3: python3-gi, gir1.2-atspi-2.0 and python3-xlib
belong to it.

Each case is one function of the program, listed in CASES.
"""

import argparse
import importlib.util
import os
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))  # desktop.py

from desktop import VERBOSE, Desktop, Failure, NotYet, SetupError, poll  # noqa: E402

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))

ABOUT = "关于"
PRACTICE = "一百以内加减法练习"
RESULTS = "成绩"
CLIENT_AREA = (99, 90, 428, 315)

PRAISE = "您真棒!请继续出题"
ENCOURAGEMENT = "没关系,请再试试!"
RATINGS = ("祝贺您得了满分!", "     您真棒!   ", "  请更进一步!", "  请继续努力!")

# The practice window's widgets in the order the accessibility tree lists
# them: object name, kind, accessible name (None: it changes while practising).
PRACTICE_CONTROLS = [
    ("Text1", "text", "第一个数"),
    ("Command1", "button", "出题"),
    ("Text2", "text", "第二个数"),
    ("Text3", "text", "答案"),
    ("Label1", "label", None),
    ("Label2", "label", "="),
    ("Command2", "button", "确定"),
    ("Command3", "button", "退出"),
    ("Label3", "label", "第一个数"),
    ("Label4", "label", "第二个数"),
    ("Label5", "label", "答案"),
    ("Label6", "label", "二十以内加减法练习"),
    ("Label7", "label", None),
    ("Label8", "label", None),
]
# Where the labels without a fixed text sit in the window's client area.
LABEL_POSITIONS = {"Label1": (104, 104), "Label7": (16, 192), "Label8": (24, 152)}
TAB_ORDER = ["Text1", "Command1", "Text2", "Text3", "Command2", "Command3", "Text1"]

DEBIAN_PYTHON = "/usr/bin/python3"
X_HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x_helper.py")
# Qt's double-click interval (Qt 6.4 on X11 reads none from the desktop), and
# how long after a window appears it takes no mouse press on its controls:
# that interval and a quarter for a second click delivered late.
DOUBLE_CLICK_INTERVAL = 0.4
CLICK_GUARD = DOUBLE_CLICK_INTERVAL * 1.25
# Double clicks as children make them: quick, slow, slower than the interval
# but within the guard's added quarter; and two clicks 550 ms apart, which
# on this desktop are two clicks: the second acts.
DOUBLE_CLICK_GAPS = (60, 400, 450, 550)


def guarded(gap_ms):
    """Whether the second click of two gap_ms apart falls within the guard."""
    return gap_ms < CLICK_GUARD * 1000 - 25
WAIT = 10.0        # for anything the program does in answer to a key or a click
START_WAIT = 30.0  # for the first window, while the accessibility bus starts too


def report_lines(total, right, wrong, score):
    return ["         您的成绩为:", "     ----------------", f"  总计:  {total}", f"  正确:  {right}",
            f"  错误:  {wrong}", f"  得分:  {score}", "", ""]


def motif_permits_move(hints):
    """Whether _MOTIF_WM_HINTS leave moving to the user: with MWM_FUNC_ALL set the
    listed functions are the ones taken away, without it the ones granted."""
    if len(hints) < 2 or not hints[0] & 0x1:  # no MWM_HINTS_FUNCTIONS: all of them
        return True
    functions = hints[1]
    return bool(functions & 0x4) != bool(functions & 0x1)


class Program:
    """One run of jiajian on the test desktop, and what can be seen of it."""

    def __init__(self, desktop, a11y, binary):
        self.desktop = desktop
        self.a11y = a11y
        env = dict(desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.proc = desktop.spawn("jiajian", [binary], env=env, cwd=desktop.dir)
        self._application = None

    # --- waiting -----------------------------------------------------------

    def poll(self, what, probe, check=bool, timeout=WAIT):
        def guarded():
            if self.proc.poll() is not None:
                raise Failure(f"the program ended (status {self.proc.returncode}) while waiting for {what}")
            return probe()
        start = time.monotonic()
        found = poll(what, guarded, check, timeout=timeout, pump=self.a11y.pump)
        if VERBOSE:
            print(f"  {time.monotonic() - start:5.2f} s  {what}", flush=True)
        return found

    def wait_for_exit(self, what, timeout=WAIT, watch=None):
        """Waits for the program to end; returns its exit status."""
        def probe():
            if watch:
                watch()
            return self.proc.poll()
        poll(what, probe, lambda status: status is not None, timeout=timeout, pump=self.a11y.pump)
        return self.proc.returncode

    # --- looking -------------------------------------------------------------

    def application(self):
        if self._application is None:
            self._application = self.a11y.application(self.proc.pid)
        return self._application

    def accessible_windows(self):
        application = self.application()
        if application is None:
            raise NotYet("the program is not on the accessibility bus")
        return self.a11y.showing_windows(application)

    def accessible_window(self, title):
        found = [window for window in self.accessible_windows() if window.name == title]
        if len(found) != 1:
            raise NotYet(f"{len(found)} windows {title!r} showing, all: {[w.name for w in self.accessible_windows()]}")
        return found[0]

    def x_windows(self):
        return [window for window in self.desktop.windows_of(self.proc.pid) if window["viewable"]]

    def x_window(self, title):
        found = [window for window in self.x_windows() if window["name"] == title]
        if len(found) != 1:
            raise NotYet(f"{len(found)} X windows {title!r} mapped, all: {[w['name'] for w in self.x_windows()]}")
        return found[0]

    def wait_active(self, title, timeout=WAIT):
        """Waits until the window of that caption is mapped and the window manager's active window."""
        def probe():
            window = self.x_window(title)
            active = self.desktop.active_window()
            return window, active
        window, _ = self.poll(f"window {title!r} to be mapped and active", probe,
                              lambda found: found[0]["id"] == found[1], timeout)
        return window

    def wait_focus(self, title, what, pick, timeout=WAIT):
        """Waits until pick(window snapshot) is a focused node of that window; returns the snapshot."""
        def probe():
            window = self.accessible_window(title)
            return window, pick(window)
        window, _ = self.poll(f"{what} focused in {title!r}", probe,
                              lambda found: found[1] is not None and found[1].focused, timeout)
        return window

    # --- acting --------------------------------------------------------------

    def click(self, node):
        """One deliberate click, as a pupil makes it: after the double-click
        interval, in which a window that has just appeared or become active
        takes no mouse press on its controls."""
        time.sleep(CLICK_GUARD + 0.1)
        self.desktop.click(*node.centre())


# --- the practice window ---------------------------------------------------

def practice_controls(window):
    """The practice window's widgets by object name; NotYet while the tree is not as it should be."""
    controls = window.controls()
    shape = [(node.kind, node.name) for node in controls]
    wanted = [(kind, name) for _, kind, name in PRACTICE_CONTROLS]
    fits = len(shape) == len(wanted) and all(
        got_kind == kind and (name is None or got_name == name)
        for (kind, name), (got_kind, got_name) in zip(wanted, shape))
    if not fits:
        raise NotYet(f"practice window widgets are {shape}, not {wanted}")
    return {name: node for (name, _, _), node in zip(PRACTICE_CONTROLS, controls)}


def practice(program):
    return practice_controls(program.accessible_window(PRACTICE))


def practice_now(program):
    """The practice window's widgets as they are (waiting briefly should the tree be in flux)."""
    return program.poll("the practice window's widgets", lambda: practice(program))


def focused_control(controls):
    focused = [name for name, node in controls.items() if node.focused]
    return focused[0] if len(focused) == 1 else focused or None


def problem_state(controls):
    return {name: controls[name].text if controls[name].kind == "text" else controls[name].name
            for name in ("Text1", "Text2", "Text3", "Label1", "Label7", "Label8")}


def check_window_placement(window, title):
    if window["geometry"] != CLIENT_AREA:
        raise Failure(f"{title!r}: client area at {window['geometry']}, not {CLIENT_AREA}")


def check_fixed_tool_window(window, title):
    """No taskbar button, and the user cannot move it."""
    if "_NET_WM_STATE_SKIP_TASKBAR" not in window["state"]:
        raise Failure(f"{title!r} would get a taskbar button: _NET_WM_STATE is {window['state'] or 'empty'}")
    if motif_permits_move(window["motif"]):
        raise Failure(f"{title!r} asks for a movable window: _MOTIF_WM_HINTS = {window['motif']}")
    if "_NET_WM_ACTION_MOVE" in window["actions"]:
        raise Failure(f"openbox lets the user move {title!r}: {sorted(window['actions'])}")


def open_about(program, screenshots=None):
    """The program starts with the about window, where it was put, 继续 focused."""
    window = program.wait_active(ABOUT, timeout=START_WAIT)
    check_window_placement(window, ABOUT)
    check_fixed_tool_window(window, ABOUT)
    program.poll("the program on the accessibility bus", program.application, timeout=START_WAIT)
    program.wait_focus(ABOUT, "button 继续", lambda w: w.find("button", "继续"), timeout=START_WAIT)
    others = [w["name"] for w in program.x_windows() if w["name"] != ABOUT]
    if others:
        raise Failure(f"besides the about window the program shows {others}")
    check_window_heard(program.accessible_window(ABOUT), ABOUT, "二十以内加减法练习 作者：")
    if screenshots:
        screenshots.take("about", window)
    return window


def continue_to_practice(program, key):
    """继续 leads to the practice window in the same place, focus in 第一个数."""
    program.desktop.key(key)
    window = program.wait_active(PRACTICE)
    check_window_placement(window, PRACTICE)
    program.poll("the about window to go", program.x_windows,
                 lambda windows: [w["name"] for w in windows] == [PRACTICE])
    program.wait_focus(PRACTICE, "第一个数", lambda w: practice_controls(w)["Text1"])
    return window


def check_practice_layout(program, origin):
    controls = practice_now(program)
    for name, (x, y) in LABEL_POSITIONS.items():
        at = controls[name].extents[:2]
        wanted = (origin[0] + x, origin[1] + y)
        if at != wanted:
            raise Failure(f"{name} ({controls[name].name!r}) is at {at} on screen, not {wanted}")
    if controls["Label7"].name != "":
        raise Failure(f"the feedback label shows {controls['Label7'].name!r} before any answer")


def check_tab_order(program):
    for current, following in zip(TAB_ORDER, TAB_ORDER[1:]):
        program.desktop.key("Tab")
        program.poll(f"Tab from {current} to move the focus to {following}",
                     lambda: focused_control(practice(program)), lambda name: name == following)


def set_problem(program, number):
    """Presses 出题 and returns (first, sign, second) of the new problem."""
    program.click(practice_now(program)["Command1"])

    def probe():
        controls = practice(program)
        return problem_state(controls), controls["Text3"].focused

    state, _ = program.poll(
        f"problem {number} to be set, with the focus in 答案", probe,
        lambda found: found[1] and found[0]["Label8"] == f"第 {number}题" and found[0]["Text3"] == ""
        and found[0]["Text1"].isdigit() and found[0]["Text2"].isdigit() and found[0]["Label1"] in ("+", "-"))
    check_problem_heard(practice_now(program), number)
    first, second, sign = int(state["Text1"]), int(state["Text2"]), state["Label1"]
    if not (0 <= second <= first and first + second <= 20):
        raise Failure(f"problem {number} is {first} {sign} {second}: the numbers must be whole, "
                      "the first no smaller than the second, their sum at most 20")
    return first, sign, second


def enter_answer(program, value):
    program.desktop.type(str(value))
    program.poll(f"答案 to read {value}", lambda: practice(program)["Text3"].text, lambda text: text == str(value))


def press_ok_by_keyboard(program):
    """Tab from 答案 to 确定, then Space."""
    program.desktop.key("Tab")
    program.poll("确定 to get the focus", lambda: focused_control(practice(program)), lambda n: n == "Command2")
    program.desktop.key("space")


def wait_for_report(program, what, check):
    """Waits until the results window's written lines pass check(); returns the window's snapshot."""
    def probe():
        window = program.accessible_window(RESULTS)
        return window, written_lines(window)
    return program.poll(f"the results window's written lines to hold {what}", probe, lambda f: check(f[1]))[0]


# --- what a screen reader finds to speak -------------------------------------

REPORT_LENGTH = 8  # lines per report, the last two empty


def written_lines(window):
    """The lines the results window wrote, as a screen reader finds them: a
    paragraph for each line that is not empty, where it is drawn; the empty
    lines between are put back from those places, and a report's two closing
    empty lines, which nothing shows, after the last."""
    pieces = [node for node in window.children if node.role == "paragraph"]
    lines = []
    for node in pieces:
        index = (node.extents[1] - window.extents[1]) // node.extents[3]
        if index < len(lines):
            raise Failure(f"the written line {node.name!r} lies over the one before: {[n.extents for n in pieces]}")
        lines += [""] * (index - len(lines)) + [node.name]
    return lines + [""] * (-len(lines) % REPORT_LENGTH)


def check_window_heard(window, title, content_start):
    """A window is presented as a frame with its caption, its content as description."""
    if window.role != "frame" or window.name != title or not window.description.startswith(content_start):
        raise Failure(f"a screen reader would present {window.role} {window.name!r} with "
                      f"{window.description!r}, not frame {title!r} with {content_start!r}...")


def check_problem_heard(controls, number):
    """The answer box, where the focus lands, describes itself with the problem as shown."""
    problem = " ".join([f"第 {number}题", controls["Text1"].text, controls["Label1"].name, controls["Text2"].text, "="])
    feedback = controls["Label7"].name
    heard = controls["Text3"].description
    if heard != (f"{feedback} {problem}" if feedback else problem):
        raise Failure(f"the answer box is described as {heard!r}, not with the problem {problem!r} "
                      f"after the feedback {feedback!r}")


def check_praise_heard(program):
    """A right answer leaves the focus on 确定: the window's notification, shown
    for it, speaks the praise. It has no size of its own (Label7 shows the text
    on screen), so it is never reported as showing; its name tells."""
    window = program.accessible_window(PRACTICE)
    shown = [node.name for node in window.children if node.role == "notification"]
    if shown != [PRAISE]:
        raise Failure(f"the practice window shows the notifications {shown}, not [{PRAISE!r}]")


def check_report_heard(window, lines, rating):
    """成绩 presents the latest report, without its row of hyphens, and the rating."""
    spoken = " ".join(line.strip() for line in lines + [rating] if line.strip() and set(line.strip()) != {"-"})
    if window.description != spoken:
        raise Failure(f"the results window would be presented with {window.description!r}, not {spoken!r}")


def open_results(program, lines, rating, screenshots=None):
    """退出 with problems set: 成绩 over the practice window, focus on 继续做题, the report read out.

    Returns the results window as the window manager sees it."""
    program.click(practice_now(program)["Command3"])
    window = program.wait_active(RESULTS)
    if window["geometry"][:2] != CLIENT_AREA[:2]:
        raise Failure(f"the results window's client area is at {window['geometry'][:2]}, not {CLIENT_AREA[:2]}")
    program.wait_focus(RESULTS, "继续做题", lambda w: w.find("button", "继续做题"))
    # The window's written lines build up while it stays open; a new one starts
    # with a single report.  Either way each report is the same while nothing
    # was answered in between, and the last one is the report of now.
    results = wait_for_report(program, f"reports of {lines[2:6]}",
                              lambda got: len(got) % len(lines) == 0 and got == lines * (len(got) // len(lines)))
    shown = [node.name for node in results.controls() if node.kind == "label" and node.name in RATINGS]
    if shown != [rating]:
        raise Failure(f"the rating shown is {shown}, not [{rating!r}]; labels: "
                      f"{[n.name for n in results.controls() if n.kind == 'label']}")
    check_report_heard(results, lines, rating)
    if screenshots:
        screenshots.take("results", window)
    return window


# --- the cases -------------------------------------------------------------

def practice_round_trip(program, screenshots):
    """About, one right and one wrong answer, the results twice, then the end."""
    open_about(program, screenshots)
    window = continue_to_practice(program, "space")
    origin = window["geometry"][:2]
    check_practice_layout(program, origin)
    check_tab_order(program)

    # A right answer is praised.
    first, sign, second = set_problem(program, 1)
    answer = first + second if sign == "+" else first - second
    enter_answer(program, answer)
    if screenshots:
        screenshots.take("practice", program.x_window(PRACTICE))
    program.click(practice_now(program)["Command2"])
    state = program.poll("praise for the right answer", lambda: problem_state(practice(program)),
                         lambda s: s["Label7"] == PRAISE)
    if (state["Text1"], state["Label1"], state["Text2"]) != (str(first), sign, str(second)):
        raise Failure(f"checking the answer changed the problem {first} {sign} {second} to {state}")
    check_praise_heard(program)

    # A wrong one gets encouragement, 答案 emptied and focused for another try.
    first, sign, second = set_problem(program, 2)
    answer = first + second if sign == "+" else first - second
    wrong = answer + 1 if answer < 20 else answer - 1
    enter_answer(program, wrong)
    press_ok_by_keyboard(program)

    def after_wrong():
        controls = practice(program)
        return problem_state(controls), controls["Text3"].focused

    state, _ = program.poll("encouragement, 答案 emptied and focused, after a wrong answer", after_wrong,
                            lambda f: f[0]["Label7"] == ENCOURAGEMENT and f[0]["Text3"] == "" and f[1])
    if (state["Text1"], state["Label1"], state["Text2"], state["Label8"]) != (
            str(first), sign, str(second), "第 2题"):
        raise Failure(f"a wrong answer changed the problem {first} {sign} {second} (第 2题) to {state}")
    check_problem_heard(practice_now(program), 2)

    # Two answers, one right: 50 points.
    lines = report_lines(2, 1, 1, 50)
    results = open_results(program, lines, "  请继续努力!", screenshots)
    wait_for_report(program, "exactly one report", lambda got: got == lines)

    # Each time the open results window becomes active again it writes the report once more.
    practice_window = program.x_window(PRACTICE)
    program.desktop.activate(practice_window["id"])
    program.wait_active(PRACTICE)
    program.desktop.activate(results["id"])
    program.wait_active(RESULTS)
    wait_for_report(program, "the report twice after a second activation", lambda got: got == lines + lines)

    # 继续做题 goes back to the practice window just as it was.
    program.wait_focus(RESULTS, "继续做题", lambda w: w.find("button", "继续做题"))
    program.desktop.key("space")
    program.wait_active(PRACTICE)
    program.poll("the results window to go", program.x_windows,
                 lambda windows: [w["name"] for w in windows] == [PRACTICE])
    program.poll("the practice window as it was left", lambda: problem_state(practice(program)),
                 lambda s: s == state)

    # Nothing answered since: the same report, the same rating, written from
    # the top of a results window opened afresh.
    open_results(program, lines, "  请继续努力!")
    wait_for_report(program, "one report in the window opened afresh", lambda got: got == lines)
    if not any(title == RESULTS for title, _ in program.a11y.activated):
        raise Failure("the window watcher missed the results window; it cannot be trusted to see one")
    program.click(program.poll("退出 on the results window", lambda: program.accessible_window(RESULTS).find("button", "退出")))
    status = program.wait_for_exit("the program to end after 退出 on the results window")
    if status != 0:
        raise Failure(f"the program ended with status {status} after 退出 on the results window")


def exit_and_windows_seen(program, what):
    """Waits for the program to end; returns its status and every window title seen until then."""
    seen = set()

    def watch():
        seen.update(window["name"] for window in program.desktop.windows_of(program.proc.pid))

    status = program.wait_for_exit(what, watch=watch)
    seen.update(title for title, _ in program.a11y.activated)
    return status, seen


def quit_without_problem(program, screenshots):
    """退出 before any problem ends the program at once, with no results window."""
    open_about(program)
    continue_to_practice(program, "Return")
    program.desktop.key("shift+Tab")
    program.poll("Shift+Tab from 第一个数 to move the focus to 退出",
                 lambda: focused_control(practice(program)), lambda name: name == "Command3")
    program.desktop.key("space")
    status, seen = exit_and_windows_seen(program, "the program to end after 退出 with no problem set")
    if RESULTS in seen:
        raise Failure("退出 with no problem set showed the results window")
    if status != 0:
        raise Failure(f"the program ended with status {status} after 退出 with no problem set")


def close_about_window(program, screenshots):
    """The about window's close box (Alt+F4 in openbox) ends the program."""
    window = open_about(program)
    if "_NET_WM_ACTION_CLOSE" not in window["actions"]:
        raise Failure(f"openbox offers no close box for the about window: {sorted(window['actions'])}")
    # Not at once: for the guard interval after it appears a window takes
    # no close request (the second click of a double click on a close box).
    time.sleep(CLICK_GUARD + 0.1)
    program.desktop.key("alt+F4")
    status, seen = exit_and_windows_seen(program, "the program to end after closing the about window")
    if seen - {ABOUT}:
        raise Failure(f"closing the about window showed {sorted(seen - {ABOUT})}")
    if status < 0:
        raise Failure(f"the program was killed by signal {-status} when its about window was closed")
    print(f"  the program ended with status {status}")


def double_click(program, node, gap_ms):
    """A child's double click on a button: the pointer on it once the window
    takes clicks, then two clicks gap_ms apart."""
    time.sleep(CLICK_GUARD + 0.1)
    program.desktop.move_pointer(*node.centre())
    program.desktop.run(["xdotool", "click", "--repeat", "2", "--delay", str(gap_ms), "1"])


def still_open(program, title, what):
    """The window stays, alone and active, for longer than a click takes to act."""
    time.sleep(CLICK_GUARD + 0.3)
    if program.proc.poll() is not None:
        raise Failure(f"{what} ended the program (status {program.proc.returncode})")
    window = program.wait_active(title)
    check_window_placement(window, title)
    return window


def double_click_on_continue(program, gap_ms):
    """A double click on 继续: the second click lands on 退出 of the practice
    window beneath the pointer and must not end the program; an ordinary click
    there afterwards still does (no problem set). Two clicks further apart
    than the guard are two clicks: the second ends the program."""
    open_about(program)
    double_click(program, program.poll("继续", lambda: program.accessible_window(ABOUT).find("button", "继续")),
                 gap_ms)
    if guarded(gap_ms):
        still_open(program, PRACTICE, f"a double click on 继续 ({gap_ms} ms)")
        program.click(practice_now(program)["Command3"])
    status, seen = exit_and_windows_seen(program, "the program to end after one click on 退出")
    if RESULTS in seen or status != 0:
        raise Failure(f"one click on 退出 with no problem set: status {status}, windows seen {sorted(seen)}")


def double_click_on_quit(program, gap_ms):
    """A double click on 退出 after a problem: the second click lands on 退出 of
    the results window and must not end the run before the report is seen;
    an ordinary click there afterwards ends it, as does the second of two
    clicks further apart than the guard."""
    open_about(program)
    continue_to_practice(program, "space")
    set_problem(program, 1)
    double_click(program, practice_now(program)["Command3"], gap_ms)
    if guarded(gap_ms):
        still_open(program, RESULTS, f"a double click on 退出 ({gap_ms} ms)")
        wait_for_report(program, "one report", lambda got: got[2:6] == report_lines(1, 0, 1, 0)[2:6])
        program.click(program.poll("退出 on the results window",
                                   lambda: program.accessible_window(RESULTS).find("button", "退出")))
    status = program.wait_for_exit("the program to end after one click on the results window's 退出")
    if status != 0:
        raise Failure(f"the program ended with status {status} after 退出 on the results window")


def close_box(window):
    """The centre of the close box that openbox draws at the right end of the
    window's title bar: a square as high as the bar inside its border."""
    x, y, width, _ = window["geometry"]
    left, right, top, _ = window["frame"]
    return x + width + right - top // 2, y - top // 2


def results_over_practice(program):
    """A problem set, then 退出: 成绩 is open and active over the practice window."""
    open_about(program)
    continue_to_practice(program, "space")
    set_problem(program, 1)
    return open_results(program, report_lines(1, 0, 1, 0), RATINGS[3])


def double_click_on_results_close_box(program, gap_ms):
    """A double click on 成绩's close box closes 成绩 alone: the second click
    lands on the close box of the practice window beneath, which has just
    become active again, and is not taken. Once the interval has passed one
    click on the practice window's close box ends the program, as does the
    second of two clicks further apart than the guard."""
    results = results_over_practice(program)
    if not results["frame"] or "_NET_WM_ACTION_CLOSE" not in results["actions"]:
        raise Failure(f"openbox shows no close box on 成绩: frame {results['frame']}, actions {results['actions']}")
    time.sleep(CLICK_GUARD + 0.1)
    program.desktop.move_pointer(*close_box(results))
    program.desktop.run(["xdotool", "click", "--repeat", "2", "--delay", str(gap_ms), "1"])
    if guarded(gap_ms):
        program.poll("成绩 to close", program.x_windows, lambda windows: RESULTS not in [w["name"] for w in windows])
        practice_window = still_open(program, PRACTICE, f"a double click on 成绩's close box ({gap_ms} ms)")
        if close_box(practice_window) != close_box(results):
            raise Failure(f"the practice window's close box lies at {close_box(practice_window)}, "
                          f"not under 成绩's at {close_box(results)}")
        program.desktop.run(["xdotool", "click", "1"])
    status = program.wait_for_exit("the program to end after one click on the practice window's close box")
    if status != 0:
        raise Failure(f"the program ended with status {status} when the practice window was closed")


def one_click_on_an_inactive_window(program, hold_ms):
    """With 成绩 active and moved aside, one click on 出题 of the practice
    window makes it active and sets the next problem: the press that
    activates a window is the pupil's own, not the second click of a double
    click. hold_ms: how long the button stays down (0: xdotool's own click,
    a few milliseconds)."""
    results = results_over_practice(program)
    program.desktop.run(["xdotool", "windowmove", str(results["id"]), "700", "500"])
    program.poll("成绩 to move aside", lambda: program.x_window(RESULTS)["geometry"][:2],
                 lambda at: at[0] >= 600 and at[1] >= 400)
    program.wait_active(RESULTS)
    time.sleep(CLICK_GUARD + 0.3)
    program.desktop.move_pointer(*practice_now(program)["Command1"].centre())
    if hold_ms:
        program.desktop.run(["xdotool", "mousedown", "1", "sleep", str(hold_ms / 1000), "mouseup", "1"])
    else:
        program.desktop.run(["xdotool", "click", "1"])
    program.wait_active(PRACTICE)
    program.poll("problem 2 to be set by one click on 出题", lambda: problem_state(practice(program))["Label8"],
                 lambda label: label == "第 2题")


def start_helper(desktop, name, *args):
    """Starts one of x_helper.py's clients on the desktop and waits until it is in place."""
    desktop.spawn(name, [DEBIAN_PYTHON, X_HELPER, *args])
    log = os.path.join(desktop.dir, f"{name}.log")
    poll(f"{name} to be in place", lambda: open(log, encoding="utf-8").read() if os.path.exists(log) else "",
         lambda text: "ready" in text or "another" in text, timeout=WAIT)
    if "ready" not in open(log, encoding="utf-8").read():
        raise SetupError(f"{name} did not start: {open(log, encoding='utf-8').read()}")


OTHER_PROGRAM = "another program"


def another_program_active(program):
    """Another program's window, aside from the program's, becomes the active one."""
    start_helper(program.desktop, "other", "window", OTHER_PROGRAM, "700", "600", "240", "160")
    program.poll("the other program's window to be active",
                 lambda: program.desktop.window(program.desktop.active_window())["name"],
                 lambda name: name == OTHER_PROGRAM)


def press(program, hold_ms):
    """One click where the pointer is: xdotool's own (the button down for a few
    milliseconds) when hold_ms is 0, else held that long."""
    if hold_ms:
        program.desktop.run(["xdotool", "mousedown", "1", "sleep", str(hold_ms / 1000), "mouseup", "1"])
    else:
        program.desktop.run(["xdotool", "click", "1"])


def one_click_on_an_inactive_close_box(program, hold_ms):
    """With another program's window active, one click on the practice
    window's close box ends the program: the press that makes the window
    active is the pupil's own, and the close it makes is taken."""
    open_about(program)
    continue_to_practice(program, "space")
    window = program.x_window(PRACTICE)
    another_program_active(program)
    time.sleep(CLICK_GUARD + 0.3)
    program.desktop.move_pointer(*close_box(window))
    press(program, hold_ms)
    status = program.wait_for_exit("the program to end after one click on the inactive practice window's close box")
    if status != 0:
        raise Failure(f"the program ended with status {status} when its inactive practice window was closed")


def one_click_on_the_close_box_beneath_results(program, hold_ms):
    """With 成绩 active and moved aside, one click on the practice window's
    close box closes the practice window at once; 成绩 stays with its report."""
    results = results_over_practice(program)
    practice_window = program.x_window(PRACTICE)
    program.desktop.run(["xdotool", "windowmove", str(results["id"]), "700", "500"])
    program.poll("成绩 to move aside", lambda: program.x_window(RESULTS)["geometry"][:2],
                 lambda at: at[0] >= 600 and at[1] >= 400)
    program.wait_active(RESULTS)
    time.sleep(CLICK_GUARD + 0.3)
    program.desktop.move_pointer(*close_box(practice_window))
    press(program, hold_ms)
    program.poll("the practice window to close", program.x_windows,
                 lambda windows: [w["name"] for w in windows] == [RESULTS])
    wait_for_report(program, "the report still", lambda got: got[2:6] == report_lines(1, 0, 1, 0)[2:6])


def double_click_on_continue_practising(program, gap_ms):
    """A double click on 继续做题 in its lower half, which lies over 出题 of the
    practice window: 成绩 closes, and the second click, on 出题 of the window
    that has just become active again, sets no problem. One click there
    afterwards sets the next, as does the second of two clicks further apart
    than the guard."""
    open_about(program)
    continue_to_practice(program, "space")
    set_problem(program, 1)
    open_results(program, report_lines(1, 0, 1, 0), RATINGS[3])
    button = program.poll("继续做题", lambda: program.accessible_window(RESULTS).find("button", "继续做题"))
    beneath = practice_now(program)["Command1"]
    bx, by, bw, bh = button.extents
    nx, ny, nw, nh = beneath.extents
    top, bottom = max(by + bh // 2 + 1, ny + 1), min(by + bh, ny + nh) - 1
    left, right = max(bx, nx) + 1, min(bx + bw, nx + nw) - 1
    if top > bottom or left > right:
        raise Failure(f"the lower half of 继续做题 {button.extents} does not lie over 出题 {beneath.extents}")
    time.sleep(CLICK_GUARD + 0.1)
    program.desktop.move_pointer((left + right) // 2, (top + bottom) // 2)
    program.desktop.run(["xdotool", "click", "--repeat", "2", "--delay", str(gap_ms), "1"])
    program.poll("成绩 to close", program.x_windows, lambda windows: RESULTS not in [w["name"] for w in windows])
    if guarded(gap_ms):
        still_open(program, PRACTICE, f"a double click on 继续做题 ({gap_ms} ms)")
        label = problem_state(practice_now(program))["Label8"]
        if label != "第 1题":
            raise Failure(f"the second click of a double click on 继续做题 ({gap_ms} ms) pressed 出题: {label!r}")
        program.desktop.run(["xdotool", "click", "1"])
    program.poll("problem 2 to be set by one click on 出题", lambda: problem_state(practice(program))["Label8"],
                 lambda text: text == "第 2题")


def hold_key(program, key, repeats):
    """Holds a key down: the press, `repeats` repeated presses as the keyboard
    sends them while the key stays down, then the release."""
    program.desktop.run(["xdotool", *(["keydown", key] * (1 + repeats)), "keyup", key])


def key_held_on_quit(program, key, repeats):
    """Enter or Space held on 退出 after a problem opens 成绩 once, however
    many times the key repeats: 成绩 stays open over the practice window
    with one report, for the pupil to read."""
    open_about(program)
    continue_to_practice(program, "space")
    set_problem(program, 1)
    for _ in range(2):
        program.desktop.key("Tab")
    program.poll("退出 to get the focus", lambda: focused_control(practice(program)), lambda n: n == "Command3")
    hold_key(program, key, repeats)
    still_open(program, RESULTS, f"{key} held on 退出 ({repeats} repeats)")
    wait_for_report(program, "one report", lambda got: got == report_lines(1, 0, 1, 0))
    names = [w["name"] for w in program.x_windows()]
    if sorted(names) != sorted([PRACTICE, RESULTS]):
        raise Failure(f"after {key} held on 退出 the program shows {names}")


def key_held_on_results_quit(program, key, repeats):
    """Enter or Space held on 成绩's 退出 ends the program once: no window
    opens after, and the program ends with status 0."""
    results_over_practice(program)
    program.wait_focus(RESULTS, "继续做题", lambda w: w.find("button", "继续做题"))
    program.desktop.key("Tab")
    program.wait_focus(RESULTS, "退出", lambda w: w.find("button", "退出"))
    hold_key(program, key, repeats)
    seen = set()

    def watch():
        seen.update(window["name"] for window in program.desktop.windows_of(program.proc.pid))

    status = program.wait_for_exit(f"the program to end after {key} held on 成绩's 退出", watch=watch)
    if status != 0 or seen - {PRACTICE, RESULTS}:
        raise Failure(f"{key} held on 成绩's 退出: status {status}, windows seen after it {sorted(seen)}")


def keys_in_the_boxes(program, screenshots):
    """Enter and Escape in each of the three boxes, before and after 出题,
    do nothing: the practice window stays with its texts, the focus stays in
    the box, no window opens or closes."""
    open_about(program)
    continue_to_practice(program, "space")
    for phase in ("before 出题", "after 出题"):
        if phase == "after 出题":
            set_problem(program, 1)
        for box in ("Text1", "Text2", "Text3"):
            program.click(practice_now(program)[box])
            program.poll(f"{box} to get the focus", lambda: focused_control(practice(program)),
                         lambda name, box=box: name == box)
            before = problem_state(practice_now(program))
            for key in ("Return", "KP_Enter", "Escape"):
                program.desktop.key(key)
            time.sleep(CLICK_GUARD)
            if program.proc.poll() is not None:
                raise Failure(f"Enter and Escape in {box} {phase} ended the program")
            controls = practice_now(program)
            if problem_state(controls) != before or focused_control(controls) != box:
                raise Failure(f"Enter and Escape in {box} {phase} changed {before} to {problem_state(controls)}, "
                              f"focus {focused_control(controls)}")
            names = [w["name"] for w in program.x_windows()]
            if names != [PRACTICE]:
                raise Failure(f"Enter and Escape in {box} {phase}: the program shows {names}")


def minimised_about_window_comes_back(program, screenshots):
    """openbox offers a minimise button whatever the hints say; the about
    window has no taskbar button to come back by, so it does not stay
    minimised: it is shown again, active, with 继续 to go on."""
    window = open_about(program)
    program.desktop.run(["xdotool", "windowminimize", str(window["id"])])
    program.poll("the about window to be shown again",
                 lambda: program.desktop.window(window["id"]),
                 lambda w: w["viewable"] and "_NET_WM_STATE_HIDDEN" not in w["state"])
    program.wait_active(ABOUT)
    program.desktop.key("space")
    program.wait_active(PRACTICE)


def with_gap(case, gap_ms):
    def run(program, screenshots):
        case(program, gap_ms)
    run.__name__ = f"{case.__name__}_{gap_ms}ms"
    run.__doc__ = case.__doc__
    return run


def with_key(case, key, repeats):
    def run(program, screenshots):
        case(program, key, repeats)
    run.__name__ = f"{case.__name__}_{key.lower()}_{repeats}_repeats"
    run.__doc__ = case.__doc__
    return run


CASES = {case.__name__: case for case in (
    practice_round_trip, quit_without_problem, close_about_window, minimised_about_window_comes_back,
    keys_in_the_boxes,
    *(with_gap(case, gap) for case in (double_click_on_continue, double_click_on_quit,
                                       double_click_on_continue_practising, double_click_on_results_close_box)
      for gap in DOUBLE_CLICK_GAPS),
    *(with_gap(case, hold) for case in (one_click_on_an_inactive_window, one_click_on_an_inactive_close_box,
                                        one_click_on_the_close_box_beneath_results) for hold in (0, 120)),
    *(with_key(case, key, repeats) for case in (key_held_on_quit, key_held_on_results_quit)
      for key in ("Return", "space") for repeats in (3, 4)))}


# --- screenshots -------------------------------------------------------------

class Screenshots:
    """PNG pictures of the program's windows, frame and title bar included."""

    def __init__(self, desktop, directory):
        self.desktop = desktop
        self.directory = directory
        os.makedirs(directory, exist_ok=True)

    def take(self, name, window):
        self.desktop.move_pointer_away()
        x, y, width, height = window["geometry"]
        left, right, top, bottom = (window["frame"] + [0, 0, 0, 0])[:4]
        area = (x - left, y - top, width + left + right, height + top + bottom)
        # Wait until two pictures in a row are the same: the window has been painted.
        pictures = []
        poll(f"the {name} window to be painted", lambda: pictures.append(self.desktop.screenshot(area)) or pictures,
             lambda taken: len(taken) >= 2 and taken[-1] == taken[-2], timeout=WAIT, interval=0.1)
        path = os.path.join(self.directory, f"{name}.png")
        with open(path, "wb") as file:
            file.write(pictures[-1])
        print(f"  saved {path}")


# --- running -----------------------------------------------------------------

def run_case(name, binary, screenshots_dir, keep):
    desktop = program = failed = None
    try:
        from accessibility import Accessibility

        # openbox as it comes: a press on a window focuses it.
        desktop = Desktop(window_manager="openbox", dbus=True, keep=keep, require=["xdotool"], press_focuses=True)
        desktop.start()
        a11y = Accessibility(desktop.env)
        program = Program(desktop, a11y, binary)
        screenshots = Screenshots(desktop, screenshots_dir) if screenshots_dir else None
        CASES[name](program, screenshots)
    except Exception as error:  # noqa: BLE001 - every error fails the case, and is reported
        failed = error
        print(f"FAIL {name}: {error}")
        if not isinstance(error, (Failure, SetupError, NotYet)):
            traceback.print_exc(file=sys.stdout)
        if program is not None:
            try:
                for window in program.accessible_windows():
                    print(window.dump(2))
            except Exception as dump_error:  # noqa: BLE001 - only a diagnostic
                print(f"  (accessibility tree unreadable: {dump_error})")
        if desktop is not None:
            print(desktop.logs())
    finally:
        if desktop is not None:
            if program is not None:
                desktop.end(program.proc)
            try:
                desktop.close()
            except SetupError as error:
                failed = failed or error
                print(f"FAIL {name}: {error}")
            if keep:
                print(f"  files kept in {desktop.dir}")
    if failed is None:
        print(f"PASS {name}")
    return failed is None


def screenshots_folder(given):
    """Where the pictures go: JIAJIAN_E2E_SCREENSHOTS (relative to the source
    tree's top) when set, else --screenshots (relative to the working folder), else nowhere."""
    chosen = os.environ.get("JIAJIAN_E2E_SCREENSHOTS")
    if chosen:
        return os.path.normpath(os.path.join(SOURCE_ROOT, chosen))
    return os.path.abspath(given) if given else None


def main():
    if importlib.util.find_spec("gi") is None:
        if os.path.exists(DEBIAN_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON):
            os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON, os.path.abspath(__file__), *sys.argv[1:]])
        print("FAIL: this Python has no gi module: run the tests with Debian's /usr/bin/python3 "
              "and its python3-gi and gir1.2-atspi-2.0 (tools/packages.txt)")
        return 1
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", help="the jiajian program (JIAJIAN_BINARY overrides it)")
    parser.add_argument("--case", action="append", choices=sorted(CASES), help="run only this case (repeatable)")
    parser.add_argument("--screenshots", metavar="DIR",
                        help="save about.png, practice.png and results.png of the real windows in DIR")
    parser.add_argument("--keep", action="store_true", help="keep the desktop's logs and files")
    args = parser.parse_args()

    binary = os.environ.get("JIAJIAN_BINARY") or args.binary
    if not binary:
        parser.error("name the program with --binary or JIAJIAN_BINARY")
    binary = os.path.abspath(binary)
    if not os.access(binary, os.X_OK):
        print(f"FAIL: {binary} is not an executable program")
        return 1
    screenshots = screenshots_folder(args.screenshots)
    cases = args.case or list(CASES)

    if len(cases) == 1:
        return 0 if run_case(cases[0], binary, screenshots, args.keep) else 1

    # One process per case: the AT-SPI client stays with the session bus it first met.
    passed = failed = 0
    for case in cases:
        argv = [sys.executable, os.path.abspath(__file__), "--binary", binary, "--case", case]
        if screenshots and case == "practice_round_trip":
            argv += ["--screenshots", screenshots]
        if args.keep:
            argv.append("--keep")
        result = subprocess.run(argv, check=False, stdin=subprocess.DEVNULL, timeout=600)
        passed, failed = (passed + 1, failed) if result.returncode == 0 else (passed, failed + 1)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
