// Our DirectShow base layer against Wine's filter graph: class factory and aggregation, media
// types, enumerators, the state machine, connection and allocator choice, streaming events,
// Stop waking a blocked streaming thread, seeking pass-through, registration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <functional>

#include "test_filters.h"
#include "platform/dshow/graph_stop.h"

using namespace testkit;

namespace {

// An outer unknown that counts the references the aggregated inner object forwards to it.
class CountingOuter : public IUnknown {
public:
    // refs starts at 1 for the test's own stack reference, and Release never deletes the object,
    // so the count only records what the aggregated inner object forwards here.
    LONG refs = 1;
    // Only IID_IUnknown is answered, so the test can check that asking the filter for IUnknown
    // lands on this outer object; every other interface comes back E_NOINTERFACE with *ppv
    // cleared.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    // Only decrements, because the object lives on the stack; a count of 0 frees nothing.
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
};

// The class ID the factory lookups use and the registration test writes and removes.
const CLSID kTestFilterClsid = {0x6c0ffee0, 0x1234, 0x4321, {0x8d, 0x01, 0x4b, 0x57, 0x41, 0x5a, 0x99, 0x01}};
const AMOVIESETUP_MEDIATYPE kAudioAny = {&MEDIATYPE_Audio, &GUID_NULL};
// Input then output, each naming the other as its connecting pin, and each taking audio of any
// subtype, since GUID_NULL is given as the subtype.
const AMOVIESETUP_PIN kTestPins[] = {
    {L"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, L"Output", 1, &kAudioAny},
    {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, L"Input", 1, &kAudioAny},
};
const AMOVIESETUP_FILTER kTestSetup = {&kTestFilterClsid, L"Zeph Base Test Filter", MERIT_UNLIKELY, 2,
                                       kTestPins};
// A single template, so every call passes a count of 1; the factory builds the filter through
// CopyTransform::CreateInstance.
const CFactoryTemplate kTemplates[] = {
    {L"Zeph Base Test Filter", &kTestFilterClsid, CopyTransform::CreateInstance, nullptr, &kTestSetup},
};

// A Win32 thread running `body`, so the test can wait for it with a timeout.
struct Worker {
    // The new thread reaches body through the Worker's this pointer, so a Worker must stay where
    // it was built until the thread ends.
    std::function<void()> body;
    HANDLE handle = nullptr;
    explicit Worker(std::function<void()> b) : body(std::move(b)) {
        // The lambda captures nothing, so it converts to a plain thread routine; this is its
        // argument.
        handle = CreateThread(
            nullptr, 0,
            [](void* self) -> DWORD {
                static_cast<Worker*>(self)->body();
                return 0;
            },
            this, 0, nullptr);
    }
    // Waits with no limit, so a body that never returns would hang at scope end; the tests first
    // wait on handle with a timeout so that such a case shows up as a failed expectation.
    ~Worker() {
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
    }
};

} // namespace

// The template lookup's argument checks, then aggregation reference counting, then the module's
// unload answer while a factory or a server lock is alive.
TEST(ClassFactory, ArgumentsAndAggregationRules) {
    // Starts non-null so the test can see a failed request clear it to nullptr.
    void* out = reinterpret_cast<void*>(1);
    // A null output pointer is refused with E_POINTER.
    EXPECT_EQ(GetClassObjectFromTemplates(kTemplates, 1, kTestFilterClsid, IID_IClassFactory, nullptr),
              E_POINTER);
    // The class object only offers IID_IClassFactory; any other interface is E_NOINTERFACE and
    // clears out, as 279 checks.
    EXPECT_EQ(GetClassObjectFromTemplates(kTemplates, 1, kTestFilterClsid, IID_IBaseFilter, &out),
              E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GetClassObjectFromTemplates(kTemplates, 1, CLSID_NULL, IID_IClassFactory, &out),
              CLASS_E_CLASSNOTAVAILABLE);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(GetClassObjectFromTemplates(kTemplates, 1, kTestFilterClsid, IID_IClassFactory,
                                          reinterpret_cast<void**>(&factory)),
              S_OK);
    // While the factory is alive, CanUnloadModule answers S_FALSE.
    EXPECT_EQ(CanUnloadModule(), S_FALSE) << "case factory alive";

    CountingOuter outer;
    IBaseFilter* filter = nullptr;
    // Creating inside an aggregate needs IID_IUnknown; asking for IBaseFilter with an outer
    // unknown fails and leaves filter null.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IBaseFilter, reinterpret_cast<void**>(&filter)),
              E_NOINTERFACE);
    EXPECT_EQ(filter, nullptr);

