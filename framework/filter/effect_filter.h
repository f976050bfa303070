// EffectFilter: the DirectShow audio transform filter of every plug-in, driven by the plug-in's
// descriptor. It owns the effect's parameter object and streams 16-bit PCM or 32-bit float
// audio, mono or stereo, through the effect's block routine (PrepareDsp / Process /
// ReleaseDsp). Interfaces: IBaseFilter (base), the plug-in's IEffectParams (the parameter
// object), ISpecifyPropertyPages, IPersistStream, IProgramList.
//
// Threads and locks: connection and state calls come on the application thread under the
// filter lock; Receive and EndOfStream on the upstream streaming thread under the receive lock;
// the parameter object has its own lock, taken by SnapshotProgram and ProgramByte.
#pragma once

#include "platform/dshow/dshow_base.h"

#include "channel_rule.h"
#include "filter_interfaces.h"
#include "plugin_descriptor.h"

class EffectParams;
class EffectInputPin;

// Output buffers the filter negotiates: at least this many bytes...
constexpr long kMinOutputBufferBytes = 512;
// ...at most this many (each float work buffer holds this many floats).
constexpr size_t kMaxOutputBufferBytes = size_t(4) << 20;
// Upper bound for the output allocator's buffer count.
constexpr long kMaxOutputBufferCount = 64;

// The output allocator request built from the input allocator's properties (or the base's
// request when there are none): size doubled for mono to stereo, in size_t; alignment at
// least 1, count 1..kMaxOutputBufferCount, prefix not negative. False when the size is not
// positive or above kMaxOutputBufferBytes.
bool BuildOutputRequest(const ALLOCATOR_PROPERTIES& from, bool doubleSize, ALLOCATOR_PROPERTIES* request);

class EffectFilter final : public CTransformFilter {
public:
    // Class-factory creation function (template row of the filter): the new filter's inner
    // unknown with reference count 0, or null with E_OUTOFMEMORY in *hr.
    static IUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);

    EffectFilter(IUnknown* outer, HRESULT* hr);
    ~EffectFilter() override;

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Creates the pins on first use: EffectInputPin "Input" and CTransformOutputPin "Output".
    CBasePin* GetPin(int index) override;
    const AMOVIESETUP_FILTER* GetSetupData() override;

    // ---- media types (application thread, filter lock; may allocate; never block) ----------
    HRESULT CheckInputType(const CMediaType* mt) override;
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    // Position 0: the input type completed by DeriveOutputFormat.
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    // Copies the format into the input or output wave format (block align and byte rate
    // recomputed, cbSize 0), hands it to the parameter object and notifies the editors. The
    // pin's stored type gets a format block of kPinFormatCapacity bytes, so that a change of
    // type on a sample is written into it in place (E_OUTOFMEMORY when that fails).
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) override;
    // Input: reconnects the output when its type no longer fits (VFW_E_NOT_IN_GRAPH outside a
    // graph).
    HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receivePin) override;
    // Output buffers from the input allocator's properties (doubled for mono to stereo), or 100 ms
    // of output when nothing is known yet; at least 512 bytes granted (E_FAIL otherwise).
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT Transform(IMediaSample*, IMediaSample*) override { return E_INVALIDARG; }

    // ---- streaming (see effect_filter_streaming.cpp) ----------------------------------------
    // Application thread, filter and receive locks held: work buffers for 16-bit PCM, or for
    // float the one that takes a block holding NaN or infinity (process heap); the switch-type
    // record; then PrepareDsp. StopStreaming frees them after ReleaseDsp.
    HRESULT StartStreaming() override;
    HRESULT StopStreaming() override;
    // Streaming thread, receive lock held; no allocation; blocks only in GetDeliveryBuffer and
    // Deliver. Float input that holds NaN or infinity reaches the effect through the work buffer
    // with those samples 0 (a single one would otherwise live on in feedback and filter state);
    // the upstream sample is never written. A sample that carries a new media type goes through
    // the input pin's check first (ChangeInputType).
    HRESULT Receive(IMediaSample* sample) override;
    // Streaming thread, receive lock held: the tail drain (plug-ins with a tail), then end of
    // stream downstream; a flush during the drain ends it without end of stream.
    HRESULT EndOfStream() override;
    // Inside the input's EndFlush (receive lock held): the effect's state and tail from before the
    // flush are cleared (ResetDsp) on the streaming thread, before the next sample or end of stream.
    void FlushStreamState() override { m_resetPending = true; }

    // ---- rule and formats --------------------------------------------------------------------
    // The descriptor's rule with the current Output switch.
    bool OutputChannelsAllowed(const WAVEFORMATEX& input, const WAVEFORMATEX& output);
    int ProposedOutputChannels(int inputChannels);
    // Completes a copy of an input type into the output type it would get: cbSize 0 (for a
    // block longer than 16 bytes), proposed channels, block align, byte rate.
    HRESULT DeriveOutputFormat(CMediaType* mt);
    bool OutputSwitchOn();

    const PluginDescriptor& Plugin() const { return m_plugin; }
    EffectParams& Params() { return *m_params; }
    const WAVEFORMATEX& InputFormat() const { return m_inFormat; }
    const WAVEFORMATEX& OutputFormat() const { return m_outFormat; }
    long OutputBufferBytes() const { return m_cbBuffer; }
    bool HasWorkBuffers() const { return m_inWork != nullptr; }

