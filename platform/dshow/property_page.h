// Property page base: IPropertyPage over a modeless dialog from the module's resources. The page
// site and the edited object come from the property frame; the derived class receives the
// frame's calls through the hooks below and the dialog's messages through OnReceiveMessage.
//
// Everything here runs on the frame's user-interface thread (the thread that created the frame
// and owns the page's dialog); nothing is locked.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "unknown.h"

class CBasePropertyPage : public CUnknown, public IPropertyPage {
public:
    // `dialogId` names the page's dialog template and `titleId` its title string, both in the
    // module's resources (ModuleInstance()). `name` is kept for diagnostics only (may be null).
    CBasePropertyPage(const wchar_t* name, IUnknown* outer, int dialogId, int titleId);
    ~CBasePropertyPage() override;

    DECLARE_IUNKNOWN
    // IPropertyPage and IUnknown.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    // The last reference also closes the dialog, lets go of the edited object (OnDisconnect) and
    // of the page site, should the frame not have done so.
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // ---- IPropertyPage ---------------------------------------------------------------------
    // A site once (E_UNEXPECTED when one is set already), null to let go of it (E_UNEXPECTED
    // when none is set).
    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    // Creates the dialog as a child of `parent` (E_UNEXPECTED when it exists, E_OUTOFMEMORY when
    // the template cannot be created), calls OnActivate, moves it to `rect` and shows it.
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    // OnDeactivate, then destroys the dialog. E_UNEXPECTED without a dialog.
    STDMETHODIMP Deactivate() override;
    // Default: the title string (task-allocated) and the template's size in pixels; no help.
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    // One object: OnConnect (after OnDisconnect from a previous one); none: OnDisconnect. A page
    // edits a single object: more than one is E_NOTIMPL.
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    // SW_SHOW, SW_SHOWNORMAL or SW_HIDE (else E_INVALIDARG); E_UNEXPECTED without a dialog.
    STDMETHODIMP Show(UINT cmdShow) override;
    STDMETHODIMP Move(LPCRECT rect) override;
    // S_OK while dirty (SetDirty), else S_FALSE.
    STDMETHODIMP IsPageDirty() override;
    // OnApplyChanges when dirty; E_UNEXPECTED without an object or a site.
    STDMETHODIMP Apply() override;
    // E_NOTIMPL: the frame shows the help file and context of GetPageInfo itself.
    STDMETHODIMP Help(LPCOLESTR helpDir) override;
    // E_NOTIMPL: the frame's dialog manager handles the keys.
    STDMETHODIMP TranslateAccelerator(MSG* msg) override;

    // ---- hooks (frame's thread) --------------------------------------------------------------
    // The frame hands over the object to edit; the page queries what it needs. A failure is
    // passed back to the frame. Not called twice without OnDisconnect in between.
    virtual HRESULT OnConnect(IUnknown* object) { return S_OK; }
    // The object is going away (or the page is released): drop every interface taken from it.
    virtual HRESULT OnDisconnect() { return S_OK; }
    // After the dialog was created (WM_INITDIALOG has run), before it is moved and shown.
    virtual HRESULT OnActivate() { return S_OK; }
    // Before the dialog is destroyed.
    virtual HRESULT OnDeactivate() { return S_OK; }
    // Apply with the page dirty; success clears the dirty flag.
    virtual HRESULT OnApplyChanges() { return S_OK; }
    // Every message of the dialog, WM_INITDIALOG first; the result is the dialog procedure's
    // (nonzero = handled). Default: not handled.
    virtual INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { return 0; }

protected:
    // Every dialog message first arrives here; the default hands it to OnReceiveMessage. A
    // framework page puts checks that serve all of its derived pages in front.
    virtual INT_PTR DispatchDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return OnReceiveMessage(window, message, wParam, lParam);
    }
    // Marks the page dirty and tells the site.
    void SetDirty();
    // The dialog, null while the page is not active. Set before WM_INITDIALOG reaches the page.
    HWND PageWindow() const { return m_hwnd; }
    IPropertyPageSite* PageSite() const { return m_site; }
    bool IsConnected() const { return m_objectSet; }
    int DialogId() const { return m_dialogId; }
    int TitleId() const { return m_titleId; }
    // Stops the dialog's messages from reaching this object (its window data is cleared); the
    // page forgets the window. Called on WM_DESTROY at the latest.
    void DetachWindow();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const wchar_t* m_name;
    int m_dialogId;
    int m_titleId;
    HWND m_hwnd = nullptr;
    IPropertyPageSite* m_site = nullptr;
    bool m_objectSet = false;
    bool m_dirty = false;
};

// Task-allocated copy of `text` (null for null), for the strings of PROPPAGEINFO.
LPOLESTR CoTaskStringCopy(const wchar_t* text);
