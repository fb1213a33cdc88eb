#!/usr/bin/python3
"""The page on phones, tablets and a zoomed Chromebook, in headless Chromium.

usage: devices_test.py (--site DIR | --single FILE) --scratch DIR [unittest arguments]

Each device is Chromium's device emulation: a CSS viewport and a device
scale factor (Emulation.setDeviceMetricsOverride, mobile for a touch screen),
with touch on (Emulation.setTouchEmulationEnabled) and taps sent as touch
events (Input.dispatchTouchEvent), which reach the page as pointer events and
clicks as a finger's do. A touch keyboard is a viewport made shorter while the
screen stays as it was. The windows' designed rectangles come from
page_test.py, which checks them on a desk.
"""

import sys
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

import browser
import page_test
from page_test import ABOUT, ENCOURAGEMENT, PRACTICE, PRAISE, RESULTS, report

ARGS = None

# The touch screens: name, CSS viewport, device scale factor.
TOUCH = [
    ("phone", (375, 667), 2),
    ("phone_landscape", (667, 375), 2),
    ("tablet", (768, 1024), 2),
    ("tablet_landscape", (1024, 768), 2),
]
TABLETS = ("tablet", "tablet_landscape")
FINGER = 44  # CSS px: the least height a fingertip hits surely

CLIENT = (428, 315)  # a window's client area as designed, in CSS px at scale 1
WINDOWS = {"about": ABOUT, "SF": PRACTICE, "cj": RESULTS}

# After a window appears its controls take no press for this long (the
# double-click guard); a test's tap waits it out as a pupil's hand does.
GUARD_S = 0.7


