// IProgramList: how a host counts the factory programs, reads their names and selects one.
#pragma once

#include <windows.h>
#include <unknwn.h>

// {36A22460-0CC9-11D0-8574-00A0C9053912}
extern const IID IID_IProgramList;

struct IProgramList : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetProgramCount(int* count) = 0;
    // The name converted from the ANSI code page into `buffer` of `bufferChars` characters
    // (truncated, always terminated). E_INVALIDARG for an index outside 0..count-1.
    virtual HRESULT STDMETHODCALLTYPE GetProgramName(int index, WCHAR* buffer, int bufferChars) = 0;
    // SetProgram with the factory program into the current slot; no editor is notified.
    virtual HRESULT STDMETHODCALLTYPE LoadFactoryProgram(int index) = 0;
};
