#!/usr/bin/python3
"""A whole run of jiajian with a real screen reader: Orca on a private X
desktop (Xvfb, openbox, a D-Bus session), the program driven with keys only
(xdotool), and at each step what Orca said, read from its debug log, checked
against what the windows show (read through AT-SPI by the test's own client).

    /usr/bin/python3 tests/qt/e2e/orca_e2e.py --binary build/dev/app/jiajian --work build/dev/tests/qt/e2e/orca

--work names a folder of the test's own for Orca's and speech-dispatcher's
home, settings and logs; it is emptied first.  JIAJIAN_BINARY, when set,
names the program instead of --binary.  A missing Orca or speech-dispatcher
fails the run.
"""

import argparse
import importlib.util
import os
import re
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))  # desktop.py, screen_reader.py

from desktop import Failure, NotYet, poll  # noqa: E402
from screen_reader import run_with_orca  # noqa: E402

ABOUT = "关于"
PRACTICE = "一百以内加减法练习"
RESULTS = "成绩"
HEADING = "二十以内加减法练习"
PRAISE = "您真棒!请继续出题"
ENCOURAGEMENT = "没关系,请再试试!"
# A problem as spoken: the problem number, first number, sign, second number and "=".
PROBLEM = re.compile(r"第 (\d+)题 (\d+) ([+-]) (\d+) =")
WAIT = 20.0
QUIET = 1.0  # how long the log must stay unchanged before a step's speech counts as complete
DEBIAN_PYTHON = "/usr/bin/python3"


class Run:
    """The program, Orca and the test's AT-SPI client on one desktop."""

    def __init__(self, desktop, reader, a11y, proc):
        self.desktop = desktop
        self.reader = reader
        self.a11y = a11y
        self.proc = proc
        self.steps = []  # (what, spoken) of every checked step, for the failure report

    def act(self, what, keys, check, settle=True):
        """Presses keys and waits until what Orca says after them passes check;
        then, unless settle is False, until Orca has been silent for QUIET
        seconds, so that a late repetition is seen too.  Returns what was said."""
        mark = len(self.reader.utterances())
        for key in keys:
            self.desktop.key(key)
        self.reader.wait_for(what, check, since=mark, timeout=WAIT)
        if settle:
            self.settle(what)
        said = self.reader.spoken(mark)
        self.steps.append((what, said))
        return said

    def settle(self, what):
        state = {"count": -1, "since": time.monotonic()}

        def quiet():
            if self.proc.poll() is not None and what != "the end":
                raise Failure(f"the program ended (status {self.proc.returncode}) after {what}")
            count = len(self.reader.utterances())
            if count != state["count"]:
                state.update(count=count, since=time.monotonic())
            return time.monotonic() - state["since"] >= QUIET

        poll(f"Orca to fall silent after {what}", quiet, timeout=WAIT, interval=0.1, pump=self.a11y.pump)

    # --- what the screen shows, through AT-SPI ---------------------------------

    def window(self, title):
        application = self.a11y.application(self.proc.pid)
        if application is None:
            raise NotYet("the program is not on the accessibility bus")
        found = [w for w in self.a11y.showing_windows(application) if w.name == title]
        if len(found) != 1:
            raise NotYet(f"{len(found)} windows {title!r} showing")
        return found[0]

    def labels(self, title):
        """The window's label texts, top to bottom, left to right."""
        nodes = [n for n in self.window(title).controls() if n.kind == "label" and n.extents]
        return [n.name for n in sorted(nodes, key=lambda n: (n.extents[1], n.extents[0]))]

    def practice(self):
        controls = self.window(PRACTICE).controls()
        texts = [n for n in controls if n.kind == "text"]
        labels = {n.extents[:2]: n for n in controls if n.kind == "label"}
        origin = self.window(PRACTICE).extents[:2]
        at = lambda x, y: labels[(origin[0] + x, origin[1] + y)]  # noqa: E731
        return {"Text1": texts[0], "Text2": texts[1], "Text3": texts[2],
                "Label1": at(104, 104), "Label7": at(16, 192), "Label8": at(24, 152)}


def exactly(expected):
    return lambda said: said == expected


def contains_all(expected):
    return lambda said: all(text in said for text in expected)


def check_said(what, said, expected):
    if said != expected:
        raise Failure(f"after {what} Orca said {said}, not {expected}")