    IUnknown* inner = nullptr;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    // The inner, non-delegating unknown counts its own references, so creating it leaves
    // outer.refs at the test's 1.
    EXPECT_EQ(outer.refs, 1) << "case the inner unknown counts itself";
    ASSERT_EQ(inner->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    // An interface got through the inner object adds its reference on the outer unknown: 1 becomes
    // 2.
    EXPECT_EQ(outer.refs, 2) << "case interfaces of an aggregate count on the outer unknown";
    IUnknown* viaFilter = nullptr;
    // Delegates to CountingOuter::QueryInterface, which AddRefs: 2 becomes 3.
    filter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaFilter));
    EXPECT_EQ(viaFilter, &outer) << "case QueryInterface of an aggregate goes to the outer unknown";
    viaFilter->Release();
    filter->Release();
    // Both releases land on the outer unknown, 3 to 2 to 1, back to the test's own reference.
    EXPECT_EQ(outer.refs, 1);
    // The inner unknown's only reference; releasing it ends the aggregated object.
    EXPECT_EQ(inner->Release(), 0u);

    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    EXPECT_EQ(filter->Release(), 0u);
    // The server lock must outlive the factory released next, so unloading is still refused at
    // 312.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(CanUnloadModule(), S_FALSE) << "case server locked";
    // The one server lock is counted; dropping it with DllLockServer(false) lets CanUnloadModule
    // answer S_OK.
    EXPECT_EQ(DllLockCount(), 1);
    DllLockServer(false);
    EXPECT_EQ(CanUnloadModule(), S_OK);
}

// Copying and comparing media types, partial matching, and which format blocks WaveFormatOf
// accepts.
TEST(MediaType, CopyMatchAndWaveFormat) {
    CMediaType pcm = AudioType(WAVE_FORMAT_PCM, 2, 44100, 16);
    CMediaType copy;
    // Set copies the format into its own block, so the copy compares equal while its pbFormat
    // pointer differs.
    ASSERT_EQ(copy.Set(pcm), S_OK);
    EXPECT_TRUE(copy == pcm);
    EXPECT_NE(copy.pbFormat, pcm.pbFormat);

    // Zero-initialised, so only majortype is set and the null subtype and format type match
    // anything; a PCM type matches until a different subtype is set at 329.
    AM_MEDIA_TYPE partial{};
    partial.majortype = MEDIATYPE_Audio;
    EXPECT_TRUE(MediaTypeMatchesPartial(pcm, partial));
    EXPECT_TRUE(IsPartiallySpecified(partial));
    partial.subtype = MEDIASUBTYPE_IEEE_FLOAT;
    EXPECT_FALSE(MediaTypeMatchesPartial(pcm, partial));

    struct Case {
        const char* name;
        GUID formatType;
        ULONG cbFormat;
        bool nullBlock;
        bool valid;
    } cases[] = {
        {"wave format", FORMAT_WaveFormatEx, 18, false, true},
        {"16-byte block", FORMAT_WaveFormatEx, 16, false, true},
        {"14-byte block", FORMAT_WaveFormatEx, 14, false, false},
        {"null block", FORMAT_WaveFormatEx, 18, true, false},
        {"other format type", FORMAT_None, 18, false, false},
    };
    // A 16- or 18-byte FORMAT_WaveFormatEx block is accepted; a 14-byte block, a null block or
    // another format type makes WaveFormatOf return nullptr.
    for (const Case& c : cases) {
        // A shallow copy that shares pcm's format block; only fields are changed and it is never
        // freed.
        AM_MEDIA_TYPE mt = pcm;
        mt.formattype = c.formatType;
        mt.cbFormat = c.cbFormat;
        if (c.nullBlock) mt.pbFormat = nullptr;
        EXPECT_EQ(WaveFormatOf(mt) != nullptr, c.valid) << "case " << c.name;
    }
    // A heap copy that carries the format block's size; DeleteMediaType frees it.
    AM_MEDIA_TYPE* heap = CreateMediaType(&pcm);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->cbFormat, pcm.cbFormat);
    DeleteMediaType(heap);
}

