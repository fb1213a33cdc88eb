// The results window: the report written on its surface and kept across a
// repaint, a further report on each activation, the sky over the grey, and
// its two buttons; and the run's state outliving the practice window.

#include "binding.h"
#include "images.h"
#include "practice_window.h"
#include "report.h"
#include "results_window.h"
#include "text.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

namespace jiajian::win32 {
namespace {

using namespace testing;

constexpr forms::Rgb kBlack{0, 0, 0};
// Small letters are smoothed: a pixel this close to black is ink.
constexpr int kInk = 100;

// A device context from GetDC starts with the system font, so the window's own font has to be
// selected before measuring. The old font goes back before the release. Eight of these heights
// span one report in the tests below.
int LineHeight(const cj& results) {
    HDC dc = GetDC(results.hwnd());
    HGDIOBJ old = SelectObject(dc, results.DefaultFont());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(results.hwnd(), dc);
    return metrics.tmHeight;
}

std::vector<std::wstring> Widened(const ScoreReport& report) {
    std::vector<std::wstring> lines;
    for (const std::string& line : report.lines) lines.push_back(Widen(line));
    return lines;
}

class Results : public ::testing::Test {
protected:
    // Two problems of three draws each, two numbers and then 0.1. The first shows 9 and 4, and
    // because 13 is praised as its answer further down, its third draw must give an addition. A
    // test that asks for more than two problems needs a longer script.
    std::unique_ptr<Program> program = ScriptedProgram({DrawOf(9), DrawOf(4), 0.1f, DrawOf(3), DrawOf(2), 0.1f});

