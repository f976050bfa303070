// A source filter of ours with one output pin ("Output") that offers exactly one audio type and
// delivers whatever its owner pushes: the host's WAV source, the tests' and the benchmark's
// feed. The owner's thread is the streaming thread; it pushes while the filter is paused or
// running.
#pragma once

#include <windows.h>
#include <mmreg.h>

#include "platform/dshow/dshow_base.h"

namespace zephhost {

class PushSourcePin;

class PushSourceFilter : public CBaseFilter {
public:
    // `format` (a plain WAVEFORMATEX or a longer record such as WAVEFORMATEXTENSIBLE, of
    // sizeof(WAVEFORMATEX) + cbSize bytes) is copied. The allocator gets `bufferCount` samples of
    // `bufferBytes` each; it is `allocator` when given (the benchmark's), else the downstream
    // pin's or the system's. Returns the filter with one reference, or null when out of memory.
    static PushSourceFilter* Create(const WAVEFORMATEX* format, long bufferBytes, long bufferCount,
                                    IMemAllocator* allocator = nullptr);

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override;
    IPin* OutputPin();
    bool IsOutputConnected() const;
    IBaseFilter* Filter() { return static_cast<IBaseFilter*>(this); }

    // Streaming side, one thread at a time, no lock held. Copies `bytes` (at most the granted
    // buffer size, zero allowed) into one media sample and delivers it; `start` and `stop`, when
    // given, become the sample's times. Returns the downstream pin's Receive result (S_FALSE:
    // send no more), or the allocator's failure (VFW_E_NOT_COMMITTED once stopped).
    HRESULT Deliver(const void* data, long bytes, bool discontinuity, const REFERENCE_TIME* start = nullptr,
                    const REFERENCE_TIME* stop = nullptr);
    // The same in two steps, for an owner that fills the sample in place: an empty sample (the
    // caller's reference) and its buffer of BufferBytes(); then its delivery with `bytes` in it.
    HRESULT GetEmptySample(IMediaSample** sample, BYTE** buffer);
    HRESULT DeliverFilled(IMediaSample* sample, long bytes, bool discontinuity,
                          const REFERENCE_TIME* start = nullptr, const REFERENCE_TIME* stop = nullptr);
    HRESULT DeliverEndOfStream();
    HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop);
    // The buffer size the allocator granted (0 before the connection).
    long BufferBytes() const;

protected:
    PushSourceFilter(HRESULT* hr, const WAVEFORMATEX* format, long bufferBytes, long bufferCount);
    ~PushSourceFilter() override;

    CCritSec m_filterLock;
    PushSourcePin* m_pin = nullptr;
};

// The audio type of a wave format: MEDIATYPE_Audio, the subtype from the tag (or the extensible
// record's sub-format), FORMAT_WaveFormatEx, the whole record as format block.
HRESULT AudioMediaType(const WAVEFORMATEX* format, CMediaType* mt);

} // namespace zephhost
