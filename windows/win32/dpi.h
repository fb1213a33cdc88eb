#pragma once

// The screen's dots per inch, on every Windows from 7 SP1 on.
//
// The per-window functions (GetDpiForSystem, GetDpiForWindow,
// AdjustWindowRectExForDpi) came with Windows 10 1607, the per-monitor
// GetDpiForMonitor (SHCORE.DLL) with 8.1: imported by name they would stop
// the program from loading on anything older, before a window appears.
// They are looked up once, at run time, into a table. Where one is missing
// the program takes the next: the window's own dpi, else its monitor's
// (8.1 and early 10, where the program is per-monitor aware too), else the
// system dpi (GetDeviceCaps(LOGPIXELSX) of the screen, Windows 7 and 8,
// where it is system-aware); the frame then comes from AdjustWindowRectEx,
// which every version has. A test empties the table to run the fallback.

#include <windows.h>

namespace jiajian::win32 {

struct DpiFunctions {
    UINT(WINAPI* getDpiForSystem)() = nullptr;
    UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
    BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
    // GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)
    HRESULT(WINAPI* getDpiForMonitor)(HMONITOR, int, UINT*, UINT*) = nullptr;
};

// The table the program uses, filled from user32 on first use.
DpiFunctions& DpiApi();

// The system's dpi: what windows are made at.
int SystemDpi();
// The dpi of the monitor the window is on; the system's where the system
// cannot tell.
int WindowDpi(HWND hwnd);
// The frame around a client area at that dpi. Without the per-monitor
// function the frame's metrics are the system's, which on those systems
// are the only ones there are.
void AdjustFrame(RECT& rect, DWORD style, DWORD exStyle, int dpi);

}  // namespace jiajian::win32
