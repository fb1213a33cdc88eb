#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace jiajian::web {

// A JSON text written front to back; commas are placed by the writer.
class Json {
public:
    Json& open(char bracket);
    Json& close(char bracket);
    Json& key(std::string_view name);  // the value follows without a comma
    Json& text(std::string_view s);
    Json& number(double v);
    Json& boolean(bool v);
    Json& null();
    std::string take() { return std::move(m_out); }

private:
    void separate();
    void quoted(std::string_view s);

    std::string m_out;
    bool m_first = true;
};

}  // namespace jiajian::web
