/*
 * Builds one file's graph in steps: createGraph makes the manager, addSource puts in the source
 * and records its output pin, addPlugins adds the chain's filters, and connectChain links them
 * from that pin to a writer the caller has added. FileGraph carries the state between the steps,
 * chiefly sourceOut, which connectChain reads. Each failure leaves one sentence in *error naming
 * the file or filter and the HRESULT.
 */
#include "file_graph.h"

#include <uuids.h>

#include "output_writer.h"
#include "plugin_catalog.h"
#include "sample_codec.h"
#include "platform/dshow/graph_stop.h"
#include "platform/dshow/pin_lookup.h"

namespace zephhost {
namespace {

// Returns false so that a caller can write return fail(...).
bool fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

// The reader is loaded with the file and connected straight to the parser; the parser's output pin
// then becomes the graph's source pin.
bool addParser(FileGraph* graph, const std::wstring& input, const std::string& inName, std::string* error) {
    HRESULT hr = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  graph->reader.outVoid());
    // Each step runs only if the previous one succeeded, so the first failure alone decides the
    // message below.
    if (SUCCEEDED(hr)) hr = graph->builder->AddFilter(graph->reader.get(), L"File Source (Async.)");
    ComRef<IFileSourceFilter> file;
    if (SUCCEEDED(hr)) hr = graph->reader->QueryInterface(IID_IFileSourceFilter, file.outVoid());
    if (SUCCEEDED(hr)) hr = file->Load(input.c_str(), nullptr);
    if (FAILED(hr))
        return fail(error, inName + ": the system's file source cannot open it (" + hresultText(hr) + ")");
    hr = CoCreateInstance(kClsidWaveParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                          graph->parser.outVoid());
    if (SUCCEEDED(hr)) hr = graph->builder->AddFilter(graph->parser.get(), L"WAVE Parser");
    if (FAILED(hr)) return fail(error, "the system's WAVE parser is not available (" + hresultText(hr) + ")");
    const auto readerOut = ComRef<IPin>::attach(FindPinByDirection(graph->reader.get(), PINDIR_OUTPUT));
    const auto parserIn = ComRef<IPin>::attach(FindPinByDirection(graph->parser.get(), PINDIR_INPUT));
    // A pin missing on either side is treated as E_FAIL.
    hr = readerOut && parserIn ? graph->builder->ConnectDirect(readerOut.get(), parserIn.get(), nullptr)
                               : E_FAIL;
    if (FAILED(hr))
        return fail(error, inName + ": the system's WAVE parser cannot read it (" + hresultText(hr) + ")");
    // The parser's output pin is looked up after its input has connected; none at all is reported
    // as no audio stream.
    graph->sourceOut = ComRef<IPin>::attach(FindPinByDirection(graph->parser.get(), PINDIR_OUTPUT));
    if (!graph->sourceOut) return fail(error, inName + ": the system's WAVE parser found no audio stream");
    graph->sourceText = "File Source (Async.) -> WAVE Parser";
    return true;
}

// The format the pin's connection carries, or `known` when it says none.
WavFormat connectedFormat(IPin* pin, const WavFormat& known) {
    // Falls back to `known` when the query fails or the format block is smaller than WAVEFORMATEX;
    // the block and pUnk of the returned media type are the caller's to free, which the next lines
    // do.
    WavFormat format = known;
    AM_MEDIA_TYPE connected{};
    if (SUCCEEDED(pin->ConnectionMediaType(&connected))) {
        if (connected.pbFormat && connected.cbFormat >= sizeof(WAVEFORMATEX))
            format = wavFormatOf(*reinterpret_cast<const WAVEFORMATEX*>(connected.pbFormat));
        if (connected.pbFormat) CoTaskMemFree(connected.pbFormat);
        if (connected.pUnk) connected.pUnk->Release();
    }
    return format;
}

} // namespace

bool createGraph(FileGraph* graph, std::string* error) {
    // Control and events are both required: the run starts the graph through one and waits for its
    // end through the other.
    const HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                        graph->builder.outVoid());
    if (FAILED(hr)) return fail(error, "cannot create the filter graph manager (" + hresultText(hr) + ")");
    // These results are not checked; the null test below covers both.
    graph->builder->QueryInterface(IID_IMediaControl, graph->control.outVoid());
    graph->builder->QueryInterface(IID_IMediaEvent, graph->events.outVoid());
    if (!graph->control || !graph->events)
        return fail(error, "the filter graph manager lacks IMediaControl or IMediaEvent");
    return true;
}

