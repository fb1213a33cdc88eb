// The windows as an older or a non-Chinese Windows makes them: without the
// per-window dpi functions (the program falls back to the system dpi), and
// with the fonts that the prefix has, each face drawn by the first installed
// font of its list.
//
//   win32_platform_tests.exe --expect-dpi N --expect-face NAME=FONT ... [--screenshots DIR]
//                            [gtest options]
//
// --expect-dpi: the screen's dpi in the Wine prefix the run is in;
// --expect-face: the font that the face NAME (隶书, 宋体, 黑体) must be drawn
// with there; --screenshots: where the pictures of the windows go, one
// fonts-<window>.bmp each. tests/win32/windows/CMakeLists.txt runs it in the shared prefix
// (96 dpi, every face mapped) and in one of its own (144 dpi, no 隶书 or 黑体).

#include "about_window.h"
#include "dpi.h"
#include "fonts.h"
#include "practice_window.h"
#include "results_window.h"
#include "text.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <iostream>
#include <map>
#include <string>

namespace jiajian::win32 {
namespace {

using namespace testing;
using forms::Kind;

int g_expectedDpi = 0;
std::map<std::wstring, std::wstring> g_expectedFaces;
std::wstring g_screenshots;

// The picture as a 32-bit BMP, for a person to look at.
void SaveBmp(const Picture& picture, const std::wstring& path) {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = picture.width;
    info.biHeight = -picture.height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD bytes = static_cast<DWORD>(picture.pixels.size() * sizeof(std::uint32_t));
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE) << Narrow(path);
    DWORD written = 0;
    WriteFile(out, &file, sizeof file, &written, nullptr);
    WriteFile(out, &info, sizeof info, &written, nullptr);
    WriteFile(out, picture.pixels.data(), bytes, &written, nullptr);
    CloseHandle(out);
}

forms::Font Wanted(const forms::Control& row) {
    return row.font.face == forms::Face::WindowDefault ? forms::kWindowDefaultFont : row.font;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Windows made as on a Windows without the per-window dpi functions.
class DpiFallback : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        ASSERT_GT(g_expectedDpi, 0) << "run with --expect-dpi N";
        ASSERT_EQ(ScreenDpi(), g_expectedDpi) << "the prefix is not at the dpi the test was told";
        m_saved = DpiApi();
        DpiApi() = {};
        window = &GetParam().open(*program);
        Settle(*program);
    }
    void TearDown() override {
        program.reset();
        DpiApi() = m_saved;
    }

    std::unique_ptr<Program> program = ScriptedProgram();
    FormWindow* window = nullptr;

private:
    DpiFunctions m_saved;
};

TEST_P(DpiFallback, theWindowIsMadeAtTheSystemDpiWithItsClientAreaInPlace) {
    EXPECT_EQ(window->Dpi(), g_expectedDpi);
    const forms::PixelRect want = forms::ToPixels(forms::kFrame, g_expectedDpi);
    const RECT client = ClientOnScreen(window->hwnd());
    EXPECT_EQ(client.left, want.x);
    EXPECT_EQ(client.top, want.y);
    EXPECT_EQ(client.right - client.left, want.width);
    EXPECT_EQ(client.bottom - client.top, want.height);
}

