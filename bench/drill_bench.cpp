// Timings of the drill's hot paths: setting a problem, checking an answer,
// building the report, and the conversions underneath them.
//
//   build/bench/bench/drill_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "conversions.h"
#include "memory_view.h"
#include "practice.h"
#include "random.h"
#include "report.h"
#include "value.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using jiajian::CheckAnswer;
using jiajian::ClockRandom;
using jiajian::MemoryView;
using jiajian::NewProblem;
using jiajian::PracticeState;
using jiajian::Value;
using jiajian::ViewText;

// With --benchmark_repetitions each benchmark reports, besides the mean,
// median and spread, the fastest and slowest repetition.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Slowest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

#define DRILL_BENCHMARK(fn) \
    BENCHMARK(fn)->ComputeStatistics("min", Fastest)->ComputeStatistics("max", Slowest)

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * 1024;

// Every view is made here. At -O3, g++ 12 inlines MemoryView's constructor
// into the caller and then warns of an overlapping memcpy in std::string's
// assignment that cannot happen (a -Wrestrict false positive of that
// compiler); keeping the constructor behind one call confines the silencing
// to this function.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
[[gnu::noinline]] MemoryView MakeView() { return MemoryView(); }
#pragma GCC diagnostic pop
#else
MemoryView MakeView() { return MemoryView(); }
#endif

// A run of a drill rarely passes a few hundred problems; the problem counter
// is started afresh this often so its text stays as short as a pupil sees it.
constexpr int kProblemsPerRun = 1000;

// ---------------------------------------------------------------------------
// Setting a problem

void SetProblems(benchmark::State& bench, ClockRandom& random) {
    MemoryView view = MakeView();
    PracticeState state;
    int problems = 0;
    for (auto _ : bench) {
        NewProblem(state, view, random);
        benchmark::DoNotOptimize(state.a);
        benchmark::DoNotOptimize(state.b);
        benchmark::DoNotOptimize(state.i);
        benchmark::ClobberMemory();
        if (++problems == kProblemsPerRun) {
            problems = 0;
            state.cz = Value();
        }
    }
}

// NewProblem exactly as the program calls it: the program's own clock-seeded
// source, reseeded from the system clock on every problem.
void BM_NewProblem_ClockRandom(benchmark::State& bench) {
    ClockRandom random;
    SetProblems(bench, random);
}
DRILL_BENCHMARK(BM_NewProblem_ClockRandom);

// The same with a counter for a clock, so the difference to the one above is
// the cost of reading the system clock.
void BM_NewProblem_CounterClock(benchmark::State& bench) {
    std::uint64_t tick = 0;
    ClockRandom random([&tick] { return ++tick; });
    SetProblems(bench, random);
}
DRILL_BENCHMARK(BM_NewProblem_CounterClock);

// The parts of a problem's randomness on their own.
void BM_ClockRandom_Reseed(benchmark::State& bench) {
    ClockRandom random;
    for (auto _ : bench) {
        random.Reseed();
        benchmark::ClobberMemory();
    }
}
DRILL_BENCHMARK(BM_ClockRandom_Reseed);

void BM_ClockRandom_Next(benchmark::State& bench) {
    ClockRandom random;
    for (auto _ : bench) {
        float v = random.Next();
        benchmark::DoNotOptimize(v);
    }
}
DRILL_BENCHMARK(BM_ClockRandom_Next);

void BM_SystemNanoseconds(benchmark::State& bench) {
    for (auto _ : bench) {
        std::uint64_t t = ClockRandom::SystemNanoseconds();
        benchmark::DoNotOptimize(t);
    }
}
DRILL_BENCHMARK(BM_SystemNanoseconds);

// ---------------------------------------------------------------------------
// Checking an answer

// A drill with one problem set, from a fixed clock so every run judges the
// same problem.
struct Drill {
    std::uint64_t tick = 0;
    ClockRandom random{[this] { return tick; }};
    MemoryView view = MakeView();
    PracticeState state;

    Drill() { NewProblem(state, view, random); }

    std::int64_t RightAnswer() const {
        const Value result = view.Text(ViewText::Sign) == jiajian::kPlus ? state.a + state.b
                                                                         : state.a - state.b;
        return static_cast<std::int64_t>(result.toDouble());
    }
    void Answer(std::string_view text) { view.SetText(ViewText::Answer, text); }
};

// The right answer as typed. A right answer stays in the box, so the same
// text is judged again on every iteration (and counted only the first time,
// as in the program).
void BM_CheckAnswer_Right(benchmark::State& bench) {
    Drill drill;
    drill.Answer(std::to_string(drill.RightAnswer()));
    for (auto _ : bench) {
        CheckAnswer(drill.state, drill.view);
        benchmark::DoNotOptimize(drill.state.c);
        benchmark::ClobberMemory();
    }
}
DRILL_BENCHMARK(BM_CheckAnswer_Right);