// State transitions, enumerators and pin queries on a filter that is in no graph and has nothing
// connected.
TEST(BaseFilter, UnconnectedStatesPinsAndEnumerators) {
    CopyTransform* t = CopyTransform::Create();
    IBaseFilter* f = t;
    FILTER_STATE state;
    EXPECT_EQ(f->GetState(0, nullptr), E_POINTER);
    // Every transition, including Run straight from Stopped and a repeated Stop, must return S_OK
    // and leave GetState at the target.
    struct Step {
        const char* name;
        HRESULT (*call)(IBaseFilter*);
        FILTER_STATE expected;
    } steps[] = {
        {"pause", [](IBaseFilter* x) { return x->Pause(); }, State_Paused},
        {"run", [](IBaseFilter* x) { return x->Run(0); }, State_Running},
        {"pause again", [](IBaseFilter* x) { return x->Pause(); }, State_Paused},
        {"stop", [](IBaseFilter* x) { return x->Stop(); }, State_Stopped},
        {"run from stopped", [](IBaseFilter* x) { return x->Run(0); }, State_Running},
        {"stop again", [](IBaseFilter* x) { return x->Stop(); }, State_Stopped},
        {"stop twice", [](IBaseFilter* x) { return x->Stop(); }, State_Stopped},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.call(f), S_OK) << "case " << s.name;
        EXPECT_EQ(f->GetState(0, &state), S_OK);
        EXPECT_EQ(state, s.expected) << "case " << s.name;
    }
    // Unconnected, no transition starts streaming, so startCount stays 0.
    EXPECT_EQ(t->startCount, 0) << "case unconnected filters do not stream";

    CLSID clsid;
    EXPECT_EQ(f->GetClassID(nullptr), E_POINTER);
    EXPECT_EQ(f->GetClassID(&clsid), S_OK);

    IEnumPins* pins = nullptr;
    ASSERT_EQ(f->EnumPins(&pins), S_OK);
    // Three slots for the filter's two pins, so Next(3) can report a short fetch.
    IPin* got[3] = {};
    ULONG fetched = 99;
    EXPECT_EQ(pins->Next(1, nullptr, &fetched), E_POINTER);
    // More than one pin with no fetched count is E_INVALIDARG.
    EXPECT_EQ(pins->Next(2, got, nullptr), E_INVALIDARG);
    // Two pins against three asked: S_FALSE with fetched set to 2.
    EXPECT_EQ(pins->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    for (ULONG i = 0; i < fetched; ++i)
        got[i]->Release();
    EXPECT_EQ(pins->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(pins->Reset(), S_OK);
    // Skip(2) lands exactly at the end with S_OK; one more step past it is S_FALSE.
    EXPECT_EQ(pins->Skip(2), S_OK);
    EXPECT_EQ(pins->Skip(1), S_FALSE);
    EXPECT_EQ(pins->Reset(), S_OK);
    // After Skip(1) the position is at the output pin, and the clone at 406 starts there, so its
    // Next gives the output pin.
    EXPECT_EQ(pins->Skip(1), S_OK);
    IEnumPins* clone = nullptr;
    EXPECT_EQ(pins->Clone(nullptr), E_POINTER);
    ASSERT_EQ(pins->Clone(&clone), S_OK);
    ASSERT_EQ(clone->Next(1, got, nullptr), S_OK) << "case clone keeps the position";
    PIN_DIRECTION dir;
    got[0]->QueryDirection(&dir);
    EXPECT_EQ(dir, PINDIR_OUTPUT);
    got[0]->Release();
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(pins->Release(), 0u);

    IPin* pin = nullptr;
    EXPECT_EQ(f->FindPin(L"Input", nullptr), E_POINTER);
    // An unknown name clears pin and returns VFW_E_NOT_FOUND.
    EXPECT_EQ(f->FindPin(L"Nope", &pin), VFW_E_NOT_FOUND);
    EXPECT_EQ(pin, nullptr);
    ASSERT_EQ(f->FindPin(L"Output", &pin), S_OK);
    PIN_INFO info;
    EXPECT_EQ(pin->QueryPinInfo(nullptr), E_POINTER);
    ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
    EXPECT_EQ(info.pFilter, f);
    EXPECT_STREQ(info.achName, L"Output");
    EXPECT_EQ(info.dir, PINDIR_OUTPUT);
    // QueryPinInfo adds a reference on the filter, which the caller releases.
    info.pFilter->Release();
    // Non-null so the test sees ConnectedTo clear it when unconnected.
    IPin* peer = reinterpret_cast<IPin*>(1);
    EXPECT_EQ(pin->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(peer, nullptr);
    AM_MEDIA_TYPE mt;
    EXPECT_EQ(pin->ConnectionMediaType(&mt), VFW_E_NOT_CONNECTED);
    // Disconnecting a pin with no connection is S_FALSE, not an error.
    EXPECT_EQ(pin->Disconnect(), S_FALSE);
    IEnumMediaTypes* types = nullptr;
    ASSERT_EQ(pin->EnumMediaTypes(&types), S_OK);
    AM_MEDIA_TYPE* one = nullptr;
    // The output pin offers types only once its input is connected, so here the enumerator is
    // empty.
    EXPECT_EQ(types->Next(1, &one, &fetched), S_FALSE) << "case no output type before the input connects";
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(types->Release(), 0u);
    pin->Release();

    FILTER_INFO fi;
    EXPECT_EQ(f->QueryFilterInfo(&fi), S_OK);
    EXPECT_EQ(fi.pGraph, nullptr);
    // Every reference taken above was released, so this is the last one.
    EXPECT_EQ(f->Release(), 0u);
}

// Source, copy transform and sink in a graph: connection order, shared allocator, seeking passed
// upstream, and samples, segments, flushes and end of stream reaching the sink.
TEST(Graph, ConnectsStreamsAndForwardsEvents) {
    Graph graph;
    ASSERT_NE(graph.builder, nullptr);
    CMediaType pcm = AudioType(WAVE_FORMAT_PCM, 2, 44100, 16);
    // Source with 4096-byte buffers, 2 of them.
    SourceFilter* source = SourceFilter::Create(pcm, 4096, 2);
    CopyTransform* transform = CopyTransform::Create(4096, 2);
    SinkFilter* sink = SinkFilter::Create();
    ASSERT_EQ(graph.Add(source, L"source"), S_OK);
    ASSERT_EQ(graph.Add(transform, L"transform"), S_OK);
    ASSERT_EQ(graph.Add(sink, L"sink"), S_OK);

    FILTER_INFO fi;
    // Adding a filter names it and hands it the graph, which QueryFilterInfo returns with a
    // reference the test releases.
    ASSERT_EQ(transform->QueryFilterInfo(&fi), S_OK);
    EXPECT_STREQ(fi.achName, L"transform");
    EXPECT_NE(fi.pGraph, nullptr);
    fi.pGraph->Release();

    // The transform's output has no type until its input connects, so connecting it first fails.
    EXPECT_TRUE(FAILED(graph.Connect(transform, sink))) << "case output before input";
    ASSERT_EQ(graph.Connect(source, transform), S_OK);
    ASSERT_EQ(graph.Connect(transform, sink), S_OK);
    // Pins that are already connected report VFW_E_ALREADY_CONNECTED.
    EXPECT_EQ(graph.Connect(transform, sink), VFW_E_ALREADY_CONNECTED);
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(transform->OutputPin()->ConnectionMediaType(&mt), S_OK);
    // The copy transform's output carries the input's type unchanged.
    EXPECT_TRUE(pcm == mt);
    FreeMediaType(mt);
    // The sink's allocator is taken, so both pins share one.
    EXPECT_EQ(transform->OutputPin()->Allocator(), sink->Pin()->Allocator())
        << "case downstream allocator used";

    IMediaSeeking* seeking = nullptr;
    ASSERT_EQ(transform->OutputPin()->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)),
              S_OK);
    LONGLONG duration = 0;
    EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
    // The output pin's IMediaSeeking forwards upstream, so the duration is the source's.
    EXPECT_EQ(duration, source->durationRefTime) << "case seeking passed upstream";
    seeking->Release();

    ASSERT_EQ(graph.control->Pause(), S_OK);
    // Pausing from stopped starts streaming once.
    EXPECT_EQ(transform->startCount, 1);
    // Pins refuse to disconnect while the filter is not stopped.
    EXPECT_EQ(transform->OutputPin()->Disconnect(), VFW_E_NOT_STOPPED);
    // 512 shorts are 1024 bytes, the first sample's size at 503.
    short block[512];
    for (int i = 0; i < 512; ++i)
        block[i] = static_cast<short>(i * 7);
    PushOptions timed;
    timed.hasTime = true;
    timed.start = 1000;
    timed.stop = 2000;
    timed.discontinuity = true;
    timed.syncPoint = true;
    // Only the first push carries times and flags; the 100-byte push at 496 carries none, which is
    // why the second sample's GetTime fails at 510.
    EXPECT_EQ(source->Push(block, sizeof(block), timed), S_OK);
    EXPECT_EQ(source->Push(block, 100), S_OK);
    EXPECT_EQ(source->Pin()->DeliverNewSegment(5, 50, 1.0), S_OK);
    EXPECT_EQ(source->Pin()->DeliverBeginFlush(), S_OK);
    // Between BeginFlush and EndFlush the input refuses samples with S_FALSE, so only two samples
    // reach the sink.
    EXPECT_EQ(source->Push(block, 100), S_FALSE) << "case flushing input refuses samples";
    EXPECT_EQ(source->Pin()->DeliverEndFlush(), S_OK);
    EXPECT_EQ(source->PushEndOfStream(), S_OK);
    ASSERT_EQ(sink->samples.size(), 2u);
    EXPECT_EQ(sink->samples[0].bytes, 1024);
    EXPECT_EQ(sink->samples[0].timeResult, S_OK);
    EXPECT_EQ(sink->samples[0].start, 1000);
    EXPECT_EQ(sink->samples[0].stop, 2000);
    EXPECT_TRUE(sink->samples[0].discontinuity);
    EXPECT_TRUE(sink->samples[0].syncPoint);
    EXPECT_FALSE(sink->samples[1].discontinuity);
    EXPECT_NE(sink->samples[1].timeResult, S_OK);
    // The transform copies the bytes as they came.
    EXPECT_EQ(std::memcmp(sink->data.data(), block, 1024), 0);
    EXPECT_EQ(sink->newSegmentCount, 1);
    EXPECT_EQ(sink->segmentStart, 5);
    EXPECT_EQ(sink->segmentStop, 50);
    EXPECT_EQ(sink->beginFlushCount, 1);
    EXPECT_EQ(sink->endFlushCount, 1);
    EXPECT_EQ(sink->endOfStreamCount, 1);
    ASSERT_EQ(graph.control->Stop(), S_OK);
    EXPECT_EQ(transform->stopCount, 1);

    // Removing the filters disconnects their pins, as 524 checks.
    EXPECT_EQ(graph.builder->RemoveFilter(source), S_OK);
    EXPECT_EQ(graph.builder->RemoveFilter(transform), S_OK);
    EXPECT_EQ(graph.builder->RemoveFilter(sink), S_OK);
    EXPECT_FALSE(transform->InputPin()->IsConnected());
    // After removal each Create's reference is the last one.
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(transform->Release(), 0u);
    EXPECT_EQ(sink->Release(), 0u);
}

