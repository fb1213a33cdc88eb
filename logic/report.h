#pragma once

#include "value.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace jiajian {

// The end-of-practice report: the lines the results window writes and the
// rating it shows.
struct ScoreReport {
    Value total;
    Value right;
    Value wrong;
    std::int64_t score = 0;  // whole percentage of right answers, 0..100
    std::array<std::string, 8> lines;
    std::string rating;
};

inline constexpr std::string_view kRatingFull = "祝贺您得了满分!";
inline constexpr std::string_view kRatingGreat = "     您真棒!   ";
inline constexpr std::string_view kRatingBetter = "  请更进一步!";
inline constexpr std::string_view kRatingKeepTrying = "  请继续努力!";

// The report for cz problems set and c1 right answers. A count of problems
// that is not positive gives a score of 0 rather than a division by zero.
ScoreReport BuildReport(const Value& cz, std::int64_t c1);

}  // namespace jiajian
