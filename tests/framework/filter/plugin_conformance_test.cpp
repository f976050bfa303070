// Conformance of every built plug-in DLL as a DirectShow filter, through COM only: registration
// (regsvr32 and the exports, twice each way), interfaces present and absent, aggregation, state
// changes, pins and enumerators, the media-type matrix, the proposed output type per Output
// switch, buffer sizes, and streaming in Wine's own graph (File Source -> WAVE Parser ->
// plug-in -> renderer). Reference counts return to zero after every case.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "params/ieffect_params.h"
#include "plugin_descriptor.h"
#include "plugin_graph.h"
#include "test_filters.h"

#define ZEPH_PLUGIN(name) extern const PluginDescriptor k##name;
#include "built_plugins.inc"
#undef ZEPH_PLUGIN

using namespace testkit;

namespace {

struct Plugin {
    const wchar_t* dll;
    const PluginDescriptor* descriptor;
};

#define ZEPH_PLUGIN(name) {L## #name L".dll", &k##name},
const Plugin kPlugins[] = {
#include "built_plugins.inc"
};
#undef ZEPH_PLUGIN

std::string PluginName(const ::testing::TestParamInfo<Plugin>& info) {
    std::wstring w = info.param.dll;
    return std::string(w.begin(), w.end() - 4);
}

const CLSID kNullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

std::wstring ReadString(const std::wstring& path, const wchar_t* value) {
    return ReadRegistryString(HKEY_CLASSES_ROOT, path, value);
}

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
    std::vector<std::pair<CLSID, std::wstring>> s = {{d.filterClsid, d.name},
                                                     {d.pageClsid, std::wstring(d.name) + L" Property Page"}};
    if (d.pageCount == 2) s.push_back({d.page2Clsid, std::wstring(d.name) + L" Property Page 2"});
    return s;
}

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
        EXPECT_EQ(ReadString(L"CLSID\\" + GuidText(ClassIdOffset(d.filterClsid, 2)), nullptr), L"<absent>")
            << "case one-page plug-in registers two servers, " << when;
    }
    EXPECT_EQ(MapperFinds(d.filterClsid), registered) << "case filter mapper, " << when;
}

IBaseFilter* CreateFilter(const PluginDescriptor& d) {
    IBaseFilter* filter = nullptr;
    CoCreateInstance(d.filterClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(&filter));
    return filter;
}

// Sets the Output switch byte of the current program through IEffectParams.
void SetOutputSwitch(IBaseFilter* filter, const PluginDescriptor& d, bool on) {
    if (d.outputSwitchWord < 0) return;
    ProgramAccess* params = nullptr;
    ASSERT_EQ(filter->QueryInterface(d.paramsIid, reinterpret_cast<void**>(&params)), S_OK);
    std::vector<uint32_t> words(static_cast<size_t>(d.programWords));
    ASSERT_EQ(params->GetProgram(words.data()), S_OK);
    words[static_cast<size_t>(d.outputSwitchWord)] = on ? 1 : 0;
    ASSERT_EQ(params->SetProgram(words.data()), S_OK);
    params->Release();
}

int ExpectedOutputChannels(const PluginDescriptor& d, int inChannels, bool on) {
    switch (d.channelRule) {
    case ChannelRule::OutputSwitch:
        return inChannels == 1 && !on ? 1 : 2;
    case ChannelRule::EqualToInput:
        return inChannels;
    case ChannelRule::AlwaysTwo:
        return 2;
    }
    return 2;
}

class PluginTest : public ::testing::TestWithParam<Plugin> {
protected:
    const PluginDescriptor& D() const { return *GetParam().descriptor; }
};

} // namespace

// First: leaves the plug-in registered for the cases after it.
TEST_P(PluginTest, RegistersWithRegsvr32AndItsExportsTwiceEachWay) {
    const Plugin& p = GetParam();
    const std::wstring quoted = L"\"" + BinPath(p.dll) + L"\"";
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(RunRegsvr32(L"/s " + quoted), 0u) << "case regsvr32 run " << run;
        ExpectRegistered(p, true, "after regsvr32");
    }
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(RunRegsvr32(L"/u /s " + quoted), 0u) << "case regsvr32 /u run " << run;
        ExpectRegistered(p, false, "after regsvr32 /u");
    }

    HMODULE module = LoadLibraryW(BinPath(p.dll).c_str());
    ASSERT_NE(module, nullptr);
    using Entry = HRESULT(WINAPI*)();
    auto entry = [module](const char* name) {
        return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    };
    Entry reg = entry("DllRegisterServer"), unreg = entry("DllUnregisterServer"),
          canUnload = entry("DllCanUnloadNow");
    ASSERT_TRUE(reg && unreg && canUnload && GetProcAddress(module, "DllGetClassObject"));
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(unreg(), S_OK) << "case DllUnregisterServer run " << run;
        ExpectRegistered(p, false, "after DllUnregisterServer");
    }
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(reg(), S_OK) << "case DllRegisterServer run " << run;
        ExpectRegistered(p, true, "after DllRegisterServer");
    }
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
    EXPECT_EQ(text(1), d.name) << "case title of page 1";
    EXPECT_EQ(text(2), d.pageCount == 2 ? std::wstring(d.page2Title) : L"<absent>") << "case title of page 2";
    for (int page = 1; page <= 2; ++page) {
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
        IUnknown* unk = reinterpret_cast<IUnknown*>(1);
        HRESULT hr = filter->QueryInterface(c.iid, reinterpret_cast<void**>(&unk));
        EXPECT_EQ(hr, c.present ? S_OK : E_NOINTERFACE) << "case " << c.name;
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
    HRESULT hr = CoCreateInstance(d.filterClsid, &outer, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&inner));
    EXPECT_TRUE(hr == E_NOINTERFACE || hr == CLASS_E_NOAGGREGATION) << "case aggregate asked for IBaseFilter";
    EXPECT_EQ(inner, nullptr);
    ASSERT_EQ(CoCreateInstance(d.filterClsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&inner)),
              S_OK);
    IBaseFilter* aggregated = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&aggregated)), S_OK);
    EXPECT_EQ(outer.refs, 2) << "case references of an aggregate go to the outer unknown";
    IUnknown* params = nullptr;
    ASSERT_EQ(inner->QueryInterface(d.paramsIid, reinterpret_cast<void**>(&params)), S_OK);
    EXPECT_EQ(outer.refs, 3) << "case the parameter interface counts on the outer unknown too";
    params->Release();
    aggregated->Release();
    EXPECT_EQ(outer.refs, 1);
    EXPECT_EQ(inner->Release(), 0u);
}

