/*
 * Renders each property page of an object into a bitmap file without showing a frame. ShootPages
 * makes one hidden popup window as parent, then for each page class creates the page, gives it a
 * stack-held ShotSite and the object, activates it at the size the page reports, lets posted
 * messages run, saves the popup's child window and takes the page down again. The first failure
 * ends the loop and leaves a sentence in *error.
 */
#include "page_shots.h"

#include <ocidl.h>

#include "page_render.h"
#include "wav_file.h"

namespace propview {

namespace {

// Minimal page site: it reports the user's default locale, has no container and handles no
// accelerators. Its reference counts are fixed numbers, so Release never frees it.
class ShotSite : public IPropertyPageSite {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown || riid == IID_IPropertyPageSite ? static_cast<IPropertyPageSite*>(this)
                                                                     : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // Lives on the caller's stack for the whole shot.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnStatusChange(DWORD) override { return S_OK; }
    STDMETHODIMP GetLocaleID(LCID* lcid) override {
        if (!lcid) return E_POINTER;
        *lcid = LOCALE_USER_DEFAULT;
        return S_OK;
    }
    STDMETHODIMP GetPageContainer(IUnknown** container) override {
        if (container) *container = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
};

// Dispatches this thread's messages for at least the given time, in 5 ms rounds; the body runs
// once even for 0. The unsigned subtraction survives the tick counter's wrap: started at
// 4294967290 and now at 10, it reads 16 ms.
void pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

} // namespace

bool ShootPages(IUnknown* object, const std::vector<CLSID>& pages, const std::wstring& dir,
                std::string* error) {
    CreateDirectoryW(dir.c_str(), nullptr); // may exist already
    HWND parent = CreateWindowExW(0, L"STATIC", L"propview", WS_POPUP, 0, 0, 800, 400, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ShotSite site;
    bool ok = parent != nullptr;
    for (size_t i = 0; ok && i < pages.size(); ++i) {
        IPropertyPage* page = nullptr;
        if (FAILED(CoCreateInstance(pages[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                    reinterpret_cast<void**>(&page)))) {
            *error = "page " + std::to_string(i + 1) + " cannot be created";
            ok = false;
            break;
        }
        PROPPAGEINFO info{};
        page->SetPageSite(&site);
        ok = SUCCEEDED(page->SetObjects(1, &object)) && SUCCEEDED(page->GetPageInfo(&info));
        if (ok) {
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszHelpFile);
            CoTaskMemFree(info.pszDocString);
            // The page is laid out at its own reported size; the 800 by 400 popup only serves as
            // its parent.
            RECT rect{0, 0, info.size.cx, info.size.cy};
            ok = SUCCEEDED(page->Activate(parent, &rect, FALSE));
        }
        if (ok) {
            pump(100); // outside changes posted while the page opened
            const std::wstring path = dir + L"\\page" + std::to_wstring(i + 1) + L".bmp";
            // The page's window is taken as the popup's first child, which Activate created there.
            ok = SavePageBitmap(GetWindow(parent, GW_CHILD), path.c_str());
            if (!ok) *error = zephhost::narrow(path) + ": cannot be written";
            page->Deactivate();
        } else {
            *error = "page " + std::to_string(i + 1) + " does not open";
        }
        // The object and the site are detached before Release, so the page keeps no pointer to
        // this stack-held site once the function returns.
        page->SetObjects(0, nullptr);
        page->SetPageSite(nullptr);
        page->Release();
    }
    if (parent) DestroyWindow(parent);
    return ok;
}

} // namespace propview
