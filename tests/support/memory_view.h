#pragma once

#include "practice.h"

#include <array>
#include <cstddef>
#include <string>

namespace jiajian {

// A practice view over plain strings, starting as the practice window does
// (sign "+", every other text empty). It counts the focus requests it gets.
class MemoryView final : public PracticeView {
public:
    MemoryView() { SetText(ViewText::Sign, kPlus); }

    std::string Text(ViewText which) const override { return m_texts[Index(which)]; }
    void SetText(ViewText which, std::string_view text) override { m_texts[Index(which)] = text; }
    void FocusAnswer() override { ++m_focusRequests; }

    std::size_t focusRequests() const { return m_focusRequests; }

private:
    static std::size_t Index(ViewText which) { return static_cast<std::size_t>(which); }

    std::array<std::string, 6> m_texts;
    std::size_t m_focusRequests = 0;
};

}  // namespace jiajian