// A sink that supplies no allocator and a sink that refuses every type.
TEST(Graph, FallsBackToOwnAllocatorAndRefusesTypes) {
    Graph graph;
    CMediaType pcm = AudioType(WAVE_FORMAT_PCM, 1, 8000, 16);
    SourceFilter* source = SourceFilter::Create(pcm);
    // Asks for 3000-byte buffers, 3 of them, which the allocator used at 549 must report.
    CopyTransform* transform = CopyTransform::Create(3000, 3);
    SinkFilter* sink = SinkFilter::Create();
    // The sink declines to supply an allocator, so the output pin falls back to its own.
    sink->refuseAllocator = true;
    graph.Add(source, L"source");
    graph.Add(transform, L"transform");
    graph.Add(sink, L"sink");
    ASSERT_EQ(graph.Connect(source, transform), S_OK);

    // Refusing every type must fail the connection and leave neither pin half connected.
    sink->accept = [](const AM_MEDIA_TYPE&) { return false; };
    EXPECT_TRUE(FAILED(graph.Connect(transform, sink)));
    EXPECT_FALSE(transform->OutputPin()->IsConnected()) << "case a refused type leaves no connection";
    EXPECT_FALSE(sink->Pin()->IsConnected());

    sink->accept = nullptr;
    ASSERT_EQ(graph.Connect(transform, sink), S_OK);
    ASSERT_NE(transform->OutputPin()->Allocator(), nullptr);
    ALLOCATOR_PROPERTIES props{};
    transform->OutputPin()->Allocator()->GetProperties(&props);
    // The fallback allocator takes the transform's size and count with alignment 1.
    EXPECT_EQ(props.cbBuffer, 3000);
    EXPECT_EQ(props.cBuffers, 3);
    EXPECT_EQ(props.cbAlign, 1);
    graph.RemoveAndRelease({source, transform, sink});
}

