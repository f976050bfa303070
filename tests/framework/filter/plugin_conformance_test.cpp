// Conformance of every built plug-in DLL as a DirectShow filter, through COM only: registration
// (regsvr32 and the exports, twice each way), resources, interfaces present and absent,
// aggregation, state changes, pins and enumerators, the media-type matrix; the cases over every
// plug-in of the build are instantiated here (streaming: plugin_conformance_stream_test.cpp, Wine's
// own graph and the MIDI ports: plugin_conformance_graph_test.cpp). Reference counts return to zero
// after every case.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugin_conformance.h"

// built_plugins.inc lists one ZEPH_PLUGIN(name) per built plug-in; this expansion declares each
// descriptor k<name> as extern.
#define ZEPH_PLUGIN(name) extern const PluginDescriptor k##name;
#include "built_plugins.inc"
#undef ZEPH_PLUGIN

using namespace conformance;

namespace {

// Second expansion: each entry pairs the file name "<name>.dll", stringized and widened, with its
// descriptor's address.
#define ZEPH_PLUGIN(name) {L## #name L".dll", &k##name},
const Plugin kPlugins[] = {
#include "built_plugins.inc"
};
#undef ZEPH_PLUGIN

// Drops the last four characters, ".dll", to name the instantiation; the narrowing copy keeps only
// ASCII names intact.
std::string PluginName(const ::testing::TestParamInfo<Plugin>& info) {
    std::wstring w = info.param.dll;
    return std::string(w.begin(), w.end() - 4);
}

// StringFromGUID2 writes the braced 38-character form plus its terminator, which fits the
// 40-character buffer.
std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// A null value name reads the key's default value; ExpectRegistered compares missing keys against
// L"<absent>".
std::wstring ReadString(const std::wstring& path, const wchar_t* value) {
    return ReadRegistryString(HKEY_CLASSES_ROOT, path, value);
}

// Returns regsvr32's exit code, or ~0u if the process cannot be started; after a 60-second wait a
// still-running process yields STILL_ACTIVE, which also fails the callers' check for 0.
DWORD RunRegsvr32(const std::wstring& arguments) {
    std::wstring command = L"regsvr32.exe " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return ~0u;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = ~0u;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

// The class ids a plug-in registers as in-process servers, with their names.
std::vector<std::pair<CLSID, std::wstring>> Servers(const PluginDescriptor& d) {
    // The filter and its first page are always listed; the second page is added only when
    // pageCount is 2.
    std::vector<std::pair<CLSID, std::wstring>> s = {{d.filterClsid, d.name},
                                                     {d.pageClsid, std::wstring(d.name) + L" Property Page"}};
    if (d.pageCount == 2) s.push_back({d.page2Clsid, std::wstring(d.name) + L" Property Page 2"});
    return s;
}

// Registered means each server's default name, its InprocServer32 path (compared
// case-insensitively with the DLL's path) and ThreadingModel "Both"; unregistered means each CLSID
// key is missing.
void ExpectRegistered(const Plugin& p, bool registered, const char* when) {
    const PluginDescriptor& d = *p.descriptor;
    for (const auto& server : Servers(d)) {
        const std::wstring key = L"CLSID\\" + GuidText(server.first);
        if (registered) {
            EXPECT_EQ(ReadString(key, nullptr), server.second) << "case " << when;
            EXPECT_EQ(
                _wcsicmp(ReadString(key + L"\\InprocServer32", nullptr).c_str(), BinPath(p.dll).c_str()), 0)
                << "case " << when;
            EXPECT_EQ(ReadString(key + L"\\InprocServer32", L"ThreadingModel"), L"Both") << "case " << when;
        } else {
            EXPECT_EQ(ReadString(key, nullptr), L"<absent>") << "case " << when;
        }
    }
    if (d.pageCount == 1) {
        // A one-page plug-in must leave the class id at offset 2 from the filter's unregistered.
        EXPECT_EQ(ReadString(L"CLSID\\" + GuidText(ClassIdOffset(d.filterClsid, 2)), nullptr), L"<absent>")
            << "case one-page plug-in registers two servers, " << when;
    }
    // The filter mapper must find the filter exactly when the plug-in is registered.
    EXPECT_EQ(MapperFinds(d.filterClsid), registered) << "case filter mapper, " << when;
}

} // namespace

// First: leaves the plug-in registered for the cases after it.
TEST_P(PluginTest, RegistersWithRegsvr32AndItsExportsTwiceEachWay) {
    const Plugin& p = GetParam();
    const std::wstring quoted = L"\"" + BinPath(p.dll) + L"\"";
    // Each direction runs twice, so repeated registration and repeated removal must both succeed
    // and leave the same state.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(RunRegsvr32(L"/s " + quoted), 0u) << "case regsvr32 run " << run;
        ExpectRegistered(p, true, "after regsvr32");
    }
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(RunRegsvr32(L"/u /s " + quoted), 0u) << "case regsvr32 /u run " << run;
        ExpectRegistered(p, false, "after regsvr32 /u");
    }

    // The DLL is then driven through its own exports; DllGetClassObject is only required to exist.
    HMODULE module = LoadLibraryW(BinPath(p.dll).c_str());
    ASSERT_NE(module, nullptr);
    using Entry = HRESULT(WINAPI*)();
    auto entry = [module](const char* name) {
        return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    };
    Entry reg = entry("DllRegisterServer"), unreg = entry("DllUnregisterServer"),
          canUnload = entry("DllCanUnloadNow");
    ASSERT_TRUE(reg && unreg && canUnload && GetProcAddress(module, "DllGetClassObject"));
    // Unregistering comes before registering so the plug-in ends registered for the tests after
    // this one.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(unreg(), S_OK) << "case DllUnregisterServer run " << run;
        ExpectRegistered(p, false, "after DllUnregisterServer");
    }
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(reg(), S_OK) << "case DllRegisterServer run " << run;
        ExpectRegistered(p, true, "after DllRegisterServer");
    }
    // S_OK means no object or server lock from this DLL is left in the process.
    EXPECT_EQ(canUnload(), S_OK);
    FreeLibrary(module);
}

