#include "number_libraries.h"

#include <dragonbox/dragonbox.h>
#include <fast_float.h>

namespace jiajian::charconv::libraries {

ReadResult ReadDecimal(const char* first, const char* last, double& value) {
    const auto r = fast_float::from_chars(first, last, value);
    return {r.ptr, r.ec};
}

// The compact table of powers of ten (about 1 KB instead of 10) costs a few
// multiplications more.
Digits ShortestDigits(double magnitude) {
    namespace policy = jkj::dragonbox::policy;
    const auto d = jkj::dragonbox::to_decimal(magnitude, policy::sign::ignore, policy::cache::compact);
    return {d.significand, d.exponent};
}

Digits ShortestDigits(float magnitude) {
    namespace policy = jkj::dragonbox::policy;
    const auto d = jkj::dragonbox::to_decimal(magnitude, policy::sign::ignore, policy::cache::compact);
    return {d.significand, d.exponent};
}

}  // namespace jiajian::charconv::libraries
