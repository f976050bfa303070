// EffectPage and EffectPage2: the framework's property pages that host an effect's editor. The
// page owns its copy of the editor-frame record and of the layout, creates the control library's
// controls from the layout, runs the 20 ms meter timer, forwards painting and mouse input to the
// library's frame functions and carries out the editor commands of the bar and the shortcuts.
//
// An effect page derives from one of them (usually through BoundPage, page_binding.h, whose table
// handles the controls bound to parameter groups), passes its EditorLayout and overrides
// CreateControls (framework's first, then its own set-up), RefreshControls (its controls, then the
// framework's part) and OnReceiveMessage (the notifications of its controls, everything else to
// the framework's). Its handlers call the parameter's setter and MIDI send and then refresh the
// control: a control never changes its own value.
//
// Threads: everything runs on the host's user-interface thread. Outside changes (MIDI, file
// loads, slot and format changes) arrive as posted WM_COMMAND messages from the parameter object.
#pragma once

#include <windows.h>

#include <new>
#include <utility>
#include <vector>

#include "control_io.h"
#include "control_notification.h"
#include "editor_layout.h"
#include "page_params.h"
#include "param_binding.h"
#include "platform/dshow/property_page.h"
#include "plugin_descriptor.h"

class PageBindings;

// Private message by which a page runs a modal editor command outside the message that asked for
// it (the keyboard hook's accelerator translation sends commands from inside the hook).
constexpr UINT kPageRunModalCommand = WM_APP + 0x120;
// The meter timer of the page window.
constexpr UINT_PTR kMeterTimerId = 1;
constexpr UINT kMeterTimerMs = 20;

class EffectPage : public CBasePropertyPage {
public:
    // pageIndex 0 (dialog 101, title string 1, help base) or 1 (dialog 102, string 2, base + 1).
    // Reads "ShowMeter" for plug-ins with the framework meter row (the descriptor's default when
    // it is missing) and, in interface layout C, "AdditionalLabels".
    EffectPage(const PluginDescriptor& plugin, const EditorLayout& layout, IUnknown* outer, int pageIndex);
    ~EffectPage() override;

