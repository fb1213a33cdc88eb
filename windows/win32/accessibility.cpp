/*
 * Gives a window or control its own accessible role and description, and tells screen readers of
 * changed texts. Annotate and MarkLiveRegion share one heap-held Annotation per window, kept as a
 * window property and handed to AnnotatedProcedure as its subclass data. When a reader's
 * WM_GETOBJECT arrives, that procedure puts a Wrapped around the system's proxy; it looks the
 * Annotation up again at each role or description read and forwards the rest. WM_NCDESTROY ends
 * the Annotation, while a Wrapped lives for as long as a reader holds it. The Announce functions
 * only raise events and need no Annotation.
 */
#include "accessibility.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>

namespace jiajian::win32 {
namespace {

// Windows 8 and later; earlier systems ignore an event they do not know.
constexpr DWORD kLiveRegionChanged = 0x8019;
// UI Automation's LiveSetting property and its value Assertive.
constexpr GUID kLiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kAssertive = 2;
// oleacc's property services (the import library and libuuid both define
// the interface ids, so they are taken from the headers' declarations).
constexpr GUID kAccPropServices = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kIAccPropServices = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr wchar_t kAnnotationProperty[] = L"jiajian.accessible";

// Together with the procedure's address this identifies the subclass, so removal must use the same
// pair; the procedure gets it back as its id argument.
constexpr UINT_PTR kSubclassId = 0x6a6a;

struct Annotation {
    AccessibleOverrides overrides;
    // Set by MarkLiveRegion, so that WM_NCDESTROY knows there is a LiveSetting property to clear.
    bool live = false;
};

// The window's object id arrives as a DWORD in lParam.
bool IsClientObject(LPARAM lParam) { return static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT); }

// Child elements carry other ids and keep the proxy's role and description.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// COM on the window thread, once: LresultFromObject marshals through it.
void EnterApartment() {
    // The static's initializer runs on the first call only, so that call must come from the thread
    // that needs COM. RPC_E_CHANGED_MODE means the thread already has COM in another mode, which
    // counts as entered.
    static const bool entered = [] {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
    }();
    (void)entered;
}

// Declared ahead because AnnotationFor installs it, while its body needs Wrapped, defined further
// down.
LRESULT CALLBACK AnnotatedProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR data);

Annotation* AnnotationOf(HWND hwnd) { return static_cast<Annotation*>(GetPropW(hwnd, kAnnotationProperty)); }

// Finds the window's Annotation or makes it on first use. The property and the subclass data point
// to the same block, which AnnotatedProcedure deletes, so callers must not keep the reference
// beyond the window's life. SetWindowSubclass works only on the thread that owns the window.
Annotation& AnnotationFor(HWND hwnd) {
    if (Annotation* annotation = AnnotationOf(hwnd)) return *annotation;
    auto* annotation = new Annotation;
    SetPropW(hwnd, kAnnotationProperty, annotation);
    SetWindowSubclass(hwnd, &AnnotatedProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(annotation));
    return *annotation;
}

// Each call creates an object and hands its reference to the caller, who must Release it; null
// when COM cannot supply it.
IAccPropServices* PropertyServices() {
    EnterApartment();
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER, kIAccPropServices,
                                reinterpret_cast<void**>(&services)))) {
        return nullptr;
    }
    return services;
}

// The system's proxy for a window's client object, with the window's own
// role and description in place of the proxy's. The overrides are looked up
// on each call, so a reader that keeps the object after the window is gone
// gets the proxy's answers (which then fail) and nothing stale.
class Wrapped final : public IAccessible {
public:
    // Takes over the caller's reference to the proxy without an AddRef; the destructor gives it
    // back.
    Wrapped(HWND hwnd, IAccessible* proxy) : m_hwnd(hwnd), m_proxy(proxy) {}
    // A copy would release the same proxy reference a second time.
    Wrapped(const Wrapped&) = delete;
    Wrapped& operator=(const Wrapped&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // These three must lead to the wrapper itself: a reader given the proxy's IAccessible
        // would bypass the overrides. One pointer serves all three, since IAccessible derives from
        // IDispatch and that from IUnknown.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // IOleWindow, IEnumVARIANT and the like: the proxy's, so a reader
        // still finds the window and walks the children.
        return m_proxy->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the members are gone once the object has deleted
        // itself.
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return m_proxy->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return m_proxy->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return m_proxy->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override {
        return m_proxy->Invoke(id, iid, locale, flags, parameters, result, exception, argumentError);
    }

    // IAccessible: the role and the description may be the window's own.
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (IsSelf(child) && role) {
            // The Annotation may be missing (the window is destroyed) or hold only a description;
            // both cases fall through to the proxy's role.
            if (const Annotation* annotation = AnnotationOf(m_hwnd); annotation && annotation->overrides.role) {
                VariantInit(role);
                role->vt = VT_I4;
                role->lVal = *annotation->overrides.role;
                return S_OK;
            }
        }
        return m_proxy->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (IsSelf(child) && description) {
            if (const Annotation* annotation = AnnotationOf(m_hwnd); annotation && annotation->overrides.description) {
                // Runs the program's callback during the reader's call, so the text reflects the
                // state at that moment.
                const std::wstring text = annotation->overrides.description();
                if (!text.empty()) {
                    *description = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
                    // The reader owns the returned string and frees it; a null here means the
                    // allocation failed.
                    return *description ? S_OK : E_OUTOFMEMORY;
                }
            }
        }
        return m_proxy->get_accDescription(child, description);
    }

