/*
 * Builds JSON text by appending to one string, with m_first telling separate() whether the next
 * item goes without a comma. Nesting needs no stack, because a closed container is itself an item
 * after which a comma is due.
 */
#include "json.h"

#include "charconv_compat.h"

namespace jiajian::web {

Json& Json::open(char bracket) {
    separate();
    m_out += bracket;
    m_first = true;
    return *this;
}

Json& Json::close(char bracket) {
    m_out += bracket;
    // Holds for an empty container too: open, close, then a number 1 inside an outer array gives
    // [[],1].
    m_first = false;
    return *this;
}

Json& Json::key(std::string_view name) {
    separate();
    quoted(name);
    m_out += ':';
    m_first = true;  // the value follows without a comma
    return *this;
}

Json& Json::text(std::string_view s) {
    separate();
    quoted(s);
    return *this;
}

Json& Json::number(double v) {
    separate();
    char buffer[32];
    const auto written = charconv::ToChars(buffer, buffer + sizeof buffer, v);
    m_out.append(buffer, written.ptr);
    return *this;
}

Json& Json::boolean(bool v) {
    separate();
    m_out += v ? "true" : "false";
    return *this;
}

Json& Json::null() {
    separate();
    m_out += "null";
    return *this;
}

void Json::separate() {
    if (!m_first) m_out += ',';
    m_first = false;
}

void Json::quoted(std::string_view s) {
    m_out += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            m_out += '\\';
            m_out += c;
        } else if (u < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            m_out += "\\u00";
            m_out += kHex[u >> 4];
            m_out += kHex[u & 0xF];
        } else {
            m_out += c;  // UTF-8 passes through
        }
    }
    m_out += '"';
}

}  // namespace jiajian::web
