#pragma once

// The runtime services the drill is built on. Value is the typeless value that
// the practice state is made of: it widens instead of overflowing and treats
// empty as 0. The conversions read the number at the start of what the pupil
// typed and write numbers the way the windows show them. RandomSource is the
// sequence problems are drawn from, with the program's clock-seeded source and
// a scripted one for tests. Everything here uses the standard library only.

#include <compare>
#include <cstdint>
#include <string>
#include <variant>

namespace jiajian {

// A value that carries its own type, as the drill's state fields do. It starts
// empty, and empty counts as 0 in arithmetic and comparisons. Whole-number
// results widen (16 bits -> 32 bits -> double) instead of overflowing, so
// counters built on it have no practical limit.
class Value {
public:
    enum class Kind { Empty, Int16, Int32, Single, Double, Text, Bool };

    Value() = default;

    static Value Int16(std::int16_t v) { return Value(Storage{v}); }
    static Value Int32(std::int32_t v) { return Value(Storage{v}); }
    static Value Single(float v) { return Value(Storage{v}); }
    static Value Double(double v) { return Value(Storage{v}); }
    static Value Text(std::string v) { return Value(Storage{std::move(v)}); }
    static Value Bool(bool v) { return Value(Storage{v}); }
    // The narrowest whole-number kind that holds v; beyond 32 bits a double.
    static Value Whole(std::int64_t v);

    Kind kind() const { return static_cast<Kind>(m_storage.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }

    // The value as a number: empty is 0, true is -1, a text is its leading
    // number.
    double toDouble() const;
    // The text of a Text value; empty for every other kind.
    const std::string& text() const;

    friend Value operator+(const Value& l, const Value& r);
    friend Value operator-(const Value& l, const Value& r);
    friend Value operator*(const Value& l, const Value& r);
    // Division always gives a double.
    friend Value operator/(const Value& l, const Value& r);

    // Numbers compare by value whatever their width or precision; two texts
    // compare character by character; a text against a number compares by its
    // leading number.
    friend std::partial_ordering operator<=>(const Value& l, const Value& r);
    friend bool operator==(const Value& l, const Value& r);

private:
    using Storage = std::variant<std::monostate, std::int16_t, std::int32_t, float, double,
                                 std::string, bool>;
    explicit Value(Storage s) : m_storage(std::move(s)) {}

    Storage m_storage;
};

// The largest whole number not above v, of the same kind as v (a single stays
// a single).
Value WholePart(const Value& v);

}  // namespace jiajian
