#pragma once

#include <string>
#include <string_view>

namespace jiajian {

class Value;

// The number at the start of a UTF-8 text, as a double. Blanks (spaces, tabs,
// line breaks, the no-break space U+00A0, the ideographic space U+3000) are
// passed over wherever they stand; an optional sign, digits, a decimal point
// and an exponent ("e" or "E" with an optional sign) make the number, and
// reading stops at the first character that cannot continue it. The
// invisible format characters a paste can carry before the number (zero-width
// space, joiners and word joiner U+200B-U+200D, U+2060; the byte-order mark
// U+FEFF; the direction marks U+200E, U+200F, U+061C; embeddings, overrides
// and isolates U+202A-U+202E, U+2066-U+2069) are passed over there too;
// inside or after the number they stop it, like any other character. Full-width digits and the full-width
// plus, minus and full stop read as their ASCII forms, so an answer typed with
// a Chinese input method is read as the pupil sees it. A text without a number
// at its start gives 0; a number beyond the range of a double gives +/-infinity.
// Never fails, and reads a text of any length in one pass.
double TextToNumber(std::string_view text);

// A number with its sign position: one blank in front of a number that is not
// negative, a minus sign in front of one that is (5 -> " 5", -5 -> "-5"). Whole
// numbers have no decimal point.
std::string NumberToSignedText(const Value& v);

// The plain text of a value: a whole number as its digits alone (7 -> "7"), a
// text as itself, empty as "".
std::string ValueToText(const Value& v);

}  // namespace jiajian