TEST_P(PluginTest, UnconnectedStatesPinsAndEnumerators) {
    const PluginDescriptor& d = D();
    IBaseFilter* filter = CreateFilter(d);
    ASSERT_NE(filter, nullptr);
    FILTER_STATE state;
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
    ULONG fetched = 7;
    EXPECT_EQ(pins->Next(1, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(pins->Next(2, got, nullptr), E_INVALIDARG);
    ASSERT_EQ(pins->Next(3, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    struct PinCase {
        PIN_DIRECTION dir;
        const wchar_t* name;
        const wchar_t* id;
    } expected[] = {{PINDIR_INPUT, L"Input", L"In"}, {PINDIR_OUTPUT, L"Output", L"Output"}};
    for (int i = 0; i < 2; ++i) {
        PIN_INFO info;
        ASSERT_EQ(got[i]->QueryPinInfo(&info), S_OK);
        EXPECT_STREQ(info.achName, expected[i].name);
        EXPECT_EQ(info.dir, expected[i].dir);
        EXPECT_EQ(info.pFilter, filter);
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
        CoTaskMemFree(id);
        got[i]->Release();
    }
    EXPECT_EQ(pins->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(pins->Skip(1), S_FALSE);
    EXPECT_EQ(pins->Reset(), S_OK);
    EXPECT_EQ(pins->Skip(2), S_OK);
    EXPECT_EQ(pins->Reset(), S_OK);
    EXPECT_EQ(pins->Skip(1), S_OK);
    IEnumPins* clone = nullptr;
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
    EXPECT_EQ(filter->FindPin(L"Input2", &none), VFW_E_NOT_FOUND);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(filter->Release(), 0u);
}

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
    for (const Broken& b : broken) {
        CMediaType good = AudioType(WAVE_FORMAT_PCM, 2, 44100, 16);
        AM_MEDIA_TYPE mt = good; // shares good's block; nothing is freed through mt
        b.apply(mt);
        EXPECT_EQ(input->QueryAccept(&mt), S_FALSE) << "case " << b.name;
    }
    EXPECT_EQ(input->QueryAccept(nullptr), E_POINTER);
    input->Release();
    EXPECT_EQ(filter->Release(), 0u);
}

namespace {

constexpr long kPushBytes = 16384;

// Source -> plug-in -> sink on our base layer in a graph without a clock; the test thread pushes
// the samples, so that every flush, end and type change falls exactly where the case puts it.
struct PushChain {
    Graph graph;
    SourceFilter* source = nullptr;
    IBaseFilter* filter = nullptr;
    SinkFilter* sink = nullptr;

    PushChain(const PluginDescriptor& d, const CMediaType& type) {
        source = SourceFilter::Create(type, kPushBytes, 2);
        filter = CreateFilter(d);
        sink = SinkFilter::Create(size_t(16) << 20);
        graph.Add(source, L"source");
        graph.Add(filter, L"plug-in");
        graph.Add(sink, L"sink");
    }
    HRESULT Run() {
        HRESULT hr = graph.Connect(source, filter);
        if (SUCCEEDED(hr)) hr = graph.Connect(filter, sink);
        if (SUCCEEDED(hr)) hr = graph.control->Run();
        return hr;
    }
    // `bytes` in samples of whole frames of at most kPushBytes; `first` goes with the first one.
    HRESULT PushAll(const std::vector<BYTE>& bytes, int blockAlign, const PushOptions& first = {}) {
        const long chunk = kPushBytes / blockAlign * blockAlign;
        for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(chunk)) {
            const long n = static_cast<long>(std::min<size_t>(chunk, bytes.size() - at));
            HRESULT hr = source->Push(bytes.data() + at, n, at == 0 ? first : PushOptions{});
            if (hr != S_OK) return hr;
        }
        return S_OK;
    }
    void Flush() {
        source->Pin()->DeliverBeginFlush();
        source->Pin()->DeliverEndFlush();
        source->Pin()->DeliverNewSegment(0, 50000000, 1.0);
    }
    WAVEFORMATEX OutputFormat() {
        WAVEFORMATEX wf{};
        IPin* output = FindPinByDirection(filter, PINDIR_OUTPUT);
        AM_MEDIA_TYPE mt;
        if (output && output->ConnectionMediaType(&mt) == S_OK) {
            if (const WAVEFORMATEX* f = WaveFormatOf(mt)) std::memcpy(&wf, f, 16);
            FreeMediaType(mt);
        }
        if (output) output->Release();
        return wf;
    }
    ~PushChain() {
        graph.control->Stop();
        graph.builder->RemoveFilter(source);
        graph.builder->RemoveFilter(filter);
        graph.builder->RemoveFilter(sink);
        EXPECT_EQ(source->Release(), 0u);
        EXPECT_EQ(filter->Release(), 0u);
        EXPECT_EQ(sink->Release(), 0u);
    }
};

struct Format {
    WORD tag, bits, channels;
    DWORD rate;
    CMediaType Type() const { return AudioType(tag, channels, rate, bits); }
    int BlockAlign() const { return bits / 8 * channels; }
};
constexpr Format kPcmStereo = {WAVE_FORMAT_PCM, 16, 2, 44100};
constexpr Format kFloatStereo = {WAVE_FORMAT_IEEE_FLOAT, 32, 2, 44100};

// `seconds` of a test signal in `f`: a full-scale click on the first frame when `click`, then a
// tone of `hz` at `amplitude` (the right channel a fifth above), or silence for amplitude 0.
std::vector<BYTE> Signal(const Format& f, double seconds, double hz, double amplitude, bool click) {
    const int frames = static_cast<int>(seconds * f.rate);
    std::vector<BYTE> bytes(static_cast<size_t>(frames) * f.BlockAlign());
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < f.channels; ++c) {
            double x = amplitude * std::sin(2 * 3.14159265358979 * hz * (c ? 1.5 : 1.0) * i / f.rate);
            if (click && i == 0) x = 0.99;
            const size_t k = static_cast<size_t>(i) * f.channels + c;
            if (f.tag == WAVE_FORMAT_PCM) {
                const auto v = static_cast<int16_t>(std::lround(x * 32767.0));
                std::memcpy(bytes.data() + 2 * k, &v, 2);
            } else if (f.bits == 32) {
                const auto v = static_cast<float>(x);
                std::memcpy(bytes.data() + 4 * k, &v, 4);
            }
        }
    return bytes;
}

// The samples as doubles at full scale 1.
std::vector<double> Decode(const BYTE* bytes, size_t n, bool pcm) {
    std::vector<double> v(n / (pcm ? 2 : 4));
    for (size_t i = 0; i < v.size(); ++i) {
        if (pcm) {
            int16_t s;
            std::memcpy(&s, bytes + 2 * i, 2);
            v[i] = s / 32768.0;
        } else {
            float s;
            std::memcpy(&s, bytes + 4 * i, 4);
            v[i] = s;
        }
    }
    return v;
}

// `got` equals `want` bit for bit; otherwise says where they part and by how much.
void ExpectSameAudio(const std::vector<BYTE>& got, const std::vector<BYTE>& want, bool pcm,
                     const std::string& name) {
    EXPECT_EQ(got.size(), want.size()) << "case " << name;
    const size_t n = std::min(got.size(), want.size());
    if (std::memcmp(got.data(), want.data(), n) == 0) return;
    const std::vector<double> a = Decode(got.data(), n, pcm), b = Decode(want.data(), n, pcm);
    size_t first = a.size();
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = std::fabs(a[i] - b[i]);
        if (d > 0.0 && first == a.size()) first = i;
        if (!(d <= largest)) largest = d;
    }
    ADD_FAILURE() << "case " << name << ": first difference at sample " << first << " of " << a.size()
                  << ", largest " << 20.0 * std::log10(largest) << " dBFS";
}

std::vector<BYTE> After(const SinkFilter* sink, size_t from) {
    return std::vector<BYTE>(sink->data.begin() + static_cast<std::ptrdiff_t>(from), sink->data.end());
}

bool SawEvent(IMediaEvent* events, long wanted) {
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    bool seen = false;
    while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
        seen = seen || code == wanted;
        events->FreeEventParams(code, p1, p2);
    }
    return seen;
}

} // namespace

