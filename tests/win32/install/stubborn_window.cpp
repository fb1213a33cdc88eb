// A windowed program that the installer tests put where jiajian.exe is
// installed: it ends when its window is closed (WM_CLOSE), as a Windows
// program does, or, started with the argument "stay", it answers WM_CLOSE by
// staying, to see that the installer then gives up with a non-zero status
// instead of replacing a program that is still running.
#include <windows.h>

#include <cwchar>

namespace {

bool g_stays = false;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CLOSE && g_stays) return 0;
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR line, int) {
    g_stays = std::wcsstr(line, L"stay") != nullptr;
    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.lpszClassName = L"stubborn";
    RegisterClassW(&wc);
    CreateWindowExW(0, L"stubborn", g_stays ? L"staying window" : L"closing window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                    nullptr, instance, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
