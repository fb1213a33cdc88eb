// Fuzz target: the drill as a state machine.
//
// The input is read as a run of what the pupil and the program can do to the
// practice window: 出题 (with draws taken from the input, or the program's own
// clock-seeded source on a clock the input sets), 确定, typing into the answer
// box, and editing the sign and number boxes. After every step the state, the
// view and the report are held against a small model kept here.

#include "conversions.h"
#include "fuzz_check.h"
#include "memory_view.h"
#include "practice.h"
#include "random.h"
#include "reference_number.h"
#include "report.h"
#include "value.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace jiajian;
using jiajian::fuzz::InputBytes;
using jiajian::fuzz::ReferenceNumber;
using jiajian::fuzz::SameNumber;
using jiajian::fuzz::Shown;

// Draws read from the input, three bytes each, as k / 2^24 like the program's
// own source; an input that runs out draws 0, so every 出题 ends.
class InputRandom final : public RandomSource {
public:
    explicit InputRandom(InputBytes& in) : m_in(in) {}
    void Reseed() override {}
    float Next() override {
        std::uint32_t k = m_in.Byte();
        k = (k << 8) | m_in.Byte();
        k = (k << 8) | m_in.Byte();
        return static_cast<float>(k) * 0x1p-24f;
    }

private:
    InputBytes& m_in;
};

// Passes draws on and holds each to the promise of RandomSource: 0 <= x < 1.
class CheckedRandom final : public RandomSource {
public:
    explicit CheckedRandom(RandomSource& inner) : m_inner(inner) {}
    void Reseed() override { m_inner.Reseed(); }
    float Next() override {
        const float x = m_inner.Next();
        FUZZ_CHECK(x >= 0.0f && x < 1.0f, "a draw of " + Shown(static_cast<double>(x)));
        return x;
    }

private:
    RandomSource& m_inner;
};

// What the drill must agree with, kept apart from its own state.
struct Model {
    double problems = 0;  // cz
    std::int64_t right = 0;  // c1
    bool rightThisProblem = false;
    bool problemSet = false;
    double a = 0, b = 0;
};

std::string Whole(double v) { return std::to_string(static_cast<std::int64_t>(v)); }

std::string Describe(const PracticeState& s, const MemoryView& v) {
    return "  a=" + Shown(s.a.toDouble()) + " b=" + Shown(s.b.toDouble()) + " cz=" + Shown(s.cz.toDouble()) +
           " c1=" + std::to_string(s.c1) + "\n  sign=" + Shown(v.Text(ViewText::Sign)) +
           " answer=" + Shown(v.Text(ViewText::Answer)) + " feedback=" + Shown(v.Text(ViewText::Feedback)) +
           " label=" + Shown(v.Text(ViewText::ProblemNumber));
}

// The counts a report was last checked for. BuildReport reads the counts
// alone, so it is checked again whenever they (or the count's kind) change.
struct Counts {
    Value::Kind kind;
    double problems;
    std::int64_t right;
    bool operator==(const Counts&) const = default;
};

// What holds after every step. The descriptions are written only for a
// failure: building them on every step took most of the target's time.
void CheckAlways(const PracticeState& s, const MemoryView& v, const Model& m, std::optional<Counts>& reported) {
    const auto state = [&] { return Describe(s, v); };
    FUZZ_CHECK(s.cz.toDouble() == m.problems, "problems counted wrong (model " + Shown(m.problems) + ")\n" + state());
    FUZZ_CHECK(s.c1 == m.right, "right answers counted wrong (model " + std::to_string(m.right) + ")\n" + state());
    FUZZ_CHECK(s.c1 >= 0 && static_cast<double>(s.c1) <= s.cz.toDouble(), "c1 outside 0..cz\n" + state());
    if (m.problemSet) {
        FUZZ_CHECK(s.a.toDouble() == m.a && s.b.toDouble() == m.b, "the problem changed outside 出题\n" + state());
    }
    const std::string feedback = v.Text(ViewText::Feedback);
    FUZZ_CHECK(feedback.empty() || feedback == kPraise || feedback == kEncouragement,
               "feedback of neither kind\n" + state());

    const Counts counts{s.cz.kind(), s.cz.toDouble(), s.c1};
    if (reported == counts) return;
    reported = counts;
    const ScoreReport r = BuildReport(s.cz, s.c1);
    const auto report = [&] {
        return "report total=" + Shown(r.total.toDouble()) + " right=" + Shown(r.right.toDouble()) +
               " wrong=" + Shown(r.wrong.toDouble()) + " score=" + std::to_string(r.score) + "\n" + state();
    };
    if (m.problems > 0) {
        const auto total = static_cast<std::int64_t>(m.problems);
        FUZZ_CHECK(r.total.toDouble() == m.problems && r.right.toDouble() == static_cast<double>(m.right), report());
        FUZZ_CHECK(r.wrong.toDouble() == static_cast<double>(total - m.right), report());
        FUZZ_CHECK(r.score >= 0 && r.score <= 100, report());
        FUZZ_CHECK(r.score == 100 * m.right / total, report());  // whole percentage, rounded down
    } else {
        FUZZ_CHECK(r.score == 0, report());
    }
}

