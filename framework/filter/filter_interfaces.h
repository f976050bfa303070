// The filter's interface parts besides IBaseFilter and IEffectParams: ISpecifyPropertyPages,
// IPersistStream and IProgramList. Each is a member of the filter and forwards QueryInterface
// and reference counting to the filter's controlling unknown. Any thread.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <objidl.h>

#include "program_list.h"

class EffectFilter;

class EffectPropertyPages final : public ISpecifyPropertyPages {
public:
    explicit EffectPropertyPages(EffectFilter* filter) : m_filter(filter) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // The page class ids (one or two, by the plug-in's page count), task-allocated.
    STDMETHODIMP GetPages(CAUUID* pages) override;

private:
    EffectFilter* m_filter;
};

class EffectPersistStream final : public IPersistStream {
public:
    explicit EffectPersistStream(EffectFilter* filter) : m_filter(filter) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP IsDirty() override;
    // The persisted state is written by the program-file part of the framework; until then these
    // answer E_NOTIMPL.
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

private:
    EffectFilter* m_filter;
};

class EffectProgramList final : public IProgramList {
public:
    explicit EffectProgramList(EffectFilter* filter) : m_filter(filter) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetProgramCount(int* count) override;
    STDMETHODIMP GetProgramName(int index, WCHAR* buffer, int bufferChars) override;
    STDMETHODIMP LoadFactoryProgram(int index) override;

private:
    EffectFilter* m_filter;
};