// A wrong answer empties the box, so it is typed again on every iteration and
// that typing is timed with the check; BM_CheckAnswer_WrongSetUpOnly times the
// typing alone, to subtract.
void BM_CheckAnswer_Wrong(benchmark::State& bench) {
    Drill drill;
    const std::string wrong = std::to_string(drill.RightAnswer() + 1);
    for (auto _ : bench) {
        drill.Answer(wrong);
        CheckAnswer(drill.state, drill.view);
        benchmark::DoNotOptimize(drill.state.c);
        benchmark::ClobberMemory();
    }
}
DRILL_BENCHMARK(BM_CheckAnswer_Wrong);

void BM_CheckAnswer_WrongSetUpOnly(benchmark::State& bench) {
    Drill drill;
    const std::string wrong = std::to_string(drill.RightAnswer() + 1);
    for (auto _ : bench) {
        drill.Answer(wrong);
        benchmark::ClobberMemory();
        drill.Answer("");
        benchmark::ClobberMemory();
    }
}
DRILL_BENCHMARK(BM_CheckAnswer_WrongSetUpOnly);

// Long answers. Filled to the length with leading zeros or leading blanks,
// they still read as the right answer, so they stay in the box and no set-up
// runs inside the timing.
enum Fill : std::int64_t { kZeros = 0, kBlanks = 1 };

std::string LongAnswer(std::int64_t right, std::size_t length, std::int64_t fill) {
    const std::string digits = std::to_string(right);
    return std::string(length - digits.size(), fill == kZeros ? '0' : ' ') + digits;
}

void BM_CheckAnswer_LongRight(benchmark::State& bench) {
    Drill drill;
    const std::string answer = LongAnswer(drill.RightAnswer(),
                                          static_cast<std::size_t>(bench.range(0)), bench.range(1));
    drill.Answer(answer);
    for (auto _ : bench) {
        CheckAnswer(drill.state, drill.view);
        benchmark::DoNotOptimize(drill.state.c);
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                            static_cast<std::int64_t>(answer.size()));
    bench.SetLabel(bench.range(1) == kZeros ? "zeros then digits" : "blanks then digits");
}
DRILL_BENCHMARK(BM_CheckAnswer_LongRight)
    ->ArgNames({"bytes", "fill"})
    ->Args({kKiB, kZeros})
    ->Args({kKiB, kBlanks})
    ->Args({kMiB, kZeros})
    ->Args({kMiB, kBlanks});

// A long wrong answer is emptied by the check and typed again before the next
// one. At 1 KB that typing is timed with the check (about as cheap as the short
// case's); at 1 MB the iteration is long enough that pausing the timer around
// it costs nothing measurable, so the typing is left out there.
void BM_CheckAnswer_LongWrong(benchmark::State& bench) {
    Drill drill;
    const auto length = static_cast<std::size_t>(bench.range(0));
    const std::string answer = LongAnswer(drill.RightAnswer() + 1, length, kZeros);
    const bool pause = length >= static_cast<std::size_t>(kMiB);
    for (auto _ : bench) {
        if (pause) bench.PauseTiming();
        drill.Answer(answer);
        if (pause) bench.ResumeTiming();
        CheckAnswer(drill.state, drill.view);
        benchmark::DoNotOptimize(drill.state.c);
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                            static_cast<std::int64_t>(answer.size()));
    bench.SetLabel(pause ? "set-up paused" : "set-up timed");
}
DRILL_BENCHMARK(BM_CheckAnswer_LongWrong)->ArgName("bytes")->Arg(kKiB)->Arg(kMiB);

// ---------------------------------------------------------------------------
// The report

void BM_BuildReport(benchmark::State& bench) {
    Value cz = Value::Int16(50);
    std::int64_t c1 = 29;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(cz);
        benchmark::DoNotOptimize(c1);
        jiajian::ScoreReport report = jiajian::BuildReport(cz, c1);
        benchmark::DoNotOptimize(report);
        benchmark::ClobberMemory();
    }
}
DRILL_BENCHMARK(BM_BuildReport);

// ---------------------------------------------------------------------------
// Reading numbers

enum LongText : std::int64_t {
    kAsciiDigits = 0,     // "1234567890..." : every digit significant
    kZerosThenDigits = 1, // "000...012"
    kBlanksThenDigits = 2,// "      12"
    kFullWidthDigits = 3, // "１２３..." (three bytes each)
    kSpacedDigits = 4,    // "1 2 3 4 ..." : a blank between digits
    kIdeographicBlanks = 5// "　　　12" (U+3000, three bytes each)
};

