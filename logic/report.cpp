#include "report.h"

#include "conversions.h"

namespace jiajian {
namespace {

// The exact whole percentage, floor(100 * right / total), in whole numbers:
// taking the quotient as a double first scores 29 of 50 as 57.
std::int64_t ScoreOf(std::int64_t right, std::int64_t total) {
    if (total <= 0) return 0;
    const std::int64_t scaled = 100 * right;
    std::int64_t q = scaled / total;
    if (scaled % total != 0 && scaled < 0) --q;
    return q;
}

std::string_view RatingOf(std::int64_t score) {
    if (score == 100) return kRatingFull;
    if (score > 85) return kRatingGreat;
    if (score >= 60) return kRatingBetter;
    return kRatingKeepTrying;
}

}  // namespace

ScoreReport BuildReport(const Value& cz, std::int64_t c1) {
    ScoreReport report;
    report.total = cz + Value::Int16(0);  // an empty count reads as 0
    report.right = Value::Whole(c1);
    report.wrong = report.total - report.right;
    report.score = ScoreOf(c1, static_cast<std::int64_t>(report.total.toDouble()));
    report.lines = {
        "         您的成绩为:",
        "     ----------------",
        "  总计: " + NumberToSignedText(report.total),
        "  正确: " + NumberToSignedText(report.right),
        "  错误: " + NumberToSignedText(report.wrong),
        "  得分: " + NumberToSignedText(Value::Whole(report.score)),
        "",
        "",
    };
    report.rating = RatingOf(report.score);
    return report;
}

}  // namespace jiajian
