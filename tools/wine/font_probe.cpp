// Prints, for each font name a window of the program asks for, the face Wine
// really draws it with and whether that face has the Chinese characters the
// windows show. tools/wine/session.py runs it when it sets a Wine prefix up,
// to check that the prefix's font substitutions took.
//
//   font_probe.exe            one line per name: name <TAB> face family <TAB> yes|no
#include <windows.h>

#include <string>
#include <vector>

namespace {

void WriteUtf8(HANDLE out, const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The family named in the font file behind the selected font (its name
// table, Windows platform, name 1): Wine reports a replaced family under
// the name that was asked for, so the face name alone proves nothing.
std::wstring RealFamily(HDC dc)
{
    constexpr DWORD kNameTable = 'n' | ('a' << 8) | ('m' << 16) | ('e' << 24);
    const DWORD size = GetFontData(dc, kNameTable, 0, nullptr, 0);
    if (size == GDI_ERROR || size < 6) return L"(no name table)";
    std::vector<unsigned char> table(size);
    GetFontData(dc, kNameTable, 0, table.data(), size);
    auto word = [&](size_t at) { return at + 1 < table.size() ? static_cast<unsigned>(table[at] << 8 | table[at + 1]) : 0u; };
    const unsigned count = word(2);
    const size_t strings = word(4);
    std::wstring english;
    std::wstring any;
    for (unsigned i = 0; i < count; ++i) {
        const size_t record = 6 + 12 * static_cast<size_t>(i);
        const unsigned platform = word(record), language = word(record + 4), name = word(record + 6);
        const size_t length = word(record + 8), offset = strings + word(record + 10);
        if (platform != 3 || name != 1 || offset + length > table.size()) continue;
        std::wstring text;
        for (size_t at = offset; at + 1 < offset + length; at += 2) text += static_cast<wchar_t>(word(at));
        if (language == 0x0409) english = text;
        if (any.empty()) any = text;
    }
    return english.empty() ? any : english;
}

bool HasGlyphs(HDC dc, const std::wstring& text)
{
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    for (WORD glyph : glyphs)
        if (glyph == 0xFFFF) return false;
    return true;
}

void Report(HANDLE out, HDC dc, const std::wstring& name, HFONT font)
{
    HGDIOBJ old = SelectObject(dc, font);
    WriteUtf8(out, name + L"\t" + RealFamily(dc) + L"\t" + (HasGlyphs(dc, L"加减练习二十以内继续出题确定退出") ? L"yes" : L"no") +
                       L"\n");
    SelectObject(dc, old);
}

}  // namespace

int wmain()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // A window of our own makes Wine start its desktop process now, while
    // the prefix is being set up, rather than inside the first test.
    HWND window = CreateWindowExW(0, L"STATIC", L"font probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    HDC dc = GetDC(window);
    for (const wchar_t* name : {L"隶书", L"宋体", L"黑体", L"楷体", L"微软雅黑", L"MS Shell Dlg", L"MS Shell Dlg 2"}) {
        HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, name);
        Report(out, dc, name, font);
        DeleteObject(font);
    }
    // What a control that was given no font draws with.
    Report(out, dc, L"(system font)", static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    Report(out, dc, L"(default GUI font)", static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return 0;
}
