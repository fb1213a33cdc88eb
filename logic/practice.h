#pragma once

// The drill logic, free of any window system. PracticeState holds one run;
// NewProblem and CheckAnswer change it and write what the pupil sees through
// a PracticeView; BuildReport turns the two counters into the results
// window's lines and rating. The random source is a parameter, so a test can
// script every draw.

#include "value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace jiajian {

class RandomSource;

// Everything one run knows about the drill. The eight fields are the practice
// window's public state, in their order of declaration.
struct PracticeState {
    Value a;   // first number of the current problem: whole, 0..20, never below b
    Value b;   // second number of the current problem: whole, 0..20
    Value c;   // the answer as read by the last check
    Value i;   // the draw that chose the current sign
    Value d;   // scratch for exchanging a and b
    Value cz;  // problems set in this run
    // Checks that found the answer right, each problem counted at most once;
    // 64 bits, so no run can overflow it.
    std::int64_t c1 = 0;
    // Whether the current problem's right answer has been counted in c1.
    bool rightCounted = false;
};

// The texts of the practice window that the drill reads and writes.
enum class ViewText { Sign, Feedback, ProblemNumber, FirstNumber, SecondNumber, Answer };

// The drill writes what the pupil sees through this interface; the practice
// window implements it over its controls, tests over plain strings.
class PracticeView {
public:
    virtual ~PracticeView() = default;
    virtual std::string Text(ViewText which) const = 0;
    virtual void SetText(ViewText which, std::string_view text) = 0;
    // Moves the input focus into the answer box.
    virtual void FocusAnswer() = 0;
};

inline constexpr std::string_view kPlus = "+";
inline constexpr std::string_view kMinus = "-";
inline constexpr std::string_view kPraise = "您真棒!请继续出题";
inline constexpr std::string_view kEncouragement = "没关系,请再试试!";

// Whether 出题 has set at least one problem in this run (cz > 0, an empty cz
// counting as 0): only then is there an answer to judge and a report to show.
bool AnyProblemSet(const PracticeState& state);

// Sets a new problem: counts it, labels it, draws two numbers with a sum of at
// most twenty (the larger first) and a sign, and leaves the focus in the
// answer box.
void NewProblem(PracticeState& state, PracticeView& view, RandomSource& random);

// Judges the answer box against the current problem, praises or encourages,
// and counts a problem's right answer once.
void CheckAnswer(PracticeState& state, PracticeView& view);

}  // namespace jiajian