    // ---- IPropertyPage and the base hooks ----------------------------------------------------
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT OnConnect(IUnknown* object) override;
    HRESULT OnDisconnect() override;
    HRESULT OnActivate() override;
    HRESULT OnDeactivate() override;
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- page operations (effect pages override; call the framework's as documented) -------
    // WM_INITDIALOG: the page's copy of the frame and layout; a plug-in without MIDI clears the
    // record's DLGO_MIDI, so its settings dialog offers no MIDI groups. Returns 1.
    virtual int InitLayout();
    // WM_INITDIALOG after InitLayout: window text, one window per row, the meter timer, the
    // fader set-up, the meter buttons' texts. Returns 1. With additional labels every row but the
    // mnemonic labels and the meter row gets a caption label (id -1, "caption:", 15 px, only for a
    // non-empty caption) above its control and a value label (id + 1000, 15 px, the caption until
    // the first refresh) below it; the control keeps the rest of the row with an empty text. A
    // button row keeps the height of its rows instead and reaches below its row by the labels.
    virtual int CreateControls();
    // One control (its id), or all (ID_EDITOR_REFRESH; effects pass 0 to the framework's part
    // then). Ids a page does not know do nothing. Called only while connected and with a window.
    virtual int RefreshControls(int id);
    // Every 20 ms while connected: the framework's meter row. Returns 1.
    virtual int OnMeterTimer();

    // ---- for the effect's page code ------------------------------------------------------------
    const PluginDescriptor& plugin() const { return m_plugin; }
    int pageIndex() const { return m_pageIndex; }
    bool showMeter() const { return m_showMeter; }
    // "AdditionalLabels" was on when the page was made (interface layout C only).
    bool additionalLabels() const { return m_additionalLabels; }
    HWND window() const { return PageWindow(); }
    // The window of control `id` the page created (the meter row's included), or any other child
    // with that id; null without a window. Value labels are never found here: their ids may equal
    // the meter row's.
    HWND control(int id) const;
    // The value label of control `id`, null when it has none (labels off, no such row).
    HWND valueLabel(int controlId) const;
    // After a control was shown: its value label shows what the control shows (a fader its value
    // text with its unit format, a button row its selected row's text, a button its state's text),
    // at most 40 characters. Nothing while labels are off or for a control without a label.
    void showValueLabel(int controlId);
    bool connected() const { return m_params.connected(); }
    // The effect's own interface view (e.g. IDelayParams), null while not connected.
    template <class I> I* params() const { return static_cast<I*>(m_params.get()); }
    PageParams& frameworkParams() { return m_params; }
    // The page's frame record (null without a window).
    tagDlgInfo* frame() { return m_layout.frame(); }
    const PageLayout& layoutCopy() const { return m_layout; }
    // The effect's layout data the page was made from.
    const EditorLayout& sourceLayout() const { return m_source; }
    // The help popups of the page's controls: the layout's table, or the one its rule made from
    // the plug-in's help base; null for none.
    const HelpPopup* popups() const;
    // The page's binding table (page_binding.h), null for a page without one.
    virtual const PageBindings* bindings() const { return nullptr; }
    // RefreshControls when connected and with a window, for ID_EDITOR_REFRESH, 0 and the ids the
    // page knows (its rows and the layout's foreign ids); other ids, such as the dialog manager's
    // IDOK and IDCANCEL, refresh nothing. ID_EDITOR_REFRESH also brings the bar's A/B buttons to
    // the current slot.
    void refresh(int id);
    bool knowsControl(int id) const;

protected:
    // Control notifications that arrive while no filter is connected go nowhere: the effect's
    // handlers always have their interface.
    INT_PTR DispatchDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    INT_PTR onInitDialog(HWND window);
    void onDestroy(HWND window);
    void onCommand(WORD id, WORD code);
    void runModalCommand(WORD id);
    void showCurrentSlot();
    void onMeterButton(int id);
    void loadOrSaveProgram(const wchar_t* path, bool save);

    const PluginDescriptor& m_plugin;
    const EditorLayout& m_source;
    const int m_pageIndex;
    const bool m_showMeter;
    const bool m_additionalLabels;
    PageParams m_params;
    PageLayout m_layout;
    HBITMAP m_namePlate = nullptr;
    bool m_timerRunning = false;
    bool m_libraryInitialized = false;
    int m_modalDepth = 0;
    // The windows CreateControls made (control id, window), controls and value labels apart;
    // cleared when the window goes.
    std::vector<std::pair<int, HWND>> m_controls;
    std::vector<std::pair<int, HWND>> m_valueLabels;
    std::vector<HelpPopup> m_popups;
};

// The second page: page index 1 with the second page's layout.
class EffectPage2 : public EffectPage {
public:
    EffectPage2(const PluginDescriptor& plugin, const EditorLayout& layout, IUnknown* outer)
        : EffectPage(plugin, layout, outer, 1) {}
};

// "ShowMeter" (REG_DWORD) under HKEY_CURRENT_USER "Software\pernitode\" + registryName: nonzero
// means on; `missing` when the key or value is absent.
bool ReadShowMeter(const wchar_t* registryName, bool missing);
// "AdditionalLabels" (REG_DWORD) under HKEY_CURRENT_USER "Software\pernitode\Globals": nonzero
// means on; off when the key or value is absent or not a DWORD.
bool ReadAdditionalLabels();
// A row's value label refresh as a binding-table hook (page_binding.h): page.showValueLabel(id).
void ShowValueLabel(EffectPage& page, int controlId);

// An effect's page creation for the module's class factory: the new page's inner unknown with
// reference count 0, or null with E_OUTOFMEMORY.
template <class Page> IUnknown* CreatePageObject(IUnknown* outer, HRESULT* result) {
    Page* page = new (std::nothrow) Page(outer);
    if (result) *result = page ? S_OK : E_OUTOFMEMORY;
    return page ? page->InnerUnknown() : nullptr;
}
