// IProgramList: a host counts the factory programs, reads their names and loads one into the
// current slot. A program chosen here notifies no editor.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "files/program_target.h"

// {36A22460-0CC9-11D0-8574-00A0C9053912}
extern const IID IID_IProgramList;

struct IProgramList : public IUnknown {
    // The number of factory programs; E_POINTER for a null destination.
    virtual HRESULT STDMETHODCALLTYPE GetProgramCount(int* count) = 0;
    // Name of factory program `index` (converted from the ANSI code page) into `name`, which has
    // room for `length` characters, terminator included; a longer name is cut and terminated.
    // E_INVALIDARG for an index outside 0..count-1 or a length below 1; E_POINTER for no buffer.
    virtual HRESULT STDMETHODCALLTYPE GetProgramName(int index, WCHAR* name, int length) = 0;
    // SetProgram with that factory program into the current slot, and its result; E_INVALIDARG
    // for an index outside 0..count-1.
    virtual HRESULT STDMETHODCALLTYPE LoadFactoryProgram(int index) = 0;
};
#ifdef __CRT_UUID_DECL
__CRT_UUID_DECL(IProgramList, 0x36A22460, 0x0CC9, 0x11D0, 0x85, 0x74, 0x00, 0xA0, 0xC9, 0x05, 0x39, 0x12)
#endif

// The operations, over a target (the parameter object).
HRESULT ProgramListCount(ProgramTarget& target, int* count);
HRESULT ProgramListName(ProgramTarget& target, int index, WCHAR* name, int length);
HRESULT ProgramListLoad(ProgramTarget& target, int index);

// IProgramList for embedding in the filter: reference counting and QueryInterface go to the
// filter's controlling unknown.
class EffectProgramList final : public IProgramList {
public:
    EffectProgramList(IUnknown* outer, ProgramTarget& target) : m_outer(outer), m_target(target) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return m_outer->QueryInterface(iid, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return m_outer->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_outer->Release(); }

    STDMETHODIMP GetProgramCount(int* count) override { return ProgramListCount(m_target, count); }
    STDMETHODIMP GetProgramName(int index, WCHAR* name, int length) override {
        return ProgramListName(m_target, index, name, length);
    }
    STDMETHODIMP LoadFactoryProgram(int index) override { return ProgramListLoad(m_target, index); }

private:
    IUnknown* m_outer;
    ProgramTarget& m_target;
};