std::string MakeLongText(std::size_t length, std::int64_t kind) {
    std::string s;
    s.reserve(length + 3);
    switch (kind) {
    case kAsciiDigits:
        while (s.size() < length) s += static_cast<char>('0' + (s.size() * 7 + 1) % 10);
        break;
    case kZerosThenDigits: s.assign(length - 2, '0'), s += "12"; break;
    case kBlanksThenDigits: s.assign(length - 2, ' '), s += "12"; break;
    case kFullWidthDigits:
        for (std::size_t k = 0; s.size() + 3 <= length; ++k) {
            s += "\xEF\xBC";
            s += static_cast<char>(0x90 + (k * 7 + 1) % 10);
        }
        break;
    case kSpacedDigits:
        while (s.size() < length) s += s.size() % 2 == 0 ? static_cast<char>('1' + s.size() % 9) : ' ';
        break;
    case kIdeographicBlanks:
        while (s.size() + 3 <= length - 2) s += "\xE3\x80\x80";
        s += "12";
        break;
    default: break;
    }
    return s;
}

const char* LongTextName(std::int64_t kind) {
    switch (kind) {
    case kAsciiDigits: return "ASCII digits";
    case kZerosThenDigits: return "zeros then digits";
    case kBlanksThenDigits: return "blanks then digits";
    case kFullWidthDigits: return "full-width digits";
    case kSpacedDigits: return "digits with blanks between";
    case kIdeographicBlanks: return "ideographic blanks then digits";
    default: return "?";
    }
}

void BM_TextToNumber_Long(benchmark::State& bench) {
    const std::string text = MakeLongText(static_cast<std::size_t>(bench.range(0)), bench.range(1));
    std::string_view view = text;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(view);
        double v = jiajian::TextToNumber(view);
        benchmark::DoNotOptimize(v);
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    bench.SetLabel(LongTextName(bench.range(1)));
}
DRILL_BENCHMARK(BM_TextToNumber_Long)
    ->ArgNames({"bytes", "text"})
    ->ArgsProduct({{kKiB, 64 * kKiB, kMiB},
                   {kAsciiDigits, kZerosThenDigits, kBlanksThenDigits, kFullWidthDigits,
                    kSpacedDigits, kIdeographicBlanks}});

// Answers as a pupil types them.
constexpr std::string_view kShortAnswers[] = {
    "7",          // one digit
    "13",         // two digits
    " 13 ",       // with blanks
    "-3",         // signed
    "\xEF\xBC\x91\xEF\xBC\x93",  // "１３", typed with a Chinese input method
    "",           // nothing typed
    "abc",        // no number
};
const char* const kShortAnswerNames[] = {"\"7\"", "\"13\"", "\" 13 \"", "\"-3\"",
                                         "full-width \"13\"", "empty", "\"abc\""};

void BM_TextToNumber_Short(benchmark::State& bench) {
    const auto k = static_cast<std::size_t>(bench.range(0));
    std::string_view text = kShortAnswers[k];
    for (auto _ : bench) {
        benchmark::DoNotOptimize(text);
        double v = jiajian::TextToNumber(text);
        benchmark::DoNotOptimize(v);
    }
    bench.SetLabel(kShortAnswerNames[k]);
}
DRILL_BENCHMARK(BM_TextToNumber_Short)->ArgName("answer")->DenseRange(0, 6);

// ---------------------------------------------------------------------------
// Writing numbers

Value SampleValue(std::int64_t k) {
    switch (k) {
    case 0: return Value::Int16(12);
    case 1: return Value::Int16(-5);
    case 2: return Value::Int32(123456);
    case 3: return Value::Double(57.0);
    case 4: return Value::Single(0.1f);
    case 5: return Value::Double(0.1);
    default: return Value::Text("13");
    }
}
const char* const kSampleNames[] = {"Int16 12", "Int16 -5", "Int32 123456", "Double 57",
                                    "Single 0.1", "Double 0.1", "Text \"13\""};

void BM_NumberToSignedText(benchmark::State& bench) {
    Value v = SampleValue(bench.range(0));
    for (auto _ : bench) {
        benchmark::DoNotOptimize(v);
        std::string s = jiajian::NumberToSignedText(v);
        benchmark::DoNotOptimize(s);
    }
    bench.SetLabel(kSampleNames[bench.range(0)]);
}
DRILL_BENCHMARK(BM_NumberToSignedText)->ArgName("value")->DenseRange(0, 5);

void BM_ValueToText(benchmark::State& bench) {
    Value v = SampleValue(bench.range(0));
    for (auto _ : bench) {
        benchmark::DoNotOptimize(v);
        std::string s = jiajian::ValueToText(v);
        benchmark::DoNotOptimize(s);
    }
    bench.SetLabel(kSampleNames[bench.range(0)]);
}
DRILL_BENCHMARK(BM_ValueToText)->ArgName("value")->DenseRange(0, 6);

}  // namespace

BENCHMARK_MAIN();
