#pragma once

// What the Windows face's tests share: a run with scripted draws, the
// message pump, key and mouse messages as the program's message loop sees
// them, and the window read back through the Win32 API (rectangles on the
// screen and in the parent, the font a control draws with, its pixels).

#include "form_window.h"
#include "forms.h"
#include "program.h"
#include "scripted_random.h"

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace jiajian::win32::testing {

// A value of the random sequence that the drill turns into n.
float DrawOf(int n);

// A run whose problems come from the given draws.
std::unique_ptr<Program> ScriptedProgram(std::vector<float> draws = {});

// Handles the messages waiting, then keeps handling them until done()
// holds or the time is up; whether done() held.
bool PumpUntil(Program& program, const std::function<bool()>& done, DWORD milliseconds = 2000);
// Handles the messages waiting and those they cause, for a short while.
void Settle(Program& program, DWORD milliseconds = 100);

// A key press as the keyboard delivers it: posted to the focused window.
// repeated: the key was down already (held).
void PostKeyDown(HWND target, UINT key, bool repeated = false);
void PostKeyUp(HWND target, UINT key);
// Presses a key with Shift held, as far as GetKeyState tells.
void WithShift(const std::function<void()>& action);
// Does the action with those keys down, as far as GetKeyState tells.
void WithKeysDown(std::initializer_list<int> keys, const std::function<void()>& action);
// Waits until a window that appeared or became active just now is no longer
// guarded: the double-click interval and a quarter, and a little more.
void WaitOutTheGuard();
// A left click in the middle of a control, posted as the mouse delivers it.
void PostClick(HWND control);

std::wstring WindowText(HWND hwnd);
std::wstring ClassName(HWND hwnd);
// A child's rectangle in its parent's client area.
RECT RectInParent(HWND child);
// The client area's rectangle on the screen.
RECT ClientOnScreen(HWND hwnd);
LOGFONTW FontOf(HWND control);

// The window's client area as the screen shows it, one 0x00RRGGBB value a
// pixel, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // Pixels within the rectangle whose colour is within tolerance (per
    // channel) of the colour.
    int Count(const RECT& r, forms::Rgb colour, int tolerance = 0) const;
};
Picture Capture(Program& program, HWND hwnd);

std::uint32_t Packed(forms::Rgb rgb);

// The three windows, for the tests that go over each: the name GoogleTest
// gives the case, the window's table, and how the run opens it.
struct WindowCase {
    const char* name;
    const forms::Form& (*form)();
    FormWindow& (*open)(Program&);
};
void PrintTo(const WindowCase& c, std::ostream* out);
extern const WindowCase kWindows[3];

}  // namespace jiajian::win32::testing