// The resources the build makes from the descriptor: page titles, empty page dialogs, name plate.
TEST_P(PluginTest, ResourcesFollowTheDescriptor) {
    const PluginDescriptor& d = D();
    HMODULE module = LoadLibraryW(BinPath(GetParam().dll).c_str());
    ASSERT_NE(module, nullptr);
    auto text = [module](UINT id) {
        wchar_t buffer[128] = {};
        return LoadStringW(module, id, buffer, 128) > 0 ? std::wstring(buffer) : std::wstring(L"<absent>");
    };
    // String 1 holds the plug-in's name and string 2 the second page's title, absent for one-page
    // plug-ins.
    EXPECT_EQ(text(1), d.name) << "case title of page 1";
    EXPECT_EQ(text(2), d.pageCount == 2 ? std::wstring(d.page2Title) : L"<absent>") << "case title of page 2";
    for (int page = 1; page <= 2; ++page) {
        // Dialogs 101 and 102 must exist exactly for the pages up to pageCount.
        EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(100 + page), RT_DIALOG) != nullptr,
                  page <= d.pageCount)
            << "case dialog " << 100 + page;
    }
    HBITMAP plate = LoadBitmapW(module, MAKEINTRESOURCEW(d.namePlateBitmapId));
    ASSERT_NE(plate, nullptr) << "case name plate " << d.namePlateBitmapId;
    BITMAP info{};
    GetObjectW(plate, sizeof info, &info);
    EXPECT_EQ(info.bmHeight, 22) << "case name plate height";
    DeleteObject(plate);
    FreeLibrary(module);
}