// A streaming thread blocked waiting for an output buffer must be woken by the filter's Stop.
TEST(Graph, StopWakesStreamingThreadBlockedInGetDeliveryBuffer) {
    Graph graph;
    CMediaType pcm = AudioType(WAVE_FORMAT_PCM, 2, 48000, 16);
    SourceFilter* source = SourceFilter::Create(pcm, 4096, 4);
    // One output buffer: the sink keeps it (564), so the transform's second sample waits in
    // GetDeliveryBuffer.
    CopyTransform* transform = CopyTransform::Create(4096, 1);
    SinkFilter* sink = SinkFilter::Create();
    sink->holdSamples = true; // the transform's only output buffer stays downstream
    graph.Add(source, L"source");
    graph.Add(transform, L"transform");
    graph.Add(sink, L"sink");
    ASSERT_EQ(graph.Connect(source, transform), S_OK);
    ASSERT_EQ(graph.Connect(transform, sink), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);

    short block[256] = {};
    HRESULT second = S_OK;
    {
        // This worker is the streaming thread: the first push takes the only buffer, the second
        // waits for it to come back.
        Worker streaming([&] {
            source->Push(block, sizeof(block));
            second = source->Push(block, sizeof(block)); // blocks: no free output buffer
        });
        // receivedEvent marks the first sample at the sink; the 50 ms sleep gives the second push
        // time to block.
        ASSERT_EQ(WaitForSingleObject(sink->receivedEvent, 5000), WAIT_OBJECT_0);
        Sleep(50);
        // Called directly on the transform while the worker is blocked; per the expectation
        // message, Stop must decommit the allocator before taking the receive lock the blocked
        // push holds, or neither thread moves.
        EXPECT_EQ(transform->Stop(), S_OK);
        EXPECT_EQ(WaitForSingleObject(streaming.handle, 5000), WAIT_OBJECT_0)
            << "case Stop decommits before the receive lock";
    }
    // The woken push fails because the allocator was decommitted.
    EXPECT_TRUE(FAILED(second));
    EXPECT_EQ(transform->stopCount, 1);
    graph.control->Stop();
    // The held samples go back only after the graph has stopped, and before the filters are
    // released.
    sink->ReleaseHeld();
    graph.RemoveAndRelease({source, transform, sink});
}

