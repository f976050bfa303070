// The conformance cases' shared pieces (plugin_conformance.h).
#include "plugin_conformance.h"

#include <cmath>

namespace conformance {

// The HRESULT of CoCreateInstance isn't checked. On failure filter stays nullptr, which callers
// test for.
IBaseFilter* CreateFilter(const PluginDescriptor& d) {
    IBaseFilter* filter = nullptr;
    CoCreateInstance(d.filterClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(&filter));
    return filter;
}

// Sets the Output switch byte of the current program through IEffectParams.
void SetOutputSwitch(IBaseFilter* filter, const PluginDescriptor& d, bool on) {
    // A negative word index means the descriptor has no Output switch, and the call then does
    // nothing.
    if (d.outputSwitchWord < 0) return;
    ProgramAccess* params = nullptr;
    ASSERT_EQ(filter->QueryInterface(d.paramsIid, reinterpret_cast<void**>(&params)), S_OK);
    // The whole program is read, one word is set to 1 or 0 and the program is written back, so the
    // other parameters keep their values.
    std::vector<uint32_t> words(static_cast<size_t>(d.programWords));
    ASSERT_EQ(params->GetProgram(words.data()), S_OK);
    words[static_cast<size_t>(d.outputSwitchWord)] = on ? 1 : 0;
    ASSERT_EQ(params->SetProgram(words.data()), S_OK);
    params->Release();
}

int ExpectedOutputChannels(const PluginDescriptor& d, int inChannels, bool on) {
    switch (d.channelRule) {
    case ChannelRule::OutputSwitch:
        // Only mono input with the switch off stays mono; stereo input gives 2 whatever the
        // switch.
        return inChannels == 1 && !on ? 1 : 2;
    case ChannelRule::EqualToInput:
        return inChannels;
    case ChannelRule::AlwaysTwo:
        return 2;
    }
    // Reached only for an enum value outside the three cases, which falls back to 2.
    return 2;
}

// `seconds` of a test signal in `f`: a full-scale click on the first frame when `click`, then a
// tone of `hz` at `amplitude` (the right channel a fifth above), or silence for amplitude 0.
std::vector<BYTE> Signal(const Format& f, double seconds, double hz, double amplitude, bool click) {
    // 0.5 s at 44100 Hz gives 22050 frames, which take 22050 * 8 = 176400 bytes in float stereo.
    const int frames = static_cast<int>(seconds * f.rate);
    std::vector<BYTE> bytes(static_cast<size_t>(frames) * f.BlockAlign());
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < f.channels; ++c) {
            // The right channel (c = 1) runs at 1.5 times hz, so 660 Hz for 440.
            double x = amplitude * std::sin(2 * 3.14159265358979 * hz * (c ? 1.5 : 1.0) * i / f.rate);
            // Every channel gets 0.99 on the first frame; in 16 bits that becomes lround(0.99 *
            // 32767) = 32439.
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
    // n counts bytes, 2 per PCM sample and 4 per float, and a trailing partial sample is dropped.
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
    // Only a difference within the shared length reaches the report; a size mismatch alone has
    // already failed above.
    if (std::memcmp(got.data(), want.data(), n) == 0) return;
    const std::vector<double> a = Decode(got.data(), n, pcm), b = Decode(want.data(), n, pcm);
    size_t first = a.size();
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = std::fabs(a[i] - b[i]);
        if (d > 0.0 && first == a.size()) first = i;
        // Written as !(d <= largest) so that a NaN difference also becomes the largest and shows
        // up in the report.
        if (!(d <= largest)) largest = d;
    }
    ADD_FAILURE() << "case " << name << ": first difference at sample " << first << " of " << a.size()
                  << ", largest " << 20.0 * std::log10(largest) << " dBFS";
}

std::vector<BYTE> After(const SinkFilter* sink, size_t from) {
    // from must not exceed the sink's byte count.
    return std::vector<BYTE>(sink->data.begin() + static_cast<std::ptrdiff_t>(from), sink->data.end());
}

bool SawEvent(IMediaEvent* events, long wanted) {
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    bool seen = false;
    // A timeout of 0 drains the queue without waiting. Every event's parameters are freed, and
    // draining continues after a match so the queue ends empty.
    while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
        seen = seen || code == wanted;
        events->FreeEventParams(code, p1, p2);
    }
    return seen;
}

} // namespace conformance
