/*
 * Implements the connection side of the effect filter: creation, interface lookup, pins, media
 * type negotiation and output buffer sizing. Input types are checked by CheckAudioType.
 * GetMediaType offers the connected input type with its channels set by the rule, and
 * CheckTransform compares both sides folded to plain form. SetMediaType stores completed formats
 * in the filter and hands them to the parameter object. The Output switch is read from the
 * parameter object's program, so each rule check sees its current setting.
 */
#include "effect_filter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio_format.h"
#include "effect_input_pin.h"
#include "effect_module.h"
#include "params/effect_params.h"
#include "plugin_entry.h"

// The size is computed in size_t, so doubling cannot overflow long before the limit check. For
// example, a 4096-byte mono buffer becomes an 8192-byte request when widening to stereo.
bool BuildOutputRequest(const ALLOCATOR_PROPERTIES& from, bool doubleSize, ALLOCATOR_PROPERTIES* request) {
    if (from.cbBuffer <= 0) return false;
    size_t bytes = static_cast<size_t>(from.cbBuffer);
    if (doubleSize) bytes *= 2;
    if (bytes > kMaxOutputBufferBytes) return false;
    request->cbBuffer = static_cast<long>(bytes);
    request->cbAlign = std::max<long>(from.cbAlign, 1);
    // The count is clamped to 1..64: 0 becomes 1 and 100 becomes 64.
    request->cBuffers = std::min(std::max<long>(from.cBuffers, 1), kMaxOutputBufferCount);
    request->cbPrefix = std::max<long>(from.cbPrefix, 0);
    return true;
}

IUnknown* EffectFilter::CreateInstance(IUnknown* outer, HRESULT* hr) {
    HRESULT result = S_OK;
    auto* filter = new (std::nothrow) EffectFilter(outer, &result);
    if (!filter) {
        *hr = E_OUTOFMEMORY;
        return nullptr;
    }
    // The constructor reports a failed parameter object through result, and the half-built filter
    // is destroyed here instead of returned.
    if (FAILED(result)) {
        delete filter;
        *hr = result;
        return nullptr;
    }
    return filter->InnerUnknown();
}

EffectFilter::EffectFilter(IUnknown* outer, HRESULT* hr)
    : CTransformFilter(outer, PluginConstants().filterClsid), m_plugin(PluginConstants()) {
    m_params = CreateEffectParams();
    if (!m_params) {
        *hr = E_OUTOFMEMORY;
        return;
    }
    m_params->setOuterUnknown(GetOwner());
    // Slot B first, then A, which stays current.
    m_params->SetCurrentSlotIndex(1);
    // LoadFactoryProgram fills whichever slot is current, so the index is switched before each
    // load and both slots start from factory program 0.
    m_params->LoadFactoryProgram(0);
    m_params->SetCurrentSlotIndex(0);
    m_params->LoadFactoryProgram(0);
    // Only now, with the effect's parameter object complete, may the MIDI input thread call it.
    m_params->OpenMidiPorts();
}

EffectFilter::~EffectFilter() {
    if (m_params) {
        // The MIDI input thread ends before any part of the parameter object goes.
        m_params->CloseMidiPorts();
        // ReleaseDsp runs before the delete, so the effect's processing state is released while
        // the object is still whole.
        m_params->ReleaseDsp();
    }
    delete m_params;
    // FreeWorkBuffers skips null pointers, so this also holds when streaming never started.
    FreeWorkBuffers();
}

