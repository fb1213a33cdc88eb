/*
 * Drives the program's windows from a test and reads the outcome back through Win32. Input is
 * posted to the queue, so it takes effect only when PumpUntil or Settle runs the program's message
 * handling on the test's thread. Capture settles the window first and then copies its client area
 * into a Picture, whose pixels have the same layout as Packed colours and can be compared with
 * them directly.
 */
#include "window_test_support.h"

#include "about_window.h"
#include "practice_window.h"
#include "results_window.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <ostream>

namespace jiajian::win32::testing {

// Aims at the middle of one of 21 equal parts of the range 0 to 1, so float rounding cannot tip it
// into a neighbour: 9 gives 9.5 / 21, about 0.452. For n from 0 to 20 the result stays below 1.
float DrawOf(int n) { return (static_cast<float>(n) + 0.5f) / 21.0f; }

std::unique_ptr<Program> ScriptedProgram(std::vector<float> draws) {
    return std::make_unique<Program>(std::make_unique<ScriptedRandom>(std::move(draws)));
}

// Messages are handled once before the first check, even with a limit of 0, and done() is asked
// before the clock. The unsigned subtraction stays right when the tick count wraps around.
bool PumpUntil(Program& program, const std::function<bool()>& done, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        program.ProcessPending();
        if (done()) return true;
        if (GetTickCount() - start >= milliseconds) return false;
        // Waits for new input, but at most 10 ms, so that done() and the time limit are looked at
        // again even when no message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The condition never holds, so this takes the full time on each call.
void Settle(Program& program, DWORD milliseconds) {
    PumpUntil(program, [] { return false; }, milliseconds);
}

void PostKeyDown(HWND target, UINT key, bool repeated) {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    // The low word is the repeat count, bits 16 to 23 the scan code, and bit 30 says the key was
    // down before. Enter, scan code 0x1C, gives 0x001C0001, or 0x401C0001 when held.
    PostMessageW(target, WM_KEYDOWN, key, 1 | scan | (repeated ? LPARAM{1} << 30 : 0));
}

void PostKeyUp(HWND target, UINT key) {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYUP, key, 1 | scan | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

// The high bit, 0x80, marks a key as down in the calling thread's keyboard state. The action must
// handle its messages itself, since any left in the queue are processed after the old state is
// back.
void WithKeysDown(std::initializer_list<int> held, const std::function<void()>& action) {
    BYTE keys[256]{};
    GetKeyboardState(keys);
    BYTE before[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(before));
    for (const int key : held) keys[key] = 0x80;
    SetKeyboardState(keys);
    action();
    SetKeyboardState(before);
}

void WithShift(const std::function<void()>& action) { WithKeysDown({VK_SHIFT}, action); }

void WaitOutTheGuard() { Sleep(static_cast<DWORD>(rules::GuardSpan(GetDoubleClickTime())) + 50); }

void PostClick(HWND control) {
    RECT r{};
    GetClientRect(control, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
}

std::wstring WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // GetWindowTextLengthW may report more than the text holds, so the string is cut to the count
    // really copied, which also drops the terminator.
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

std::wstring ClassName(HWND hwnd) {
    wchar_t name[64]{};
    GetClassNameW(hwnd, name, 64);
    return name;
}

RECT RectInParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT ClientOnScreen(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    auto* handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // A control answers WM_GETFONT with null when it uses the system font; the result is then all
    // zeros.
    if (handle) GetObjectW(handle, sizeof font, &font);
    return font;
}

std::uint32_t Packed(forms::Rgb rgb) {
    return (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | rgb.blue;
}

int Picture::Count(const RECT& r, forms::Rgb colour, int tolerance) const {
    int count = 0;
    // The rectangle is clipped to the picture, which keeps at() within the pixels. Right and
    // bottom edges are exclusive.
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, height); ++y) {
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, width); ++x) {
            const std::uint32_t p = at(x, y);
            if (std::abs(static_cast<int>((p >> 16) & 0xFF) - colour.red) <= tolerance &&
                std::abs(static_cast<int>((p >> 8) & 0xFF) - colour.green) <= tolerance &&
                std::abs(static_cast<int>(p & 0xFF) - colour.blue) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

Picture Capture(Program& program, HWND hwnd) {
    // Everything waiting to be painted is painted first.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Settle(program, 50);
    RECT client{};
    GetClientRect(hwnd, &client);
    Picture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    // A negative height makes the rows run from the top. With 32 bits a pixel there is no row
    // padding, so the whole block can be copied at once.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, window, 0, 0, SRCCOPY);
    // GDI may batch drawing calls, so the copy must be finished before the bits are read directly.
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    picture.pixels.assign(pixels, pixels + picture.width * picture.height);
    // The top byte carries no colour and may hold anything; clearing it lets pixels equal Packed
    // values.
    for (std::uint32_t& p : picture.pixels) p &= 0x00FFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
    return picture;
}

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

const WindowCase kWindows[3] = {
    {"about", &forms::About, [](Program& p) -> FormWindow& { return p.OpenAbout(); }},
    {"SF", &forms::Practice, [](Program& p) -> FormWindow& { return p.OpenPractice(); }},
    {"cj", &forms::Results, [](Program& p) -> FormWindow& { return p.OpenResults(); }},
};

}  // namespace jiajian::win32::testing