// A click and a tone, then a seek (flush and new segment) to silence and a quieter tone: from the
// seek on the plug-in plays what a fresh one plays for that input, so the silence is as silent as
// it would be from the start and nothing of the click or its tail is heard.
TEST_P(PluginTest, SeekInMidStreamForgetsTheAudioBeforeIt) {
    const PluginDescriptor& d = D();
    struct Case {
        const char* name;
        Format format;
    } cases[] = {{"16-bit stereo", kPcmStereo},
                 {"float stereo", kFloatStereo},
                 {"float mono", {WAVE_FORMAT_IEEE_FLOAT, 32, 1, 44100}}};
    for (const Case& c : cases) {
        const Format& f = c.format;
        const std::vector<BYTE> before = Signal(f, 0.25, 440.0, 0.7, true);
        std::vector<BYTE> after = Signal(f, 0.5, 0.0, 0.0, false);
        const std::vector<BYTE> tone = Signal(f, 0.2, 660.0, 0.3, false);
        after.insert(after.end(), tone.begin(), tone.end());
        PushOptions discontinuity;
        discontinuity.discontinuity = true;

        std::vector<BYTE> fresh;
        {
            PushChain chain(d, f.Type());
            ASSERT_EQ(chain.Run(), S_OK) << "case " << c.name;
            ASSERT_EQ(chain.PushAll(after, f.BlockAlign(), discontinuity), S_OK) << "case " << c.name;
            fresh = chain.sink->data;
        }
        PushChain chain(d, f.Type());
        ASSERT_EQ(chain.Run(), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.PushAll(before, f.BlockAlign(), discontinuity), S_OK) << "case " << c.name;
        const size_t mark = chain.sink->data.size();
        chain.Flush();
        EXPECT_EQ(chain.sink->data.size(), mark) << "case nothing during the flush, " << c.name;
        ASSERT_EQ(chain.PushAll(after, f.BlockAlign(), discontinuity), S_OK) << "case " << c.name;
        ExpectSameAudio(After(chain.sink, mark), fresh, f.tag == WAVE_FORMAT_PCM,
                        std::string("after the seek, ") + c.name);
    }
}

