#!/usr/bin/python3
"""The page in headless Chromium, driven as a pupil drives it.

usage: page_test.py (--site DIR | --single FILE) --scratch DIR [unittest arguments]

The same tests run on the folder, served by a local HTTP server the test
starts and ends, and on the single file, opened through file://. Expected
positions, texts and colours are written here as the program's design gives
them, not read from the page's own data.
"""

import json
import os
import re
import sys
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser

ARGS = None

# The client area of every window, in CSS pixels from the page's top-left.
FRAME = (99, 90, 428, 315)

PRAISE = "您真棒!请继续出题"
ENCOURAGEMENT = "没关系,请再试试!"


def px(left, top, width, height):
    """A control's rectangle on the page, from its twips in the window."""
    return (FRAME[0] + left / 15, FRAME[1] + top / 15, width / 15, height / 15)


class PageTest(browser.PageCase):
    """One Chromium for the class; each test opens the page afresh."""

    def setUp(self):
        self.d = self.driver
        self.d.get(self.url)
        browser.wait_ready(self.d)

    # ---- what the pupil meets -------------------------------------------

    def element(self, window, name):
        return self.d.find_element(By.ID, f"{window}-{name}")

    def keys(self, *keys):
        ActionChains(self.d).send_keys(*keys).perform()

    def insert_text(self, text):
        """Text as an input method commits it (full-width digits, a paste)."""
        self.d.execute_cdp_cmd("Input.insertText", {"text": text})

    def paste(self, text):
        """Text put on the clipboard and pasted with Ctrl+V where the focus is."""
        self.d.execute_cdp_cmd("Browser.grantPermissions",
                               {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        written = self.d.execute_async_script(
            "const done = arguments[1]; navigator.clipboard.writeText(arguments[0])"
            ".then(() => done('written'), e => done(String(e)))", text)
        self.assertEqual(written, "written")
        ActionChains(self.d).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()

    def wait(self, condition, message):
        browser.wait_until(self.d, lambda d: condition(), timeout=5, message=message)

    def wait_active(self, window):
        self.wait(lambda: self.active_window() == window, f"{window} did not become the active window")

    def problem(self):
        """The problem on screen and its right answer."""
        first, sign, second = int(self.text("SF", "Text1")), self.text("SF", "Label1"), int(self.text("SF", "Text2"))
        self.assertIn(sign, ("+", "-"))
        self.assertLessEqual(first + second, 20)
        self.assertGreaterEqual(first, second)
        return first + second if sign == "+" else first - second

    def back(self, count):
        """Shift+Tab, count times."""
        for _ in range(count):
            ActionChains(self.d).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()

    def new_problem(self, number):
        """The practice window after 出题 has set problem number."""
        self.assertEqual(self.text("SF", "Label8"), f"第 {number}题")
        # The focus follows once the answer box's description is written.
        self.wait(lambda: self.focused() == "SF-Text3", "the focus did not go into the answer box")
        self.assertEqual(self.text("SF", "Text3"), "")
        return self.problem()

    def results_after_one_skipped_problem(self):
        """From 关于 with keys: 继续, 出题, then 退出 opens 成绩."""
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.keys(Keys.TAB, Keys.SPACE)
        self.new_problem(1)
        self.keys(Keys.TAB, Keys.TAB, Keys.SPACE)
        self.wait_active("cj")

    def screenshot(self, name):
        folder = os.path.join(ARGS.scratch, "screenshots")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".png")
        self.d.save_screenshot(path)
        return path


class WholeRun(PageTest):
    def test_a_run_from_about_to_the_end_and_again(self):
        self.assertEqual(self.active_window(), "about")
        self.assertEqual(self.focused(), "about-Command1")
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.assertEqual(self.open_windows(), ["SF"])
        time.sleep(0.05)
        self.assertTrue(self.js("return document.getElementById('ended').hidden"), "继续 does not end the run")
        self.assertEqual(self.focused(), "SF-Text1")
        self.assertEqual(self.text("SF", "Label1"), "+")

        # 出题 (Tab to it), a right answer typed with keys, 确定.
        self.keys(Keys.TAB, Keys.SPACE)
        answer = self.new_problem(1)
        self.keys(str(answer), Keys.TAB, Keys.SPACE)
        self.assertEqual(self.text("SF", "Label7"), PRAISE)

        # A wrong answer empties the box and gives it the focus; then the
        # right one in full-width digits, as a Chinese input method types it.
        self.back(3)
        self.assertEqual(self.focused(), "SF-Command1")
        self.keys(Keys.SPACE)
        answer = self.new_problem(2)
        self.keys(str(answer + 1), Keys.TAB, Keys.SPACE)
        self.assertEqual(self.text("SF", "Label7"), ENCOURAGEMENT)
        self.assertEqual(self.text("SF", "Text3"), "")
        self.wait(lambda: self.focused() == "SF-Text3", "the focus did not go into the answer box")
        full_width = "".join(chr(ord(c) - ord("0") + 0xFF10) for c in str(answer))
        self.insert_text("\u3000" + full_width)
        self.keys(Keys.TAB, Keys.SPACE)
        self.assertEqual(self.text("SF", "Label7"), PRAISE)

        # 退出: the report of two right of two.
        self.keys(Keys.TAB, Keys.SPACE)
        self.wait_active("cj")
        self.assertEqual(self.open_windows(), ["SF", "cj"])
        self.assertEqual(self.focused(), "cj-Command1")
        self.assertEqual(self.report_lines(), report(2, 2, 0, 100))
        self.assertEqual(self.text("cj", "Label1"), "祝贺您得了满分!")

        # 继续做题: back with the same counts; a skipped problem counts as wrong.
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.assertEqual(self.open_windows(), ["SF"])
        self.assertEqual(self.text("SF", "Label8"), "第 2题")
        self.assertEqual(self.text("SF", "Label7"), PRAISE)
        self.assertEqual(self.focused(), "SF-Command3", "the focus is back where it was")
        self.back(4)
        self.assertEqual(self.focused(), "SF-Command1")
        self.keys(Keys.SPACE)
        self.new_problem(3)
        self.back(2)
        self.keys(Keys.SPACE)
        self.new_problem(4)
        self.keys(Keys.TAB, Keys.TAB, Keys.SPACE)
        self.wait_active("cj")
        self.assertEqual(self.report_lines(), report(4, 2, 2, 50), "a fresh window writes from the top")
        self.assertEqual(self.text("cj", "Label1"), "  请继续努力!")

        # 退出 there ends the run; the page offers to start again.
        self.keys(Keys.TAB, Keys.SPACE)
        self.wait(lambda: self.open_windows() == [], "退出 on 成绩 did not end the run")
        self.assertTrue(self.js("return !document.getElementById('ended').hidden"))
        self.assertEqual(self.js("return document.getElementById('ended-text').textContent"), "本次练习已结束。")
        self.assertEqual(self.focused(), "again")
        self.keys(Keys.SPACE)
        self.wait_active("about")
        self.keys(Keys.ENTER)
        self.wait_active("SF")
        self.keys(Keys.TAB, Keys.ENTER)
        self.new_problem(1)

    def test_results_window_activated_again_writes_a_further_report(self):
        self.results_after_one_skipped_problem()
        self.assertEqual(self.report_lines(), report(1, 0, 1, 0))
        # The practice window through its taskbar button, then 退出 there:
        # the open results window becomes active again.
        taskbar = self.d.find_elements(By.CSS_SELECTOR, "#taskbar button")
        self.assertEqual([b.text for b in taskbar], ["一百以内加减法练习", "成绩"])
        time.sleep(0.7)
        taskbar[0].click()
        self.wait_active("SF")
        self.assertEqual(self.focused(), "SF-Command3")
        self.back(4)
        self.keys(Keys.SPACE)
        self.new_problem(2)
        answer = self.problem()
        self.keys(str(answer), Keys.TAB, Keys.SPACE, Keys.TAB, Keys.SPACE)
        self.wait_active("cj")
        self.assertEqual(self.report_lines(), report(1, 0, 1, 0) + report(2, 1, 1, 50))
        self.assertEqual(self.text("cj", "Label1"), "  请继续努力!")

    def test_quitting_before_any_problem_ends_the_run_without_a_report(self):
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.element("SF", "Command3").send_keys(Keys.SPACE)
        self.wait(lambda: self.open_windows() == [], "退出 did not end the run")
        self.assertFalse(self.js("return document.getElementById('ended').hidden"))

    def test_closing_the_only_window_ends_the_run(self):
        time.sleep(0.7)  # past the guard of the window that has just opened
        self.d.find_element(By.CSS_SELECTOR, "#about .close").click()
        self.wait(lambda: not self.js("return document.getElementById('ended').hidden"), "the run did not end")
        self.assertEqual(self.open_windows(), [])

    def test_close_boxes(self):
        # The practice window closed beneath the results window leaves it
        # open with its report; closing that one too ends the run.
        self.results_after_one_skipped_problem()
        self.d.find_element(By.CSS_SELECTOR, "#taskbar button").click()
        self.wait_active("SF")
        time.sleep(0.7)  # past the guard of the window the taskbar brought up
        self.d.find_element(By.CSS_SELECTOR, "#SF .close").click()
        self.wait(lambda: self.open_windows() == ["cj"], "the practice window did not close alone")
        # Active again, the results window writes a further report.
        self.wait_active("cj")
        self.assertEqual(self.report_lines(), report(1, 0, 1, 0) * 2)
        time.sleep(0.7)
        self.d.find_element(By.CSS_SELECTOR, "#cj .close").click()
        self.wait(lambda: not self.js("return document.getElementById('ended').hidden"), "the run did not end")

    def drag(self, window, dx, dy):
        """The window moved by its caption bar."""
        caption = self.d.find_element(By.CSS_SELECTOR, f"#{window} .caption .title")
        ActionChains(self.d).move_to_element(caption).click_and_hold().move_by_offset(dx // 2, dy // 2) \
            .move_by_offset(dx - dx // 2, dy - dy // 2).release().perform()

    def test_moving_windows_and_pressing_the_one_beneath(self):
        def client_at():
            return self.js("const r = document.querySelector(arguments[0] + ' .client').getBoundingClientRect();"
                           "return [r.x, r.y]", "#" + self.active_window())

        drag = self.drag
        drag("about", 150, 60)
        self.assertEqual(client_at(), [FRAME[0], FRAME[1]], "the about window cannot be moved")
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.keys(Keys.TAB, Keys.SPACE)
        self.new_problem(1)
        drag("SF", 150, 60)
        self.assertEqual(client_at(), [FRAME[0] + 150, FRAME[1] + 60])
        self.keys(Keys.TAB, Keys.TAB, Keys.SPACE)
        self.wait_active("cj")
        self.assertEqual(client_at(), [FRAME[0], FRAME[1]], "a window opens at the frame position")
        self.assertEqual(self.report_lines(), report(1, 0, 1, 0))
        # Below 成绩, the moved practice window shows; a press there activates it.
        press = ActionBuilder(self.d)
        press.pointer_action.move_to_location(FRAME[0] + 400, FRAME[1] + 350)
        press.pointer_action.click()
        press.perform()
        self.wait_active("SF")
        self.assertEqual(self.focused(), "SF-Command3")
        self.assertEqual(self.text("SF", "Label8"), "第 1题", "the press only activated the window")
        drag("SF", -150, -60)
        time.sleep(0.7)
        [b for b in self.d.find_elements(By.CSS_SELECTOR, "#taskbar button") if b.text == "成绩"][0].click()
        self.wait_active("cj")
        self.assertEqual(self.report_lines(), report(1, 0, 1, 0) * 2, "active again, a further report")

    def results_over_the_practice_window_moved_aside(self):
        """成绩 opened over the practice window moved aside by (150, 60): the
        practice window's close box shows beside 成绩, its buttons below."""
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.keys(Keys.TAB, Keys.SPACE)
        self.new_problem(1)
        self.drag("SF", 150, 60)
        self.keys(Keys.TAB, Keys.TAB, Keys.SPACE)
        self.wait_active("cj")
        time.sleep(0.7)

    def visible_centre(self, selector):
        """The centre of a part of the window beneath, which 成绩 does not cover."""
        x, y = self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.x + r.width / 2, r.y + r.height / 2]", selector)
        self.assertEqual(self.js("return document.elementFromPoint(arguments[0], arguments[1]).closest('#cj')", x, y),
                         None, f"{selector} shows beside 成绩")
        return x, y

    def test_one_click_on_the_close_box_of_a_window_beneath(self):
        # One click there brings the window up and closes it, as a window
        # manager's close box does.
        self.results_over_the_practice_window_moved_aside()
        browser.mouse_click(self.d, *self.visible_centre("#SF .close"))
        self.wait(lambda: self.open_windows() == ["cj"], "one click on its close box did not close the window beneath")
        self.wait_active("cj")
        self.assertEqual(self.report_lines(), report(1, 0, 1, 0) * 2, "成绩, active again, writes a further report")
        time.sleep(0.1)
        self.assertTrue(self.js("return document.getElementById('ended').hidden"), "the run goes on")

    def test_one_click_on_a_control_of_a_window_beneath(self):
        # The click that brings the window up is the pupil's own: it presses
        # the button, or puts the focus in the box, beneath the pointer.
        self.results_over_the_practice_window_moved_aside()
        browser.mouse_click(self.d, *self.visible_centre("#SF-Command1"))
        self.wait_active("SF")
        self.assertEqual(self.text("SF", "Label8"), "第 2题", "出题 was pressed")
        self.wait(lambda: self.focused() == "SF-Text3", "the focus did not go into the answer box")
        self.keys(Keys.TAB, Keys.TAB, Keys.SPACE)
        self.wait_active("cj")
        time.sleep(0.7)
        browser.mouse_click(self.d, *self.visible_centre("#SF-Text3"))
        self.wait_active("SF")
        self.assertEqual(self.focused(), "SF-Text3")
        self.assertEqual(self.text("SF", "Label8"), "第 2题")

    def report_lines(self):
        return self.js("return [...document.querySelectorAll('#cj-report p')].map(p => p.textContent)")


def report(total, right, wrong, score):
    return ["         您的成绩为:", "     ----------------", f"  总计:  {total}", f"  正确:  {right}",
            f"  错误:  {wrong}", f"  得分:  {score}", "", ""]


class DoubleClickGuard(PageTest):
    # The guard holds a window's presses for 625 ms after it appears.
    GUARD = 0.625

    def centre(self, selector):
        return self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.x + r.width / 2, r.y + r.height / 2]", selector)

    def double_click_at(self, x, y, interval):
        """Two clicks at (x, y), the second pressed interval seconds after the
        first. Gives the time, as the page saw it, from the first click to
        the second one."""
        self.js("window.seen = []; window.addEventListener('click', () => window.seen.push(performance.now()), true)")
        browser.mouse_click(self.d, x, y)
        first = time.monotonic()
        time.sleep(max(0, interval - (time.monotonic() - first)))
        browser.mouse_click(self.d, x, y, count=2)
        seen = self.js("return window.seen")
        self.assertEqual(len(seen), 2, "both clicks reached the page")
        return (seen[1] - seen[0]) / 1000

    def rows(self, prepare, where, check):
        """The double click at 60, 400 and 550 ms (the last within the
        quarter the guard adds to the 500 ms interval): prepare() brings the
        page to the window clicked, where() gives the point, check() what the
        pupil must see after. A machine too busy to give the second click
        inside the guard tries again, and fails at the third."""
        for interval in (0.06, 0.4, 0.55):
            with self.subTest(interval=interval):
                for attempt in range(3):
                    self.setUp()
                    time.sleep(0.7)  # the page opened a while ago
                    prepare()
                    time.sleep(0.7)
                    x, y = where()
                    gap = self.double_click_at(x, y, interval)
                    if gap < self.GUARD - 0.02:
                        break
                else:
                    self.fail(f"the second click came {gap * 1000:.0f} ms after the first, not {interval * 1000:.0f}")
                time.sleep(0.1)  # the end of a run waits for the event that closed the last window
                check()
                self.assertTrue(self.js("return document.getElementById('ended').hidden"), "the run goes on")

    def test_a_double_click_on_continue_presses_nothing_on_the_practice_window(self):
        # 继续 lies over 退出 of the practice window: were the second press
        # taken, it would end the run.
        def check():
            self.wait_active("SF")
            self.assertEqual(self.open_windows(), ["SF"])
            self.assertEqual(self.focused(), "SF-Text1", "an ignored press moves no focus")
            # Keys act at once.
            self.keys(Keys.TAB, Keys.SPACE)
            self.assertEqual(self.text("SF", "Label8"), "第 1题")

        self.rows(lambda: None, lambda: self.centre("#about-Command1"), check)

    def test_a_double_click_on_quit_presses_nothing_on_the_results_window(self):
        # 退出 of the practice window lies over 退出 of the results window.
        def prepare():
            self.keys(Keys.SPACE)
            self.wait_active("SF")
            self.keys(Keys.TAB, Keys.SPACE)
            self.new_problem(1)

        def where():
            x, y = self.centre("#SF-Command3")
            return x - 30, y - 8

        def check():
            self.wait_active("cj")
            self.assertEqual(self.open_windows(), ["SF", "cj"])
            self.assertEqual(self.focused(), "cj-Command1")
            self.assertEqual(self.report_lines(), report(1, 0, 1, 0))

        self.rows(prepare, where, check)

    def test_a_double_click_on_go_on_practising_presses_nothing_beneath(self):
        # The lower half of 继续做题 lies over 出题 of the practice window.
        def where():
            x, y = self.centre("#cj-Command1")
            return x, y + 8

        def check():
            self.wait_active("SF")
            self.assertEqual(self.open_windows(), ["SF"])
            self.assertEqual(self.text("SF", "Label8"), "第 1题", "出题 was not pressed")
            self.assertEqual(self.focused(), "SF-Command3", "an ignored press moves no focus")

        def prepare():
            self.results_after_one_skipped_problem()
            x, y = where()
            self.assertEqual(self.js("return document.elementFromPoint(arguments[0], arguments[1]).id", x, y),
                             "cj-Command1")
            below = self.js("const r = document.getElementById('SF-Command1').getBoundingClientRect();"
                            "return [r.left, r.top, r.right, r.bottom]")
            self.assertTrue(below[0] <= x < below[2] and below[1] <= y < below[3], "the point lies over 出题")

        self.rows(prepare, where, check)

    def test_a_double_click_on_the_results_close_box_closes_it_alone(self):
        # 成绩's close box lies over the practice window's.
        def check():
            self.wait_active("SF")
            self.assertEqual(self.open_windows(), ["SF"], "the practice window stays")
            self.assertEqual(self.text("SF", "Label8"), "第 1题")

        self.rows(self.results_after_one_skipped_problem, lambda: self.centre("#cj .close"), check)

    def report_lines(self):
        return self.js("return [...document.querySelectorAll('#cj-report p')].map(p => p.textContent)")

    def test_a_click_without_a_pointer_acts_at_once(self):
        # As assistive technology presses a button: a click with no pointer press.
        self.js("arguments[0].click()", self.element("about", "Command1"))
        self.wait_active("SF")
        self.js("arguments[0].click()", self.element("SF", "Command1"))
        self.assertEqual(self.text("SF", "Label8"), "第 1题")

    def test_a_press_after_the_guard_is_taken(self):
        self.element("about", "Command1").click()  # as the page opens
        time.sleep(0.1)
        self.assertEqual(self.active_window(), "about", "a press at once is ignored")
        time.sleep(0.7)
        self.element("about", "Command1").click()
        self.wait_active("SF")
        time.sleep(0.7)
        self.element("SF", "Text2").click()
        self.assertEqual(self.focused(), "SF-Text2")


class Keys_(PageTest):
    def tab_cycle(self, backwards, count):
        seen = []
        for _ in range(count):
            if backwards:
                self.back(1)
            else:
                self.keys(Keys.TAB)
            seen.append(self.focused())
        return seen

    def test_tab_runs_in_the_windows_order_and_stays_inside(self):
        self.assertEqual(self.tab_cycle(False, 2), ["about-Command1"] * 2)
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        order = ["SF-Command1", "SF-Text2", "SF-Text3", "SF-Command2", "SF-Command3", "SF-Text1"]
        self.assertEqual(self.tab_cycle(False, 6), order)
        self.assertEqual(self.tab_cycle(True, 6), list(reversed(order[:-1])) + ["SF-Text1"])
        self.keys(Keys.TAB, Keys.SPACE)
        self.keys(Keys.TAB, Keys.TAB, Keys.SPACE)
        self.wait_active("cj")
        self.assertEqual(self.tab_cycle(False, 2), ["cj-Command2", "cj-Command1"])

    def test_enter_and_escape_press_only_a_focused_button(self):
        self.keys(Keys.SPACE)
        self.wait_active("SF")

        def nothing_pressed(number, verdict, where):
            # (where the focus is, the key) in each box, and Escape on 确定 and 退出
            for name, key in [(box, key) for box in ("Text1", "Text2", "Text3") for key in ("Enter", "Escape")] + [
                    ("Command2", "Escape"), ("Command3", "Escape")]:
                with self.subTest(where=where, focus=name, key=key):
                    before = [self.text("SF", box) for box in ("Text1", "Text2", "Text3")]
                    self.js("arguments[0].focus()", self.element("SF", name))
                    browser.hold_key(self.d, key, 0)
                    time.sleep(0.05)
                    self.assertEqual(self.open_windows(), ["SF"], "退出 was not pressed")
                    self.assertEqual(self.text("SF", "Label8"), number, "出题 was not pressed")
                    self.assertEqual(self.text("SF", "Label7"), verdict, "确定 was not pressed")
                    self.assertEqual([self.text("SF", box) for box in ("Text1", "Text2", "Text3")], before)
                    self.assertEqual(self.focused(), f"SF-{name}")

        nothing_pressed("", "", "before 出题")
        self.js("arguments[0].focus()", self.element("SF", "Command1"))
        self.keys(Keys.ENTER)
        answer = self.new_problem(1)
        nothing_pressed("第 1题", "", "after 出题")
        self.js("arguments[0].focus()", self.element("SF", "Text3"))
        self.keys(str(answer + 1), Keys.TAB, Keys.ENTER)
        self.assertEqual(self.text("SF", "Label7"), ENCOURAGEMENT)

    def count_reports_spoken(self):
        """From now on, window.reports counts the reports given to the live region."""
        self.js("window.reports = 0; new MutationObserver(records => { for (const r of records)"
                " window.reports += r.addedNodes.length; })"
                ".observe(document.querySelector('[data-announcer=report]'), {childList: true});")

    def test_a_key_held_on_quit_opens_the_results_once(self):
        # However often the keyboard repeats the key, 成绩 opens once and
        # stays open with its report.
        for key, repeats in (("Enter", 3), ("Enter", 4), ("Space", 3), ("Space", 4)):
            with self.subTest(key=key, repeats=repeats):
                self.setUp()
                self.keys(Keys.SPACE)
                self.wait_active("SF")
                self.keys(Keys.TAB, Keys.SPACE)
                self.new_problem(1)
                self.js("arguments[0].focus()", self.element("SF", "Command3"))
                self.count_reports_spoken()
                browser.hold_key(self.d, key, repeats)
                self.wait_active("cj")
                time.sleep(0.1)
                self.assertEqual(self.open_windows(), ["SF", "cj"])
                self.assertEqual(self.active_window(), "cj")
                self.assertEqual(self.focused(), "cj-Command1")
                self.assertEqual(self.report_lines(), report(1, 0, 1, 0))
                self.assertEqual(self.js("return window.reports"), 1, "成绩 opened once")

    def test_a_key_held_on_the_results_quit_ends_the_page_once(self):
        # No 重新开始, 继续 and a new run behind the end.
        for key, repeats in (("Enter", 2), ("Enter", 3), ("Space", 3)):
            with self.subTest(key=key, repeats=repeats):
                self.setUp()
                self.results_after_one_skipped_problem()
                self.js("arguments[0].focus()", self.element("cj", "Command2"))
                browser.hold_key(self.d, key, repeats)
                self.wait(lambda: not self.js("return document.getElementById('ended').hidden"), "the run did not end")
                time.sleep(0.1)
                self.assertEqual(self.open_windows(), [])
                self.assertFalse(self.js("return document.getElementById('ended').hidden"))
                self.assertEqual(self.focused(), "again")

    def report_lines(self):
        return self.js("return [...document.querySelectorAll('#cj-report p')].map(p => p.textContent)")


class LongPaste(PageTest):
    def test_a_megabyte_paste_is_cut_and_judged(self):
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.keys(Keys.TAB, Keys.SPACE)
        answer = self.new_problem(1)
        limit = 1048576
        self.paste(str(answer) + "x" * (limit + 1000))
        self.wait(lambda: self.js("return arguments[0].value.length", self.element("SF", "Text3")) == limit,
                  "the paste was not cut at the limit")
        self.keys(Keys.TAB, Keys.SPACE)
        self.wait(lambda: self.text("SF", "Label7") == PRAISE, "the long answer was not judged right")
        # The same length in the first box, with a wrong answer after it.
        self.js("arguments[0].focus()", self.element("SF", "Text1"))
        self.paste("7" * (limit + 5))
        self.wait(lambda: self.js("return arguments[0].value.length", self.element("SF", "Text1")) == limit,
                  "the paste was not cut at the limit")
        self.js("arguments[0].focus()", self.element("SF", "Text3"))
        ActionChains(self.d).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).send_keys(Keys.DELETE).perform()
        self.insert_text("99")
        self.keys(Keys.TAB, Keys.SPACE)
        self.wait(lambda: self.text("SF", "Label7") == ENCOURAGEMENT, "a wrong answer after the paste was not judged")


