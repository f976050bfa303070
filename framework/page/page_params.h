// The framework operations of a connected filter's IEffectParams as the page calls them, whatever
// the plug-in's interface layout (A, B or C). An operation that the layout lacks answers
// E_NOTIMPL and does nothing. User-interface thread.
#pragma once

#include <windows.h>
#include <unknwn.h>
#include <mmreg.h>

#include "plugin_descriptor.h"

class PageParams {
public:
    PageParams() = default;
    ~PageParams() { release(); }
    PageParams(const PageParams&) = delete;
    PageParams& operator=(const PageParams&) = delete;

    // Queries the plug-in's IEffectParams on `object`; E_NOINTERFACE when it has none.
    HRESULT connect(IUnknown* object, const PluginDescriptor& plugin);
    void release();
    bool connected() const { return m_params != nullptr; }
    // The interface pointer itself: the effect's page casts it to its own interface view.
    IUnknown* get() const { return m_params; }
    InterfaceLayout layout() const { return m_layout; }
    bool hasFrameworkMeter() const { return m_layout != InterfaceLayout::B; }

    HRESULT getWaveFormat(WAVEFORMATEX* dest, int which);
    HRESULT registerEditorWindow(HWND window, int commandId);
    HRESULT selectProgramSlot(int slot);
    // The current program slot (0 = A, 1 = B), which no layout has an operation for: read from the
    // parameter object behind the interface when that object is this module's own (the interface's
    // QueryInterface is this module's code); -1 for any other object and while not connected.
    int currentSlot() const;
    HRESULT loadProgramFile(const char* path);
    HRESULT saveProgramFile(const char* path);
    HRESULT undo();
    HRESULT redo();
    HRESULT copyProgramSlot();
    HRESULT openMidiPorts();
    HRESULT getMeter(float* dest, int channel);
    HRESULT getPeakHold(float* dest);
    HRESULT resetPeakHold();
    HRESULT getMeterSource(BYTE* dest);
    HRESULT setMeterSource(BYTE value);
    HRESULT setMeterActive(BYTE value);

private:
    IUnknown* m_params = nullptr;
    InterfaceLayout m_layout = InterfaceLayout::A;
};