bool addSource(FileGraph* graph, const std::wstring& input, const WavLayout& layout, bool useParser,
               const std::string& inName, std::string* error) {
    // The parser path does not use `layout`.
    if (useParser) return addParser(graph, input, inName, error);
    graph->ownSource = WavFileSource::Create(input, layout, error);
    // Create leaves its reason in *error; it is prefixed here with the file's name.
    if (!graph->ownSource) return fail(error, inName + ": " + *error);
    graph->ownSourceRef = ComRef<IBaseFilter>::attach(graph->ownSource->Filter());
    const HRESULT hr = graph->builder->AddFilter(graph->ownSource->Filter(), L"WAV source");
    if (FAILED(hr)) return fail(error, "cannot add the WAV source to the graph (" + hresultText(hr) + ")");
    graph->sourceOut = ComRef<IPin>::share(graph->ownSource->OutputPin());
    graph->sourceText = "WAV source";
    return true;
}

bool addPlugins(FileGraph* graph, const std::vector<PreparedStep>& steps,
                const std::vector<ResolvedStep>& resolved, std::string* error) {
    // `resolved` is indexed alongside `steps` and must be at least as long; each filter is named
    // in the graph by its registered name.
    for (size_t i = 0; i < steps.size(); ++i) {
        const HRESULT hr =
            graph->builder->AddFilter(steps[i].filter.get(), resolved[i].registered.name.c_str());
        if (FAILED(hr))
            return fail(error, "cannot add " + narrow(resolved[i].registered.name) + " to the graph (" +
                                   hresultText(hr) + ")");
    }
    return true;
}

bool connectChain(FileGraph* graph, const std::vector<PreparedStep>& steps,
                  const std::vector<ResolvedStep>& resolved, IPin* sinkIn, const WavLayout& layout,
                  bool useParser, std::string* error) {
    // Walks pin to pin: each plug-in's input is connected directly to the previous output, with no
    // media type given.
    ComRef<IPin> upstream = ComRef<IPin>::share(graph->sourceOut.get());
    std::string from = useParser ? "the system's WAVE parser" : "the WAV source";
    WavFormat offered = layout.format;
    // The own source offers the widened stream sample format and the parser the file's own;
    // `offered` only feeds the refusal messages.
    if (!useParser) offered.sample = streamSampleOf(offered.sample);
    HRESULT hr = S_OK;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string name = narrow(resolved[i].registered.name);
        const auto pluginIn = ComRef<IPin>::attach(FindPinByDirection(steps[i].filter.get(), PINDIR_INPUT));
        hr = pluginIn ? graph->builder->ConnectDirect(upstream.get(), pluginIn.get(), nullptr) : E_FAIL;
        if (FAILED(hr))
            return fail(error, name + " refused the " + formatText(offered) + " audio offered by " + from +
                                   " (" + hresultText(hr) + ")");
        upstream = ComRef<IPin>::attach(FindPinByDirection(steps[i].filter.get(), PINDIR_OUTPUT));
        if (!upstream) return fail(error, name + " has no output pin");
        // The format the plug-in actually put out, so that the next refusal names what it was
        // offered.
        offered = connectedFormat(upstream.get(), offered);
        from = name;
    }
    // With no plug-ins, the source's pin connects straight to the writer.
    hr = graph->builder->ConnectDirect(upstream.get(), sinkIn, nullptr);
    if (FAILED(hr))
        return fail(error,
                    steps.empty()
                        ? "the WAV writer cannot take the source's audio (" + hresultText(hr) + ")"
                        : "the WAV writer cannot take " + from + "'s output (" + hresultText(hr) + ")");
    // Without a sync source, samples are not held to their presentation times; if the interface is
    // missing, the clock is left as it is.
    ComRef<IMediaFilter> timing;
    if (SUCCEEDED(graph->builder->QueryInterface(IID_IMediaFilter, timing.outVoid())))
        timing->SetSyncSource(nullptr);
    return true;
}

} // namespace zephhost
