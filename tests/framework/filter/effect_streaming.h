// What the effect filter's streaming cases share: the filter on the test effect, and a chain of
// test filters around it in a graph without a clock.
#pragma once

#include <gtest/gtest.h>

#include "channel_rule.h"
#include "effect_filter.h"
#include "test_effect.h"
#include "test_filters.h"

namespace effecttest {

using namespace testkit;

// A new effect filter on the test effect, through its class factory entry.
inline EffectFilter* NewEffectFilter() {
    HRESULT hr = S_OK;
    IUnknown* inner = EffectFilter::CreateInstance(nullptr, &hr);
    if (!inner) return nullptr;
    IBaseFilter* filter = nullptr;
    inner->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    return static_cast<EffectFilter*>(static_cast<CBaseFilter*>(filter));
}

// Source -> effect filter -> sink in a graph with no clock. The source's notified allocator has
// `bufferBytes`, which is what the effect filter negotiates its output buffers from.
struct Chain {
    Graph graph;
    SourceFilter* source = nullptr;
    EffectFilter* filter = nullptr;
    SinkFilter* sink = nullptr;

    Chain(const CMediaType& inType, long bufferBytes, bool switchOn = false, long privateBytes = 0) {
        source = SourceFilter::Create(inType, bufferBytes, 2);
        source->privateBytes = privateBytes;
        filter = NewEffectFilter();
        Effect().SetOutputSwitch(switchOn);
        sink = SinkFilter::Create();
        graph.Add(source, L"source");
        graph.Add(filter, L"effect");
        graph.Add(sink, L"sink");
    }
    HRESULT Connect() {
        HRESULT hr = graph.Connect(source, filter);
        if (SUCCEEDED(hr)) hr = graph.Connect(filter, sink);
        return hr;
    }
    TestEffect& Effect() { return static_cast<TestEffect&>(filter->Params()); }
    ~Chain() {
        graph.control->Stop();
        sink->ReleaseHeld();
        graph.RemoveAndRelease({source, filter, sink});
    }
};

class EffectStreaming : public ::testing::Test {
protected:
    void SetUp() override {
        g_testPlugin.tail = true;
        g_testPlugin.channelRule = ChannelRule::OutputSwitch;
    }
    void TearDown() override { g_testPlugin.channelRule = ChannelRule::OutputSwitch; }
};

} // namespace effecttest