private:
    // Streaming thread: attaches the proposed output type to `sample` when the connected pair
    // no longer fits the rule and downstream accepts it; the filter then processes with it.
    void UpdateOutputTypeForSwitch(IMediaSample* sample);
    int RunProcess(int mode, const float* in, int* inFrames, float* out, int* outFrames);
    // Streaming thread, receive lock held: the reset a flush asked for, once.
    void ResetAfterFlush();
    // Streaming thread, receive lock held: `type`, attached to an input sample, as the input type
    // from that sample on. The input pin's check decides (downstream's QueryAccept of the output
    // type it needs, when the current one no longer fits). Accepted: the pins' types, the formats,
    // the work buffers and the effect (PrepareDsp, as at a start) follow it, and `*outType` is
    // set when the output type changed (to attach to the next output sample). The rare path where
    // streaming allocates: a new rate needs new delay lines. Refused or out of memory: an error,
    // with nothing of the sample processed.
    HRESULT ChangeInputType(const AM_MEDIA_TYPE& type, bool* outTypeChanged);
    // Work buffers of the input format (16-bit: two of m_cbBuffer floats; float: the one for
    // blocks holding NaN or infinity), and their release.
    HRESULT AllocateWorkBuffers();
    void FreeWorkBuffers();
    static void ClearSampleProperties(IMediaSample* sample);

    const PluginDescriptor& m_plugin;
    EffectParams* m_params = nullptr;
    EffectPropertyPages m_pages{this};
    EffectPersistStream m_persist{this};
    EffectProgramList m_programList{this};
    WAVEFORMATEX m_inFormat{};
    WAVEFORMATEX m_outFormat{};
    long m_cbBuffer = 0;
    float* m_inWork = nullptr;
    float* m_outWork = nullptr;
    float* m_finiteWork = nullptr; // float input: m_cbBuffer bytes
    // The output type with the other channel count, prepared when streaming starts so that the
    // streaming thread fills it in place.
    CMediaType m_switchType;
    // Every format the filter streams fits: plain or extensible. Peers read a pin's type from
    // their own threads without a lock, so the block the streaming thread writes never moves.
    static constexpr ULONG kPinFormatCapacity = sizeof(WAVEFORMATEXTENSIBLE);
    int m_refusedChannels = 0;   // channel count downstream refused for the current switch state
    bool m_resetPending = false; // under the receive lock
};
