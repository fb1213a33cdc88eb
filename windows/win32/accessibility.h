#pragma once

// What a screen reader gets from the windows, on top of what the system's
// accessibility proxies already give (a button by its caption, a label by
// its text, a text box by the label just before it in z-order, a window by
// its caption).
//
// Where the proxy cannot know what the program means (a window that is a
// dialog, the problem that belongs to the answer box), the window or control
// answers WM_GETOBJECT itself with the proxy wrapped: every property comes
// from the proxy but the role or description given here. This needs nothing
// beyond oleacc's LresultFromObject and CreateStdAccessibleObject, which
// every Windows since 98 has and Wine implements, so it is read the same way
// on both. Changes that the proxy does not report are sent as WinEvents:
// a label's new text as a name change and a live-region change, the written
// report as a value change.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace jiajian::win32 {

struct AccessibleOverrides {
    // The MSAA role (ROLE_SYSTEM_…) in place of the proxy's.
    std::optional<long> role = std::nullopt;
    // The description, asked for each time it is read, so it is never stale;
    // an empty text leaves the proxy's.
    std::function<std::wstring()> description = nullptr;
};

// The window (or control) answers for its own client object from now until
// it is destroyed.
void Annotate(HWND hwnd, AccessibleOverrides overrides);

// Marks a label whose new texts must be spoken at once, wherever the focus
// is: a live region (UI Automation's LiveSetting, assertive) where the
// system has them (Windows 8 and later; not Wine 8, whose IAccPropServices
// sets nothing).
void MarkLiveRegion(HWND label);

// The label's text has changed: name change and live-region change.
void AnnounceNameChange(HWND label);

// The text of a control has changed (a read-only box the program writes).
void AnnounceValueChange(HWND control);

}  // namespace jiajian::win32