TEST_P(DpiFallback, everyControlAndItsFontAreScaledToTheSystemDpi) {
    for (const forms::Control& row : GetParam().form().controls) {
        SCOPED_TRACE(std::string(row.name));
        HWND control = window->Control(row.name, row.kind);
        const forms::PixelRect p = forms::ToPixels(row.rect, g_expectedDpi);
        const RECT r = RectInParent(control);
        EXPECT_EQ(r.left, p.x);
        EXPECT_EQ(r.top, p.y);
        if (!row.autoSize) {
            EXPECT_EQ(r.right - r.left, p.width);
            EXPECT_EQ(r.bottom - r.top, p.height);
        }
        EXPECT_EQ(FontOf(control).lfHeight, -forms::PointsToPixels(Wanted(row).points, g_expectedDpi));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DpiFallback, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST(DpiLookup, theNewFunctionsAreFoundWhereTheSystemHasThem) {
    // Wine exports them whatever Windows it plays; a lookup that found
    // nothing would leave every Windows 10 and 11 on the fallback.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    ASSERT_NE(GetProcAddress(user32, "GetDpiForWindow"), nullptr);
    const DpiFunctions& table = DpiApi();
    EXPECT_NE(table.getDpiForSystem, nullptr);
    EXPECT_NE(table.getDpiForWindow, nullptr);
    EXPECT_NE(table.adjustWindowRectExForDpi, nullptr);
    EXPECT_NE(table.getDpiForMonitor, nullptr) << "SHCORE's GetDpiForMonitor, for Windows 8.1";
    EXPECT_EQ(SystemDpi(), g_expectedDpi);
}

// The fonts each control asks for and draws with.
class Fonts : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(g_expectedFaces.empty()) << "run with --expect-face NAME=FONT";
        window = &GetParam().open(*program);
        Settle(*program);
    }

    std::unique_ptr<Program> program = ScriptedProgram();
    FormWindow* window = nullptr;
};

TEST_P(Fonts, everyControlAsksForTheFirstInstalledFontOfItsFacesList) {
    for (const forms::Control& row : GetParam().form().controls) {
        SCOPED_TRACE(std::string(row.name));
        const std::wstring face = Widen(forms::FaceName(Wanted(row).face));
        const auto expected = g_expectedFaces.find(face);
        ASSERT_NE(expected, g_expectedFaces.end()) << "no --expect-face for " << Narrow(face);
        const std::wstring asked = FontOf(window->Control(row.name, row.kind)).lfFaceName;
        EXPECT_EQ(asked, expected->second) << Narrow(asked);
        EXPECT_TRUE(FontInstalled(asked.c_str())) << Narrow(asked) << " is not installed";
        if (expected->second != face) {
            // The fallback was needed: the face itself is missing here.
            EXPECT_FALSE(FontInstalled(face.c_str())) << Narrow(face) << " is installed after all";
        }
    }
}

TEST_P(Fonts, everyTextIsDrawnWithGlyphsOfTheFontAndShowsOnTheScreen) {
    const Picture shot = Capture(*program, window->hwnd());
    if (!g_screenshots.empty()) {
        CreateDirectoryW(g_screenshots.c_str(), nullptr);
        SaveBmp(shot, g_screenshots + L"\\fonts-" + Widen(GetParam().name) + L".bmp");
    }
    for (const forms::Control& row : GetParam().form().controls) {
        HWND control = window->Control(row.name, row.kind);
        const std::wstring text = WindowText(control);
        if (text.find_first_not_of(L' ') == std::wstring::npos) continue;
        SCOPED_TRACE(std::string(row.name) + " " + Narrow(text));
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        std::vector<WORD> glyphs(text.size());
        const DWORD done = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                            GGI_MARK_NONEXISTING_GLYPHS);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        ASSERT_NE(done, GDI_ERROR);
        for (std::size_t i = 0; i < text.size(); ++i) {
            EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for U+" << std::hex << static_cast<unsigned>(text[i]);
        }
        if (row.kind == Kind::Label) {
            const forms::Rgb ink = row.colour.value_or(forms::kWindowTextColour);
            EXPECT_GT(shot.Count(RectInParent(control), ink, 60), 0) << "nothing of the text shows";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Fonts, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jiajian::win32

int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    using namespace jiajian::win32;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg = argv[i];
        if (arg == L"--expect-dpi" && i + 1 < argc) {
            g_expectedDpi = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
        } else if (arg == L"--screenshots" && i + 1 < argc) {
            g_screenshots = argv[++i];
        } else if (arg == L"--expect-face" && i + 1 < argc) {
            const std::wstring pair = argv[++i];
            const std::size_t at = pair.find(L'=');
            if (at == std::wstring::npos) {
                std::cerr << "--expect-face NAME=FONT\n";
                return 64;
            }
            g_expectedFaces[pair.substr(0, at)] = pair.substr(at + 1);
        } else {
            std::cerr << "unknown argument " << Narrow(std::wstring(arg)) << "\n";
            return 64;
        }
    }
    return RUN_ALL_TESTS();
}
