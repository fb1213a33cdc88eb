// The double-click guard fed with the timed events a window meets, each case
// a pupil's slip or a pupil's deliberate act: what acts and what is ignored.

#include "guard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace jiajian::rules {
namespace {

// What can happen to a window in a case. ActsOrIgnores turns each value into one call on the
// guard, so a new value needs a branch in its switch as well, or its steps would check nothing.
enum class Event {
    Appeared,
    ActivatedByPress,
    ActivatedOtherwise,
    PointerPress,
    CloseByPointer,
    CloseByKeyboard,
    CloseFromOutside,
    CloseOfUnknownSource,
    Key,
    HeldKey,  // an auto-repeat of a key held down
    ScreenReaderPress,
};

// One event at its time. The steps of a case go to the same guard in order, so each one meets the
// state that the earlier ones left.
struct Step {
    // Milliseconds on the clock of the case; the guard gets every time handed in, so the cases run
    // without waiting.
    Millis at;
    Event event;
    // What a press or a close request must come to; unused for the events
    // that only feed the guard.
    Verdict expected = Verdict::Act;
};

// A named run of steps on a fresh guard. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct GuardCase {
    const char* name;
    // The double-click interval, not the length of the guard, which is a quarter longer.
    Millis interval;
    std::vector<Step> steps;
};

// Google Test finds this overload through the argument's namespace and prints the name instead of
// the bytes of the struct.
void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.name; }

constexpr Verdict kAct = Verdict::Act;
constexpr Verdict kIgnore = Verdict::Ignore;

// The desktops' default interval: armed for 625 ms.
constexpr Millis kDefault = 500;

// The span is closed at its start and open at its end: with 500 ms it is 625 ms, so 624 is ignored
// and 625 acts; with 900 ms it ends at 1125. An activation that no press caused starts it anew:
// from 5000 it runs to 5625, so 5400 is ignored and 5700 acts.
const GuardCase kCases[] = {
    {"second_click_60ms_after_the_window_appeared", kDefault,
     {{0, Event::Appeared}, {60, Event::PointerPress, kIgnore}}},
    {"second_click_400ms_after", kDefault, {{0, Event::Appeared}, {400, Event::PointerPress, kIgnore}}},
    {"second_click_550ms_after_inside_the_added_quarter", kDefault,
     {{0, Event::Appeared}, {550, Event::PointerPress, kIgnore}}},
    {"click_just_before_the_guard_ends", kDefault, {{0, Event::Appeared}, {624, Event::PointerPress, kIgnore}}},
    {"click_as_the_guard_ends", kDefault, {{0, Event::Appeared}, {625, Event::PointerPress, kAct}}},
    {"click_after_the_guard", kDefault, {{0, Event::Appeared}, {700, Event::PointerPress, kAct}}},
    {"a_press_stamped_before_the_window_appeared", kDefault,
     {{100, Event::Appeared}, {90, Event::PointerPress, kIgnore}}},
    {"the_guard_follows_the_system_interval", 900,
     {{0, Event::Appeared}, {1100, Event::PointerPress, kIgnore}, {1125, Event::PointerPress, kAct}}},
    {"no_interval_no_guard", 0, {{0, Event::Appeared}, {0, Event::PointerPress, kAct}}},
    {"the_window_above_closed", kDefault,
     {{0, Event::Appeared},
      {5000, Event::ActivatedOtherwise},
      {5060, Event::PointerPress, kIgnore},
      {5400, Event::CloseByPointer, kIgnore},
      {5700, Event::PointerPress, kAct}}},
    {"one_click_on_an_inactive_window", kDefault,
     {{0, Event::Appeared}, {5000, Event::ActivatedByPress}, {5000, Event::PointerPress, kAct}}},
    {"one_click_on_an_inactive_windows_close_box", kDefault,
     {{0, Event::Appeared}, {5000, Event::ActivatedByPress}, {5120, Event::CloseByPointer, kAct}}},
    {"a_press_that_activates_a_window_that_has_just_appeared", kDefault,
     {{0, Event::Appeared}, {300, Event::ActivatedByPress}, {300, Event::PointerPress, kIgnore}}},
    {"double_click_on_the_close_box_of_the_window_above", kDefault,
     {{0, Event::Appeared},
      {5000, Event::ActivatedOtherwise},
      {5060, Event::CloseByPointer, kIgnore},
      {5400, Event::CloseOfUnknownSource, kIgnore},
      {5550, Event::CloseByPointer, kIgnore},
      {5700, Event::CloseOfUnknownSource, kAct}}},
    {"keys_and_closes_from_outside_act_at_once", kDefault,
     {{0, Event::Appeared},
      {10, Event::Key, kAct},
      {20, Event::CloseByKeyboard, kAct},
      {30, Event::CloseFromOutside, kAct},
      {40, Event::ScreenReaderPress, kAct}}},
    {"a_held_key_presses_once", kDefault,
     {{0, Event::Appeared},
      {1000, Event::Key, kAct},
      {1500, Event::HeldKey, kIgnore},
      {1533, Event::HeldKey, kIgnore},
      {1566, Event::HeldKey, kIgnore}}},
    {"shown_again_arms_again", kDefault,
     {{0, Event::Appeared},
      {3000, Event::PointerPress, kAct},
      {4000, Event::Appeared},
      {4100, Event::PointerPress, kIgnore}}},
};

