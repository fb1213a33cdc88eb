#include "practice.h"

#include "conversions.h"
#include "random.h"

namespace jiajian {
namespace {

// Int(Rnd * 21) in single precision: a whole number from 0 to 20.
Value DrawNumber(RandomSource& random) {
    return WholePart(Value::Single(random.Next()) * Value::Single(21.0f));
}

}  // namespace

bool AnyProblemSet(const PracticeState& state) { return state.cz > Value::Int16(0); }

void NewProblem(PracticeState& state, PracticeView& view, RandomSource& random) {
    view.SetText(ViewText::Feedback, "");
    state.cz = state.cz + Value::Int16(1);
    state.rightCounted = false;
    view.SetText(ViewText::ProblemNumber,
                 (Value::Text("第") + Value::Text(NumberToSignedText(state.cz)) + Value::Text("题")).text());
    view.SetText(ViewText::Answer, "");

    random.Reseed();
    // Both numbers are drawn again on every pass, so every ordered pair with a
    // sum of at most twenty stays equally likely before the exchange.
    state.a = DrawNumber(random);
    state.b = DrawNumber(random);
    while (state.a + state.b > Value::Int16(20)) {
        state.a = DrawNumber(random);
        state.b = DrawNumber(random);
    }
    // The larger number comes first, so no difference is negative.
    if (state.a < state.b) {
        state.d = state.a;
        state.a = state.b;
        state.b = state.d;
    }
    view.SetText(ViewText::FirstNumber, ValueToText(state.a));
    view.SetText(ViewText::SecondNumber, ValueToText(state.b));
    view.FocusAnswer();

    // The sign is drawn after the pair, so a subtraction too has a sum of at
    // most twenty.
    state.i = Value::Single(random.Next());
    view.SetText(ViewText::Sign, state.i < Value::Double(0.5) ? kPlus : kMinus);
}

void CheckAnswer(PracticeState& state, PracticeView& view) {
    // Before the first problem there is nothing to judge.
    if (!AnyProblemSet(state)) return;

    state.c = Value::Double(TextToNumber(view.Text(ViewText::Answer)));
    const std::string sign = view.Text(ViewText::Sign);
    const bool plusRight = sign == kPlus && state.a + state.b == state.c;
    const bool minusRight = sign == kMinus && state.a - state.b == state.c;
    if (plusRight || minusRight) {
        view.SetText(ViewText::Feedback, kPraise);
        // Pressing 确定 again on a problem already answered right praises
        // again but counts nothing, so c1 never passes cz.
        if (!state.rightCounted) {
            ++state.c1;
            state.rightCounted = true;
        }
    } else {
        view.SetText(ViewText::Feedback, kEncouragement);
        view.SetText(ViewText::Answer, "");
        view.FocusAnswer();
    }
}

}  // namespace jiajian