    // From here on arguments, results and error codes pass through untouched, so navigation,
    // location and hit testing behave as in the system's proxy.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return m_proxy->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return m_proxy->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return m_proxy->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return m_proxy->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return m_proxy->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return m_proxy->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return m_proxy->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return m_proxy->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return m_proxy->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return m_proxy->get_accFocus(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return m_proxy->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return m_proxy->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return m_proxy->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return m_proxy->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return m_proxy->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return m_proxy->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_proxy->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_proxy->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_proxy->put_accValue(child, value);
    }

private:
    // Private, so a Wrapped can only live on the heap and end through Release.
    ~Wrapped() { m_proxy->Release(); }

    HWND m_hwnd;
    IAccessible* m_proxy;
    // Starts at one for the creator's own reference, which AnnotatedProcedure releases after
    // handing the object over.
    std::atomic<ULONG> m_references{1};
};

LRESULT CALLBACK AnnotatedProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR data) {
    auto* annotation = reinterpret_cast<Annotation*>(data);
    switch (message) {
    case WM_GETOBJECT:
        // A label marked only as a live region has neither override, so its request goes on to the
        // default handling.
        if (IsClientObject(lParam) && (annotation->overrides.role || annotation->overrides.description)) {
            IAccessible* proxy = nullptr;
            if (SUCCEEDED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&proxy)))) {
                auto* wrapped = new Wrapped(hwnd, proxy);
                // wParam comes from the reader's request and must be passed on unchanged. The
                // result, an error code included, is the answer to the message.
                const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, wrapped);
                // LresultFromObject holds its own reference for the reader; without this Release
                // the wrapper and its proxy would never be freed.
                wrapped->Release();
                return result;
            }
        }
        break;
    // The window's last message. The property and the subclass go before the delete, so neither a
    // later lookup by a Wrapped nor another message can reach freed memory. DefSubclassProc below
    // still runs, but without the Annotation.
    case WM_NCDESTROY:
        if (annotation->live) {
            if (IAccPropServices* services = PropertyServices()) {
                // The same window, object and child ids as in MarkLiveRegion; the 1 is the number
                // of properties listed.
                services->ClearHwndProps(hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &kLiveSettingProperty,
                                         1);
                services->Release();
            }
        }
        RemovePropW(hwnd, kAnnotationProperty);
        RemoveWindowSubclass(hwnd, &AnnotatedProcedure, id);
        delete annotation;
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void Annotate(HWND hwnd, AccessibleOverrides overrides) {
    EnterApartment();
    // Replaces role and description together: a second call that gives only a role drops an
    // earlier description. The live flag stays as it was.
    AnnotationFor(hwnd).overrides = std::move(overrides);
}

void MarkLiveRegion(HWND label) {
    AnnotationFor(label).live = true;
    IAccPropServices* services = PropertyServices();
    // The label then lacks the LiveSetting property, but AnnounceNameChange can still raise its
    // events.
    if (!services) return;
    VARIANT assertive;
    VariantInit(&assertive);
    assertive.vt = VT_I4;
    assertive.lVal = kAssertive;
    services->SetHwndProp(label, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSettingProperty, assertive);
    services->Release();
}

// Call it after the new text is set, since the events carry no text and a reader asks for the name
// in response. Both go out because a reader may listen for only one of them.
void AnnounceNameChange(HWND label) {
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, label, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(kLiveRegionChanged, label, OBJID_CLIENT, CHILDID_SELF);
}

// Here too the text must be in place first, as the event says only that the value changed.
void AnnounceValueChange(HWND control) { NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, control, OBJID_CLIENT, CHILDID_SELF); }

}  // namespace jiajian::win32