TEST(Graph, PeerCallsDuringEndOfStreamDoNotDeadlockStop) {
    // A renderer asks its upstream pin for seeking and its peer while end of stream passes
    // through, on the streaming thread; meanwhile Stop holds the filter lock and waits for that
    // thread. The pins must answer without the filter lock.
    Graph graph;
    CMediaType pcm = AudioType(WAVE_FORMAT_PCM, 2, 44100, 16);
    SourceFilter* source = SourceFilter::Create(pcm);
    CopyTransform* transform = CopyTransform::Create();
    SinkFilter* sink = SinkFilter::Create();
    graph.Add(source, L"source");
    graph.Add(transform, L"transform");
    graph.Add(sink, L"sink");
    ASSERT_EQ(graph.Connect(source, transform), S_OK);
    ASSERT_EQ(graph.Connect(transform, sink), S_OK);
    ASSERT_EQ(graph.control->Pause(), S_OK);
    // Manual reset, so the wait at 625 still sees it after it was set.
    HANDLE inEndOfStream = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    IPin* upstream = transform->OutputPin();
    bool answered = false;
    // Runs on the streaming thread from inside the sink's end of stream.
    sink->onEndOfStream = [&] {
        SetEvent(inEndOfStream);
        Sleep(100); // Stop is now waiting for the receive lock
        IPin* peer = nullptr;
        IMediaSeeking* seeking = nullptr;
        AM_MEDIA_TYPE mt;
        // The && chain calls each query only if the one before succeeded; mt is filled only when
        // all three did, so it is freed only then.
        answered = upstream->ConnectedTo(&peer) == S_OK &&
                   upstream->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)) == S_OK &&
                   upstream->ConnectionMediaType(&mt) == S_OK;
        if (peer) peer->Release();
        if (seeking) seeking->Release();
        if (answered) FreeMediaType(mt);
    };
    {
        // The stopper starts only after the callback signals, so Stop runs while end of stream is
        // still inside the sink.
        Worker streaming([&] { source->PushEndOfStream(); });
        ASSERT_EQ(WaitForSingleObject(inEndOfStream, 5000), WAIT_OBJECT_0);
        Worker stopper([&] { transform->Stop(); });
        EXPECT_EQ(WaitForSingleObject(stopper.handle, 5000), WAIT_OBJECT_0) << "case Stop returns";
        EXPECT_EQ(WaitForSingleObject(streaming.handle, 5000), WAIT_OBJECT_0) << "case end of stream returns";
    }
    // Written on the streaming thread, read only after that thread's end was waited for.
    EXPECT_TRUE(answered);
    CloseHandle(inEndOfStream);
    // Cleared before the graph stop so no later end of stream calls into the lambda, whose
    // captures die with this test.
    sink->onEndOfStream = nullptr;
    graph.control->Stop();
    graph.RemoveAndRelease({source, transform, sink});
}

