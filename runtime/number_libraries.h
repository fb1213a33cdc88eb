#pragma once

// The runtime's only calls into fast_float and Dragonbox, in a file of their
// own, so a build can treat them as the libraries they are (the fuzzing
// build leaves them without coverage counters and sanitizers, as it leaves
// the standard library). Used by charconv_compat.cpp alone.

#include <cstdint>
#include <system_error>

namespace jiajian::charconv::libraries {

struct ReadResult {
    const char* ptr;
    std::errc ec;
};

// fast_float's reading of the decimal at the start of [first, last), which
// must not start with a blank or a '+'. A number beyond a double reads as
// infinity and one below its least subnormal as zero, with no error;
// invalid_argument when there is no number.
ReadResult ReadDecimal(const char* first, const char* last, double& value);

// Dragonbox: the fewest decimal digits that read back as a finite, non-zero,
// positive value, and among those the nearest to it (ties to even), as
// significand times 10^exponent, the significand without trailing zeros.
struct Digits {
    std::uint64_t significand;
    int exponent;
};
Digits ShortestDigits(double magnitude);
Digits ShortestDigits(float magnitude);

}  // namespace jiajian::charconv::libraries