def xpm_hot_spot(name):
    with open(os.path.join(ARGS.assets, name + ".xpm"), encoding="ascii") as f:
        values = re.findall(r'"([^"]*)"', f.read())[0].split()
    return int(values[4]), int(values[5])


# Every window's controls as designed: name, rectangle in twips, text at the
# start, text colour (None: black), face and pixel size, pointer image.
ABOUT = [
    ("Command1", (4080, 4080, 1095, 375), "继续", None, "song", 12, None),
    ("Label1", (1800, 1320, 975, 375), "作者：", None, "hei", 21, None),
    ("Label3", (1080, 1920, 4335, 495), None, None, "hei", 21, None),
    ("Label4", (1320, 2520, 3375, 735), None, None, "hei", 21, None),
    ("Label5", (840, 3120, 4575, 495), None, None, "hei", 21, None),
    ("Label6", (480, 240, None, None), "二十以内加减法练习", (192, 0, 192), "li", 35, None),
]
PRACTICE = [
    ("Text1", (360, 1560, 735, 615), "", (0, 0, 192), "song", 35, None),
    ("Command1", (360, 4080, 1335, 495), "出题", None, "li", 21, "brush"),
    ("Text2", (2400, 1560, 735, 615), "", (0, 0, 192), "song", 35, None),
    ("Text3", (4440, 1560, 735, 615), "", (255, 0, 0), "song", 35, "pen"),
    ("Label1", (1560, 1560, 495, 495), "+", (0, 0, 0), "hei", 29, None),
    ("Label2", (3720, 1560, 495, 495), "=", (0, 0, 0), "hei", 29, None),
    ("Command2", (2280, 4080, 1335, 495), "确定", None, "li", 21, "rulers"),
    ("Command3", (4320, 4080, 1335, 495), "退出", None, "li", 21, "exit"),
    ("Label3", (360, 1080, 855, 375), "第一个数", None, "song", 12, None),
    ("Label4", (2400, 1080, 855, 375), "第二个数", None, "song", 12, None),
    ("Label5", (4560, 1080, 855, 375), "答案", None, "song", 12, None),
    ("Label6", (720, 240, None, None), "二十以内加减法练习", (192, 0, 192), "li", 35, None),
    ("Label7", (240, 2880, None, None), "", (255, 0, 0), "li", 35, None),
    ("Label8", (360, 2280, 2175, 615), "", (64, 0, 0), "song", 19, None),
]
RESULTS = [
    ("Command1", (720, 3840, 1095, 495), "继续做题", None, "song", 12, "brush"),
    ("Command2", (4080, 3840, 1020, 525), "退出", None, "song", 12, "exit"),
    ("Label1", (720, 2040, 4695, 735), None, (255, 0, 0), "li", 35, None),
]
TIPS = {("SF", "Command1"): "单击此处出题", ("SF", "Command2"): "单击此处判断对错", ("SF", "Command3"): "再见"}


