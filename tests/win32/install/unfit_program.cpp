// A program built the way jiajian.exe must not be, for imports_test.py to
// refuse: it imports the per-window dpi function of Windows 10 and SHCORE's
// per-monitor one by name, and is linked without the stack protector, the
// fortified functions, ASLR or DEP. It is never run.
#include <windows.h>

extern "C" HRESULT WINAPI GetDpiForMonitor(HMONITOR, int, UINT*, UINT*);

int wmain() {
    UINT x = 0, y = 0;
    GetDpiForMonitor(MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTOPRIMARY), 0, &x, &y);
    return static_cast<int>(GetDpiForWindow(GetDesktopWindow()) + x);
}