void Ask(PracticeState& s, MemoryView& v, Model& m, RandomSource& random) {
    const std::size_t focusBefore = v.focusRequests();
    CheckedRandom checked(random);
    NewProblem(s, v, checked);
    m.problems += 1;
    m.rightThisProblem = false;
    m.problemSet = true;
    m.a = s.a.toDouble();
    m.b = s.b.toDouble();

    const auto state = [&] { return Describe(s, v); };
    FUZZ_CHECK(m.a == std::floor(m.a) && m.b == std::floor(m.b), "numbers not whole\n" + state());
    FUZZ_CHECK(m.b >= 0 && m.a >= m.b && m.a + m.b <= 20, "numbers outside 0 <= b <= a, a + b <= 20\n" + state());
    const std::string sign = v.Text(ViewText::Sign);
    FUZZ_CHECK(sign == kPlus || sign == kMinus, "sign neither + nor -\n" + state());
    FUZZ_CHECK(v.Text(ViewText::Answer).empty() && v.Text(ViewText::Feedback).empty(),
               "answer or feedback left over\n" + state());
    FUZZ_CHECK(v.Text(ViewText::FirstNumber) == Whole(m.a) && v.Text(ViewText::SecondNumber) == Whole(m.b),
               "number boxes " + Shown(v.Text(ViewText::FirstNumber)) + ", " +
                   Shown(v.Text(ViewText::SecondNumber)) + "\n" + state());
    FUZZ_CHECK(v.Text(ViewText::ProblemNumber) == "第 " + Whole(m.problems) + "题", "problem label\n" + state());
    FUZZ_CHECK(v.focusRequests() > focusBefore, "focus not put in the answer box\n" + state());
}

void Check(PracticeState& s, MemoryView& v, Model& m) {
    const std::string answer = v.Text(ViewText::Answer);
    const std::string sign = v.Text(ViewText::Sign);
    const std::string feedbackBefore = v.Text(ViewText::Feedback);
    const std::size_t focusBefore = v.focusRequests();
    CheckAnswer(s, v);

    const auto state = [&] { return "answer was " + Shown(answer) + "\n" + Describe(s, v); };
    if (m.problems <= 0) {
        FUZZ_CHECK(v.Text(ViewText::Feedback) == feedbackBefore && v.Text(ViewText::Answer) == answer,
                   "确定 before any problem changed the window\n" + state());
        return;
    }
    const double read = ReferenceNumber(answer);
    FUZZ_CHECK(SameNumber(s.c.toDouble(), read), "answer read as " + Shown(s.c.toDouble()) + ", expected " +
                                                     Shown(read) + "\n" + state());
    const bool right = (sign == "+" && read == m.a + m.b) || (sign == "-" && read == m.a - m.b);
    if (right) {
        FUZZ_CHECK(v.Text(ViewText::Feedback) == kPraise, "a right answer not praised\n" + state());
        FUZZ_CHECK(v.Text(ViewText::Answer) == answer, "a right answer was cleared\n" + state());
        if (!m.rightThisProblem) ++m.right;
        m.rightThisProblem = true;
    } else {
        FUZZ_CHECK(v.Text(ViewText::Feedback) == kEncouragement, "a wrong answer not encouraged\n" + state());
        FUZZ_CHECK(v.Text(ViewText::Answer).empty(), "a wrong answer left in the box\n" + state());
        FUZZ_CHECK(v.focusRequests() > focusBefore, "focus not put back after a wrong answer\n" + state());
    }
}

std::string FullWidthDigits(const std::string& digits) {
    std::string out;
    for (const char c : digits) out += std::string("\xEF\xBC") + static_cast<char>(0x90 + (c - '0'));
    return out;
}

