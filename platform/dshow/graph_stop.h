// Stopping a filter graph that may hold the system's WAVE parser, as a host or a test graph does.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <control.h>

// {D51BD5A1-7548-11CF-A520-0080C77EF58A}: the system's WAVE parser.
extern const CLSID kClsidWaveParser;

// Stops the graph through `control` (IMediaControl::Stop) and returns what that returns.
//
// Wine's WAVE parser can lose the wake-up of its own stop: its streaming thread, having delivered
// end of stream, checks that the filter still streams and then parks until woken; a stop that
// lands between the two wakes nobody, and then waits for that thread for ever, and the graph's
// stop with it. While the stop has not returned, every `nudgeMs` this seeks each connected output
// pin of each WAVE parser in `graph` without moving it: the parser's flush wakes the parked thread,
// which sees the stop and ends. On every other stop nothing is sent. `nudges`, when given, receives
// how many seeks were sent. Call from an application thread, never from a streaming thread.
HRESULT StopGraph(IFilterGraph* graph, IMediaControl* control, int* nudges = nullptr, DWORD nudgeMs = 1000);
