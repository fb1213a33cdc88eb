/*
 * Resolves a face to a font name by walking its candidate list, asking GDI about each name in turn
 * and keeping the first one found. Both the lists and the results live in function statics, so the
 * returned references stay valid and a font installed later goes unnoticed until the next run.
 */
#include "fonts.h"

#include "binding.h"
#include "text.h"

#include <array>
#include <optional>

namespace jiajian::win32 {
namespace {

int CALLBACK Found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

}  // namespace

const std::vector<std::wstring>& FaceCandidates(forms::Face face) {
    // The window rules' list for Windows (windows/rules/fonts.json), in UTF-16.
    static const std::array<std::vector<std::wstring>, 4> lists = [] {
        std::array<std::vector<std::wstring>, 4> made;
        for (const forms::Face each : {forms::Face::WindowDefault, forms::Face::Li, forms::Face::Song, forms::Face::Hei}) {
            for (const std::string_view name : rules::WindowsCandidates(each)) {
                // The enum value is the index, so the face values must stay within 0 to 3.
                made[static_cast<std::size_t>(each)].push_back(Widen(name));
            }
        }
        return made;
    }();
    return lists[static_cast<std::size_t>(face)];
}

bool FontInstalled(const wchar_t* family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = GB2312_CHARSET;
    // Copies at most 31 characters plus the terminator; an empty name would enumerate every family
    // and so report true.
    lstrcpynW(wanted.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, &Found, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

const std::wstring& ChosenFace(forms::Face face) {
    static std::optional<std::wstring> chosen[4];
    std::optional<std::wstring>& slot = chosen[static_cast<std::size_t>(face)];
    if (!slot) {
        const std::vector<std::wstring>& candidates = FaceCandidates(face);
        // Set before the search as the fallback, which needs a non-empty list; if only the second
        // and third candidates are installed, the second replaces it.
        slot = candidates.front();
        for (const std::wstring& family : candidates) {
            if (FontInstalled(family.c_str())) {
                slot = family;
                break;
            }
        }
    }
    return *slot;
}

}  // namespace jiajian::win32
