#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What the fuzz targets share: a check that stops the run with a readable
// message (libFuzzer then keeps the input as a crash), and a reader that cuts
// the fuzz input into the pieces a target needs.

namespace jiajian::fuzz {

// Prints the failed condition and its details to stderr and aborts.
[[noreturn]] void Fail(std::string_view condition, std::string_view details);

// A text as a C string literal would write it, so blanks, control bytes and
// invalid UTF-8 stay visible in a failure message. Long texts are cut.
std::string Shown(std::string_view text);

// A double written exactly (hexadecimal) next to its shortest decimal form.
std::string Shown(double value);

// Bytes taken from the front of the fuzz input. Once the input runs out every
// byte reads as 0 and every piece as empty, so a target never has to ask.
class InputBytes {
public:
    InputBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_at >= m_size; }
    std::uint8_t Byte() { return empty() ? 0 : m_data[m_at++]; }
    std::uint64_t Word() {
        std::uint64_t w = 0;
        for (int k = 0; k < 8; ++k) w = (w << 8) | Byte();
        return w;
    }
    // A piece of at most maxLength bytes, its length given by the next byte.
    std::string Piece(std::size_t maxLength) {
        std::size_t length = Byte() % (maxLength + 1);
        if (length > m_size - m_at) length = m_size - m_at;
        std::string piece(reinterpret_cast<const char*>(m_data + m_at), length);
        m_at += length;
        return piece;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

}  // namespace jiajian::fuzz

#define FUZZ_CHECK(condition, details)                                    \
    do {                                                                  \
        if (!(condition)) ::jiajian::fuzz::Fail(#condition, (details));   \
    } while (false)