def whole_run(run):
    reader = run.reader

    # The about window: announced as a frame with its caption, then its
    # content (the heading and the credit lines), then 继续.
    said = reader.wait_for("the about window", lambda s: "继续 push button" in s, timeout=WAIT)
    run.settle("the about window")
    content = " ".join(label.strip() for label in poll("the about window's labels", lambda: run.labels(ABOUT),
                                                     timeout=WAIT, pump=run.a11y.pump))
    if not content.startswith(HEADING + " 作者：") or "电话：" not in content or "E-mail:" not in content:
        raise Failure(f"the about window's labels read {content!r}")
    check_said("the program started", said[said.index(f"{ABOUT} frame"):],
               [f"{ABOUT} frame", content, "继续 push button"])

    # 继续: the practice window, focus in the first number's box.
    said = run.act("继续", ["space"], contains_all(["第一个数 text"]))
    check_said("继续", said, [f"{PRACTICE} frame", "第一个数 text"])

    run.act("Tab to 出题", ["Tab"], contains_all(["出题 push button"]))

    def set_problem(number):
        said = run.act(f"出题 for problem {number}", ["space"], lambda s: len(s) >= 2 and PROBLEM.fullmatch(s[-1]))
        if len(said) != 2 or said[0] != "答案 text":
            raise Failure(f"after 出题 Orca said {said}, not the answer box and the problem")
        spoken = PROBLEM.fullmatch(said[1]).groups()
        shown = poll("the problem on screen", run.practice, timeout=WAIT, pump=run.a11y.pump)
        on_screen = (shown["Label8"].name, shown["Text1"].text, shown["Label1"].name, shown["Text2"].text)
        if f"第 {spoken[0]}题" != on_screen[0] or spoken[1:] != on_screen[1:] or spoken[0] != str(number):
            raise Failure(f"Orca said problem {said[1]!r}, the window shows {on_screen}")
        if not shown["Text3"].focused:
            raise Failure("after 出题 the answer box does not have the focus")
        first, sign, second = int(spoken[1]), spoken[2], int(spoken[3])
        return said[1], first + second if sign == "+" else first - second

    # A right answer: the praise, spoken at once while the focus stays on 确定.
    problem, answer = set_problem(1)
    run.desktop.type(str(answer))
    run.act("Tab to 确定", ["Tab"], contains_all(["确定 push button"]))
    said = run.act("确定 with the right answer", ["space"], lambda s: any(PRAISE in u for u in s))
    check_said("确定 with the right answer", said, [f"notification {PRAISE}"])

    # To 出题 again, backwards through the filled boxes, and a wrong answer:
    # the encouragement with the problem, heard as the focus is back in the
    # emptied answer box.
    run.act("Shift+Tab to 出题", ["shift+Tab", "shift+Tab", "shift+Tab"], contains_all(["出题 push button"]))
    problem, answer = set_problem(2)
    wrong = answer + 1 if answer < 20 else answer - 1
    run.desktop.type(str(wrong))
    run.act("Tab to 确定", ["Tab"], contains_all(["确定 push button"]))
    said = run.act("确定 with a wrong answer", ["space"], lambda s: any(ENCOURAGEMENT in u for u in s))
    check_said("确定 with a wrong answer", said, ["答案 text", f"{ENCOURAGEMENT} {problem}"])
    shown = poll("the answer box emptied and focused", run.practice,
                 lambda c: c["Text3"].text == "" and c["Text3"].focused, timeout=WAIT, pump=run.a11y.pump)
    if shown["Label7"].name != ENCOURAGEMENT:
        raise Failure(f"the feedback on screen is {shown['Label7'].name!r}, not {ENCOURAGEMENT!r}")

    # 退出: 成绩 speaks the report of the run and the rating, then 继续做题.
    run.act("Tab to 退出", ["Tab", "Tab"], contains_all(["退出 push button"]))
    report = "您的成绩为: 总计:  2 正确:  1 错误:  1 得分:  50 请继续努力!"
    said = run.act("退出", ["space"], contains_all(["继续做题 push button"]))
    check_said("退出", said, [f"{RESULTS} frame", report, "继续做题 push button"])

    # Read again with Orca's flat review, from the top of the window line by
    # line: the report as written (the row of hyphens as Orca names it), the
    # rating, then the buttons.
    run.act("flat review on", ["KP_Subtract"], contains_all(["Entering flat review"]))
    lines = ["您的成绩为:", "16 dash characters", "总计:  2", "正确:  1", "错误:  1", "得分:  50", "请继续努力!",
             "继续做题 退出"]
    said = run.act("flat review's top line", ["Insert+KP_Home"], lambda s: len(s) >= 1)
    check_said("flat review's top line", said, lines[:1])
    for line in lines[1:]:
        said = run.act("flat review's next line", ["KP_Page_Up"], lambda s: len(s) >= 1)
        check_said("flat review's next line", said, [line])
    run.act("flat review off", ["KP_Subtract"], contains_all(["Leaving flat review"]))

    # 继续做题, then 退出 again: the window opened afresh speaks the same report.
    run.act("继续做题", ["space"], contains_all([f"{PRACTICE} frame", "退出 push button"]))
    said = run.act("退出 once more", ["space"], contains_all(["继续做题 push button"]))
    check_said("退出 once more", said, [f"{RESULTS} frame", report, "继续做题 push button"])

    # Tab to 退出 on 成绩 ends the run.
    run.act("Tab to the results window's 退出", ["Tab"], contains_all(["退出 push button"]))
    run.desktop.key("space")
    poll("the program to end", run.proc.poll, lambda status: status is not None, timeout=WAIT)
    if run.proc.returncode != 0:
        raise Failure(f"the program ended with status {run.proc.returncode}")


def main():
    if importlib.util.find_spec("gi") is None:
        if os.path.exists(DEBIAN_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON):
            os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON, os.path.abspath(__file__), *sys.argv[1:]])
        print("FAIL: this Python has no gi module: run the test with Debian's /usr/bin/python3")
        return 1
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", help="the jiajian program (JIAJIAN_BINARY overrides it)")
    parser.add_argument("--work", required=True, help="a folder of the test's own (emptied first)")
    parser.add_argument("--keep", action="store_true", help="keep the desktop's logs and files")
    args = parser.parse_args()
    binary = os.path.abspath(os.environ.get("JIAJIAN_BINARY") or args.binary or "")
    if not os.access(binary, os.X_OK):
        print(f"FAIL: {binary!r} is not an executable program (name it with --binary or JIAJIAN_BINARY)")
        return 1

    def walk(desktop, reader, session):
        from accessibility import Accessibility

        a11y = Accessibility(desktop.env)
        reader.pump = a11y.pump
        # The program as a pupil starts it: nothing forces its accessibility on.
        env = {k: v for k, v in desktop.env.items() if k != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
        proc = desktop.spawn("jiajian", [binary], env=dict(env, QT_QPA_PLATFORM="xcb"), cwd=desktop.dir)
        session.run = Run(desktop, reader, a11y, proc)
        whole_run(session.run)

    return run_with_orca("orca_whole_run", args.work, args.keep, walk)


if __name__ == "__main__":
    sys.exit(main())
