/*
 * Prints a failed check and aborts the run, and turns strings and doubles into text that stays
 * readable and exact in that message.
 */
#include "fuzz_check.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace jiajian::fuzz {

void Fail(std::string_view condition, std::string_view details) {
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %.*s\n%.*s\n", static_cast<int>(condition.size()),
                 condition.data(), static_cast<int>(details.size()), details.data());
    std::fflush(stderr);
    // libFuzzer takes the abort signal as a crash and saves the input that led here.
    std::abort();
}

std::string Shown(std::string_view text) {
    constexpr std::size_t kShown = 160;
    std::string out = "\"";
    for (std::size_t k = 0; k < text.size() && k < kShown; ++k) {
        // Unsigned, because a negative char would reach %02X sign-extended; byte 0xE5 comes out as
        // \xE5.
        const auto c = static_cast<unsigned char>(text[k]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02X", c);
            out += hex.data();
        }
    }
    out += '"';
    // The size is that of the whole text: 200 bytes show the first 160, then "(200 bytes)".
    if (text.size() > kShown) out += " ... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string Shown(double value) {
    std::array<char, 64> hex{};
    std::array<char, 64> shortest{};
    // to_chars writes no terminating null, so the strings are built up to the returned ptr; 0.5
    // gives "0.5 (1p-1)".
    const auto h = std::to_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
    const auto s = std::to_chars(shortest.data(), shortest.data() + shortest.size(), value);
    return std::string(shortest.data(), s.ptr) + " (" + std::string(hex.data(), h.ptr) + ")";
}

}  // namespace jiajian::fuzz
