// Self-registration of an in-process server: every template's class id as an in-process server
// of this module (threading model "Both"), and every template with a filter setup record with
// the filter mapper (legacy DirectShow filter category); and the removal of both.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>

struct CFactoryTemplate;

struct AMOVIESETUP_MEDIATYPE {
    const CLSID* clsMajorType;
    const CLSID* clsMinorType; // GUID_NULL (or null) = any
};

struct AMOVIESETUP_PIN {
    const WCHAR* strName;
    BOOL bRendered;
    BOOL bOutput;
    BOOL bZero;
    BOOL bMany;
    const CLSID* clsConnectsToFilter;
    const WCHAR* strConnectsToPin;
    UINT nMediaTypes;
    const AMOVIESETUP_MEDIATYPE* lpMediaType;
};

struct AMOVIESETUP_FILTER {
    const CLSID* clsID;
    const WCHAR* strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
};

// Registers every template of the table as an in-process server of `module` and every filter
// record with the filter mapper. Initialises COM for the call when the thread has not. Stops at
// the first failure and returns it (a registry error as HRESULT_FROM_WIN32). Running it twice
// leaves the same keys as running it once.
HRESULT AMovieDllRegisterServer(const CFactoryTemplate* templates, int count, HMODULE module);
// Removes what AMovieDllRegisterServer wrote; what is already absent counts as removed.
HRESULT AMovieDllUnregisterServer(const CFactoryTemplate* templates, int count);

// The parts, for objects that register themselves (IAMovieSetup).
HRESULT RegisterInprocServer(REFCLSID clsid, const WCHAR* name, const WCHAR* modulePath);
HRESULT UnregisterInprocServer(REFCLSID clsid);
HRESULT RegisterFilterSetup(const AMOVIESETUP_FILTER* setup);
HRESULT UnregisterFilterSetup(const AMOVIESETUP_FILTER* setup);
