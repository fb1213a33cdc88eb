#include "value.h"

#include "charconv_compat.h"
#include "conversions.h"

#include <cmath>
#include <limits>

namespace jiajian {
namespace {

// Arithmetic works in one of four numeric kinds, ranked by width.
enum class Rank { Int16, Int32, Single, Double };

Rank RankOf(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Int32: return Rank::Int32;
    case Value::Kind::Single: return Rank::Single;
    case Value::Kind::Double:
    case Value::Kind::Text: return Rank::Double;
    default: return Rank::Int16;  // empty and truth values
    }
}

Rank CommonRank(Rank l, Rank r) {
    // A 32-bit whole number does not fit a single's 24-bit mantissa, so the
    // two together are worked in double precision.
    if ((l == Rank::Int32 && r == Rank::Single) || (l == Rank::Single && r == Rank::Int32)) {
        return Rank::Double;
    }
    // Relies on the Rank enumerators standing in order of width.
    return l > r ? l : r;
}

// Called for the two whole ranks alone, whose values a double holds exactly, so the cast loses
// nothing.
std::int64_t WholeOf(const Value& v) { return static_cast<std::int64_t>(v.toDouble()); }

// The rank is a floor for the result's kind: 30000 + 30000 in Int16 gives 60000 as Int32, but an
// Int32 5 minus 3 stays Int32 although 2 would fit 16 bits.
Value FromWholeResult(std::int64_t v, Rank rank) {
    if (rank == Rank::Int16 && v >= std::numeric_limits<std::int16_t>::min() &&
        v <= std::numeric_limits<std::int16_t>::max()) {
        return Value::Int16(static_cast<std::int16_t>(v));
    }
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
        return Value::Int32(static_cast<std::int32_t>(v));
    }
    return Value::Double(static_cast<double>(v));
}

// The floating callable must accept float as well as double, so that two singles are worked and
// rounded in single precision.
template <typename WholeOp, typename FloatOp>
Value Arithmetic(const Value& l, const Value& r, WholeOp whole, FloatOp floating) {
    switch (CommonRank(RankOf(l), RankOf(r))) {
    case Rank::Int16:
    case Rank::Int32:
        // Both operands fit 32 bits, so their sum, difference or product fits 64.
        return FromWholeResult(whole(WholeOf(l), WholeOf(r)), CommonRank(RankOf(l), RankOf(r)));
    case Rank::Single:
        return Value::Single(floating(static_cast<float>(l.toDouble()), static_cast<float>(r.toDouble())));
    case Rank::Double:
        break;
    }
    return Value::Double(floating(l.toDouble(), r.toDouble()));
}

}  // namespace

Value Value::Whole(std::int64_t v) { return FromWholeResult(v, Rank::Int16); }

double Value::toDouble() const {
    // kind() is the variant's index, so Kind must list its enumerators in the order of Storage's
    // alternatives; otherwise std::get throws here.
    switch (kind()) {
    case Kind::Empty: return 0.0;
    case Kind::Int16: return std::get<std::int16_t>(m_storage);
    case Kind::Int32: return std::get<std::int32_t>(m_storage);
    case Kind::Single: return std::get<float>(m_storage);
    case Kind::Double: return std::get<double>(m_storage);
    case Kind::Text: return TextToNumber(std::get<std::string>(m_storage));
    case Kind::Bool: return std::get<bool>(m_storage) ? -1.0 : 0.0;
    }
    return 0.0;
}

// The reference points into this Value for a text, so it must not outlive the Value or an
// assignment to it.
const std::string& Value::text() const {
    static const std::string kNone;
    const auto* s = std::get_if<std::string>(&m_storage);
    return s ? *s : kNone;
}

Value operator+(const Value& l, const Value& r) {
    const bool lText = l.kind() == Value::Kind::Text;
    const bool rText = r.kind() == Value::Kind::Text;
    // Two texts, or a text and an empty value, join as texts.
    if ((lText || l.isEmpty()) && (rText || r.isEmpty()) && (lText || rText)) {
        // Texts "3" and "4" give "34", while text "3" plus the number 4 gives the double 7. Two
        // empties fail the last test above and add up to an Int16 0.
        return Value::Text(l.text() + r.text());
    }
    return Arithmetic(l, r, [](std::int64_t x, std::int64_t y) { return x + y; },
                      [](auto x, auto y) { return x + y; });
}

Value operator-(const Value& l, const Value& r) {
    return Arithmetic(l, r, [](std::int64_t x, std::int64_t y) { return x - y; },
                      [](auto x, auto y) { return x - y; });
}

Value operator*(const Value& l, const Value& r) {
    return Arithmetic(l, r, [](std::int64_t x, std::int64_t y) { return x * y; },
                      [](auto x, auto y) { return x * y; });
}

Value operator/(const Value& l, const Value& r) { return Value::Double(l.toDouble() / r.toDouble()); }

std::partial_ordering operator<=>(const Value& l, const Value& r) {
    const bool lText = l.kind() == Value::Kind::Text || l.isEmpty();
    const bool rText = r.kind() == Value::Kind::Text || r.isEmpty();
    // An empty value meets a text as "", so it differs from the text "0", though both equal the
    // number 0. Equality is therefore not transitive across kinds.
    if (lText && rText && (l.kind() == Value::Kind::Text || r.kind() == Value::Kind::Text)) {
        return charconv::CompareText(l.text(), r.text());
    }
    // Every 32-bit whole number and every single is exact as a double.
    return l.toDouble() <=> r.toDouble();
}

// A NaN is unordered, so it equals nothing, itself included.
bool operator==(const Value& l, const Value& r) { return (l <=> r) == std::partial_ordering::equivalent; }

// Rounds towards minus infinity, so -2.5 gives -3. A text yields a double: "7.9" gives 7.
Value WholePart(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Int16:
    case Value::Kind::Int32: return v;
    case Value::Kind::Single: return Value::Single(std::floor(static_cast<float>(v.toDouble())));
    case Value::Kind::Empty:
    case Value::Kind::Bool: return Value::Int16(static_cast<std::int16_t>(v.toDouble()));
    default: return Value::Double(std::floor(v.toDouble()));
    }
}

}  // namespace jiajian
