#include "fonts.h"


#include <array>
#include <optional>

namespace jiajian::win32 {
namespace {

// 隶书 (LiSu) is installed with Microsoft Office, not with Windows; 华文隶书
// (STLiti) is the other clerical face Office brings. 楷体 (KaiTi) comes with
// every Chinese Windows (from 8 on elsewhere as an optional feature) and is
// the nearest brush style; 华文楷体 (STKaiti) is Office's Kai. 宋体 (SimSun)
// is on every Windows from Vista on, whatever its language, and always draws
// the characters.
constexpr std::array kLi{L"隶书", L"华文隶书", L"楷体", L"华文楷体", L"宋体"};
// 黑体 (SimHei) comes with Chinese Windows only (an optional feature
// elsewhere from 8 on); 微软雅黑 (Microsoft YaHei), the other sans-serif
// face, is on every Windows from Vista on; then 宋体.
constexpr std::array kHei{L"黑体", L"微软雅黑", L"宋体"};
// 宋体 itself; 新宋体 (NSimSun) is its fixed-pitch sibling, installed beside
// it; 微软雅黑 draws the characters where neither is.
constexpr std::array kSong{L"宋体", L"新宋体", L"微软雅黑"};

int CALLBACK Found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

}  // namespace

std::span<const wchar_t* const> FaceCandidates(forms::Face face) {
    switch (face) {
    case forms::Face::Li: return kLi;
    case forms::Face::Hei: return kHei;
    case forms::Face::Song:
    case forms::Face::WindowDefault: return kSong;
    }
    return kSong;
}

bool FontInstalled(const wchar_t* family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = GB2312_CHARSET;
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
        const std::span<const wchar_t* const> candidates = FaceCandidates(face);
        slot = candidates.front();
        for (const wchar_t* family : candidates) {
            if (FontInstalled(family)) {
                slot = family;
                break;
            }
        }
    }
    return *slot;
}

}  // namespace jiajian::win32