// A sample after the end of the stream is refused and reaches nobody, until a flush or a stop
// starts the stream again.
TEST_P(PluginTest, SampleAfterEndOfStreamIsRefused) {
    const PluginDescriptor& d = D();
    struct Case {
        const char* name;
        Format format;
        bool stop; // else a flush
    } cases[] = {{"16-bit, then a flush", kPcmStereo, false}, {"float, then a stop", kFloatStereo, true}};
    for (const Case& c : cases) {
        const std::vector<BYTE> block = Signal(c.format, 0.05, 440.0, 0.5, false);
        PushChain chain(d, c.format.Type());
        ASSERT_EQ(chain.Run(), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.PushAll(block, c.format.BlockAlign()), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.source->PushEndOfStream(), S_OK) << "case " << c.name;
        const size_t samples = chain.sink->samples.size();
        EXPECT_EQ(chain.PushAll(block, c.format.BlockAlign()), VFW_E_SAMPLE_REJECTED_EOS)
            << "case " << c.name;
        EXPECT_EQ(chain.sink->samples.size(), samples) << "case nothing after the end, " << c.name;
        EXPECT_EQ(chain.sink->endOfStreamCount, 1) << "case " << c.name;
        if (c.stop) {
            ASSERT_EQ(chain.graph.control->Stop(), S_OK);
            ASSERT_EQ(chain.graph.control->Run(), S_OK);
        } else {
            chain.Flush();
        }
        EXPECT_EQ(chain.PushAll(block, c.format.BlockAlign()), S_OK) << "case streams again, " << c.name;
        EXPECT_GT(chain.sink->samples.size(), samples) << "case " << c.name;
    }
}