TEST(Graph, StopGraphSeeksAParserWhoseStopHangsAndNothingElse) {
    // A parser's streaming thread that missed the stop's wake-up holds the graph's stop until a
    // seek wakes it; any other stop, and any filter that is not the WAVE parser, sees no seek.
    struct Case {
        const char* name;
        bool parser;
        bool stopWaitsForSeek;
        bool seeked;
    } cases[] = {
        {"a parser whose stop returns", true, false, false},
        {"a parser whose stop waits for a seek", true, true, true},
        {"another filter", false, false, false},
    };
    for (const Case& c : cases) {
        Graph graph;
        CMediaType pcm = AudioType(WAVE_FORMAT_PCM, 2, 44100, 16);
        // With kClsidWaveParser the source presents itself as the WAVE parser; nullptr leaves it
        // another filter.
        SourceFilter* source = SourceFilter::Create(pcm, 8192, 2, c.parser ? &kClsidWaveParser : nullptr);
        // The source's Stop blocks until a seek arrives.
        source->stopWaitsForSeek = c.stopWaitsForSeek;
        SinkFilter* sink = SinkFilter::Create();
        graph.Add(source, L"parser");
        graph.Add(sink, L"sink");
        ASSERT_EQ(graph.Connect(source, sink), S_OK) << "case " << c.name;
        ASSERT_EQ(graph.control->Run(), S_OK) << "case " << c.name;
        // Starts at -1 so the check at 664, against the source's own seek count, fails if
        // StopGraph never writes it.
        int nudges = -1;
        EXPECT_EQ(StopGraph(graph.builder, graph.control, &nudges, 20), S_OK) << "case " << c.name;
        EXPECT_EQ(source->State(), State_Stopped) << "case " << c.name;
        EXPECT_EQ(nudges > 0, c.seeked) << "case " << c.name;
        // Every nudge StopGraph reports is one seek the source received.
        EXPECT_EQ(source->seeks, nudges) << "case " << c.name;
        if (c.seeked) {
            // Both the current and the stop flags are AM_SEEKING_NoPositioning, so the seek that
            // wakes the parser moves neither position.
            EXPECT_EQ(source->lastSeekFlags[0], DWORD(AM_SEEKING_NoPositioning))
                << "case nothing moves, " << c.name;
            EXPECT_EQ(source->lastSeekFlags[1], DWORD(AM_SEEKING_NoPositioning))
                << "case nothing moves, " << c.name;
        }
        // Removed before release so the graph drops its references; Release returning 0 then shows
        // nothing else holds them.
        graph.builder->RemoveFilter(source);
        graph.builder->RemoveFilter(sink);
        EXPECT_EQ(source->Release(), 0u) << "case " << c.name;
        EXPECT_EQ(sink->Release(), 0u) << "case " << c.name;
    }
}

