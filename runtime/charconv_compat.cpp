#include "charconv_compat.h"

#include "number_libraries.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace jiajian::charconv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A value's significant decimal digits and the power of ten of the first:
// digits "d1d2...dn" and exponent x stand for d1.d2...dn times 10^x.
struct Decimal {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// The fewest digits that read back as |value| (finite, not zero) and, among
// those, the ones nearest to it.
template <typename T>
Decimal Shortest(T magnitude) {
    const libraries::Digits shortest = libraries::ShortestDigits(magnitude);
    Decimal d;
    char reversed[24];
    auto significand = shortest.significand;
    do {
        reversed[d.count++] = static_cast<char>('0' + significand % 10);
        significand /= 10;
    } while (significand != 0);
    for (int k = 0; k < d.count; ++k) d.digits[k] = reversed[d.count - 1 - k];
    d.exponent = shortest.exponent + d.count - 1;
    return d;
}

// Appends into [at, last); false when the text does not fit.
struct Writer {
    char* at;
    char* last;
    bool fits = true;
    void put(char c) {
        if (at == last) {
            fits = false;
            return;
        }
        *at++ = c;
    }
    void put(std::string_view s) {
        for (const char c : s) put(c);
    }
    void zeros(int n) {
        for (int k = 0; k < n; ++k) put('0');
    }
    // n without leading zeros, at least `width` digits.
    void number(std::uint64_t n, int width = 1) {
        char reversed[20];
        int count = 0;
        do {
            reversed[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0 || count < width);
        while (count > 0) put(reversed[--count]);
    }
    std::to_chars_result result() const {
        if (!fits) return {last, std::errc::value_too_large};
        return {at, std::errc{}};
    }
};

// A whole number with all its digits, exactly (a double has at most 309): as
// m times 2^e in base 10^9, doubled up to 32 places at a time.
void PutWhole(Writer& w, double magnitude) {
    if (magnitude < 0x1p64) {
        w.number(static_cast<std::uint64_t>(magnitude));
        return;
    }
    int e = 0;
    const double fraction = std::frexp(magnitude, &e);  // magnitude = fraction * 2^e
    auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    e -= 53;
    constexpr std::uint64_t kBase = 1000000000;
    std::uint32_t limbs[40];  // least significant first; 10^360 > any double
    int n = 0;
    for (; m != 0; m /= kBase) limbs[n++] = static_cast<std::uint32_t>(m % kBase);
    while (e > 0) {
        const int shift = e < 32 ? e : 32;
        e -= shift;
        std::uint64_t carry = 0;
        for (int k = 0; k < n; ++k) {
            const std::uint64_t t = (static_cast<std::uint64_t>(limbs[k]) << shift) + carry;
            limbs[k] = static_cast<std::uint32_t>(t % kBase);
            carry = t / kBase;
        }
        for (; carry != 0; carry /= kBase) limbs[n++] = static_cast<std::uint32_t>(carry % kBase);
    }
    w.number(limbs[n - 1]);
    for (int k = n - 2; k >= 0; --k) w.number(limbs[k], 9);
}

// d, the shortest digits of |value|, in fixed notation. A value whose shortest
// digits end before its units is whole and is written with every digit it
// has, as printf would, not padded with zeros.
void PutFixed(Writer& w, const Decimal& d, double magnitude) {
    const std::string_view digits(d.digits, static_cast<std::size_t>(d.count));
    if (d.exponent < 0) {
        w.put("0.");
        w.zeros(-d.exponent - 1);
        w.put(digits);
        return;
    }
    const int whole = d.exponent + 1;
    if (whole >= d.count) {
        PutWhole(w, magnitude);
        return;
    }
    w.put(digits.substr(0, static_cast<std::size_t>(whole)));
    w.put('.');
    w.put(digits.substr(static_cast<std::size_t>(whole)));
}

int FixedLength(const Decimal& d) {
    if (d.exponent < 0) return 2 + (-d.exponent - 1) + d.count;
    const int whole = d.exponent + 1;
    return whole >= d.count ? whole : d.count + 1;
}

// d.ddd e+XX, the exponent with at least two digits.
void PutScientific(Writer& w, const Decimal& d) {
    w.put(d.digits[0]);
    if (d.count > 1) {
        w.put('.');
        w.put(std::string_view(d.digits + 1, static_cast<std::size_t>(d.count - 1)));
    }
    w.put('e');
    w.put(d.exponent < 0 ? '-' : '+');
    w.number(static_cast<std::uint64_t>(d.exponent < 0 ? -d.exponent : d.exponent), 2);
}

int ScientificLength(const Decimal& d) {
    const int e = d.exponent < 0 ? -d.exponent : d.exponent;
    return d.count + (d.count > 1 ? 1 : 0) + 2 + (e >= 100 ? 3 : 2);
}

// Sign, infinity, NaN and zero, which all formats write alike; true when
// nothing is left to write.
template <typename T>
bool PutSpecial(Writer& w, T value) {
    if (std::signbit(value)) w.put('-');
    if (std::isnan(value)) {
        w.put("nan");
    } else if (std::isinf(value)) {
        w.put("inf");
    } else if (value == 0) {
        w.put('0');
    } else {
        return false;
    }
    return true;
}

template <typename T>
std::to_chars_result ShortestToChars(char* first, char* last, T value) {
    Writer w{first, last};
    if (PutSpecial(w, value)) return w.result();
    const T magnitude = std::fabs(value);
    const Decimal d = Shortest(magnitude);
    if (FixedLength(d) <= ScientificLength(d)) {
        PutFixed(w, d, static_cast<double>(magnitude));
    } else {
        PutScientific(w, d);
    }
    return w.result();
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    // fast_float also reads "inf", "infinity" and "nan"; std::from_chars does
    // too, but a number here is a decimal: a sign is followed by a digit or
    // the point, as fast_float requires as well.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(IsDigit(*p) || *p == '.')) return {first, std::errc::invalid_argument};

    double read = 0;
    const auto r = libraries::ReadDecimal(first, last, read);
    if (r.ec != std::errc{}) return {first, r.ec};
    // fast_float rounds a number beyond the range to infinity and one below
    // the least subnormal to zero, where std::from_chars reports it.
    bool outOfRange = std::isinf(read);
    if (read == 0) {
        for (const char* q = p; q != r.ptr && *q != 'e' && *q != 'E'; ++q) {
            if (*q >= '1' && *q <= '9') {
                outOfRange = true;
                break;
            }
        }
    }
    if (outOfRange) return {r.ptr, std::errc::result_out_of_range};
    value = read;
    return {r.ptr, std::errc{}};
}

std::to_chars_result ToChars(char* first, char* last, double value) { return ShortestToChars(first, last, value); }

std::to_chars_result ToChars(char* first, char* last, float value) { return ShortestToChars(first, last, value); }

std::to_chars_result ToCharsFixed(char* first, char* last, double value) {
    Writer w{first, last};
    if (PutSpecial(w, value)) return w.result();
    const double magnitude = std::fabs(value);
    if (magnitude == std::floor(magnitude)) {
        PutWhole(w, magnitude);
    } else {
        PutFixed(w, Shortest(magnitude), magnitude);
    }
    return w.result();
}

}  // namespace jiajian::charconv