    // The counters go into the state before the window opens, because a report is built from the
    // values it finds at that moment. Settling lets the activation messages run before a test
    // looks at the lines.
    cj& OpenAfter(int problems, int right) {
        program->state.cz = Value::Int16(static_cast<std::int16_t>(problems));
        program->state.c1 = right;
        cj& results = program->OpenResults();
        Settle(*program);
        return results;
    }
};

TEST_F(Results, fiveRightOfFiveWriteTheFullReportAndTheTopRating) {
    cj& results = OpenAfter(5, 5);
    const ScoreReport report = BuildReport(program->state.cz, 5);
    EXPECT_EQ(results.WrittenLines(), Widened(report));
    EXPECT_EQ(Narrow(WindowText(results.Label1)), std::string(kRatingFull));
    EXPECT_EQ(GetFocus(), results.Command1);
    // A screen reader reads the report as text, as the window rules speak
    // it: no row of hyphens.
    std::wstring spoken;
    // Each spoken line, the last included, ends in a carriage return and line feed, so the
    // expected text is built the same way for an exact comparison.
    for (const std::string& line : rules::SpokenReportLines(report)) spoken += Widen(line) + L"\r\n";
    EXPECT_EQ(WindowText(results.Report), spoken);
    EXPECT_EQ(WindowText(results.Report).find(L"---"), std::wstring::npos);
}

TEST_F(Results, theWrittenLinesSurviveARepaint) {
    cj& results = OpenAfter(4, 3);
    const RECT lines{0, 0, 200, 8 * LineHeight(results)};
    const Picture first = Capture(*program, results.hwnd());
    // The repaint check compares two counts, and a blank surface would pass it with 0 equal to 0.
    // Requiring more than 100 ink pixels first rules that out.
    const int ink = first.Count(lines, kBlack, kInk);
    EXPECT_GT(ink, 100);
    // Invalidating with erase wipes the surface, so the lines can only reappear if the window
    // draws them again. RDW_UPDATENOW has that done before the call returns.
    RedrawWindow(results.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const Picture again = Capture(*program, results.hwnd());
    EXPECT_EQ(again.Count(lines, kBlack, kInk), ink);
}

TEST_F(Results, eachActivationWritesAFurtherReportBelowWithTheCountersOfThatMoment) {
    cj& results = OpenAfter(2, 1);
    // The counters change between the two reports. The first must keep 2 and 1 while the second
    // shows 3 and 3, giving sixteen lines in order and a rating for the later values.
    program->state.cz = Value::Int16(3);
    program->state.c1 = 3;
    SendMessageW(results.hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    std::vector<std::wstring> expected = Widened(BuildReport(Value::Int16(2), 1));
    for (const std::wstring& line : Widened(BuildReport(Value::Int16(3), 3))) expected.push_back(line);
    EXPECT_EQ(results.WrittenLines(), expected);
    EXPECT_EQ(Narrow(WindowText(results.Label1)), std::string(kRatingFull));

    // The second report is drawn below the first, not over it.
    const Picture shot = Capture(*program, results.hwnd());
    const int line = LineHeight(results);
    const RECT first{0, 0, 200, 8 * line};
    const RECT below{0, 8 * line, 200, 16 * line};
    // The reports hold different figures, so their ink differs and only half of the first is asked
    // for. A second report drawn over the first would leave this lower band without its letters.
    EXPECT_GT(shot.Count(below, kBlack, kInk), shot.Count(first, kBlack, kInk) / 2);
}

TEST_F(Results, theSkyIsDrawnUnscaledFromTheTopLeftCornerOverGrey) {
    cj& results = OpenAfter(1, 1);
    // Larger than the picture, so the grey shows beyond it.
    SetWindowPos(results.hwnd(), nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    Settle(*program);
    const Picture shot = Capture(*program, results.hwnd());
    // Picture::at does no bounds check, so the shot must be larger than the sky before the points
    // just beyond its edges are read.
    ASSERT_GT(shot.width, kSky.width);
    ASSERT_GT(shot.height, kSky.height);
    auto sky = [](int x, int y) { return kSky.palette[kSky.pixels[y * kSky.width + x]]; };
    // At 96 dpi the designed client area is 6420 / 15 = 428 by 4725 / 15 = 315 pixels, so 427,314
    // is its last pixel. The two points after it come into view only through the enlargement. The
    // points also keep clear of the buttons and the rating label.
    for (const POINT p : {POINT{420, 10}, POINT{400, 100}, POINT{20, 250}, POINT{427, 314}, POINT{639, 479},
                          POINT{600, 400}}) {
        EXPECT_EQ(shot.at(p.x, p.y), sky(p.x, p.y)) << p.x << "," << p.y;
    }
    EXPECT_EQ(shot.at(kSky.width + 5, 10), Packed(forms::Results().background));
    EXPECT_EQ(shot.at(10, kSky.height + 5), Packed(forms::Results().background));
}

// Plays one whole round: draw 9 and 4, answer 13, judge, leave for the results, and come back. The
// texts, the praise and the count must all be what they were before the results opened.
TEST_F(Results, goOnClosesTheWindowAndThePracticeWindowIsActiveAgainAsItWas) {
    SF& sf = program->OpenPractice();
    SendMessageW(sf.Command1, BM_CLICK, 0, 0);
    SetWindowTextW(sf.Text3, L"13");
    SendMessageW(sf.Command2, BM_CLICK, 0, 0);
    SendMessageW(sf.Command3, BM_CLICK, 0, 0);
    Settle(*program);
    cj* results = program->Results();
    ASSERT_NE(results, nullptr);
    SendMessageW(results->Command1, BM_CLICK, 0, 0);
    Settle(*program);
    EXPECT_EQ(program->Results(), nullptr);
    EXPECT_FALSE(program->Ended());
    EXPECT_EQ(GetActiveWindow(), sf.hwnd());
    EXPECT_EQ(WindowText(sf.Text1), L"9");
    EXPECT_EQ(WindowText(sf.Text3), L"13");
    EXPECT_EQ(sf.Text(ViewText::Feedback), std::string(kPraise));
    EXPECT_EQ(program->state.c1, 1);
}

// The practice window is opened as well, so that quitting has to close both windows and not just
// the one whose button was pressed.
TEST_F(Results, quitEndsTheProgram) {
    program->OpenPractice();
    cj& results = OpenAfter(1, 0);
    SendMessageW(results.Command2, BM_CLICK, 0, 0);
    Settle(*program);
    EXPECT_TRUE(program->Ended());
    EXPECT_EQ(program->Practice(), nullptr);
    EXPECT_EQ(program->Results(), nullptr);
}

TEST_F(Results, closingThePracticeWindowLeavesTheResultsOpenWithTheRunsCounters) {
    SF& sf = program->OpenPractice();
    SendMessageW(sf.Command1, BM_CLICK, 0, 0);
    SendMessageW(sf.Command1, BM_CLICK, 0, 0);
    SendMessageW(sf.Command3, BM_CLICK, 0, 0);
    Settle(*program);
    cj* results = program->Results();
    ASSERT_NE(results, nullptr);
    // The handle is copied now because the results object is gone once its window closes. The last
    // check needs something it can still ask about.
    HWND resultsWindow = results->hwnd();

    SendMessageW(sf.hwnd(), WM_CLOSE, 0, 0);
    Settle(*program);
    EXPECT_EQ(program->Practice(), nullptr);
    ASSERT_EQ(program->Results(), results);
    EXPECT_TRUE(IsWindow(resultsWindow));
    EXPECT_FALSE(program->Ended());

    // Every report, the one written when cj became active as SF went
    // included, counts the run as it was.
    SendMessageW(resultsWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    const std::vector<std::wstring>& lines = results->WrittenLines();
    // At least two reports are there, one from opening and one from the message just sent. How
    // many more activations the system adds is left open, so only a multiple of eight is required.
    ASSERT_GE(lines.size(), 16u);
    ASSERT_EQ(lines.size() % 8, 0u);
    const std::vector<std::wstring> report = Widened(BuildReport(Value::Int16(2), 0));
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], report[i % 8]) << "line " << i;

    // 继续做题 leaves no window open, so the program ends.
    SendMessageW(results->Command1, BM_CLICK, 0, 0);
    Settle(*program);
    EXPECT_TRUE(program->Ended());
    EXPECT_FALSE(IsWindow(resultsWindow));
}

}  // namespace
}  // namespace jiajian::win32