HRESULT STDMETHODCALLTYPE EffectFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // The parameter interface comes from the parameter object, the page, persistence and
    // program-list interfaces from member objects of the filter, and everything else from the
    // base.
    if (riid == m_plugin.paramsIid) return GetInterface(m_params->privateInterface(), ppv);
    if (riid == IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(&m_pages), ppv);
    if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(&m_persist), ppv);
    if (riid == IID_IProgramList) return GetInterface(static_cast<IProgramList*>(&m_programList), ppv);
    return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* EffectFilter::GetPin(int index) {
    // Both pins are created on the first call for any index. A pin whose constructor fails is
    // deleted and left null, so that index returns null and a later call tries again.
    if (!m_pInput) {
        HRESULT hr = S_OK;
        m_pInput = new (std::nothrow) EffectInputPin(this, &hr);
        if (m_pInput && FAILED(hr)) {
            delete m_pInput;
            m_pInput = nullptr;
        }
    }
    if (!m_pOutput) {
        HRESULT hr = S_OK;
        m_pOutput = new (std::nothrow) CTransformOutputPin(this, &hr, L"Output");
        if (m_pOutput && FAILED(hr)) {
            delete m_pOutput;
            m_pOutput = nullptr;
        }
    }
    if (index == 0) return m_pInput;
    if (index == 1) return m_pOutput;
    return nullptr;
}

const AMOVIESETUP_FILTER* EffectFilter::GetSetupData() {
    return EffectFilterSetup();
}

bool EffectFilter::OutputSwitchOn() {
    // Only the OutputSwitch rule with a non-negative program word has a switch; otherwise the
    // switch reads as off.
    if (m_plugin.channelRule != ChannelRule::OutputSwitch || m_plugin.outputSwitchWord < 0) return false;
    return m_params->ProgramByte(m_plugin.outputSwitchWord) != 0;
}

bool EffectFilter::OutputChannelsAllowed(const WAVEFORMATEX& input, const WAVEFORMATEX& output) {
    // The switch decides for a mono input alone: a stereo one spares the read under the lock
    // (Receive asks at every sample).
    const bool switchOn = input.nChannels == 1 && OutputSwitchOn();
    return ::OutputChannelsAllowed(m_plugin.channelRule, input.nChannels, output.nChannels, switchOn);
}

int EffectFilter::ProposedOutputChannels(int inputChannels) {
    return ::ProposedOutputChannels(m_plugin.channelRule, inputChannels, OutputSwitchOn());
}

HRESULT EffectFilter::DeriveOutputFormat(CMediaType* mt) {
    const WAVEFORMATEX* wf = WaveFormatOf(*mt);
    if (!wf) return E_INVALIDARG;
    // For example, OutputSwitch with the switch off proposes 1 channel for mono input and 2 for
    // stereo.
    const WORD channels = static_cast<WORD>(ProposedOutputChannels(wf->nChannels));
    return SetFormatChannels(mt, channels) ? S_OK : E_INVALIDARG;
}

HRESULT EffectFilter::CheckInputType(const CMediaType* mt) {
    return CheckAudioType(*mt);
}

HRESULT EffectFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
    // Both types need to be audio with no temporal compression and a readable wave format before
    // either block is folded.
    for (const CMediaType* mt : {in, out})
        if (mt->majortype != MEDIATYPE_Audio || mt->bTemporalCompression || !WaveFormatOf(*mt))
            return E_INVALIDARG;
    // Extensible and plain blocks of the same content fit each other.
    WAVEFORMATEX a, b;
    if (!PlainWaveFormat(*in, &a) || !PlainWaveFormat(*out, &b)) return E_INVALIDARG;
    // Sample layout and rate pass through unchanged. Only the channel count may differ, and only
    // as the rule allows: for example, AlwaysTwo accepts 44100 Hz mono in and 44100 Hz stereo out.
    if (a.wFormatTag != b.wFormatTag || a.wBitsPerSample != b.wBitsPerSample ||
        a.nSamplesPerSec != b.nSamplesPerSec)
        return E_INVALIDARG;
    return OutputChannelsAllowed(a, b) ? S_OK : E_INVALIDARG;
}

HRESULT EffectFilter::GetMediaType(int position, CMediaType* mt) {
    // The single offer is derived from the input's type, so nothing is offered until the input is
    // connected.
    if (!m_pInput || !m_pInput->IsConnected()) return E_UNEXPECTED;
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    HRESULT hr = mt->Set(m_pInput->CurrentMediaType());
    if (FAILED(hr)) return hr;
    return DeriveOutputFormat(mt);
}