class Layout(PageTest):
    def check_window(self, window, caption, rows, background):
        shot = self.screenshot(f"{'site' if ARGS.site else 'single'}-{window}")
        from PIL import Image
        image = Image.open(shot).convert("RGB")
        client = self.js("const r = arguments[0].getBoundingClientRect(); return [r.x, r.y, r.width, r.height]",
                         self.d.find_element(By.CSS_SELECTOR, f"#{window} .client"))
        self.assertEqual(tuple(client), FRAME)
        self.assertEqual(self.js(f"return document.getElementById('{window}-caption').textContent"), caption)
        if background:
            self.assertEqual(image.getpixel((FRAME[0] + 2, FRAME[1] + FRAME[3] - 2)), background)
        for name, (left, top, width, height), text, colour, face, size, pointer in rows:
            with self.subTest(window=window, control=name):
                e = self.element(window, name)
                rect = self.js("const r = arguments[0].getBoundingClientRect(); return [r.x, r.y, r.width, r.height]", e)
                want = px(left, top, width or 0, height or 0)
                self.assertEqual(tuple(rect[:2]), want[:2])
                if width is not None:
                    self.assertEqual(tuple(rect[2:]), want[2:])
                if text is not None:
                    self.assertEqual(self.text(window, name), text)
                style = self.js("const s = getComputedStyle(arguments[0]); return [s.color, s.fontSize, s.cursor,"
                                " s.textDecorationLine, s.backgroundColor, s.fontWeight]", e)
                self.assertEqual(style[0], "rgb(%d, %d, %d)" % (colour or (0, 0, 0)))
                self.assertEqual(style[1], f"{size}px")
                self.assertEqual(style[5], "400")
                self.assertEqual(style[3], "underline" if window == "SF" and name.startswith("Command") else "none")
                if name.startswith("Label"):
                    self.assertEqual(style[4], "rgba(0, 0, 0, 0)", "labels are transparent")
                if pointer:
                    hot_x, hot_y = xpm_hot_spot(pointer)
                    # Inlined in both shapes: nothing to fetch before the page is ready.
                    self.assertRegex(style[2], rf'^url\("data:image/png;base64,[^"]+"\) {hot_x} {hot_y}, auto$')
                else:
                    self.assertNotIn("url(", style[2])
                self.assertEqual(e.get_attribute("title") or "", TIPS.get((window, name), ""))
                if self.text(window, name).strip():
                    self.assertEqual(self.glyph_fonts(e), {"jiajian " + face}, "drawn in its own face, no fallback")
                if colour and colour != (0, 0, 0) and name.startswith("Label") and self.text(window, name).strip():
                    box = [round(v) for v in rect]
                    pixels = image.crop((box[0], box[1], box[0] + box[2], box[1] + box[3])).getdata()
                    self.assertIn(colour, set(pixels), "its text is drawn in its colour")

    def glyph_fonts(self, element):
        self.d.execute_cdp_cmd("DOM.enable", {})
        self.d.execute_cdp_cmd("CSS.enable", {})
        root = self.d.execute_cdp_cmd("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
        node = self.d.execute_cdp_cmd("DOM.querySelector", {"nodeId": root, "selector": "#" + element.get_attribute("id")})
        fonts = self.d.execute_cdp_cmd("CSS.getPlatformFontsForNode", {"nodeId": node["nodeId"]})["fonts"]
        return {f["familyName"] for f in fonts if f["glyphCount"]}

    def describe(self, window):
        """Every element of the window as the pupil meets it: its tag, its
        attributes (but the style attribute, which the markup cannot carry
        under the page's policy), its own text and value, every computed
        style property and its box."""
        return self.js("""
            const win = document.getElementById(arguments[0]);
            return [win, ...win.querySelectorAll('*')].map((e) => {
              const s = getComputedStyle(e), r = e.getBoundingClientRect(), style = {};
              for (const p of s) style[p] = s.getPropertyValue(p);
              return { element: e.id || e.className || e.tagName, tag: e.tagName,
                       attributes: [...e.attributes].filter((a) => a.name !== 'style').map((a) => a.name + '=' + a.value).sort(),
                       text: [...e.childNodes].filter((n) => n.nodeType === 3).map((n) => n.data).join(''),
                       value: e.value === undefined ? null : e.value, style: style, box: [r.x, r.y, r.width, r.height] };
            });""", window)

    def test_the_first_window_comes_with_the_page_as_the_page_draws_it(self):
        # 关于 is in the page's markup, before any script runs.
        if ARGS.site:
            with open(os.path.join(ARGS.site, "index.html"), encoding="utf-8") as f:
                source = f.read()
        else:
            with open(ARGS.single, encoding="utf-8") as f:
                source = f.read()
        self.assertRegex(source, r'<section class="window" id="about"[^>]*>.*继续</button>.*</section>')
        self.assertEqual(self.focused(), "about-Command1")
        written = self.describe("about")
        # A second run's 关于 is drawn by the page's script from the forms.
        self.js("arguments[0].click()", self.d.find_element(By.CSS_SELECTOR, "#about .close"))
        self.wait(lambda: not self.js("return document.getElementById('ended').hidden"), "the run did not end")
        self.keys(Keys.SPACE)
        self.wait_active("about")
        self.assertEqual(self.focused(), "about-Command1")
        drawn = self.describe("about")
        self.assertEqual([e["element"] for e in written], [e["element"] for e in drawn])
        for w, d in zip(written, drawn):
            with self.subTest(element=w["element"]):
                self.assertEqual({k: v for k, v in w.items() if k != "style"}, {k: v for k, v in d.items() if k != "style"})
                self.assertEqual({k: v for k, v in w["style"].items() if v != d["style"].get(k)},
                                 {k: v for k, v in d["style"].items() if v != w["style"].get(k)})

    def test_the_three_windows_as_designed(self):
        self.check_window("about", "关于", ABOUT, (128, 255, 255))
        self.assertEqual(self.d.find_elements(By.CSS_SELECTOR, "#about .caption img"), [], "no icon of its own")
        self.assertEqual(self.d.find_elements(By.CSS_SELECTOR, "#taskbar button"), [], "no taskbar button")
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.check_window("SF", "一百以内加减法练习", PRACTICE, (128, 255, 255))
        self.assertEqual(len(self.d.find_elements(By.CSS_SELECTOR, "#SF .caption img")), 1)
        self.keys(Keys.TAB, Keys.SPACE)
        answer = self.new_problem(1)
        self.keys(str(answer), Keys.TAB, Keys.SPACE)
        self.check_window("SF", "一百以内加减法练习", [row[:2] + (None,) + row[3:] for row in PRACTICE[:6]] + [
            ("Label7", (240, 2880, None, None), PRAISE, (255, 0, 0), "li", 35, None)], None)
        grown = self.js("return arguments[0].getBoundingClientRect().width", self.element("SF", "Label7"))
        self.assertGreater(grown, 270 / 15 * 4, "the feedback label grew to its text")
        self.back(3)
        self.keys(Keys.SPACE)  # 出题 clears the feedback
        self.new_problem(2)
        shrunk = self.js("return arguments[0].getBoundingClientRect().width", self.element("SF", "Label7"))
        self.assertLess(shrunk, 270 / 15, "and shrank to none")
        self.keys(str(self.problem()), Keys.TAB, Keys.SPACE)
        self.keys(Keys.TAB, Keys.SPACE)
        self.wait_active("cj")
        self.check_window("cj", "成绩", RESULTS, None)
        self.assertEqual(self.text("cj", "Label1"), "祝贺您得了满分!")
        # The sky from the client area's top-left corner, beneath the report.
        from PIL import Image
        image = Image.open(self.screenshot(f"{'site' if ARGS.site else 'single'}-cj")).convert("RGB")
        sky = Image.open(os.path.join(ARGS.assets, "sky.png")).convert("RGB")
        for x, y in ((420, 300), (300, 200), (10, 150)):
            self.assertEqual(image.getpixel((FRAME[0] + x, FRAME[1] + y)), sky.getpixel((x, y)))
        lines = self.js("return [...document.querySelectorAll('#cj-report p')].map(p => {"
                        "const r = p.getBoundingClientRect(); return [r.x, r.y]; })")
        self.assertEqual(lines[0], [FRAME[0], FRAME[1]], "written from the top-left corner")
        self.assertEqual(len({y for _, y in lines}), 8, "one line below the other")


    def test_labels_are_written_from_the_top_as_on_the_desktop(self):
        # A label's first line stands at the top of its rectangle, as a
        # classic form draws it: the ink of 电 (about's 电话：) and of 第 (the
        # practice window's 第 1题) starts where the desktop faces' does.
        from PIL import Image
        desktop, tolerance = label_ink()

        def ink_top(window, name, background):
            image = Image.open(self.screenshot(f"{'site' if ARGS.site else 'single'}-ink-{window}")).convert("RGB")
            x, y, width, height = [round(v) for v in self.js(
                "const r = arguments[0].getBoundingClientRect(); return [r.x, r.y, r.width, r.height]",
                self.element(window, name))]
            glyph = round(float(self.js("return getComputedStyle(arguments[0]).fontSize", self.element(window, name))[:-2]))
            for row in range(height):
                # The first character's columns; ink is what stands clearly off the window's colour.
                if any(sum(abs(a - b) for a, b in zip(image.getpixel((x + column, y + row)), background)) > 150
                       for column in range(glyph)):
                    return row
            self.fail(f"no ink in {window}.{name}")

        top = ink_top("about", "Label4", (128, 255, 255))
        self.assertTrue(self.text("about", "Label4").startswith("电"))
        self.assertLessEqual(abs(top - desktop["about.Label4"]), tolerance,
                             f"电 stands {top} px below the label's top, on the desktop {desktop['about.Label4']}")
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.keys(Keys.TAB, Keys.SPACE)
        self.new_problem(1)
        top = ink_top("SF", "Label8", (128, 255, 255))
        self.assertLessEqual(abs(top - desktop["SF.Label8"]), tolerance,
                             f"第 stands {top} px below the label's top, on the desktop {desktop['SF.Label8']}")


def label_ink():
    """The desktop's ink tops (pixels below a label's top at 96 dpi, by
    "window.control") and how far a face may stand off them, as
    tests/support/label_ink.json has them."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "label_ink.json"),
              encoding="utf-8") as f:
        data = json.load(f)
    return data["inkTop"], data["tolerance"]


class Accessibility(PageTest):
    def tree(self):
        nodes = self.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        return [n for n in nodes if not n.get("ignored")]

    def find(self, role, name=None):
        return [n for n in self.tree() if n.get("role", {}).get("value") == role
                and (name is None or n.get("name", {}).get("value") == name)]

    def live_texts(self, politeness):
        """The text in each live region of that politeness, as a screen reader gets it."""
        nodes = self.tree()
        by_id = {n["nodeId"]: n for n in nodes}

        def text(node):
            if node.get("role", {}).get("value") == "StaticText":
                return node.get("name", {}).get("value", "")
            return "".join(text(by_id[c]) for c in node.get("childIds", []) if c in by_id)

        return [text(n) for n in nodes if self.prop(n, "live") == politeness]

    def prop(self, node, name):
        for p in node.get("properties", []):
            if p["name"] == name:
                return p["value"].get("value")
        return None

    def test_windows_controls_and_what_is_spoken(self):
        self.assertEqual(self.js("return document.documentElement.lang"), "zh-CN")
        self.assertEqual(len(self.find("dialog", "关于")), 1)
        self.assertEqual(len(self.find("button", "继续")), 1)
        statics = {n.get("name", {}).get("value") for n in self.find("StaticText")}
        self.assertTrue({"二十以内加减法练习", "作者："} <= statics, "the heading and credits can be read")
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.assertEqual(self.find("dialog", "关于"), [])
        self.assertEqual(len(self.find("dialog", "一百以内加减法练习")), 1)
        for caption in ("第一个数", "第二个数", "答案"):
            self.assertEqual(len(self.find("textbox", caption)), 1, caption)
        for text in ("出题", "确定", "退出"):
            self.assertEqual(len(self.find("button", text)), 1, text)
        self.keys(Keys.TAB, Keys.SPACE)
        answer = self.new_problem(1)
        box = self.find("textbox", "答案")[0]
        spoken = " ".join(["第 1题", self.text("SF", "Text1"), self.text("SF", "Label1"), self.text("SF", "Text2"), "="])
        self.assertEqual(box.get("description", {}).get("value"), spoken)
        self.assertTrue(self.prop(box, "focused"))

        # Count what the live regions are given, as a screen reader is told.
        self.js("window.spoken = []; new MutationObserver(records => { for (const r of records) {"
                " const e = r.target.nodeType === 1 ? r.target : r.target.parentElement;"
                " if (!e.closest('[aria-live]')) continue;"
                " if (r.type === 'characterData') window.spoken.push(r.target.data);"
                " for (const n of r.addedNodes) window.spoken.push(n.textContent); } })"
                ".observe(document.body, {subtree: true, childList: true, characterData: true});")
        for typed, verdict in ((answer + 1, ENCOURAGEMENT), (answer, PRAISE), (answer, PRAISE)):
            self.element("SF", "Text3").send_keys(str(typed))
            self.js("window.spoken = []")
            self.keys(Keys.TAB, Keys.SPACE)
            self.wait(lambda: self.text("SF", "Label7") == verdict, "确定 did not judge the answer")
            if verdict == ENCOURAGEMENT:
                self.wait(lambda: self.focused() == "SF-Text3", "the focus did not go back into the answer box")
            said = self.js("return window.spoken.filter(t => t === arguments[0]).length", verdict)
            box = self.find("textbox", "答案")[0]
            self.assertEqual(box.get("description", {}).get("value"), verdict + " " + spoken,
                             "the answer box is described by the verdict, then the problem")
            if verdict == ENCOURAGEMENT:
                # The focus goes back into the answer box: the verdict is heard
                # with the box, and no live region says it a second time.
                self.assertTrue(self.prop(box, "focused"), "a wrong answer sends the focus into the answer box")
                self.assertNotIn(verdict, self.live_texts("assertive"), "the verdict not in a live region")
                self.assertEqual(said, 0, "a live region is not given the verdict heard with the answer box")
            else:
                # The focus stays on 确定: a live region says the verdict.
                self.assertFalse(self.prop(box, "focused"), "a right answer leaves the focus on 确定")
                self.assertEqual(self.live_texts("assertive"), [verdict], "the verdict in a live region")
                self.assertEqual(said, 1, "the verdict is given to a live region once, also when it is the same again")
            self.js("arguments[0].focus()", self.element("SF", "Text3"))
            self.js("arguments[0].value = ''", self.element("SF", "Text3"))

        self.element("SF", "Command3").send_keys(Keys.SPACE)
        self.wait_active("cj")
        self.assertEqual(self.find("dialog", "一百以内加减法练习"), [], "the window beneath is inert")
        self.assertEqual(len(self.find("dialog", "成绩")), 1)
        statics = [n.get("name", {}).get("value") for n in self.find("StaticText")]
        for line in ("         您的成绩为:", "  总计:  1", "  正确:  1", "  错误:  0", "  得分:  100", "祝贺您得了满分!"):
            self.assertIn(line, statics, "the report can be read line by line")
        self.assertNotIn("     ----------------", statics)
        self.assertEqual(self.live_texts("polite"),
                         ["您的成绩为: 总计: 1 正确: 1 错误: 0 得分: 100 祝贺您得了满分!"])


# Added before the page's own scripts: the module's WebAssembly is held back
# until the test lets it go, and the page's times of each click and of the
# first focus (the first window taking it as it appears) are noted.
MODULE_HELD_BACK = """
(() => {
  let release;
  const arrived = new Promise((resolve) => { release = resolve; });
  window.letModuleGo = () => release();
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const real = WebAssembly[name];
    WebAssembly[name] = function () { const args = arguments; return arrived.then(() => real.apply(WebAssembly, args)); };
  }
  window.seen = { clicks: [], firstFocus: null };
  addEventListener('click', () => window.seen.clicks.push(performance.now()), true);
  addEventListener('focusin', () => { if (window.seen.firstFocus === null) window.seen.firstFocus = performance.now(); }, true);
})();
"""


class ModuleLate(PageTest):
    """The page is ready before its module has started: what the pupil does
    meanwhile is held and done, each in its turn and judged by the guard at
    the time it came, once the module is there."""

    HELD_BACK = MODULE_HELD_BACK  # added before the page's own scripts

    def setUp(self):
        self.d = self.driver
        script = self.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": self.HELD_BACK})
        try:
            self.d.get(self.url)
            browser.wait_ready(self.d)
        finally:
            self.d.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})
        self.assertIsNone(self.js("return document.documentElement.dataset.started"), "the module has not started yet")
        self.assert_held_back()
        self.assertEqual(self.focused(), "about-Command1", "ready: 继续 has the focus")

    def assert_held_back(self):
        self.assertEqual(self.active_window(), "about")

    def continue_at(self):
        return self.js("const r = document.getElementById('about-Command1').getBoundingClientRect();"
                       "return [r.x + r.width / 2, r.y + r.height / 2]")

    def module_arrives(self):
        time.sleep(0.8)  # long enough that the guard would take a press handed on now as if it came now
        self.assertEqual(self.open_windows(), ["about"], "nothing acted before the module was there")
        self.js("window.letModuleGo()")
        self.wait(lambda: self.js("return document.documentElement.dataset.started") == "yes", "the module did not start")
        time.sleep(0.1)  # the end of a run waits for the event that closed the last window

    def test_what_the_pupil_did_meanwhile_is_done_once_the_module_is_there(self):
        def click():
            time.sleep(0.7)  # past the guard of the window that has just opened
            browser.mouse_click(self.d, *self.continue_at())

        def double_click():
            # 继续 lies over 退出 of the practice window: were the second
            # press taken there, it would end the run.
            time.sleep(0.7)
            x, y = self.continue_at()
            browser.mouse_click(self.d, x, y)
            browser.mouse_click(self.d, x, y, count=2)

        cases = [  # what the pupil does while the module is on its way
            ("Space on 继续", lambda: self.keys(Keys.SPACE)),
            ("Enter held on 继续", lambda: browser.hold_key(self.d, "Enter", 3)),
            ("Space held on 继续", lambda: browser.hold_key(self.d, "Space", 3)),
            ("a click on 继续", click),
            ("a double click on 继续", double_click),
        ]
        for case, act in cases:
            with self.subTest(case=case):
                self.setUp()
                act()
                self.module_arrives()
                self.wait_active("SF")
                self.assertEqual(self.open_windows(), ["SF"], "the practice window opened once")
                self.assertTrue(self.js("return document.getElementById('ended').hidden"), "the run goes on")
                self.assertEqual(self.focused(), "SF-Text1")
                self.assertEqual(self.text("SF", "Label1"), "+")

    def test_a_click_meanwhile_is_judged_by_the_time_it_came(self):
        # A click on 继续 just after the window appeared is the second of a
        # double click that opened the page: the guard ignores it, though the
        # module comes long after. A machine too busy to click inside the
        # guard tries again, and fails at the third.
        for attempt in range(3):
            if attempt:
                self.setUp()
            browser.mouse_click(self.d, *self.continue_at())
            seen = self.js("return window.seen")
            self.assertEqual(len(seen["clicks"]), 1)
            if seen["clicks"][0] - seen["firstFocus"] < 600:
                break
        else:
            self.fail("the click came too late after the window appeared")
        self.module_arrives()
        self.assertEqual(self.open_windows(), ["about"], "the click within the guard pressed nothing")
        self.assertEqual(self.focused(), "about-Command1")
        # Keys act at once.
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.assertEqual(self.open_windows(), ["SF"])


# Added before the page's own scripts: page.js is held back (it is put in
# the page, and so run, once the page is ready) until the test lets it go,
# and with it the module, which page.js starts; the times noted as above.
PAGE_HELD_BACK = """
(() => {
  let release;
  const arrived = new Promise((resolve) => { release = resolve; });
  window.letModuleGo = () => release();
  const isPage = (node) => node instanceof HTMLScriptElement &&
    (/\\/page\\.js$/.test(node.src) || (!node.src && node.text.includes("getElementById('jiajian-data')")));
  for (const [kind, name] of [[Node, 'appendChild'], [Element, 'replaceWith']]) {
    const real = kind.prototype[name];
    kind.prototype[name] = function (node) {
      if (!isPage(node)) return real.apply(this, arguments);
      const self = this, args = arguments;
      arrived.then(() => real.apply(self, args));
      return node;
    };
  }
  window.seen = { clicks: [], firstFocus: null };
  addEventListener('click', () => window.seen.clicks.push(performance.now()), true);
  addEventListener('focusin', () => { if (window.seen.firstFocus === null) window.seen.firstFocus = performance.now(); }, true);
})();
"""


class PageLate(ModuleLate):
    """The page is ready before page.js has run (ready.js): what the pupil
    does meanwhile is held from then on, and done as with a module that
    comes late."""

    HELD_BACK = PAGE_HELD_BACK

    def assert_held_back(self):
        self.assertTrue(self.js(
            "return !document.querySelector('script[src$=\"page.js\"]') && ![...document.scripts].some("
            "(s) => !s.src && s.type !== 'text/plain' && s.text.includes(\"getElementById('jiajian-data')\"))"),
            "page.js is not in the page yet")


class Shipping(PageTest):
    def test_a_run_goes_on_without_the_network_once_open(self):
        if ARGS.site:
            # The first visit's service worker keeps the folder; that done,
            # nothing more is asked of the server.
            self.wait(lambda: self.js("return !!navigator.serviceWorker.controller"), "no service worker took over")
        before = len(self.requests)
        self.d.execute_cdp_cmd("Network.enable", {})
        self.d.execute_cdp_cmd("Network.emulateNetworkConditions",
                               {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        try:
            time.sleep(0.7)
            self.element("about", "Command1").click()
            self.wait_active("SF")
            time.sleep(0.7)
            self.element("SF", "Command1").click()
            self.new_problem(1)
            self.keys(Keys.TAB, Keys.TAB, Keys.SPACE)
            self.wait_active("cj")
            self.assertEqual(self.text("cj", "Label1"), "  请继续努力!")
            from PIL import Image
            image = Image.open(self.screenshot("offline-cj")).convert("RGB")
            sky = Image.open(os.path.join(ARGS.assets, "sky.png")).convert("RGB")
            self.assertEqual(image.getpixel((FRAME[0] + 420, FRAME[1] + 300)), sky.getpixel((420, 300)))
            self.assertEqual(len(self.requests), before, "nothing was asked of the server after the page was ready")
        finally:
            self.d.execute_cdp_cmd("Network.emulateNetworkConditions",
                                   {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def test_nothing_fetched_from_elsewhere_and_nothing_stored(self):
        self.keys(Keys.SPACE)
        self.wait_active("SF")
        self.keys(Keys.TAB, Keys.SPACE)
        self.new_problem(1)
        self.assertEqual(self.d.get_cookies(), [])
        self.assertEqual(self.js("return [document.cookie, localStorage.length, sessionStorage.length]"), ["", 0, 0])
        resources = self.js("return performance.getEntriesByType('resource').map(e => e.name)")
        if ARGS.site:
            self.assertTrue(all(r.startswith(self.url) for r in resources), resources)
            self.assertTrue(all(code in ("200", "304") for _, _, code in self.requests), self.requests)
            for path in ("/jiajian.wasm", "/fonts/li.woff2", "/fonts/song.woff2", "/fonts/hei.woff2"):
                self.assertIn(path, [p for _, p, _ in self.requests])
        else:
            self.assertEqual([r for r in resources if not r.startswith("data:")], [])
        self.assertEqual([e for e in self.d.get_log("browser") if e["level"] == "SEVERE"], [])


def main():
    global ARGS
    ARGS, rest = browser.page_arguments("assets")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