class DeviceTest(browser.PageCase):
    """One Chromium for the class; each case sets its device and opens the page afresh."""

    # ---- the device --------------------------------------------------------

    def cdp(self, command, params):
        return self.driver.execute_cdp_cmd(command, params)

    def emulate(self, viewport, scale, touch, screen=None):
        """The device: its CSS viewport, its scale, touch or a mouse; screen
        is the whole screen's size where the viewport is less (a keyboard)."""
        width, height = viewport
        self.device = viewport
        screen = screen or viewport
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch,
            "screenWidth": screen[0], "screenHeight": screen[1]})
        self.cdp("Emulation.setTouchEmulationEnabled",
                 {"enabled": True, "maxTouchPoints": 5} if touch else {"enabled": False})

    def open_on(self, viewport, scale, touch=True):
        self.emulate(viewport, scale, touch)
        self.driver.get(self.url)
        browser.wait_ready(self.driver)

    # ---- what the pupil meets ------------------------------------------------

    def rect(self, selector):
        return self.js("const e = document.querySelector(arguments[0]);"
                       "if (!e) return null; const r = e.getBoundingClientRect();"
                       "return {x: r.x, y: r.y, right: r.right, bottom: r.bottom, width: r.width, height: r.height}",
                       selector)

    def first_problem_by_taps(self, viewport, scale):
        """The page on a touch screen, 继续 and 出题 tapped: the first problem
        set and the focus in the answer box."""
        self.open_on(viewport, scale)
        self.tap("about", "Command1")
        self.wait_active("SF")
        self.tap("SF", "Command1")
        self.wait(lambda: self.text("SF", "Label8") == "第 1题", "出题 did not set a problem")
        self.wait(lambda: self.focused() == "SF-Text3", "出题 did not put the focus in the answer box")

    def ended(self):
        return self.js("return !document.getElementById('ended').hidden")

    def wait(self, condition, message):
        browser.wait_until(self.driver, lambda d: condition(), timeout=5, message=message)

    def eventually(self, check, timeout=5):
        """check() once it passes: the page fits itself again when the
        browser's resize event arrives, a frame after the viewport changed."""
        end = time.monotonic() + timeout
        while True:
            try:
                return check()
            except AssertionError:
                if time.monotonic() > end:
                    raise
                time.sleep(0.02)

    def wait_active(self, window):
        self.wait(lambda: self.active_window() == window, f"{window} did not become the active window")

    def report_lines(self):
        return self.js("return [...document.querySelectorAll('#cj-report p')].map(p => p.textContent)")

    def problem(self):
        first, sign, second = int(self.text("SF", "Text1")), self.text("SF", "Label1"), int(self.text("SF", "Text2"))
        return first + second if sign == "+" else first - second

    def press(self, window, name):
        """As assistive technology presses a button: at once, with no pointer."""
        self.js("document.getElementById(arguments[0]).click()", f"{window}-{name}")

    def touch(self, kind, x=None, y=None):
        points = [] if x is None else [{"x": x, "y": y, "id": 0}]
        self.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap_at(self, x, y):
        self.touch("touchStart", x, y)
        self.touch("touchEnd")

    def centre(self, selector):
        r = self.rect(selector)
        self.assertIsNotNone(r, selector)
        return r["x"] + r["width"] / 2, r["y"] + r["height"] / 2

    def tap(self, window, name, wait_guard=True):
        """A finger on the middle of a control, once the window has been open a while."""
        if wait_guard:
            time.sleep(GUARD_S)
        self.tap_at(*self.centre(f"#{window}-{name}"))

    def type_on_touch_keyboard(self, text):
        self.cdp("Input.insertText", {"text": text})

    def viewport(self):
        return self.js("const v = visualViewport; return {width: innerWidth, height: innerHeight,"
                       " scrollWidth: document.documentElement.scrollWidth, scale: v.scale,"
                       " visual: {x: v.offsetLeft, y: v.offsetTop, right: v.offsetLeft + v.width,"
                       " bottom: v.offsetTop + v.height},"
                       " taskbar: document.getElementById('taskbar').getBoundingClientRect().top}")

    def uncovered(self, selector):
        """Whether a finger on the middle of the element meets the element itself."""
        x, y = self.centre(selector)
        return self.js("const e = document.querySelector(arguments[0]), hit = document.elementFromPoint(arguments[1], arguments[2]);"
                       "return !!hit && (hit === e || e.contains(hit))", selector, x, y)

    # ---- checks --------------------------------------------------------------

    def assert_no_sideways_scroll(self):
        """Laid out for the device's width (a browser widens its layout to a
        wider page and zooms out), with nothing beyond it."""
        v = self.viewport()
        self.assertEqual(v["width"], self.device[0], "the page is laid out wider than the screen")
        self.assertEqual(v["scale"], 1)
        self.assertLessEqual(v["scrollWidth"], v["width"], "the page scrolls sideways")

    def assert_inside(self, r, box, what):
        eps = 0.01
        self.assertTrue(r["x"] >= box["x"] - eps and r["y"] >= box["y"] - eps and
                        r["right"] <= box["right"] + eps and r["bottom"] <= box["bottom"] + eps,
                        f"{what} {r} is not inside {box}")

    def assert_window_on_screen(self, window):
        """The window whole inside the viewport and above the taskbar, its
        buttons and boxes under nothing else."""
        v = self.viewport()
        screen = {"x": 0, "y": 0, "right": self.device[0], "bottom": min(v["taskbar"], self.device[1])}
        self.assert_inside(self.rect(f"#{window}"), screen, f"the window {window}")
        self.assert_no_sideways_scroll()
        for selector in self.js("return [...document.querySelectorAll(arguments[0])].map(e => '#' + e.id)",
                                f"#{window} .client > button, #{window} .client > input"):
            self.assertTrue(self.uncovered(selector), f"{selector} is covered")

    def assert_proportions(self, window):
        """The window as designed, at one scale: each control where the forms
        put it in its client area."""
        client = self.rect(f"#{window} .client")
        k = client["width"] / CLIENT[0]
        self.assertAlmostEqual(client["height"], CLIENT[1] * k, delta=0.5)
        for name, (left, top, width, height), *_ in WINDOWS[window]:
            r = self.rect(f"#{window}-{name}")
            want = page_test.px(left, top, width or 0, height or 0)
            self.assertAlmostEqual(r["x"], client["x"] + (want[0] - page_test.FRAME[0]) * k, delta=0.5, msg=name)
            self.assertAlmostEqual(r["y"], client["y"] + (want[1] - page_test.FRAME[1]) * k, delta=0.5, msg=name)
            if width is not None:
                self.assertAlmostEqual(r["width"], want[2] * k, delta=0.5, msg=name)
                self.assertAlmostEqual(r["height"], want[3] * k, delta=0.5, msg=name)
        return k

    def assert_finger_sized(self, selectors):
        heights = self.js("return [...document.querySelectorAll(arguments[0])].filter(e => e.offsetParent)"
                          ".map(e => [e.id || e.className || e.textContent, e.getBoundingClientRect().height])",
                          selectors)
        self.assertTrue(heights, selectors)
        for name, height in heights:
            self.assertGreaterEqual(height, FINGER, f"{name} is {height} CSS px high")