HRESULT EffectFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) {
    CBasePin* pin = direction == PINDIR_INPUT ? static_cast<CBasePin*>(m_pInput) : m_pOutput;
    // Growing the pin's stored block to the extensible size here, on the application thread, lets
    // the streaming thread later rewrite that block in place without allocating.
    if (pin && !pin->MutableMediaType().ReserveFormatBuffer(kPinFormatCapacity)) return E_OUTOFMEMORY;
    WAVEFORMATEX plain;
    if (!PlainWaveFormat(*mt, &plain)) return E_INVALIDARG;
    WAVEFORMATEX& target = direction == PINDIR_INPUT ? m_inFormat : m_outFormat;
    // The format is stored in completed plain form whatever form the type carried, so streaming
    // sees one layout.
    target = CompletedWaveFormat(plain, plain.nChannels);
    // To the parameter object and the editors, 0 names the input format and 1 the output format.
    const int which = direction == PINDIR_INPUT ? 0 : 1;
    m_params->SetWaveFormat(&target, which);
    m_params->NotifyEditors(which);
    return S_OK;
}

HRESULT EffectFilter::CompleteConnect(PIN_DIRECTION direction, IPin* receivePin) {
    // A new input type can change the rule's answer for an output that is already connected, for
    // example a mono input with the switch off against a stereo output.
    if (direction == PINDIR_OUTPUT) return S_OK;
    if (m_pOutput && m_pOutput->IsConnected() &&
        CheckTransform(&m_pInput->CurrentMediaType(), &m_pOutput->CurrentMediaType()) != S_OK) {
        if (!m_graph) return VFW_E_NOT_IN_GRAPH;
        return m_graph->Reconnect(m_pOutput);
    }
    return S_OK;
}

HRESULT EffectFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    if (!allocator || !request) return E_POINTER;
    ALLOCATOR_PROPERTIES from = *request;
    // The upstream allocator's actual properties are preferred over the base's request, so output
    // buffers match what each input sample brings.
    if (m_pInput && m_pInput->IsConnected() && m_pInput->Allocator()) {
        ALLOCATOR_PROPERTIES upstream{};
        if (SUCCEEDED(m_pInput->Allocator()->GetProperties(&upstream))) from = upstream;
    }
    // Mono to stereo doubles the bytes per frame, so the request doubles to hold one input
    // buffer's output.
    bool widen = m_inFormat.nChannels == 1 && m_outFormat.nChannels == 2;
    if (from.cbBuffer <= 0 && m_outFormat.nBlockAlign > 0) {
        // Neither side sized the buffers (the input's allocator is not notified yet, as when the
        // graph reconnects the output from within the input's connection): 100 ms of output.
        const long align = m_outFormat.nBlockAlign;
        // For example, 48 kHz stereo float is 384000 bytes per second. A tenth is 38400, already a
        // multiple of the 8-byte align and above 512, so the request is 38400 bytes in at least 4
        // buffers.
        const long bytes = static_cast<long>(m_outFormat.nAvgBytesPerSec / 10 / align * align);
        from.cbBuffer = std::max(bytes, (kMinOutputBufferBytes + align - 1) / align * align);
        from.cBuffers = std::max<long>(from.cBuffers, 4);
        // This size is already counted in output frames, so it is not doubled again.
        widen = false;
    }
    ALLOCATOR_PROPERTIES wanted{};
    if (!BuildOutputRequest(from, widen, &wanted)) return E_FAIL;
    ALLOCATOR_PROPERTIES granted{};
    HRESULT hr = allocator->SetProperties(&wanted, &granted);
    if (FAILED(hr)) return hr;
    *request = granted;
    // This is recorded from what the allocator granted, not what was asked, because the work
    // buffers and per-call frame limits are sized from it.
    m_cbBuffer = granted.cbBuffer;
    // The grant may differ from the request, and a grant outside 512 bytes to 4 MiB fails the
    // connection.
    if (granted.cbBuffer < kMinOutputBufferBytes ||
        static_cast<size_t>(granted.cbBuffer) > kMaxOutputBufferBytes)
        return E_FAIL;
    return hr;
}
