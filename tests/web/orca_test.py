#!/usr/bin/python3
"""A whole run of the page with a real screen reader: Orca and Chromium on a
private X desktop (Xvfb, openbox, a D-Bus session of its own), the page
driven with keys only, as a pupil who cannot see the screen drives it, and at
each step what Orca said, read from its debug log ("SPEECH OUTPUT" lines),
checked word by word against what the page shows; as the page loads, what
Orca reads out of it (see the first step).

    /usr/bin/python3 tests/web/orca_test.py --site build/web/web/site --work build/web/tests/web/orca

Chromium runs without --headless (a headless Chromium offers Orca nothing to
read), with a fresh profile and a home of its own under --work, and
--no-sandbox only as root.  selenium drives it through chromedriver, both
started in the desktop's environment, so they end with it; the keys come
from xdotool, through the X server, as Orca hears them.  Orca's own words
are left out of what is compared: its key echo (a modifier's too, "left
shift"), "Focus mode" and "Browse mode" as it switches between its two ways
of reading a page, and its load messages ("Loading.  Please wait", "Finished loading …", "Page has …").
What Orca reads by itself once a page has loaded ("say all") goes to the
speech server without a "SPEECH OUTPUT" line: it is read from the lines of
what Orca sent to the speech server, and checked at load only.

--work names a folder of the test's own (emptied first) for Orca's,
speech-dispatcher's and Chromium's homes, settings and logs.  A missing
Orca, speech-dispatcher, Chromium or chromedriver fails the run.
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)  # browser.py
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))  # desktop.py, screen_reader.py

from desktop import Failure, SetupError, poll  # noqa: E402
from screen_reader import run_with_orca  # noqa: E402

import browser  # noqa: E402

ABOUT = "关于"
PRACTICE = "一百以内加减法练习"
RESULTS = "成绩"
HEADING = "二十以内加减法练习"
PRAISE = "您真棒!请继续出题"
ENCOURAGEMENT = "没关系,请再试试!"
ENDED = "本次练习已结束。"
AGAIN = "重新开始"
# Orca names the page's main region as the focus first goes into it.
MAIN_REGION = f"main content {HEADING}"
# A problem as spoken: the problem number, first number, sign, second number and "=".
PROBLEM = re.compile(r"第 (\d+)题 (\d+) ([+-]) (\d+) =")
ORCA_OWN = re.compile(r"(Focus mode|Browse mode|(left|right) (shift|control|alt)|Loading\.  Please wait|Finished loading .*|Page has .*)")
WAIT = 20.0
QUIET = 1.0  # how long the log must stay unchanged before a step's speech counts as complete
LOAD_QUIET = 3.0  # the same, after the page has loaded
WINDOW = (1024, 768)


def start_chromium(desktop, work):
    """Chromium with a window on the desktop, driven through chromedriver."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    missing = [path for path in (browser.CHROMIUM, browser.CHROMEDRIVER) if not os.access(path, os.X_OK)]
    if missing:
        raise SetupError(f"missing {', '.join(missing)} (install the packages in tools/packages.txt)")
    home = os.path.join(work, "chromium-home")
    os.makedirs(home, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    options = webdriver.ChromeOptions()
    options.binary_location = browser.CHROMIUM
    for flag in (
        *browser.QUIET_FLAGS,
        "--window-position=0,0",
        f"--window-size={WINDOW[0]},{WINDOW[1]}",
        f"--user-data-dir={profile}",
        f"--crash-dumps-dir={work}",
    ):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    env = dict(desktop.env, HOME=home)
    service = Service(browser.CHROMEDRIVER, log_path=os.path.join(work, "chromedriver.log"), env=env)
    return webdriver.Chrome(service=service, options=options)


class Run:
    """The page in Chromium, and Orca, on one desktop."""

    def __init__(self, desktop, reader, driver):
        self.desktop = desktop
        self.reader = reader
        self.driver = driver
        self.steps = []  # (what, said) of every checked step, for the failure report
        self.failures = []  # steps that failed without ending the run

    def said(self, since):
        """What Orca said from utterance number `since` on, without its own words."""
        return [u for u in self.reader.spoken(since) if not ORCA_OWN.fullmatch(u)]

    def act(self, what, keys, check):
        """Presses keys and waits until what Orca says after them passes check,
        then until Orca has been silent for QUIET seconds, so that a late
        repetition is heard too.  Returns what was said."""
        mark = len(self.reader.utterances())
        for key in keys:
            self.desktop.key(key)
        return self.listen(what, mark, check)

    def type(self, what, text, check):
        mark = len(self.reader.utterances())
        self.desktop.type(text)
        return self.listen(what, mark, check)

    def listen(self, what, mark, check):
        poll(f"Orca to say {what}", lambda: self.said(mark), check, timeout=WAIT, interval=0.1)
        self.settle(what)
        said = self.said(mark)
        self.steps.append((what, said))
        return said

    def settle(self, what, silence=QUIET):
        state = {"count": -1, "since": time.monotonic()}

        def quiet():
            count = len(self.reader.utterances())
            if count != state["count"]:
                state.update(count=count, since=time.monotonic())
            return time.monotonic() - state["since"] >= silence

        poll(f"Orca to fall silent after {what}", quiet, timeout=WAIT, interval=0.1)

    # --- what the page shows -------------------------------------------------

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def shown(self):
        """The practice window's problem as it shows it, the answer box and the focus."""
        return self.js(
            "const t = (n) => document.getElementById('SF-' + n);"
            "return {number: t('Label8').textContent, first: t('Text1').value, sign: t('Label1').textContent,"
            " second: t('Text2').value, answer: t('Text3').value, feedback: t('Label7').textContent,"
            " focus: document.activeElement && document.activeElement.id};")


def exactly(expected):
    return lambda said: said == expected


def ends_with(text):
    return lambda said: bool(said) and said[-1] == text


def check_said(what, said, expected):
    if said != expected:
        raise Failure(f"after {what} Orca said {said}, not {expected}")


def without_region(said):
    """What was said, without Orca naming the main region first."""
    return said[1:] if said[:1] == [MAIN_REGION] else said


def whole_run(run, url):
    reader = run.reader

    # The page opens with 关于's 继续 focused, and Orca reads the page out
    # from there (its setting to read a page once loaded, on by default): 继续,
    # then the window's lines, the heading among them.  That reading goes to
    # the speech server without a "SPEECH OUTPUT" line, so what is checked
    # here is all Orca sent to be spoken.  Not checked: the window's caption.
    # Orca 43 says nothing for the first focus in a page it has just loaded
    # (it only starts reading there), and reads out a page from the focused
    # control on, without naming what holds it; a focus on the window itself
    # first would not help: Orca drops a focus event when a newer one is
    # already queued, as 继续's would be within the moment Orca lags behind a
    # loading page.
    mark = len(reader.utterances())
    sent = len(reader.sent())
    run.driver.get(url)
    browser.wait_ready(run.driver)
    # The keys go to Chromium's window once the window manager has given it
    # the keyboard.
    poll("the focus on 关于's 继续",
         lambda: run.js("return document.hasFocus() && document.activeElement && document.activeElement.id"),
         lambda focus: focus == "about-Command1", timeout=WAIT, interval=0.1)
    # Orca has taken the page in once it says it has loaded it.
    poll("Orca to say the page has loaded", lambda: reader.spoken(mark),
         lambda said: any(u.startswith("Page has ") for u in said), timeout=WAIT, interval=0.1)
    # 继续, then the window's lines as the page shows them, in their order.
    lines = run.js("return Array.from(document.querySelectorAll('#about .client > :not(button)'), (e) => e.textContent)")
    if HEADING not in lines:
        raise Failure(f"关于 shows {lines}, without its heading {HEADING}")
    about = re.compile("(.* )?" + " (.* )?".join(map(re.escape, ["继续 push button", *lines])) + "( .*)?")
    heard = poll("Orca to read out 关于's 继续 and lines", lambda: " ".join(u for u in reader.read_out(sent) if not ORCA_OWN.fullmatch(u)),
                 about.fullmatch, timeout=WAIT, interval=0.1)
    # Orca takes the page in for a while after it says so (a second
    # load-complete event from Chromium, its reading of the document): a key
    # pressed meanwhile is heard in a page it has not yet taken in.
    run.settle("the page opened", LOAD_QUIET)
    run.steps.append(("the page opened", [heard]))

    # 继续: the practice window, focus in the first number's box.
    said = run.act("继续", ["space"], lambda s: "第一个数 entry" in s)
    check_said("继续", without_region(said), [f"{PRACTICE} dialog", "第一个数 entry"])

    said = run.act("Tab to 出题", ["Tab"], lambda s: "单击此处出题" in s)
    check_said("Tab to 出题", said, ["出题 push button", "单击此处出题"])

    def set_problem(number, keys):
        said = run.act(f"出题 for problem {number}", keys, lambda s: any(PROBLEM.fullmatch(u) for u in s))
        if len(said) > 2 and said[0] == "答案 entry" and PROBLEM.fullmatch(said[1]) and set(said[2:]) == {said[1]}:
            # The problem said again: a fault, but the run can go on to the next steps.
            run.failures.append(f"after 出题 for problem {number} Orca said {said}, the problem more than once")
            said = said[:2]
        if len(said) != 2 or said[0] != "答案 entry" or not PROBLEM.fullmatch(said[1]):
            raise Failure(f"after 出题 Orca said {said}, not the answer box and the problem once")
        spoken = PROBLEM.fullmatch(said[1]).groups()
        shown = run.shown()
        on_screen = (shown["number"], shown["first"], shown["sign"], shown["second"])
        if (f"第 {spoken[0]}题", *spoken[1:]) != on_screen or spoken[0] != str(number):
            raise Failure(f"Orca said problem {said[1]!r}, the page shows {on_screen}")
        if shown["focus"] != "SF-Text3":
            raise Failure(f"after 出题 the focus is on {shown['focus']!r}, not in the answer box")
        first, sign, second = int(spoken[1]), spoken[2], int(spoken[3])
        return said[1], first + second if sign == "+" else first - second

    # A right answer: the praise, once, while the focus stays on 确定.
    problem, answer = set_problem(1, ["space"])
    run.type("the answer typed", str(answer), lambda s: True)
    said = run.act("Tab to 确定", ["Tab"], lambda s: "确定 push button" in s)
    check_said("Tab to 确定", said, ["确定 push button", "单击此处判断对错"])
    said = run.act("确定 with the right answer", ["space"], lambda s: PRAISE in s)
    check_said("确定 with the right answer", said, [PRAISE])

    # Back to 出题 past the filled boxes, and a wrong answer: the
    # encouragement and the problem, once each, the focus back in the
    # emptied answer box.
    run.act("Shift+Tab to 出题", ["shift+Tab", "shift+Tab", "shift+Tab"], ends_with("单击此处出题"))
    problem, answer = set_problem(2, ["space"])
    wrong = answer + 1 if answer < 20 else answer - 1
    run.type("a wrong answer typed", str(wrong), lambda s: True)
    run.act("Tab to 确定", ["Tab"], lambda s: "确定 push button" in s)
    said = run.act("确定 with a wrong answer", ["space"],
                   lambda s: any(ENCOURAGEMENT in u for u in s) and any(problem in u for u in s))
    # The box, then the encouragement and the problem (in one utterance or
    # two, in either order), each once.
    rest = [u for u in said if u != "答案 entry"]
    if (said.count("答案 entry") != 1 or sum(u.count(ENCOURAGEMENT) for u in rest) != 1
            or sum(u.count(problem) for u in rest) != 1
            or "".join(sorted(rest)).replace(ENCOURAGEMENT, "").replace(problem, "").strip(" ")):
        run.failures.append(f"after a wrong answer Orca said {said}, not the answer box, "
                            f"{ENCOURAGEMENT} and the problem once each")
    shown = run.shown()
    if shown["answer"] != "" or shown["focus"] != "SF-Text3" or shown["feedback"] != ENCOURAGEMENT:
        raise Failure(f"after a wrong answer the page shows {shown}")

    # 退出: 成绩, named by its caption, 继续做题, and the report of the run
    # with its rating.
    said = run.act("Tab to 退出", ["Tab", "Tab"], ends_with("再见"))
    report = "您的成绩为: 总计: 2 正确: 1 错误: 1 得分: 50 请继续努力!"
    said = run.act("退出", ["space"], lambda s: "继续做题 push button" in s and report in s)
    check_said("退出", said, [f"{RESULTS} dialog", "继续做题 push button", report])

    # 继续做题: the practice window again, the focus back on its 退出.
    said = run.act("继续做题", ["space"], ends_with("再见"))
    check_said("继续做题", without_region(said), [f"{PRACTICE} dialog", "退出 push button", "再见"])
    said = run.act("退出 once more", ["space"], lambda s: "继续做题 push button" in s)
    if [u for u in said if u != report] != [f"{RESULTS} dialog", "继续做题 push button"] or said.count(report) > 1:
        raise Failure(f"after 退出 once more Orca said {said}")

    # 退出 on 成绩 ends the run: the end, said once, and 重新开始.
    run.act("Tab to the results window's 退出", ["Tab"], lambda s: "退出 push button" in s)
    said = run.act("the end", ["space"], lambda s: f"{AGAIN} push button" in s)
    check_said("the end", said, [f"{ENDED} dialog", f"{AGAIN} push button"])
    if run.failures:
        raise Failure("; ".join(run.failures))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True, help="the page's folder (build/web/web/site)")
    parser.add_argument("--work", required=True, help="a folder of the test's own (emptied first)")
    parser.add_argument("--keep", action="store_true", help="keep the desktop's logs and files")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print(f"FAIL: {args.site!r} holds no index.html (build the web preset first)")
        return 1
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    def walk(desktop, reader, session):
        driver = start_chromium(desktop, work)
        session.cleanup.callback(quit_chromium, driver)
        session.run = Run(desktop, reader, driver)
        with browser.serve(os.path.abspath(args.site)) as (url, _requests):
            whole_run(session.run, url)

    return run_with_orca("web.orca.whole_run", work, args.keep, walk)


def quit_chromium(driver):
    try:
        driver.quit()
    except Exception as error:  # noqa: BLE001 - the desktop ends what is left
        print(f"note: chromedriver did not quit: {error}")


if __name__ == "__main__":
    sys.exit(main())