class Fit(DeviceTest):
    def test_each_window_whole_on_every_touch_screen(self):
        for name, viewport, scale in TOUCH:
            with self.subTest(device=name):
                self.open_on(viewport, scale)
                tablet = name in TABLETS
                self.assert_window_on_screen("about")
                k = self.assert_proportions("about")
                if tablet:
                    self.assert_finger_sized("#about button")
                self.press("about", "Command1")
                self.wait_active("SF")
                self.assert_window_on_screen("SF")
                self.assertEqual(self.assert_proportions("SF"), k, "every window at the same scale")
                if tablet:
                    self.assert_finger_sized("#SF button")
                self.press("SF", "Command1")
                self.press("SF", "Command3")
                self.wait_active("cj")
                self.assert_window_on_screen("cj")
                self.assert_proportions("cj")
                if tablet:
                    self.assert_finger_sized("#cj button, #taskbar button")
                # The window as large as fits: it fills the width or the height
                # above the taskbar.
                window, v = self.rect("#cj"), self.viewport()
                self.assertTrue(window["width"] > v["width"] - 2 or window["height"] > v["taskbar"] - 2,
                                f"{window} does not fill {v}")
                self.press("cj", "Command2")
                self.wait(self.ended, "退出 on 成绩 did not end the run")
                self.assert_inside(self.rect("#ended"), {"x": 0, "y": 0, "right": viewport[0], "bottom": v["taskbar"]},
                                   "the panel of the ended run")
                self.assert_no_sideways_scroll()
                if tablet:
                    self.assert_finger_sized("#ended button")

    def test_turning_the_screen_fits_the_open_windows_again(self):
        self.open_on((375, 667), 2)
        self.press("about", "Command1")
        self.wait_active("SF")
        for viewport in ((667, 375), (375, 667), (1024, 768)):
            with self.subTest(viewport=viewport):
                self.emulate(viewport, 2, True)
                self.eventually(lambda: self.assert_window_on_screen("SF"))
                self.assert_proportions("SF")


    def test_without_javascript_the_notice_fits_a_phone(self):
        self.emulate((375, 667), 2, True)
        self.cdp("Emulation.setScriptExecutionDisabled", {"value": True})
        try:
            self.driver.get(self.url)
            notice = self.rect(".notice")
            self.assertIsNotNone(notice, "no notice")
            self.assert_inside(notice, {"x": 0, "y": 0, "right": 375, "bottom": 667}, "the notice")
            self.assert_no_sideways_scroll()
        finally:
            self.cdp("Emulation.setScriptExecutionDisabled", {"value": False})


