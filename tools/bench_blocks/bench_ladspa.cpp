// Block-routine benchmark of a LADSPA peer, the counterpart of bench_blocks for the open peers: the
// plug-in's run() alone, in this process, on the same samples in the same blocks, so that a light
// peer's figure is not the small difference of two whole processes. A native Linux program
// (scripts/bench.sh builds it with the host compiler against the system's ladspa.h).
//   bench_ladspa INPUT.f32 RUNS BLOCKS NAME MODULE [LABEL] [SETTING...]
// INPUT.f32: raw interleaved stereo float at 44.1 kHz; BLOCKS: block sizes, "4096,64". MODULE is
// found on LADSPA_PATH as sox finds it (MODULE.so); LABEL defaults to the library's first plug-in.
// SETTINGs (peer_bench.h): VALUEs set the input control ports in order, as sox's ladspa effect
// takes them, PORT=VALUE the port of that name (PortKey); the rest take their hinted defaults. Inputs,
// instances, timing and output as peer_bench.h says.
#include <dlfcn.h>
#include <ladspa.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "peer_bench.h"

namespace {

using peer_bench::kRate;

// A port's name as a setting gives it: its letters and digits, lower case ("Gain 0 (G)": gain0g).
std::string PortKey(const std::string& name) {
    std::string key;
    for (char ch : name)
        if (std::isalnum(static_cast<unsigned char>(ch)))
            key += char(std::tolower(static_cast<unsigned char>(ch)));
    return key;
}

// The hinted default of a control port, as the LADSPA header defines it; 0 without a hint.
LADSPA_Data DefaultOf(const LADSPA_PortRangeHint& hint) {
    const LADSPA_PortRangeHintDescriptor d = hint.HintDescriptor;
    const double scale = LADSPA_IS_HINT_SAMPLE_RATE(d) ? double(kRate) : 1.0;
    const double lo = hint.LowerBound * scale, hi = hint.UpperBound * scale;
    const bool logarithmic = LADSPA_IS_HINT_LOGARITHMIC(d) && lo > 0.0 && hi > 0.0;
    auto between = [&](double w) {
        return logarithmic ? std::exp(std::log(lo) * (1.0 - w) + std::log(hi) * w) : lo * (1.0 - w) + hi * w;
    };
    double v = 0.0;
    if (LADSPA_IS_HINT_DEFAULT_MINIMUM(d))
        v = lo;
    else if (LADSPA_IS_HINT_DEFAULT_LOW(d))
        v = between(0.25);
    else if (LADSPA_IS_HINT_DEFAULT_MIDDLE(d))
        v = between(0.5);
    else if (LADSPA_IS_HINT_DEFAULT_HIGH(d))
        v = between(0.75);
    else if (LADSPA_IS_HINT_DEFAULT_MAXIMUM(d))
        v = hi;
    else if (LADSPA_IS_HINT_DEFAULT_1(d))
        v = 1.0;
    else if (LADSPA_IS_HINT_DEFAULT_100(d))
        v = 100.0;
    else if (LADSPA_IS_HINT_DEFAULT_440(d))
        v = 440.0;
    if (LADSPA_IS_HINT_INTEGER(d)) v = std::floor(v + 0.5);
    return LADSPA_Data(v);
}

const LADSPA_Descriptor* Find(const std::string& module, const char* label, std::string* why) {
    const char* path = std::getenv("LADSPA_PATH");
    std::string dirs = path && *path ? path : "/usr/lib/ladspa";
    void* library = nullptr;
    for (size_t at = 0; !library && at <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', at), dirs.size());
        library = dlopen((dirs.substr(at, end - at) + "/" + module + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
        at = end + 1;
    }
    if (!library) {
        *why = "no " + module + ".so on LADSPA_PATH";
        return nullptr;
    }
    auto descriptorOf = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library, "ladspa_descriptor"));
    if (!descriptorOf) {
        *why = module + ".so is not a LADSPA library";
        return nullptr;
    }
    for (unsigned long i = 0;; ++i) {
        const LADSPA_Descriptor* d = descriptorOf(i);
        if (!d) break;
        if (!label || std::strcmp(d->Label, label) == 0) return d;
    }
    *why = std::string("no plug-in ") + (label ? label : "") + " in " + module;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_ladspa INPUT.f32 RUNS BLOCKS NAME MODULE [LABEL] [SETTING...]\n");
        return 2;
    }
    const std::string name = argv[4];
    const int runs = std::max(1, std::atoi(argv[2]));
    // A LABEL is the argument after MODULE when it is neither a number nor a setting.
    int next = 6;
    const char* label = nullptr;
    if (next < argc) {
        char* end = nullptr;
        std::strtod(argv[next], &end);
        if (*end != '\0' && argv[next][0] != '-' && !std::strchr(argv[next], '=')) label = argv[next++];
    }
    std::string why;
    peer_bench::Settings settings;
    if (!peer_bench::ParseSettings(argc, argv, next, argv[3], &settings, &why))
        return peer_bench::Fail(name, why);
    const LADSPA_Descriptor* d = Find(argv[5], label, &why);
    if (!d) return peer_bench::Fail(name, why);
    peer_bench::Input input;
    if (!peer_bench::LoadInput(argv[1], &input, &why)) return peer_bench::Fail(name, why);
    if (settings.carrierHz > 0.0) peer_bench::MakeCarrier(&input, settings.carrierHz);

