// A window's client object read as an MSAA screen reader reads it: through
// oleacc's AccessibleObjectFromWindow (which marshals across processes when
// the window is another program's), and the WinEvent a hook receives.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace msaa {

// EVENT_OBJECT_LIVEREGIONCHANGED (Windows 8 and later), which the headers
// define only for builds that target Windows 8.
constexpr DWORD kLiveRegionChanged = 0x8019;

struct Accessible {
    HRESULT found = E_FAIL;  // of AccessibleObjectFromWindow
    std::wstring name;
    std::wstring description;
    std::wstring value;
    long role = 0;
    long state = 0;
    RECT location{};  // on the screen
};

inline std::wstring Take(BSTR text) {
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

inline Accessible Read(HWND hwnd) {
    Accessible read;
    IAccessible* object = nullptr;
    read.found = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&object));
    if (FAILED(read.found) || !object) {
        if (SUCCEEDED(read.found)) read.found = E_POINTER;
        return read;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK) read.name = Take(text);
    text = nullptr;
    if (object->get_accDescription(self, &text) == S_OK) read.description = Take(text);
    text = nullptr;
    if (object->get_accValue(self, &text) == S_OK) read.value = Take(text);
    VARIANT value;
    VariantInit(&value);
    if (object->get_accRole(self, &value) == S_OK && value.vt == VT_I4) read.role = value.lVal;
    VariantInit(&value);
    if (object->get_accState(self, &value) == S_OK && value.vt == VT_I4) read.state = value.lVal;
    LONG left = 0, top = 0, width = 0, height = 0;
    if (object->accLocation(&left, &top, &width, &height, self) == S_OK) {
        read.location = {left, top, left + width, top + height};
    }
    object->Release();
    return read;
}

// A WinEvent as an out-of-context hook receives it.
struct Event {
    DWORD event;
    HWND hwnd;
    LONG object;
    LONG child;
};

}  // namespace msaa
