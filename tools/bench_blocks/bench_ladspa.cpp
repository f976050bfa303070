// Block-routine benchmark of a LADSPA peer, the counterpart of bench_blocks for the open peers: the
// plug-in's run() alone, in this process, on the same samples in the same blocks, so that a light
// peer's figure is not the small difference of two whole processes. A native Linux program
// (scripts/bench.sh builds it with the host compiler against the system's ladspa.h).
//   bench_ladspa INPUT.f32 RUNS BLOCK NAME MODULE [LABEL] [VALUE...]
// INPUT.f32: raw interleaved stereo float at 44.1 kHz. MODULE is found on LADSPA_PATH as sox finds
// it (MODULE.so); LABEL defaults to the library's first plug-in. VALUEs set the input control
// ports in order, the rest take their hinted defaults (the arguments sox's ladspa effect takes,
// with the same meaning). A plug-in with one audio input runs one instance per channel, as sox
// runs it with -r. Each run instantiates and activates afresh, then the passage in blocks of BLOCK
// frames is timed on this thread's CPU clock (wall time beside it). Prints
//   NAME<TAB>BLOCK<TAB>median fps<TAB>lowest fps<TAB>highest fps<TAB>median wall fps
// in frames per second per channel, or "NAME<TAB>absent<TAB>reason" (exit status 1).
#include <dlfcn.h>
#include <ladspa.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned long kRate = 44100;

double Clock(clockid_t id) {
    timespec t;
    clock_gettime(id, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

int Fail(const std::string& name, const std::string& why) {
    std::printf("%s\tabsent\t%s\n", name.c_str(), why.c_str());
    return 1;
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
        std::fprintf(stderr, "usage: bench_ladspa INPUT.f32 RUNS BLOCK NAME MODULE [LABEL] [VALUE...]\n");
        return 2;
    }
    const std::string name = argv[4];
    const int runs = std::max(1, std::atoi(argv[2]));
    const unsigned long block = std::max(1L, std::atol(argv[3]));
    // A LABEL is any argument after MODULE that is not a number.
    int next = 6;
    const char* label = nullptr;
    if (next < argc) {
        char* end = nullptr;
        std::strtod(argv[next], &end);
        if (*end != '\0') label = argv[next++];
    }
    std::string why;
    const LADSPA_Descriptor* d = Find(argv[5], label, &why);
    if (!d) return Fail(name, why);

    FILE* file = std::fopen(argv[1], "rb");
    if (!file) return Fail(name, std::string("cannot open ") + argv[1]);
    std::vector<float> interleaved;
    float chunk[8192];
    for (size_t n; (n = std::fread(chunk, sizeof(float), 8192, file)) > 0;)
        interleaved.insert(interleaved.end(), chunk, chunk + n);
    std::fclose(file);
    const size_t frames = interleaved.size() / 2;
    if (frames == 0) return Fail(name, "empty input");
    std::vector<float> planar[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    for (size_t i = 0; i < frames; ++i) {
        planar[0][i] = interleaved[2 * i];
        planar[1][i] = interleaved[2 * i + 1];
    }

    std::vector<unsigned long> audioIn, audioOut;
    std::vector<LADSPA_Data> controls(d->PortCount, 0.0f);
    for (unsigned long p = 0; p < d->PortCount; ++p) {
        const LADSPA_PortDescriptor pd = d->PortDescriptors[p];
        if (LADSPA_IS_PORT_AUDIO(pd)) {
            (LADSPA_IS_PORT_INPUT(pd) ? audioIn : audioOut).push_back(p);
        } else if (LADSPA_IS_PORT_INPUT(pd)) {
            controls[p] =
                next < argc ? LADSPA_Data(std::atof(argv[next++])) : DefaultOf(d->PortRangeHints[p]);
        }
    }
    if (audioIn.empty() || audioIn.size() > 2 || audioOut.empty())
        return Fail(name, "takes " + std::to_string(audioIn.size()) + " audio inputs");
    const int instances = audioIn.size() == 1 ? 2 : 1;
    // Block-sized outputs, one per output port and instance, reused from block to block.
    std::vector<std::vector<LADSPA_Data>> outs(size_t(instances) * audioOut.size(),
                                               std::vector<LADSPA_Data>(block));

    std::vector<double> cpu, wall;
    for (int r = 0; r < runs; ++r) {
        LADSPA_Handle h[2] = {};
        std::vector<LADSPA_Data> ports(size_t(instances) * d->PortCount);
        for (int k = 0; k < instances; ++k) {
            h[k] = d->instantiate(d, kRate);
            if (!h[k]) return Fail(name, "does not instantiate");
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
        const double cpu0 = Clock(CLOCK_THREAD_CPUTIME_ID), wall0 = Clock(CLOCK_MONOTONIC);
        for (size_t at = 0; at < frames; at += block) {
            const unsigned long n = (unsigned long)std::min<size_t>(block, frames - at);
            for (int k = 0; k < instances; ++k) {
                for (size_t i = 0; i < audioIn.size(); ++i)
                    d->connect_port(h[k], audioIn[i], planar[(instances == 2 ? k : int(i)) & 1].data() + at);
                d->run(h[k], n);
            }
        }
        cpu.push_back(Clock(CLOCK_THREAD_CPUTIME_ID) - cpu0);
        wall.push_back(Clock(CLOCK_MONOTONIC) - wall0);
        for (int k = 0; k < instances; ++k) {
            if (d->deactivate) d->deactivate(h[k]);
            d->cleanup(h[k]);
        }
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    const double f = double(frames);
    std::printf("%s\t%lu\t%.0f\t%.0f\t%.0f\t%.0f\n", name.c_str(), block, f / cpu[cpu.size() / 2],
                f / cpu.back(), f / cpu.front(), f / wall[wall.size() / 2]);
    return 0;
}