// The result of the problem on the screen (the sum when the sign is neither),
// written the way `style` says; most ways are right, some are near misses.
std::string AnswerText(const Model& m, const MemoryView& v, std::uint8_t style, std::uint8_t extra) {
    const double result = v.Text(ViewText::Sign) == kMinus ? m.a - m.b : m.a + m.b;
    const std::string r = Whole(result);
    switch (style % 16) {
    case 0: return r;
    case 1: return " " + r + "\t";
    case 2: return "\xE3\x80\x80" + FullWidthDigits(r);
    case 3: return "+" + r;
    case 4: return "\xEF\xBC\x8B" + r;
    case 5: return r + ".0";
    case 6: return r + "\xEF\xBC\x8E" "000";
    case 7: return r + "0e-1";
    case 8: return "0." + r + "e" + std::to_string(r.size());
    case 9: return "00" + r + "\xE4\xB8\xAA";  // "个"
    case 10: return r.size() > 1 ? r.substr(0, 1) + " " + r.substr(1) : r + "\r\n";
    case 11: return "-" + r;  // right only for 0
    case 12: return Whole(result + 1 + extra % 3);
    case 13: return Whole(result - 1);
    case 14: return r + ".5";
    default: return r + "." + std::string(extra % 40, '0') + "1";
    }
}

constexpr std::array<std::string_view, 8> kSigns = {
    "+", "-", "\xEF\xBC\x8B", "\xEF\xBC\x8D", " +", "- ", "", "\xC3\x97" /* × */};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputBytes in(data, size);
    PracticeState state;
    MemoryView view;
    Model model;
    std::optional<Counts> reported;
    InputRandom inputRandom(in);
    std::uint64_t clockNow = 0;              // what the clock reads, set by each 出题 on it
    std::optional<ClockRandom> clockRandom;  // made on first use: it reads the clock at once

    // Most runs start as the program does. Some start later in a run, as if
    // problems had been set and some answered right already: after up to a
    // thousand problems with any number right, or just short of where the
    // count of problems widens from 16 to 32 bits or from 32 bits to a double.
    const std::uint8_t start = in.Byte() % 8;
    if (start >= 5) {
        std::int64_t set = 0;
        if (start == 5) {
            set = 1 + ((in.Byte() << 8) | in.Byte()) % 1000;
            state.c1 = ((in.Byte() << 8) | in.Byte()) % (set + 1);
        } else {
            set = (start == 6 ? 32760 : 2147483640LL) + in.Byte() % 8;
            const std::uint8_t k = in.Byte();
            state.c1 = k % 2 ? set - k : k;
        }
        // The kind the count has after that many problems.
        state.cz = set <= INT16_MAX ? Value::Int16(static_cast<std::int16_t>(set))
                                    : Value::Int32(static_cast<std::int32_t>(set));
        model.problems = static_cast<double>(set);
        model.right = state.c1;
        Ask(state, view, model, inputRandom);
        CheckAlways(state, view, model, reported);
    }

    while (!in.empty()) {
        const std::uint8_t action = in.Byte();
        switch (action % 10) {
        case 0: Ask(state, view, model, inputRandom); break;
        case 1:
            clockNow = in.Word();
            if (!clockRandom) clockRandom.emplace([&clockNow] { return clockNow; });
            Ask(state, view, model, *clockRandom);
            break;
        case 2: Check(state, view, model); break;
        case 3:  // the pupil presses 确定 twice
            Check(state, view, model);
            Check(state, view, model);
            break;
        case 4: view.SetText(ViewText::Answer, in.Piece(48)); break;
        case 5: {
            const std::uint8_t style = in.Byte();
            view.SetText(ViewText::Answer, AnswerText(model, view, style, in.Byte()));
            break;
        }
        case 6: view.SetText(ViewText::Sign, kSigns[in.Byte() % kSigns.size()]); break;
        case 7: view.SetText(ViewText::Sign, in.Piece(6)); break;
        case 8: view.SetText(action & 0x80 ? ViewText::FirstNumber : ViewText::SecondNumber, in.Piece(12)); break;
        default:  // typing goes on at the end of what is in the answer box
            view.SetText(ViewText::Answer, view.Text(ViewText::Answer) + in.Piece(8));
            break;
        }
        CheckAlways(state, view, model, reported);
    }
    return 0;
}
