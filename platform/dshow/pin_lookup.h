// Finding a filter's pins from outside, as a host or a test graph does.
#pragma once

#include <windows.h>
#include <strmif.h>

// The first pin of `filter` whose direction is `direction`, with a reference the caller releases;
// null when the filter has none or cannot enumerate its pins. Any thread; takes no lock of ours.
IPin* FindPinByDirection(IBaseFilter* filter, PIN_DIRECTION direction);
