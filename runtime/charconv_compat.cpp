#include "charconv_compat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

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

// |value| (finite, not zero) to `count` significant digits, correctly
// rounded by the C library.
Decimal Rounded(double magnitude, int count) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", count - 1, magnitude);
    Decimal d;
    const char* p = text;
    for (; *p != 'e'; ++p) {
        if (IsDigit(*p)) d.digits[d.count++] = *p;
    }
    d.exponent = std::atoi(p + 1);
    return d;
}

// The next decimal of as many digits above d (d + one unit in its last place).
Decimal Up(Decimal d) {
    int k = d.count - 1;
    while (k >= 0 && d.digits[k] == '9') d.digits[k--] = '0';
    if (k >= 0) {
        ++d.digits[k];
    } else {  // 9.99 -> 10.0, written 1.00 with the exponent one higher
        d.digits[0] = '1';
        ++d.exponent;
    }
    return d;
}

template <typename T>
T ReadBack(const Decimal& d) {
    char text[48];
    std::size_t n = 0;
    for (int k = 0; k < d.count; ++k) text[n++] = d.digits[k];
    std::snprintf(text + n, sizeof text - n, "e%d", d.exponent - (d.count - 1));
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

// The fewest digits that read back as |value| and, among those, the ones
// nearest to it. The correctly rounded candidate is the nearest; when it
// falls outside the values that read back as |value| another one of the same
// length can still fall inside only at a power of two, whose gap to the
// double below is half the gap above, so the one above is tried too.
template <typename T>
Decimal Shortest(T magnitude) {
    const int most = std::numeric_limits<T>::max_digits10;
    for (int count = 1; count < most; ++count) {
        const Decimal nearest = Rounded(static_cast<double>(magnitude), count);
        if (ReadBack<T>(nearest) == magnitude) return nearest;
        const Decimal above = Up(nearest);
        if (ReadBack<T>(above) == magnitude) return above;
    }
    return Rounded(static_cast<double>(magnitude), most);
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
    std::to_chars_result result() const {
        if (!fits) return {last, std::errc::value_too_large};
        return {at, std::errc{}};
    }
};

// A whole number with all its digits, exactly (a double has at most 309).
void PutWhole(Writer& w, double magnitude) {
    char whole[320];
    std::snprintf(whole, sizeof whole, "%.0f", magnitude);
    w.put(whole);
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

void PutScientific(Writer& w, const Decimal& d) {
    w.put(d.digits[0]);
    if (d.count > 1) {
        w.put('.');
        w.put(std::string_view(d.digits + 1, static_cast<std::size_t>(d.count - 1)));
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    w.put(exponent);
}

int ScientificLength(const Decimal& d) {
    const int e = std::abs(d.exponent);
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

std::from_chars_result FallbackFromChars(const char* first, const char* last, double& value) {
    // The extent of the number, so strtod sees nothing else (it would also
    // take blanks, "inf", "nan" and hexadecimal).
    const char* p = first;
    if (p != last && *p == '-') ++p;
    bool anyDigit = false, nonZero = false;
    auto digits = [&] {
        for (; p != last && IsDigit(*p); ++p) {
            anyDigit = true;
            nonZero = nonZero || *p != '0';
        }
    };
    digits();
    if (p != last && *p == '.') {
        ++p;
        digits();
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q)) ++q;
            p = q;
        }
    }

    const std::string text(first, p);
    const double read = std::strtod(text.c_str(), nullptr);
    if (std::isinf(read) || (read == 0 && nonZero)) return {p, std::errc::result_out_of_range};
    value = read;
    return {p, std::errc{}};
}

std::to_chars_result FallbackToChars(char* first, char* last, double value) {
    return ShortestToChars(first, last, value);
}

std::to_chars_result FallbackToChars(char* first, char* last, float value) {
    return ShortestToChars(first, last, value);
}

std::to_chars_result FallbackToCharsFixed(char* first, char* last, double value) {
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