class Guard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Guard, ActsOrIgnores) {
    // A new guard for each case, so no armed span carries over from one case to the next.
    DoubleClickGuard guard(GetParam().interval);
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("at " + std::to_string(step.at) + " ms");
        switch (step.event) {
        // Arms on every call, not just the first: shown again at 4000, the window ignores a press
        // at 4100.
        case Event::Appeared: guard.Appeared(step.at); break;
        // A press that activates the window starts no new span, so at 5000 the same click still
        // acts. It does not end a running one either: at 300 after appearing the press is ignored.
        case Event::ActivatedByPress: guard.Activated(step.at, Activation::PressOnWindow); break;
        case Event::ActivatedOtherwise: guard.Activated(step.at, Activation::Other); break;
        // A press stamped before the window appeared, 90 against 100, has to be ignored too,
        // although its elapsed time is negative.
        case Event::PointerPress: EXPECT_EQ(guard.PointerPress(step.at), step.expected); break;
        case Event::CloseByPointer:
            EXPECT_EQ(guard.CloseRequest(step.at, CloseSource::Pointer), step.expected);
            break;
        // Closing by keyboard, like closing from outside, acts even while the guard is armed, here
        // 20 ms after the window appeared.
        case Event::CloseByKeyboard:
            EXPECT_EQ(guard.CloseRequest(step.at, CloseSource::Keyboard), step.expected);
            break;
        case Event::CloseFromOutside:
            EXPECT_EQ(guard.CloseRequest(step.at, CloseSource::Outside), step.expected);
            break;
        // A close of unknown source is held back like one by pointer: ignored at 5400 and let
        // through at 5700, with the span ending at 5625.
        case Event::CloseOfUnknownSource:
            EXPECT_EQ(guard.CloseRequest(step.at, CloseSource::Unknown), step.expected);
            break;
        // Called on the class without a time: the verdict on a key depends only on whether it is
        // an auto-repeat, never on the armed span.
        case Event::Key: EXPECT_EQ(DoubleClickGuard::KeyPress(false), step.expected); break;
        case Event::HeldKey: EXPECT_EQ(DoubleClickGuard::KeyPress(true), step.expected); break;
        case Event::ScreenReaderPress: EXPECT_EQ(DoubleClickGuard::AssistivePress(), step.expected); break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Guard, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// The quarter is added to the interval, 400 + 100 = 500, and a negative interval gives no span
// rather than a negative one.
TEST(GuardSpan, IsTheIntervalAndAQuarter) {
    EXPECT_EQ(GuardSpan(500), 625);
    EXPECT_EQ(GuardSpan(400), 500);
    EXPECT_EQ(GuardSpan(0), 0);
    EXPECT_EQ(GuardSpan(-1), 0);
    EXPECT_EQ(kPageDoubleClickInterval, 500);
}

TEST(GuardSpan, FollowsANewInterval) {
    DoubleClickGuard guard(500);
    guard.Appeared(0);
    // The new interval applies to the span already running: 200 gives 250 ms from time 0, so 249
    // is ignored and 250 acts. With the old 625 ms both presses would be ignored.
    guard.SetInterval(200);
    EXPECT_EQ(guard.PointerPress(249), Verdict::Ignore);
    EXPECT_EQ(guard.PointerPress(250), Verdict::Act);
}

TEST(GuardSpan, NothingIsHeldBeforeTheWindowAppears) {
    // Never having appeared must differ from having appeared at time 0, which would ignore both
    // requests below. The const object also holds the queries to leaving the guard unchanged.
    const DoubleClickGuard guard(500);
    EXPECT_FALSE(guard.Armed(0));
    EXPECT_EQ(guard.PointerPress(0), Verdict::Act);
    EXPECT_EQ(guard.CloseRequest(0, CloseSource::Pointer), Verdict::Act);
}

}  // namespace
}  // namespace jiajian::rules
