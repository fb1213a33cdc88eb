#include "dpi.h"

namespace jiajian::win32 {
namespace {

template <typename Function>
void Find(HMODULE module, const char* name, Function& into) {
    // A FARPROC is cast to the function's own type, as GetProcAddress asks.
    into = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

DpiFunctions Lookup() {
    DpiFunctions found;
    // user32 is loaded in every windowed program; no reference is taken.
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
        Find(user32, "GetDpiForSystem", found.getDpiForSystem);
        Find(user32, "GetDpiForWindow", found.getDpiForWindow);
        Find(user32, "AdjustWindowRectExForDpi", found.adjustWindowRectExForDpi);
    }
    // Only from the system folder, never from beside the program. Windows 7
    // without its loader update refuses the flag, and has no SHCORE anyway.
    if (HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        Find(shcore, "GetDpiForMonitor", found.getDpiForMonitor);  // kept loaded for the run
    }
    return found;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

DpiFunctions& DpiApi() {
    static DpiFunctions table = Lookup();
    return table;
}

int SystemDpi() {
    if (auto get = DpiApi().getDpiForSystem) {
        if (const UINT dpi = get(); dpi > 0) return static_cast<int>(dpi);
    }
    return ScreenDpi();
}

int WindowDpi(HWND hwnd) {
    if (auto get = DpiApi().getDpiForWindow) {
        if (const UINT dpi = get(hwnd); dpi > 0) return static_cast<int>(dpi);
    }
    if (auto get = DpiApi().getDpiForMonitor) {
        constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
        UINT x = 0, y = 0;
        if (SUCCEEDED(get(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), kEffectiveDpi, &x, &y)) && x > 0) {
            return static_cast<int>(x);
        }
    }
    return SystemDpi();
}

void AdjustFrame(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
    if (auto adjust = DpiApi().adjustWindowRectExForDpi) {
        if (adjust(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
    }
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

}  // namespace jiajian::win32
