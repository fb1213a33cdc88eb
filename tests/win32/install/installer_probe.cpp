// Reads and drives the installer's wizard from outside, as a screen reader
// or a test would: the installer's top-level window is found by the start
// of its caption.
//
//   installer_probe.exe page <caption>          prints the page shown now
//   installer_probe.exe click <caption> <id>    clicks a button, on the
//                                               page or in the frame
//   installer_probe.exe run <program> <arg>...  runs the program with its
//                                               arguments joined by blanks,
//                                               unquoted, and exits with its
//                                               status
//
// "run" writes a command line as a deployment tool's is written:
// `setup.exe /S /D=C:\学校 机房\加减` with the folder's blanks as they
// are, which NSIS wants (/D= last, never quoted). Wine, given the arguments
// one by one, would put one with blanks in quotes.
//
// "page" prints one line per control, tab-separated: where it is (frame or
// page), its id, its class, whether it is visible, its check state, its
// height in pixels, the number of items of a tree, and its text with
// a backslash, CR, LF and tab written as \\, \r, \n and \t. It exits 1 when no such window is there.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK FindFrame(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (IsWindowVisible(window) && std::wcsncmp(text, search->caption, std::wcslen(search->caption)) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring Text(HWND control) {
    const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::wcslen(text.c_str()));
    std::wstring escaped;
    for (wchar_t c : text) {
        if (c == L'\\') escaped += L"\\\\";
        else if (c == L'\r') escaped += L"\\r";
        else if (c == L'\n') escaped += L"\\n";
        else if (c == L'\t') escaped += L"\\t";
        else escaped += c;
    }
    return escaped;
}

// The page: the visible dialog inside the frame.
HWND Page(HWND frame) {
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (IsWindowVisible(child) && std::wcscmp(name, L"#32770") == 0) return child;
    }
    return nullptr;
}

void Print(const wchar_t* where, HWND control) {
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    RECT r{};
    GetWindowRect(control, &r);
    const bool button = std::wcscmp(name, L"Button") == 0;
    const long checked = button ? static_cast<long>(SendMessageW(control, BM_GETCHECK, 0, 0)) : -1;
    const long items = std::wcscmp(name, WC_TREEVIEWW) == 0 ? static_cast<long>(SendMessageW(control, TVM_GETCOUNT, 0, 0)) : -1;
    const std::wstring line = std::wstring(where) + L"\t" + std::to_wstring(GetDlgCtrlID(control)) + L"\t" + name +
                              L"\t" + (IsWindowVisible(control) ? L"1" : L"0") + L"\t" + std::to_wstring(checked) +
                              L"\t" + std::to_wstring(r.bottom - r.top) + L"\t" + std::to_wstring(items) + L"\t" +
                              Text(control) + L"\n";
    // UTF-8 on stdout, whatever the console's code page.
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size() - 1, stdout);
}

// Runs the command line and waits for its end; its status, or 3 when it
// could not be started.
int Run(int argc, wchar_t** argv) {
    std::wstring line = std::wstring(L"\"") + argv[2] + L"\"";
    for (int i = 3; i < argc; ++i) line += std::wstring(L" ") + argv[i];
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[2], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
        return 3;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 3;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    if (std::wcscmp(argv[1], L"run") == 0) return Run(argc, argv);
    Search search{argv[2], nullptr};
    EnumWindows(FindFrame, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return 1;
    HWND frame = search.found;
    HWND page = Page(frame);
    if (std::wcscmp(argv[1], L"page") == 0) {
        for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (child != page) Print(L"frame", child);
        if (page)
            for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                Print(L"page", child);
        std::fflush(stdout);
        return 0;
    }
    if (std::wcscmp(argv[1], L"click") == 0 && argc == 4) {
        const int id = _wtoi(argv[3]);
        HWND button = page ? GetDlgItem(page, id) : nullptr;
        if (!button) button = GetDlgItem(frame, id);
        if (!button) return 1;
        PostMessageW(button, BM_CLICK, 0, 0);
        return 0;
    }
    return 2;
}