TEST_P(PluginTest, ExtensibleInputMediaTypeMatrix) {
    IBaseFilter* filter = CreateFilter(D());
    ASSERT_NE(filter, nullptr);
    IPin* input = FindPinByDirection(filter, PINDIR_INPUT);
    ASSERT_NE(input, nullptr);
    const GUID pcm = MEDIASUBTYPE_PCM, ieee = MEDIASUBTYPE_IEEE_FLOAT;
    const GUID alaw = {0x00000006, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    struct Case {
        const char* name;
        CMediaType type;
        bool accepted;
    } cases[] = {
        {"16-bit PCM mono, no mask", ExtensibleType(pcm, 16, 16, 1, 0), true},
        {"16-bit PCM mono, front centre", ExtensibleType(pcm, 16, 16, 1, SPEAKER_FRONT_CENTER), true},
        {"16-bit PCM stereo, front pair", ExtensibleType(pcm, 16, 16, 2, 3), true},
        {"float mono, no mask", ExtensibleType(ieee, 32, 32, 1, 0), true},
        {"float stereo, front pair, 96 kHz", ExtensibleType(ieee, 32, 32, 2, 3, 96000), true},
        {"float stereo, back pair", ExtensibleType(ieee, 32, 32, 2, SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT),
         true},
        {"float stereo, block longer than 40 bytes", ExtensibleType(ieee, 32, 32, 2, 3, 44100, 24, 42), true},
        {"16-bit PCM, 12 valid bits", ExtensibleType(pcm, 16, 12, 2, 3), false},
        {"24-bit PCM", ExtensibleType(pcm, 24, 24, 2, 3), false},
        {"32-bit PCM", ExtensibleType(pcm, 32, 32, 2, 3), false},
        {"24 valid bits in 32", ExtensibleType(pcm, 32, 24, 2, 3), false},
        {"16-bit float subtype", ExtensibleType(ieee, 16, 16, 2, 3), false},
        {"64-bit float", ExtensibleType(ieee, 64, 64, 2, 3), false},
        {"A-law subtype", ExtensibleType(alaw, 16, 16, 2, 3), false},
        {"stereo with three speakers", ExtensibleType(pcm, 16, 16, 2, 7), false},
        {"mono with the front pair", ExtensibleType(ieee, 32, 32, 1, 3), false},
        {"stereo with one speaker", ExtensibleType(ieee, 32, 32, 2, SPEAKER_FRONT_CENTER), false},
        {"six channels, 5.1 mask", ExtensibleType(ieee, 32, 32, 6, 0x3F), false},
        {"cbSize 0", ExtensibleType(pcm, 16, 16, 2, 3, 44100, 0), false},
        {"cbSize 21", ExtensibleType(pcm, 16, 16, 2, 3, 44100, 21), false},
        {"block of 18 bytes", ExtensibleType(pcm, 16, 16, 2, 3, 44100, 22, 18), false},
        {"block of 39 bytes", ExtensibleType(ieee, 32, 32, 2, 3, 44100, 22, 39), false},
        {"rate 7999", ExtensibleType(pcm, 16, 16, 2, 3, 7999), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input->QueryAccept(&c.type), c.accepted ? S_OK : S_FALSE) << "case " << c.name;
    input->Release();
    EXPECT_EQ(filter->Release(), 0u);
}

// Extensible input is proposed extensible output with a mask for the output's channels, and
// streams as the plain type with the same content does, bit for bit.
TEST_P(PluginTest, ExtensibleInputProposesExtensibleOutputAndStreamsAsPlain) {
    const PluginDescriptor& d = D();
    struct Case {
        const char* name;
        Format plain;
        DWORD mask;
        bool switchOn;
    } cases[] = {
        {"16-bit mono, no mask, switch on", {WAVE_FORMAT_PCM, 16, 1, 44100}, 0, true},
        {"float mono, front centre, switch off",
         {WAVE_FORMAT_IEEE_FLOAT, 32, 1, 48000},
         SPEAKER_FRONT_CENTER,
         false},
        {"float stereo, back pair", kFloatStereo, SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT, false},
        {"16-bit stereo, front pair, switch on", kPcmStereo, 3, true},
    };
    for (const Case& c : cases) {
        const Format& f = c.plain;
        const GUID sub = f.tag == WAVE_FORMAT_PCM ? MEDIASUBTYPE_PCM : MEDIASUBTYPE_IEEE_FLOAT;
        const CMediaType type = ExtensibleType(sub, f.bits, f.bits, f.channels, c.mask, f.rate);
        const std::vector<BYTE> signal = Signal(f, 0.2, 440.0, 0.5, true);
        const int channels = ExpectedOutputChannels(d, f.channels, c.switchOn);
        const DWORD mask = channels == f.channels && c.mask ? c.mask
                           : channels == 2                  ? 3u
                                                            : SPEAKER_FRONT_CENTER;

        std::vector<BYTE> plainOut;
        {
            PushChain chain(d, f.Type());
            SetOutputSwitch(chain.filter, d, c.switchOn);
            ASSERT_EQ(chain.Run(), S_OK) << "case plain, " << c.name;
            ASSERT_EQ(chain.PushAll(signal, f.BlockAlign()), S_OK) << "case plain, " << c.name;
            plainOut = chain.sink->data;
        }
        PushChain chain(d, type);
        SetOutputSwitch(chain.filter, d, c.switchOn);
        ASSERT_EQ(chain.graph.Connect(chain.source, chain.filter), S_OK) << "case " << c.name;
        IPin* output = FindPinByDirection(chain.filter, PINDIR_OUTPUT);
        IEnumMediaTypes* types = nullptr;
        ASSERT_EQ(output->EnumMediaTypes(&types), S_OK);
        AM_MEDIA_TYPE* proposed = nullptr;
        ASSERT_EQ(types->Next(1, &proposed, nullptr), S_OK) << "case " << c.name;
        ASSERT_GE(proposed->cbFormat, sizeof(WAVEFORMATEXTENSIBLE)) << "case " << c.name;
        const auto* ext = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(proposed->pbFormat);
        EXPECT_EQ(ext->Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE) << "case " << c.name;
        EXPECT_EQ(ext->Format.nChannels, channels) << "case " << c.name;
        EXPECT_EQ(ext->Format.nSamplesPerSec, f.rate) << "case " << c.name;
        EXPECT_EQ(ext->Format.wBitsPerSample, f.bits) << "case " << c.name;
        EXPECT_EQ(ext->Format.nBlockAlign, f.bits / 8 * channels) << "case " << c.name;
        EXPECT_EQ(ext->Format.nAvgBytesPerSec, f.rate * ext->Format.nBlockAlign) << "case " << c.name;
        EXPECT_EQ(ext->Format.cbSize, 22) << "case " << c.name;
        EXPECT_EQ(ext->Samples.wValidBitsPerSample, f.bits) << "case " << c.name;
        EXPECT_EQ(ext->dwChannelMask, mask) << "case " << c.name;
        EXPECT_TRUE(ext->SubFormat == sub) << "case " << c.name;
        DeleteMediaType(proposed);
        EXPECT_EQ(types->Release(), 0u);
        output->Release();
        ASSERT_EQ(chain.graph.Connect(chain.filter, chain.sink), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.graph.control->Run(), S_OK) << "case " << c.name;
        ASSERT_EQ(chain.PushAll(signal, f.BlockAlign()), S_OK) << "case " << c.name;
        ExpectSameAudio(chain.sink->data, plainOut, f.tag == WAVE_FORMAT_PCM, c.name);
    }
}

// A sample that carries a new media type: accepted, the plug-in plays from that sample on what a
// fresh one in the new format plays, and labels its output when its output type changes; refused
// (by the input check or downstream), the push fails, nothing of the new data is played, the
// stream ends downstream and the graph hears EC_ERRORABORT.
TEST_P(PluginTest, MediaTypeChangeOnASample) {
    const PluginDescriptor& d = D();
    using Accept = bool (*)(const AM_MEDIA_TYPE&);
    const Accept any = nullptr;
    const Accept only44k = [](const AM_MEDIA_TYPE& mt) {
        return WaveFormatOf(mt) && WaveFormatOf(mt)->nSamplesPerSec == 44100;
    };
    const Accept onlyFloat = [](const AM_MEDIA_TYPE& mt) {
        return WaveFormatOf(mt) && WaveFormatOf(mt)->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    };
    struct Case {
        const char* name;
        Format from, to;
        Accept downstream;
        bool accepted;
    } cases[] = {
        {"44.1 -> 48 kHz", kPcmStereo, {WAVE_FORMAT_PCM, 16, 2, 48000}, any, true},
        {"44.1 -> 48 kHz, downstream refuses", kPcmStereo, {WAVE_FORMAT_PCM, 16, 2, 48000}, only44k, false},
        {"stereo -> mono", kFloatStereo, {WAVE_FORMAT_IEEE_FLOAT, 32, 1, 44100}, any, true},
        {"stereo -> 3 channels", kFloatStereo, {WAVE_FORMAT_IEEE_FLOAT, 32, 3, 44100}, any, false},
        {"16-bit -> float", kPcmStereo, kFloatStereo, any, true},
        {"16-bit -> 24-bit", kPcmStereo, {WAVE_FORMAT_PCM, 24, 2, 44100}, any, false},
        {"float -> 16-bit", kFloatStereo, kPcmStereo, any, true},
        {"float -> 16-bit, downstream refuses", kFloatStereo, kPcmStereo, onlyFloat, false},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> before = Signal(c.from, 0.1, 440.0, 0.7, true);
        const std::vector<BYTE> after = Signal(c.to, 0.3, 550.0, 0.5, true);
        const CMediaType newType = c.to.Type();
        const bool pcmOut = c.to.tag == WAVE_FORMAT_PCM;

        std::vector<BYTE> fresh;
        WAVEFORMATEX freshFormat{};
        if (c.accepted) {
            PushChain chain(d, newType);
            ASSERT_EQ(chain.Run(), S_OK) << "case fresh run, " << c.name;
            ASSERT_EQ(chain.PushAll(after, c.to.BlockAlign()), S_OK) << "case fresh run, " << c.name;
            fresh = chain.sink->data;
            freshFormat = chain.OutputFormat();
        }
        PushChain chain(d, c.from.Type());
        chain.sink->accept = c.downstream;
        ASSERT_EQ(chain.Run(), S_OK) << "case " << c.name;
        const WAVEFORMATEX oldFormat = chain.OutputFormat();
        ASSERT_EQ(chain.PushAll(before, c.from.BlockAlign()), S_OK) << "case " << c.name;
        SawEvent(chain.graph.events, 0); // empties the queue
        const size_t mark = chain.sink->data.size(), samples = chain.sink->samples.size();
        PushOptions changed;
        changed.mediaType = &newType;
        const HRESULT hr = chain.PushAll(after, c.to.BlockAlign(), changed);
        if (!c.accepted) {
            EXPECT_TRUE(FAILED(hr)) << "case " << c.name;
            EXPECT_EQ(chain.sink->data.size(), mark) << "case nothing of the new data, " << c.name;
            EXPECT_TRUE(FAILED(chain.PushAll(after, c.to.BlockAlign())))
                << "case refused until a flush, " << c.name;
            EXPECT_EQ(chain.sink->data.size(), mark) << "case nothing of the new data, " << c.name;
            EXPECT_EQ(chain.sink->endOfStreamCount, 1) << "case " << c.name;
            EXPECT_TRUE(SawEvent(chain.graph.events, EC_ERRORABORT)) << "case " << c.name;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << "case " << c.name;
        ExpectSameAudio(After(chain.sink, mark), fresh, pcmOut, std::string("from the change on, ") + c.name);
        ASSERT_GT(chain.sink->samples.size(), samples) << "case " << c.name;
        const ReceivedSample& first = chain.sink->samples[samples];
        const bool outputChanged = std::memcmp(&oldFormat, &freshFormat, 16) != 0;
        EXPECT_EQ(first.hasMediaType, outputChanged) << "case " << c.name;
        if (outputChanged) {
            EXPECT_EQ(std::memcmp(&first.attachedFormat, &freshFormat, 16), 0)
                << "case attached type, " << c.name;
        }
        for (size_t i = samples + 1; i < chain.sink->samples.size(); ++i)
            EXPECT_FALSE(chain.sink->samples[i].hasMediaType) << "case only once, " << c.name;
        WAVEFORMATEX now = chain.OutputFormat();
        EXPECT_EQ(std::memcmp(&now, &freshFormat, 16), 0) << "case the connection follows, " << c.name;
    }
}

TEST_P(PluginTest, ProposedOutputTypeAndBuffers) {
    const PluginDescriptor& d = D();
    struct Case {
        const char* name;
        WORD tag, bits, channels;
        bool switchOn;
    } cases[] = {
        {"16-bit mono, switch off", WAVE_FORMAT_PCM, 16, 1, false},
        {"16-bit mono, switch on", WAVE_FORMAT_PCM, 16, 1, true},
        {"16-bit stereo, switch off", WAVE_FORMAT_PCM, 16, 2, false},
        {"16-bit stereo, switch on", WAVE_FORMAT_PCM, 16, 2, true},
        {"float mono, switch on", WAVE_FORMAT_IEEE_FLOAT, 32, 1, true},
    };
    for (const Case& c : cases) {
        Graph graph;
        const long inputBuffer = 2048;
        SourceFilter* source =
            SourceFilter::Create(AudioType(c.tag, c.channels, 44100, c.bits), inputBuffer, 2);
        IBaseFilter* filter = CreateFilter(d);
        SinkFilter* sink = SinkFilter::Create();
        ASSERT_NE(filter, nullptr);
        SetOutputSwitch(filter, d, c.switchOn);
        graph.Add(source, L"source");
        graph.Add(filter, L"plug-in");
        graph.Add(sink, L"sink");
        ASSERT_EQ(graph.Connect(source, filter), S_OK) << "case " << c.name;

        const int channels = ExpectedOutputChannels(d, c.channels, c.switchOn);
        IPin* output = FindPinByDirection(filter, PINDIR_OUTPUT);
        IEnumMediaTypes* types = nullptr;
        ASSERT_EQ(output->EnumMediaTypes(&types), S_OK);
        AM_MEDIA_TYPE* proposed[2] = {};
        ULONG fetched = 0;
        EXPECT_EQ(types->Next(2, proposed, &fetched), S_FALSE) << "case one proposed type, " << c.name;
        ASSERT_EQ(fetched, 1u);
        const WAVEFORMATEX* wf = WaveFormatOf(*proposed[0]);
        ASSERT_NE(wf, nullptr);
        EXPECT_EQ(wf->nChannels, channels) << "case " << c.name;
        EXPECT_EQ(wf->wFormatTag, c.tag) << "case " << c.name;
        EXPECT_EQ(wf->wBitsPerSample, c.bits) << "case " << c.name;
        EXPECT_EQ(wf->nBlockAlign, c.bits / 8 * channels) << "case " << c.name;
        EXPECT_EQ(wf->nAvgBytesPerSec, 44100u * wf->nBlockAlign) << "case " << c.name;
        if (proposed[0]->cbFormat >= sizeof(WAVEFORMATEX)) {
            EXPECT_EQ(wf->cbSize, 0) << "case " << c.name;
        }
        // The other channel count is refused.
        CMediaType other = AudioType(c.tag, static_cast<WORD>(3 - channels), 44100, c.bits);
        EXPECT_EQ(output->QueryAccept(&other), S_FALSE) << "case other channel count, " << c.name;
        DeleteMediaType(proposed[0]);
        EXPECT_EQ(types->Release(), 0u);

        ASSERT_EQ(graph.Connect(filter, sink), S_OK) << "case " << c.name;
        ALLOCATOR_PROPERTIES props{};
        ASSERT_EQ(sink->Pin()->Allocator()->GetProperties(&props), S_OK);
        const bool widened = c.channels == 1 && channels == 2;
        EXPECT_EQ(props.cbBuffer, widened ? 2 * inputBuffer : inputBuffer) << "case buffer size, " << c.name;
        EXPECT_GE(props.cbAlign, 1);
        output->Release();
        graph.builder->RemoveFilter(source);
        graph.builder->RemoveFilter(filter);
        graph.builder->RemoveFilter(sink);
        EXPECT_EQ(source->Release(), 0u) << "case " << c.name;
        EXPECT_EQ(filter->Release(), 0u) << "case " << c.name;
        EXPECT_EQ(sink->Release(), 0u) << "case " << c.name;
    }
}

TEST_P(PluginTest, RefusesOutputBuffersBelow512Bytes) {
    Graph graph;
    SourceFilter* source = SourceFilter::Create(AudioType(WAVE_FORMAT_PCM, 2, 44100, 16), 256, 2);
    IBaseFilter* filter = CreateFilter(D());
    SinkFilter* sink = SinkFilter::Create();
    graph.Add(source, L"source");
    graph.Add(filter, L"plug-in");
    graph.Add(sink, L"sink");
    ASSERT_EQ(graph.Connect(source, filter), S_OK);
    EXPECT_TRUE(FAILED(graph.Connect(filter, sink)));
    EXPECT_FALSE(sink->Pin()->IsConnected());
    graph.builder->RemoveFilter(source);
    graph.builder->RemoveFilter(filter);
    graph.builder->RemoveFilter(sink);
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(filter->Release(), 0u);
    EXPECT_EQ(sink->Release(), 0u);
}

namespace {

// A 16-bit PCM WAV file in %TEMP% with a 440 Hz sine at half scale.
std::wstring WriteWav(const wchar_t* name, int channels, int rate, int frames) {
    std::vector<int16_t> data(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(16000.0 * std::sin(2 * 3.14159265358979 * 440.0 * i / rate));
    return WriteWav16(name, channels, rate, data);
}

} // namespace

TEST_P(PluginTest, StreamsInWinesGraphFromWaveParser) {
    const PluginDescriptor& d = D();
    const int rate = 44100, frames = 22050;
    struct Case {
        const char* name;
        int channels;
        bool switchOn;
        bool capture; // our capturing renderer instead of the Null Renderer
    } cases[] = {
        {"mono, switch off", 1, false, false},        {"mono, switch on", 1, true, false},
        {"stereo, switch off", 2, false, false},      {"stereo, switch on", 2, true, false},
        {"mono, switch on, captured", 1, true, true}, {"stereo, captured", 2, false, true},
    };
    for (const Case& c : cases) {
        const std::wstring wav =
            WriteWav(c.channels == 1 ? L"zeph_mono" : L"zeph_stereo", c.channels, rate, frames);
        Graph graph;
        IBaseFilter* file = nullptr;
        ASSERT_EQ(graph.builder->AddSourceFilter(wav.c_str(), L"file", &file), S_OK) << "case " << c.name;
        IBaseFilter* parser = nullptr;
        ASSERT_EQ(CoCreateInstance(kClsidWaveParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&parser)),
                  S_OK);
        IBaseFilter* filter = CreateFilter(d);
        ASSERT_NE(filter, nullptr);
        SetOutputSwitch(filter, d, c.switchOn);
        IBaseFilter* renderer = nullptr;
        SinkFilter* sink = nullptr;
        if (c.capture) {
            sink = SinkFilter::Create(size_t(8) << 20);
            renderer = sink;
        } else {
            ASSERT_EQ(CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                       reinterpret_cast<void**>(&renderer)),
                      S_OK);
        }
        graph.Add(parser, L"parser");
        graph.Add(filter, L"plug-in");
        graph.Add(renderer, L"renderer");
        ASSERT_EQ(graph.Connect(file, parser), S_OK) << "case " << c.name;
        ASSERT_EQ(graph.Connect(parser, filter), S_OK) << "case " << c.name;
        ASSERT_EQ(graph.Connect(filter, renderer), S_OK) << "case " << c.name;

        const int channels = ExpectedOutputChannels(d, c.channels, c.switchOn);
        IPin* output = FindPinByDirection(filter, PINDIR_OUTPUT);
        AM_MEDIA_TYPE mt;
        ASSERT_EQ(output->ConnectionMediaType(&mt), S_OK);
        ASSERT_NE(WaveFormatOf(mt), nullptr);
        EXPECT_EQ(WaveFormatOf(mt)->nChannels, channels) << "case " << c.name;
        EXPECT_EQ(WaveFormatOf(mt)->nBlockAlign, 2 * channels) << "case " << c.name;
        FreeMediaType(mt);
        output->Release();

        IMediaSeeking* seeking = nullptr;
        ASSERT_EQ(graph.builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
        LONGLONG duration = 0;
        if (!c.capture) {
            EXPECT_EQ(seeking->GetDuration(&duration), S_OK) << "case seeking passed through, " << c.name;
            EXPECT_NEAR(static_cast<double>(duration), frames * 1e7 / rate, 1e5) << "case " << c.name;
        }
        seeking->Release();

        ASSERT_TRUE(SUCCEEDED(graph.control->Run())) << "case " << c.name;
        long code = 0;
        EXPECT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK) << "case " << c.name;
        EXPECT_EQ(code, EC_COMPLETE) << "case " << c.name;
        StopGraph(graph.builder, graph.control);
        if (sink) {
            const size_t outFrames = sink->data.size() / (2 * channels);
            EXPECT_GE(outFrames, static_cast<size_t>(frames)) << "case all input arrives, " << c.name;
            if (!d.tail) {
                EXPECT_EQ(outFrames, static_cast<size_t>(frames)) << "case no tail, " << c.name;
            }
            EXPECT_EQ(sink->endOfStreamCount, 1) << "case " << c.name;
        }
        graph.builder->RemoveFilter(file);
        graph.builder->RemoveFilter(parser);
        graph.builder->RemoveFilter(filter);
        graph.builder->RemoveFilter(renderer);
        file->Release();
        parser->Release();
        EXPECT_EQ(filter->Release(), 0u) << "case " << c.name;
        renderer->Release();
        DeleteFileW(wav.c_str());
    }
}

// Wine's WAVE parser offers a float file as WAVE_FORMAT_EXTENSIBLE: the plug-in connects to it
// and plays the file as it plays the same samples pushed in the plain format.
TEST_P(PluginTest, StreamsFloatFilesFromWinesWaveParser) {
    const PluginDescriptor& d = D();
    for (WORD channels : {WORD(1), WORD(2)}) {
        const std::string name = channels == 1 ? "mono" : "stereo";
        const Format f = {WAVE_FORMAT_IEEE_FLOAT, 32, channels, 44100};
        const std::vector<BYTE> signal = Signal(f, 0.5, 440.0, 0.5, true);
        std::vector<BYTE> pushed;
        {
            PushChain chain(d, f.Type());
            ASSERT_EQ(chain.Run(), S_OK) << "case " << name;
            ASSERT_EQ(chain.PushAll(signal, f.BlockAlign()), S_OK) << "case " << name;
            pushed = chain.sink->data;
        }
        std::vector<float> samples(signal.size() / 4);
        std::memcpy(samples.data(), signal.data(), signal.size());
        const std::wstring wav = WriteWavFloat(L"zeph_float", channels, 44100, samples);
        IBaseFilter* filter = CreateFilter(d);
        ASSERT_NE(filter, nullptr);
        const GraphRun run = RunWavThroughFilter(filter, wav);
        EXPECT_EQ(run.built, S_OK) << "case " << name;
        EXPECT_EQ(run.completion, S_OK) << "case " << name;
        EXPECT_EQ(run.eventCode, EC_COMPLETE) << "case " << name;
        EXPECT_EQ(run.endOfStreamCount, 1) << "case " << name;
        if (run.data.size() >= pushed.size()) {
            ExpectSameAudio(std::vector<BYTE>(run.data.begin(), run.data.begin() + pushed.size()), pushed,
                            false, "through the parser, " + name);
        } else {
            ADD_FAILURE() << "case all of the file, " << name << ": " << run.data.size() << " of "
                          << pushed.size() << " bytes";
        }
        EXPECT_EQ(filter->Release(), 0u) << "case " << name;
        DeleteFileW(wav.c_str());
    }
}

namespace {

int ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

// Sets MIDI automation and output on in the plug-in's own key for the life of the object and
// removes the values again.
class MidiOnInRegistry {
public:
    explicit MidiOnInRegistry(const wchar_t* pluginName) {
        const std::wstring path = std::wstring(L"Software\\pernitode\\") + pluginName;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                            nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            DWORD type = 0, bytes = sizeof(DWORD);
            m_had[i] = RegQueryValueExW(m_key, kValues[i], nullptr, &type, reinterpret_cast<BYTE*>(&m_old[i]),
                                        &bytes) == ERROR_SUCCESS &&
                       type == REG_DWORD;
            const DWORD on = 1;
            RegSetValueExW(m_key, kValues[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
        }
    }
    ~MidiOnInRegistry() {
        if (!m_key) return;
        for (int i = 0; i < 2; ++i) {
            if (m_had[i])
                RegSetValueExW(m_key, kValues[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_old[i]),
                               sizeof(DWORD));
            else
                RegDeleteValueW(m_key, kValues[i]);
        }
        RegCloseKey(m_key);
    }
    bool ok() const { return m_key != nullptr; }

private:
    static constexpr const wchar_t* kValues[2] = {L"MIDI-Automation", L"MIDI-Output"};
    HKEY m_key = nullptr;
    bool m_had[2] = {};
    DWORD m_old[2] = {};
};

} // namespace

// With MIDI automation switched on and no MIDI device in the system, a hundred filters whose
// editor opened the ports leave no thread behind. Slot 14 is OpenMidiPorts in layouts A and B
// alike; layout C has neither MIDI nor that slot, and no thread appears while a filter lives.
TEST_P(PluginTest, MidiPortsLeaveNoThreadBehindWithoutDevices) {
    const PluginDescriptor& d = D();
    MidiOnInRegistry midiOn(d.name);
    ASSERT_TRUE(midiOn.ok());
    const bool portsSlot = d.layout != InterfaceLayout::C;
    int during = -1;
    auto cycle = [&] {
        IBaseFilter* filter = CreateFilter(d);
        ASSERT_NE(filter, nullptr);
        IEffectParamsB* params = nullptr; // slots 0-14 of layouts A and B
        ASSERT_EQ(filter->QueryInterface(d.paramsIid, reinterpret_cast<void**>(&params)), S_OK);
        if (portsSlot) {
            EXPECT_EQ(params->OpenMidiPorts(), S_OK);
            EXPECT_EQ(params->OpenMidiPorts(), S_OK) << "case a reopen";
        }
        during = ThreadsOfThisProcess();
        params->Release();
        EXPECT_EQ(filter->Release(), 0u);
    };
    cycle(); // the first use may start the system's own threads; they are not the plug-in's
    const int before = ThreadsOfThisProcess();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 100 && !HasFatalFailure(); ++i) {
        cycle();
        if (!portsSlot) {
            ASSERT_EQ(during, before) << "case layout C: no thread while a filter lives";
        }
    }
    EXPECT_EQ(ThreadsOfThisProcess(), before) << "case 100 filters with MIDI automation on";
}

INSTANTIATE_TEST_SUITE_P(BuiltPlugins, PluginTest, ::testing::ValuesIn(kPlugins), PluginName);