namespace {} // namespace

// Registering twice and unregistering twice must each leave the same registry and mapper state as
// doing it once.
TEST(Registration, RegistersServerAndFilterIdempotently) {
    wchar_t clsidText[40];
    // 40 characters hold a braced GUID string and its terminator.
    StringFromGUID2(kTestFilterClsid, clsidText, 40);
    const std::wstring server = std::wstring(L"CLSID\\") + clsidText + L"\\InprocServer32";
    wchar_t exe[MAX_PATH];
    // The registered server path is expected to be this test executable, the module that holds the
    // templates.
    GetModuleFileNameW(nullptr, exe, MAX_PATH);

    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(AMovieDllRegisterServer(kTemplates, 1, nullptr), S_OK) << "case register run " << run;
        EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, server, nullptr), exe) << "case run " << run;
        EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, server, L"ThreadingModel"), L"Both")
            << "case run " << run;
        EXPECT_TRUE(MapperFinds(kTestFilterClsid)) << "case run " << run;
    }
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(AMovieDllUnregisterServer(kTemplates, 1), S_OK) << "case unregister run " << run;
        // After unregistering, the expected answer for the missing value is the marker "<absent>",
        // and the mapper no longer finds the filter.
        EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, server, nullptr), L"<absent>") << "case run " << run;
        EXPECT_FALSE(MapperFinds(kTestFilterClsid)) << "case run " << run;
    }
}