    std::vector<unsigned long> audioIn, audioOut;
    std::vector<std::vector<std::string>> inputNames;
    std::vector<LADSPA_Data> controls(d->PortCount, 0.0f);
    size_t inOrder = 0;
    for (unsigned long p = 0; p < d->PortCount; ++p) {
        const LADSPA_PortDescriptor pd = d->PortDescriptors[p];
        if (LADSPA_IS_PORT_AUDIO(pd)) {
            if (LADSPA_IS_PORT_INPUT(pd)) {
                audioIn.push_back(p);
                inputNames.push_back({d->PortNames[p]});
            } else {
                audioOut.push_back(p);
            }
        } else if (LADSPA_IS_PORT_INPUT(pd)) {
            controls[p] = inOrder < settings.inOrder.size() ? settings.inOrder[inOrder++]
                                                            : DefaultOf(d->PortRangeHints[p]);
        }
    }
    for (const auto& [port, value] : settings.named) {
        unsigned long p = 0;
        while (p < d->PortCount &&
               (LADSPA_IS_PORT_AUDIO(d->PortDescriptors[p]) || !LADSPA_IS_PORT_INPUT(d->PortDescriptors[p]) ||
                PortKey(port) != PortKey(d->PortNames[p])))
            ++p;
        if (p == d->PortCount) return peer_bench::Fail(name, "no control port " + port);
        controls[p] = value;
    }
    const peer_bench::AudioInputs inputs = peer_bench::AssignRoles(inputNames, settings);
    if (inputs.instances == 0 || audioOut.empty())
        return peer_bench::Fail(name, "takes " + std::to_string(inputs.mains) + " main audio inputs");
    const int instances = inputs.instances;
    // Block-sized outputs, one per output port and instance, reused from block to block.
    const unsigned long largest = *std::max_element(settings.blocks.begin(), settings.blocks.end());
    std::vector<std::vector<LADSPA_Data>> outs(size_t(instances) * audioOut.size(),
                                               std::vector<LADSPA_Data>(largest));
    std::vector<LADSPA_Data> ports(size_t(instances) * d->PortCount);
    LADSPA_Handle h[2] = {};

    peer_bench::Passes passes;
    passes.start = [&](std::string* failure) {
        for (int k = 0; k < instances; ++k) {
            h[k] = d->instantiate(d, peer_bench::kRate);
            if (!h[k]) {
                *failure = "does not instantiate";
                return false;
            }
            for (unsigned long p = 0; p < d->PortCount; ++p) {
                if (LADSPA_IS_PORT_AUDIO(d->PortDescriptors[p])) continue;
                LADSPA_Data* cell = &ports[size_t(k) * d->PortCount + p];
                *cell = controls[p];
                d->connect_port(h[k], p, cell);
            }
            for (size_t o = 0; o < audioOut.size(); ++o)
                d->connect_port(h[k], audioOut[o], outs[size_t(k) * audioOut.size() + o].data());
            if (d->activate) d->activate(h[k]);
        }
        return true;
    };
    passes.run = [&](size_t at, unsigned long frames) {
        for (int k = 0; k < instances; ++k) {
            for (size_t i = 0; i < audioIn.size(); ++i) {
                const float* source = peer_bench::SourceOf(input, inputs, i, k);
                d->connect_port(h[k], audioIn[i], const_cast<LADSPA_Data*>(source) + at);
            }
            d->run(h[k], frames);
        }
    };
    passes.stop = [&] {
        for (int k = 0; k < instances; ++k) {
            if (d->deactivate) d->deactivate(h[k]);
            d->cleanup(h[k]);
        }
    };
    return peer_bench::TimeAndPrint(name, input, runs, settings, passes);
}
