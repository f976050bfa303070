// How the host finds plug-ins and sets their programs, as any DirectShow host would: registered
// filters from the system's filter-mapper category, factory programs through IProgramList, and
// effect-program files applied through the filter's IPersistStream.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <cstdint>
#include <string>
#include <vector>

namespace zephhost {

// The program list a plug-in filter offers, declared here as its clients see it.
struct IProgramList : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetProgramCount(int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProgramName(int index, WCHAR* name, int length) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadFactoryProgram(int index) = 0;
};
// {36A22460-0CC9-11D0-8574-00A0C9053912}
extern const IID kIidProgramList;

struct RegisteredFilter {
    std::wstring name;
    CLSID clsid{};
};

// "0x80004005": an HRESULT as messages show it.
std::string hresultText(HRESULT hr);

// True for the class ids of this pack (their shared last eight bytes).
bool isPackClassId(const CLSID& clsid);

// Every filter registered in the DirectShow filter category. COM must be initialised.
HRESULT registeredFilters(std::vector<RegisteredFilter>* filters);
// The registered filter called `name` (case-insensitive); false with a sentence otherwise.
bool findRegisteredFilter(const std::wstring& name, RegisteredFilter* filter, std::string* error);

// The names of the factory programs, through IProgramList.
HRESULT factoryProgramNames(IBaseFilter* filter, std::vector<std::wstring>* names);
// Loads factory program `program` (index or name, case-insensitive) through IProgramList;
// *chosen receives its name. False with a sentence naming the plug-in otherwise.
bool selectFactoryProgram(IBaseFilter* filter, const std::wstring& plugin, const std::wstring& program,
                          std::wstring* chosen, std::string* error);

// An effect-program file's program, checked as the plug-ins check it: the "CcnK"/"FPCh" magics,
// the plug-in id (when `expectedId` is given), chunk version 1, and room for `programBytes`.
struct ProgramFile {
    char pluginId[5] = {};
    std::vector<uint8_t> program;
};
bool parseProgramFile(const uint8_t* data, size_t bytes, uint32_t programBytes, const char* expectedId,
                      ProgramFile* file, std::string* error);

// The pack's constants of a plug-in that the host knows, for reading its effect-program files.
struct ProgramFileTarget {
    const char* pluginId = nullptr; // the program-file id, e.g. "ZDly"
    uint32_t programBytes = 0;
    IID paramsIid{}; // the interface id that heads its persisted state
};

// Reads `path` and applies its program to the filter's current slot through IPersistStream, as
// the persisted-state record (size, interface id, version 1, program); messages name the file
// `shownPath`. `known` gives the
// plug-in's constants; without them the record's header is taken from the filter's own saved
// state and the plug-in id is not checked.
bool loadProgramFile(IBaseFilter* filter, const std::wstring& plugin, const std::wstring& path,
                     const std::string& shownPath, const ProgramFileTarget* known, std::string* error);

} // namespace zephhost
