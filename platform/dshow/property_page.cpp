/*
 * Implements the property page base over a modeless dialog. DialogProc ties each dialog to its
 * page through DWLP_USER, which is set on WM_INITDIALOG and cleared on WM_DESTROY, so m_hwnd
 * follows the live dialog. The frame's SetPageSite, SetObjects, Activate, Apply and Deactivate
 * calls each reach a hook, and the final release repeats whatever teardown the frame skipped.
 * GetPageInfo measures the template by creating a throwaway copy of it.
 */
#include "property_page.h"

#include <cwchar>

#include "factory.h"

namespace {

INT_PTR CALLBACK MeasureProc(HWND, UINT message, WPARAM, LPARAM) {
    // Returns TRUE only for WM_INITDIALOG, which leaves the default focus; every other message
    // gets the default dialog handling.
    return message == WM_INITDIALOG;
}

// Pixel size of a dialog template, measured on a hidden instance of it.
bool TemplateSize(int dialogId, SIZE* size) {
    HWND probe =
        CreateDialogParamW(ModuleInstance(), MAKEINTRESOURCEW(dialogId), GetDesktopWindow(), MeasureProc, 0);
    if (!probe) return false;
    RECT rect{};
    // The window rectangle, frame included, gives the size in pixels before the probe is
    // destroyed.
    GetWindowRect(probe, &rect);
    DestroyWindow(probe);
    size->cx = rect.right - rect.left;
    size->cy = rect.bottom - rect.top;
    return true;
}

} // namespace

LPOLESTR CoTaskStringCopy(const wchar_t* text) {
    if (!text) return nullptr;
    // The byte count includes the terminator, so "Ab" needs (2 + 1) * 2 = 6 bytes.
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    auto copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (copy) memcpy(copy, text, bytes);
    return copy;
}

CBasePropertyPage::CBasePropertyPage(const wchar_t* name, IUnknown* outer, int dialogId, int titleId)
    : CUnknown(outer), m_name(name), m_dialogId(dialogId), m_titleId(titleId) {}

CBasePropertyPage::~CBasePropertyPage() = default;

HRESULT STDMETHODCALLTYPE CBasePropertyPage::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IPropertyPage) return GetInterface(static_cast<IPropertyPage*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

ULONG STDMETHODCALLTYPE CBasePropertyPage::NonDelegatingRelease() {
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count != 0) return static_cast<ULONG>(count);
    // Held while the page lets go of what a careless frame left it: the hooks below may hand out
    // and drop references to this object.
    m_refCount = 1;
    // Deactivate runs before SetObjects, so OnDeactivate still sees the edited object connected.
    if (m_hwnd) Deactivate();
    if (m_objectSet) SetObjects(0, nullptr);
    if (m_site) {
        m_site->Release();
        m_site = nullptr;
    }
    delete this;
    return 0;
}

