// One file's filter graph in the system's graph manager, its filters connected pin to pin with
// nothing inserted between them: the source (the host's own WAV source, or the system's File
// Source (Async.) and WAVE parser), the chain's plug-ins, the WAV writer. COM must be initialised.
// Each function is false with one sentence in *error.
#pragma once

#include <windows.h>
#include <control.h>
#include <string>
#include <vector>

#include "com_ref.h"
#include "plugin_chain.h"
#include "wav_file.h"
#include "wav_source.h"

namespace zephhost {

struct FileGraph {
    ComRef<IGraphBuilder> builder;
    ComRef<IMediaControl> control;
    ComRef<IMediaEvent> events;
    ComRef<IBaseFilter> reader, parser; // the system's source
    ComRef<IBaseFilter> ownSourceRef;
    WavFileSource* ownSource = nullptr; // the host's own source, held by ownSourceRef
    ComRef<IPin> sourceOut;
    std::string sourceText; // "WAV source", for the run's first line
};

bool createGraph(FileGraph* graph, std::string* error);

// The source of `input` (already parsed into `layout`); messages name the file `inName`.
bool addSource(FileGraph* graph, const std::wstring& input, const WavLayout& layout, bool useParser,
               const std::string& inName, std::string* error);

// Adds the chain's plug-ins (none for an empty `steps`).
bool addPlugins(FileGraph* graph, const std::vector<PreparedStep>& steps,
                const std::vector<ResolvedStep>& resolved, std::string* error);

// Connects source -> plug-ins -> `sinkIn` (a filter already in the graph), then takes the graph
// off the reference clock: it runs as fast as the filters go.
bool connectChain(FileGraph* graph, const std::vector<PreparedStep>& steps,
                  const std::vector<ResolvedStep>& resolved, IPin* sinkIn, const WavLayout& layout,
                  bool useParser, std::string* error);

} // namespace zephhost