TEST_P(PluginTest, InterfacesAndAggregation) {
    const PluginDescriptor& d = D();
    IBaseFilter* filter = CreateFilter(d);
    ASSERT_NE(filter, nullptr);
    // A null out pointer must be refused with E_POINTER.
    EXPECT_EQ(filter->QueryInterface(IID_IBaseFilter, nullptr), E_POINTER);
    struct Case {
        const char* name;
        IID iid;
        bool present;
    } cases[] = {
        {"IBaseFilter", IID_IBaseFilter, true},
        {"IMediaFilter", IID_IMediaFilter, true},
        {"IPersist", IID_IPersist, true},
        {"IPersistStream", IID_IPersistStream, true},
        {"ISpecifyPropertyPages", IID_ISpecifyPropertyPages, true},
        {"IProgramList",
         {0x36A22460, 0x0CC9, 0x11D0, {0x85, 0x74, 0x00, 0xA0, 0xC9, 0x05, 0x39, 0x12}},
         true},
        {"IEffectParams", d.paramsIid, true},
        {"base + 3 when not the interface", ClassIdOffset(d.filterClsid, 3),
         d.paramsIid == ClassIdOffset(d.filterClsid, 3)},
        {"base + 5", ClassIdOffset(d.filterClsid, 5), false},
        {"IMediaSeeking on the filter", IID_IMediaSeeking, false},
        {"IVideoWindow", IID_IVideoWindow, false},
        {"IMemInputPin on the filter", IID_IMemInputPin, false},
    };
    for (const Case& c : cases) {
        // The out pointer is preset to a non-null value, so a failing QueryInterface that forgets
        // to clear it is caught below.
        IUnknown* unk = reinterpret_cast<IUnknown*>(1);
        HRESULT hr = filter->QueryInterface(c.iid, reinterpret_cast<void**>(&unk));
        EXPECT_EQ(hr, c.present ? S_OK : E_NOINTERFACE) << "case " << c.name;
        // COM identity rule: asking any interface for IUnknown must give the same pointer the
        // filter itself gives.
        if (c.present && unk) {
            IUnknown* identity = nullptr;
            unk->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
            IUnknown* base = nullptr;
            filter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&base));
            EXPECT_EQ(identity, base) << "case one identity, " << c.name;
            identity->Release();
            base->Release();
            unk->Release();
        } else {
            EXPECT_EQ(unk, nullptr) << "case " << c.name;
        }
    }
    EXPECT_EQ(filter->Release(), 0u);

    // Aggregation: only IUnknown may be asked for with an outer unknown.
    struct Outer : IUnknown {
        LONG refs = 1;
        STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
        STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    } outer;
    IUnknown* inner = reinterpret_cast<IUnknown*>(1);
    // With an outer unknown only IID_IUnknown may be requested; either refusal code is accepted,
    // and the out pointer must still be cleared.
    HRESULT hr = CoCreateInstance(d.filterClsid, &outer, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&inner));
    EXPECT_TRUE(hr == E_NOINTERFACE || hr == CLASS_E_NOAGGREGATION) << "case aggregate asked for IBaseFilter";
    EXPECT_EQ(inner, nullptr);
    ASSERT_EQ(CoCreateInstance(d.filterClsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&inner)),
              S_OK);
    IBaseFilter* aggregated = nullptr;
    // Interfaces taken from the inner unknown delegate AddRef to the outer one, moving refs from 1
    // to 2, then to 3 for the parameter interface.
    ASSERT_EQ(inner->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&aggregated)), S_OK);
    EXPECT_EQ(outer.refs, 2) << "case references of an aggregate go to the outer unknown";
    IUnknown* params = nullptr;
    ASSERT_EQ(inner->QueryInterface(d.paramsIid, reinterpret_cast<void**>(&params)), S_OK);
    EXPECT_EQ(outer.refs, 3) << "case the parameter interface counts on the outer unknown too";
    params->Release();
    aggregated->Release();
    EXPECT_EQ(outer.refs, 1);
    // With both interfaces released refs is back to 1, and releasing the inner unknown destroys
    // the aggregate.
    EXPECT_EQ(inner->Release(), 0u);
}