STDMETHODIMP CBasePropertyPage::SetPageSite(IPropertyPageSite* site) {
    if (site) {
        if (m_site) return E_UNEXPECTED;
        m_site = site;
        m_site->AddRef();
        return S_OK;
    }
    if (!m_site) return E_UNEXPECTED;
    m_site->Release();
    m_site = nullptr;
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (!rect) return E_POINTER;
    if (m_hwnd) return E_UNEXPECTED;
    HWND window = CreateDialogParamW(ModuleInstance(), MAKEINTRESOURCEW(m_dialogId), parent, DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    if (!window) return E_OUTOFMEMORY;
    // The frame's dialog manager walks into the page's controls (Tab, mnemonics).
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    // By now WM_INITDIALOG has set m_hwnd through DialogProc, and OnActivate, Move and Show rely
    // on it.
    OnActivate();
    Move(rect);
    return Show(SW_SHOWNORMAL);
}

STDMETHODIMP CBasePropertyPage::Deactivate() {
    if (!m_hwnd) return E_UNEXPECTED;
    OnDeactivate();
    // The handle is copied first because DestroyWindow sends WM_DESTROY, and DialogProc clears
    // m_hwnd while handling it.
    HWND window = m_hwnd;
    // The frame keeps no tab stop in a hidden page.
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~WS_EX_CONTROLPARENT);
    DestroyWindow(window);
    m_hwnd = nullptr;
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    wchar_t title[256] = {};
    // A missing string leaves the zeroed buffer, so the title comes out empty rather than garbage.
    LoadStringW(ModuleInstance(), static_cast<UINT>(m_titleId), title, 256);
    SIZE size{};
    // The size is measured before the title is copied, so a failure here leaves nothing to free;
    // the frame frees pszTitle with CoTaskMemFree.
    if (!TemplateSize(m_dialogId, &size)) return E_FAIL;
    LPOLESTR titleCopy = CoTaskStringCopy(title);
    if (!titleCopy) return E_OUTOFMEMORY;
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = titleCopy;
    info->size = size;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count == 0) {
        if (!m_objectSet) return S_OK;
        m_objectSet = false;
        return OnDisconnect();
    }
    if (count > 1) return E_NOTIMPL;
    if (!objects || !objects[0]) return E_POINTER;
    if (m_objectSet) {
        m_objectSet = false;
        // When one object replaces another, OnDisconnect's result is ignored and only OnConnect's
        // reaches the frame.
        OnDisconnect();
    }
    const HRESULT hr = OnConnect(objects[0]);
    // The flag is set only on success, so a failed OnConnect is never followed by an OnDisconnect
    // for it.
    m_objectSet = SUCCEEDED(hr);
    return hr;
}

STDMETHODIMP CBasePropertyPage::Show(UINT cmdShow) {
    if (!m_hwnd) return E_UNEXPECTED;
    if (cmdShow != SW_SHOW && cmdShow != SW_SHOWNORMAL && cmdShow != SW_HIDE) return E_INVALIDARG;
    ShowWindow(m_hwnd, static_cast<int>(cmdShow));
    InvalidateRect(m_hwnd, nullptr, TRUE);
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::Move(LPCRECT rect) {
    if (!rect) return E_POINTER;
    if (!m_hwnd) return E_UNEXPECTED;
    // The rectangle becomes an origin and a size: {10, 20, 310, 220} moves the dialog to (10, 20)
    // at 300 by 200.
    MoveWindow(m_hwnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::IsPageDirty() {
    return m_dirty ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePropertyPage::Apply() {
    if (!m_objectSet || !m_site) return E_UNEXPECTED;
    // A clean page returns S_OK without calling OnApplyChanges. A failed apply keeps the dirty
    // flag, so the next Apply tries again.
    if (!m_dirty) return S_OK;
    const HRESULT hr = OnApplyChanges();
    if (SUCCEEDED(hr)) m_dirty = false;
    return hr;
}

STDMETHODIMP CBasePropertyPage::Help(LPCOLESTR) {
    return E_NOTIMPL;
}

STDMETHODIMP CBasePropertyPage::TranslateAccelerator(MSG*) {
    return E_NOTIMPL;
}

void CBasePropertyPage::SetDirty() {
    m_dirty = true;
    // The site is told on every call, even when the page was dirty already.
    if (m_site) m_site->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

void CBasePropertyPage::DetachWindow() {
    // With DWLP_USER zero, DialogProc finds no page and returns FALSE for every later message.
    if (m_hwnd) SetWindowLongPtrW(m_hwnd, DWLP_USER, 0);
    m_hwnd = nullptr;
}

INT_PTR CALLBACK CBasePropertyPage::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CBasePropertyPage* page;
    if (message == WM_INITDIALOG) {
        page = reinterpret_cast<CBasePropertyPage*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        page->m_hwnd = window;
    } else {
        page = reinterpret_cast<CBasePropertyPage*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    // Messages the dialog receives before WM_INITDIALOG, or after DetachWindow, have no page and
    // get the default handling.
    if (!page) return FALSE;
    const INT_PTR result = page->DispatchDialogMessage(window, message, wParam, lParam);
    // The page never sees its dialog again after WM_DESTROY, whatever its handler did.
    if (message == WM_DESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        if (page->m_hwnd == window) page->m_hwnd = nullptr;
    }
    return result;
}