class Taps(DeviceTest):
    def test_a_whole_run_by_taps(self):
        for name, viewport, scale in TOUCH:
            with self.subTest(device=name):
                self.first_problem_by_taps(viewport, scale)
                answer = self.problem()
                self.type_on_touch_keyboard(str(answer + 1))
                self.tap("SF", "Command2", wait_guard=False)
                self.wait(lambda: self.text("SF", "Label7") == ENCOURAGEMENT, "a wrong answer was not judged")
                self.wait(lambda: self.focused() == "SF-Text3", "the focus did not go back into the answer box")
                self.type_on_touch_keyboard(str(answer))
                self.tap("SF", "Command2", wait_guard=False)
                self.wait(lambda: self.text("SF", "Label7") == PRAISE, "a right answer was not judged")
                self.tap("SF", "Command3", wait_guard=False)
                self.wait_active("cj")
                self.assertEqual(self.report_lines(), report(1, 1, 0, 100))
                self.tap("cj", "Command1")
                self.wait_active("SF")
                self.assertEqual(self.open_windows(), ["SF"])
                self.tap("SF", "Command3")
                self.wait_active("cj")
                self.tap("cj", "Command2")
                self.wait(self.ended, "退出 on 成绩 did not end the run")
                # The closed windows leave the page once the focus has moved on.
                self.wait(lambda: self.open_windows() == [], "the run's windows did not close")
                self.assertEqual(self.viewport()["scale"], 1, "a tap zoomed the page")

    def test_a_tap_on_a_close_box_closes_its_window(self):
        for name, viewport, scale in TOUCH:
            with self.subTest(device=name):
                self.open_on(viewport, scale)
                self.press("about", "Command1")
                self.wait_active("SF")
                self.press("SF", "Command1")
                self.press("SF", "Command3")
                self.wait_active("cj")
                time.sleep(GUARD_S)
                self.tap_at(*self.centre("#cj .close"))
                self.wait(lambda: self.open_windows() == ["SF"], "the close box did not close 成绩")


class DoubleTap(DeviceTest):
    def double_tap(self, selector, interval):
        x, y = self.centre(selector)
        self.tap_at(x, y)
        time.sleep(interval)
        self.tap_at(x, y)

    def test_a_double_tap_presses_nothing_on_the_next_window(self):
        for name, viewport, scale in TOUCH:
            with self.subTest(device=name):
                self.open_on(viewport, scale)
                for interval in (0.06, 0.3):
                    with self.subTest(interval=interval):
                        self.driver.get(self.url)
                        browser.wait_ready(self.driver)
                        time.sleep(GUARD_S)
                        # 继续 lies over 退出 of the practice window: were the
                        # second tap taken, it would end the run.
                        self.double_tap("#about-Command1", interval)
                        self.wait_active("SF")
                        time.sleep(0.1)
                        self.assertEqual(self.open_windows(), ["SF"])
                        self.assertFalse(self.ended(), "the second tap pressed 退出")
                        self.assertEqual(self.viewport()["scale"], 1, "the double tap zoomed the page")
                        # 退出 of the practice window lies over 退出 of 成绩.
                        self.press("SF", "Command1")
                        time.sleep(GUARD_S)
                        self.double_tap("#SF-Command3", interval)
                        self.wait_active("cj")
                        time.sleep(0.1)
                        self.assertEqual(self.open_windows(), ["SF", "cj"])
                        self.assertFalse(self.ended(), "the second tap pressed 退出 on 成绩")
                        self.assertEqual(self.viewport()["scale"], 1)


class Drag(DeviceTest):
    def drag_caption(self, window, dx, dy, steps=6):
        x, y = self.centre(f"#{window} .caption .title")
        self.touch("touchStart", x, y)
        for i in range(1, steps + 1):
            self.touch("touchMove", x + dx * i / steps, y + dy * i / steps)
        self.touch("touchEnd")

    def test_a_window_dragged_off_an_edge_stays_on_screen(self):
        for name, viewport, scale in TOUCH:
            with self.subTest(device=name):
                self.open_on(viewport, scale)
                self.press("about", "Command1")
                self.wait_active("SF")
                before = self.rect("#SF")
                self.drag_caption("SF", -viewport[0], 0)
                self.wait(lambda: self.rect("#SF")["x"] != before["x"] or before["x"] < 0.5, "the window did not move")
                moved = self.rect("#SF")
                self.assertAlmostEqual(moved["x"], 0, delta=0.5, msg="the window stops at the left edge")
                self.assertAlmostEqual(moved["y"], before["y"], delta=0.5)
                self.assert_window_on_screen("SF")
                # Down past the taskbar, then up past the top.
                self.drag_caption("SF", 0, viewport[1])
                self.assert_window_on_screen("SF")
                self.assertAlmostEqual(self.rect("#SF")["bottom"], self.viewport()["taskbar"], delta=0.5)
                self.drag_caption("SF", viewport[0], -viewport[1])
                self.assert_window_on_screen("SF")
                self.assertAlmostEqual(self.rect("#SF")["y"], 0, delta=0.5)
                self.assertAlmostEqual(self.rect("#SF")["right"], viewport[0], delta=0.5)
                # Turned, the moved window is still whole on the screen, and it
                # still works.
                self.emulate((viewport[1], viewport[0]), scale, True)
                self.eventually(lambda: self.assert_window_on_screen("SF"))
                self.tap("SF", "Command1", wait_guard=False)
                self.wait(lambda: self.text("SF", "Label8") == "第 1题", "出题 did not set a problem")