TEST_P(PluginTest, UnconnectedStatesPinsAndEnumerators) {
    const PluginDescriptor& d = D();
    IBaseFilter* filter = CreateFilter(d);
    ASSERT_NE(filter, nullptr);
    FILTER_STATE state;
    // Two rounds through Pause, Run and Stop show that every transition works unconnected and can
    // be repeated.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(filter->Pause(), S_OK);
        EXPECT_EQ(filter->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Paused);
        EXPECT_EQ(filter->Run(0), S_OK);
        EXPECT_EQ(filter->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Running);
        EXPECT_EQ(filter->Stop(), S_OK);
        EXPECT_EQ(filter->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Stopped);
    }
    EXPECT_EQ(filter->GetState(0, nullptr), E_POINTER);

    IEnumPins* pins = nullptr;
    EXPECT_EQ(filter->EnumPins(nullptr), E_POINTER);
    ASSERT_EQ(filter->EnumPins(&pins), S_OK);
    IPin* got[3] = {};
    // Preset to 7 so an enumerator that leaves fetched unwritten is noticed.
    ULONG fetched = 7;
    EXPECT_EQ(pins->Next(1, nullptr, nullptr), E_POINTER);
    // COM rule: a null fetched count is allowed only when exactly one item is asked for.
    EXPECT_EQ(pins->Next(2, got, nullptr), E_INVALIDARG);
    ASSERT_EQ(pins->Next(3, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    struct PinCase {
        PIN_DIRECTION dir;
        const wchar_t* name;
        const wchar_t* id;
    } expected[] = {{PINDIR_INPUT, L"Input", L"In"}, {PINDIR_OUTPUT, L"Output", L"Output"}};
    // Input comes first, then output; each pin's name, direction, owner and id are checked and
    // FindPin by that id must give back the same pin.
    for (int i = 0; i < 2; ++i) {
        PIN_INFO info;
        ASSERT_EQ(got[i]->QueryPinInfo(&info), S_OK);
        EXPECT_STREQ(info.achName, expected[i].name);
        EXPECT_EQ(info.dir, expected[i].dir);
        EXPECT_EQ(info.pFilter, filter);
        // QueryPinInfo adds a reference to the filter, which is released here to keep the counts
        // balanced.
        info.pFilter->Release();
        PIN_DIRECTION dir;
        EXPECT_EQ(got[i]->QueryDirection(nullptr), E_POINTER);
        EXPECT_EQ(got[i]->QueryDirection(&dir), S_OK);
        LPWSTR id = nullptr;
        EXPECT_EQ(got[i]->QueryId(nullptr), E_POINTER);
        ASSERT_EQ(got[i]->QueryId(&id), S_OK);
        EXPECT_STREQ(id, expected[i].id);
        IPin* found = nullptr;
        ASSERT_EQ(filter->FindPin(id, &found), S_OK) << "case FindPin by QueryId";
        EXPECT_EQ(found, got[i]);
        found->Release();
        // The id was allocated for the caller and is freed with CoTaskMemFree.
        CoTaskMemFree(id);
        got[i]->Release();
    }
    EXPECT_EQ(pins->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // Skipping past the end gives S_FALSE, while after Reset skipping exactly to the end (two
    // pins) gives S_OK.
    EXPECT_EQ(pins->Skip(1), S_FALSE);
    EXPECT_EQ(pins->Reset(), S_OK);
    EXPECT_EQ(pins->Skip(2), S_OK);
    EXPECT_EQ(pins->Reset(), S_OK);
    EXPECT_EQ(pins->Skip(1), S_OK);
    IEnumPins* clone = nullptr;
    // The clone is taken one pin in, so its first Next must give the output pin and its second
    // must hit the end.
    ASSERT_EQ(pins->Clone(&clone), S_OK);
    ASSERT_EQ(clone->Next(1, got, nullptr), S_OK);
    PIN_DIRECTION dir;
    got[0]->QueryDirection(&dir);
    EXPECT_EQ(dir, PINDIR_OUTPUT) << "case the clone keeps the position";
    got[0]->Release();
    EXPECT_EQ(clone->Next(1, got, nullptr), S_FALSE);
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(pins->Release(), 0u);

    IPin* none = reinterpret_cast<IPin*>(1);
    // A name that matches no pin gives VFW_E_NOT_FOUND and clears the preset out pointer.
    EXPECT_EQ(filter->FindPin(L"Input2", &none), VFW_E_NOT_FOUND);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(filter->Release(), 0u);
}

// Plain WAVEFORMATEX types: accepted rates run from 8000 to 384000 Hz, with 7999 and 384001
// refused just outside; only 16-bit PCM and 32-bit float in one or two channels are accepted, and
// the extensible tag is refused in this plain form.
TEST_P(PluginTest, InputMediaTypeMatrix) {
    IBaseFilter* filter = CreateFilter(D());
    ASSERT_NE(filter, nullptr);
    IPin* input = FindPinByDirection(filter, PINDIR_INPUT);
    ASSERT_NE(input, nullptr);
    struct Case {
        const char* name;
        WORD tag, channels, bits;
        DWORD rate;
        bool accepted;
    } cases[] = {
        {"8-bit PCM", WAVE_FORMAT_PCM, 2, 8, 44100, false},
        {"16-bit PCM mono", WAVE_FORMAT_PCM, 1, 16, 44100, true},
        {"16-bit PCM stereo", WAVE_FORMAT_PCM, 2, 16, 44100, true},
        {"24-bit PCM", WAVE_FORMAT_PCM, 2, 24, 44100, false},
        {"32-bit PCM", WAVE_FORMAT_PCM, 2, 32, 44100, false},
        {"32-bit float mono", WAVE_FORMAT_IEEE_FLOAT, 1, 32, 48000, true},
        {"32-bit float stereo", WAVE_FORMAT_IEEE_FLOAT, 2, 32, 48000, true},
        {"64-bit float", WAVE_FORMAT_IEEE_FLOAT, 2, 64, 48000, false},
        {"16-bit float tag", WAVE_FORMAT_IEEE_FLOAT, 2, 16, 48000, false},
        {"3 channels", WAVE_FORMAT_PCM, 3, 16, 44100, false},
        {"6 channels", WAVE_FORMAT_IEEE_FLOAT, 6, 32, 44100, false},
        {"extensible tag", WAVE_FORMAT_EXTENSIBLE, 2, 16, 44100, false},
        {"rate 0", WAVE_FORMAT_PCM, 2, 16, 0, false},
        {"rate 7999", WAVE_FORMAT_PCM, 2, 16, 7999, false},
        {"8 kHz", WAVE_FORMAT_PCM, 1, 16, 8000, true},
        {"11025 Hz", WAVE_FORMAT_PCM, 2, 16, 11025, true},
        {"96 kHz", WAVE_FORMAT_IEEE_FLOAT, 2, 32, 96000, true},
        {"192 kHz", WAVE_FORMAT_PCM, 2, 16, 192000, true},
        {"384 kHz", WAVE_FORMAT_IEEE_FLOAT, 2, 32, 384000, true},
        {"384001 Hz", WAVE_FORMAT_IEEE_FLOAT, 2, 32, 384001, false},
        {"rate 0xFFFFFFFF", WAVE_FORMAT_PCM, 2, 16, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        CMediaType mt = AudioType(c.tag, c.channels, c.rate, c.bits);
        EXPECT_EQ(input->QueryAccept(&mt), c.accepted ? S_OK : S_FALSE) << "case " << c.name;
    }
    struct Broken {
        const char* name;
        void (*apply)(AM_MEDIA_TYPE&);
    } broken[] = {
        {"format block of 14 bytes", [](AM_MEDIA_TYPE& m) { m.cbFormat = 14; }},
        {"null format with a size", [](AM_MEDIA_TYPE& m) { m.pbFormat = nullptr; }},
        {"wrong format type", [](AM_MEDIA_TYPE& m) { m.formattype = FORMAT_VideoInfo; }},
        {"no format type", [](AM_MEDIA_TYPE& m) { m.formattype = GUID_NULL; }},
        {"video major type", [](AM_MEDIA_TYPE& m) { m.majortype = MEDIATYPE_Video; }},
        {"temporally compressed", [](AM_MEDIA_TYPE& m) { m.bTemporalCompression = TRUE; }},
    };
    // Each broken case starts from an accepted 16-bit stereo type and changes one field, so the
    // refusal comes from that field alone.
    for (const Broken& b : broken) {
        CMediaType good = AudioType(WAVE_FORMAT_PCM, 2, 44100, 16);
        AM_MEDIA_TYPE mt = good; // shares good's block; nothing is freed through mt
        b.apply(mt);
        EXPECT_EQ(input->QueryAccept(&mt), S_FALSE) << "case " << b.name;
    }
    // A null media type must be answered with E_POINTER rather than S_FALSE.
    EXPECT_EQ(input->QueryAccept(nullptr), E_POINTER);
    input->Release();
    EXPECT_EQ(filter->Release(), 0u);
}

// Instantiates every PluginTest once per entry of kPlugins, named from the DLL's file name.
INSTANTIATE_TEST_SUITE_P(BuiltPlugins, PluginTest, ::testing::ValuesIn(kPlugins), PluginName);
