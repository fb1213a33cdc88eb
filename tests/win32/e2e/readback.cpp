// The end-to-end test's eyes inside the Wine session: the forms' tables as
// the program was built with them, and the texts a running jiajian.exe shows
// in its controls, read through the Win32 API from a process of its own (the
// program itself carries no test hooks).
//
//   readback.exe forms          window <TAB> name <TAB> caption <TAB> r,g,b
//                               control <TAB> window <TAB> name <TAB> kind <TAB> x,y,w,h <TAB> r,g,b|- <TAB> text
//   readback.exe read WINDOW    client <TAB> x,y,w,h   (on the screen)
//                               <control name> <TAB> text, for every row of the window's table
//                               Report <TAB> line, for each line the results window wrote
// Exit status 2 when the window is not open.

#include "forms.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace jiajian;

void Write(std::string_view text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring Widen(std::string_view text) {
    std::wstring out(text.size(), L'\0');
    out.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()))));
    return out;
}

std::string Rgb(forms::Rgb c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

const char* KindName(forms::Kind kind) {
    switch (kind) {
    case forms::Kind::Label: return "label";
    case forms::Kind::TextBox: return "textbox";
    case forms::Kind::Button: return "button";
    }
    return "?";
}

const forms::Form* FormNamed(std::string_view name) {
    for (const forms::Form* form : {&forms::About(), &forms::Practice(), &forms::Results()}) {
        if (form->name == name) return form;
    }
    return nullptr;
}

std::wstring TextOf(HWND hwnd) {
    // WM_GETTEXT works across processes, whatever the control.
    const auto length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

int Forms() {
    for (const forms::Form* form : {&forms::About(), &forms::Practice(), &forms::Results()}) {
        Write("window\t" + std::string(form->name) + "\t" + std::string(form->caption) + "\t" +
              Rgb(form->background) + "\n");
        for (const forms::Control& row : form->controls) {
            const forms::PixelRect p = forms::ToPixels(row.rect);
            Write("control\t" + std::string(form->name) + "\t" + std::string(row.name) + "\t" + KindName(row.kind) +
                  "\t" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.width) + "," +
                  std::to_string(p.height) + "\t" + (row.colour ? Rgb(*row.colour) : std::string("-")) + "\t" +
                  std::string(row.text) + "\n");
        }
    }
    return 0;
}

int Read(std::string_view windowName) {
    const forms::Form* form = FormNamed(windowName);
    if (!form) return 3;
    HWND window = FindWindowW(Widen(windowName).c_str(), nullptr);
    if (!window) return 2;
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    Write("client\t" + std::to_string(client.left) + "," + std::to_string(client.top) + "," +
          std::to_string(client.right - client.left) + "," + std::to_string(client.bottom - client.top) + "\n");

    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
    auto placeOf = [&](HWND child) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // A control is the child at its row's top-left corner (auto-size labels
    // keep their corner and change their size).
    for (const forms::Control& row : form->controls) {
        const forms::PixelRect p = forms::ToPixels(row.rect);
        for (HWND child : children) {
            const RECT r = placeOf(child);
            if (r.left == p.x && r.top == p.y && r.right > r.left) {
                Write(std::string(row.name) + "\t" + Narrow(TextOf(child)) + "\n");
                break;
            }
        }
    }
    // The results window's written lines, kept as the text of its read-only box.
    for (HWND child : children) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (lstrcmpiW(className, L"Edit") != 0 || !(GetWindowLongW(child, GWL_STYLE) & ES_READONLY)) continue;
        std::wstring text = TextOf(child);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(L"\r\n", start);
            if (end == std::wstring::npos) end = text.size();
            Write("Report\t" + Narrow(text.substr(start, end - start)) + "\n");
            start = end + 2;
        }
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring_view(argv[1]) == L"forms") return Forms();
    if (argc == 3 && std::wstring_view(argv[1]) == L"read") return Read(Narrow(argv[2]));
    Write("usage: readback.exe forms | readback.exe read SF|cj|about\n");
    return 64;
}