class Keyboard(DeviceTest):
    def test_the_problem_answer_box_and_ok_stay_above_a_touch_keyboard(self):
        for name, viewport, scale in TOUCH:
            with self.subTest(device=name):
                self.first_problem_by_taps(viewport, scale)
                # The keyboard takes the lower half of the screen.
                shown = (viewport[0], viewport[1] // 2)
                self.emulate(shown, scale, True, screen=viewport)
                self.wait(lambda: self.viewport()["height"] == shown[1], "the viewport did not shrink")
                in_view = ["#SF-Text1", "#SF-Label1", "#SF-Text2", "#SF-Label2", "#SF-Text3", "#SF-Command2"]

                def all_in_view():
                    v = self.viewport()
                    visual = {**v["visual"], "bottom": min(v["visual"]["bottom"], v["taskbar"] if self.js(
                        "return getComputedStyle(document.getElementById('taskbar')).visibility") == "visible"
                        else v["height"])}
                    for selector in in_view:
                        self.assert_inside(self.rect(selector), visual, selector)
                        self.assertTrue(self.uncovered(selector), f"{selector} is covered")
                    self.assert_no_sideways_scroll()

                self.eventually(all_in_view)
                self.assertEqual(self.focused(), "SF-Text3")
                answer = self.problem()
                self.type_on_touch_keyboard(str(answer + 1))
                self.tap("SF", "Command2", wait_guard=False)
                self.wait(lambda: self.text("SF", "Label7") == ENCOURAGEMENT, "确定 did not judge the answer")
                all_in_view()
                self.type_on_touch_keyboard(str(answer))
                self.tap("SF", "Command2", wait_guard=False)
                self.wait(lambda: self.text("SF", "Label7") == PRAISE, "确定 did not judge the answer")
                all_in_view()
                # The keyboard closed: the whole window again.
                self.emulate(viewport, scale, True)
                self.eventually(lambda: self.assert_window_on_screen("SF"))
                self.assertTrue(self.uncovered("#taskbar button"), "the taskbar is back")


class Zoom(DeviceTest):
    # A mouse and a small CSS viewport: a 1366 × 768 Chromebook at 200 %
    # zoom, a narrow browser window on a desk.
    SCREENS = [("chromebook_200", (683, 384), 2), ("narrow_window", (480, 560), 1)]

    def test_a_small_viewport_with_a_mouse_shows_the_windows_whole(self):
        for name, viewport, scale in self.SCREENS:
            with self.subTest(screen=name):
                self.open_on(viewport, scale, touch=False)
                self.assert_window_on_screen("about")
                self.assertLessEqual(self.rect("#about-Command1")["bottom"], self.viewport()["taskbar"],
                                     "继续 lies under the taskbar")
                self.assertLessEqual(self.assert_proportions("about"), 1, "a mouse needs no larger window")
                time.sleep(GUARD_S)
                ActionChains(self.driver).move_to_element(
                    self.driver.find_element(By.ID, "about-Command1")).click().perform()
                self.wait_active("SF")
                self.assert_window_on_screen("SF")
                self.press("SF", "Command1")
                self.press("SF", "Command3")
                self.wait_active("cj")
                self.assert_window_on_screen("cj")
                self.assert_proportions("cj")


def main():
    global ARGS
    ARGS, rest = browser.page_arguments()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
