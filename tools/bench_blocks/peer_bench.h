// What the peer benchmarks (bench_ladspa, bench_lv2) share: the input, the roles of a peer's audio
// inputs, the settings given on the command line and the timed passes. Native Linux, header only.
//
// Command line after the plug-in: settings, each one of
//   VALUE         the next input control port in order (LADSPA; as sox's ladspa effect takes them)
//   PORT=VALUE    the input control port of that name (LADSPA) or symbol (LV2)
//   --carrier HZ  every audio input named as a carrier takes a triangle of HZ instead of the input,
//                 as a vocoder that makes its own carrier runs
// Audio inputs: a carrier (above), a side-chain (its name holds "sidechain" or "side chain": it
// takes the channel its instance processes, so the detector hears what it processes), or a main
// input. A plug-in with one main input runs one instance per channel; with two, one instance on
// both. Every pass instantiates and activates afresh, then the input in blocks of BLOCK frames is
// timed on this thread's CPU clock (wall time beside it). Prints for each block size
//   NAME<TAB>BLOCK<TAB>median fps<TAB>lowest fps<TAB>highest fps<TAB>median wall fps
// in frames per second per channel, or "NAME<TAB>absent<TAB>reason" (exit status 1).
#pragma once

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace peer_bench {

constexpr unsigned long kRate = 44100;

inline double Clock(clockid_t id) {
    timespec t;
    clock_gettime(id, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

inline int Fail(const std::string& name, const std::string& why) {
    std::printf("%s\tabsent\t%s\n", name.c_str(), why.c_str());
    return 1;
}

// The samples every pass runs: the input's two channels and the carrier.
struct Input {
    size_t frames = 0;
    std::vector<float> channel[2];
    std::vector<float> carrier;
};

// Raw interleaved stereo float at 44.1 kHz.
inline bool LoadInput(const char* path, Input* input, std::string* why) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        *why = std::string("cannot open ") + path;
        return false;
    }
    std::vector<float> interleaved;
    float chunk[8192];
    for (size_t n; (n = std::fread(chunk, sizeof(float), 8192, file)) > 0;)
        interleaved.insert(interleaved.end(), chunk, chunk + n);
    std::fclose(file);
    input->frames = interleaved.size() / 2;
    if (input->frames == 0) {
        *why = "empty input";
        return false;
    }
    for (int c = 0; c < 2; ++c) {
        input->channel[c].resize(input->frames);
        for (size_t i = 0; i < input->frames; ++i)
            input->channel[c][i] = interleaved[2 * i + size_t(c)];
    }
    return true;
}

// A triangle of `hz` at full scale, starting at 0 and rising.
inline void MakeCarrier(Input* input, double hz) {
    input->carrier.resize(input->frames);
    const double step = hz / double(kRate);
    double phase = 0.0;
    for (float& s : input->carrier) {
        s = float(phase < 0.25 ? 4.0 * phase : (phase < 0.75 ? 2.0 - 4.0 * phase : 4.0 * phase - 4.0));
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
}

enum class Role { Main, SideChain, Carrier };

inline std::string Lower(const std::string& text) {
    std::string lower;
    for (char ch : text)
        lower += char(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

// The settings after the plug-in on the command line.
struct Settings {
    std::vector<float> inOrder;                       // VALUEs
    std::vector<std::pair<std::string, float>> named; // PORT=VALUE
    double carrierHz = 0.0;                           // --carrier HZ (0: none)
    std::vector<std::string> carrierPorts;            // --carrier-ports A,B
    std::vector<unsigned long> blocks;                // from BLOCKS, "4096,64"
};

inline bool ParseSettings(int argc, char** argv, int from, const char* blocks, Settings* s,
                          std::string* why) {
    for (const char* at = blocks; *at;) {
        char* end = nullptr;
        const long n = std::strtol(at, &end, 10);
        if (end == at || n < 1) {
            *why = std::string("bad block list ") + blocks;
            return false;
        }
        s->blocks.push_back((unsigned long)n);
        at = *end == ',' ? end + 1 : end;
    }
    for (int i = from; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--carrier" && i + 1 < argc) {
            s->carrierHz = std::atof(argv[++i]);
            continue;
        }
        if (arg == "--carrier-ports" && i + 1 < argc) {
            for (std::string list = argv[++i]; !list.empty();) {
                const size_t comma = std::min(list.find(','), list.size());
                s->carrierPorts.push_back(list.substr(0, comma));
                list.erase(0, comma + 1);
            }
            continue;
        }
        const size_t eq = arg.rfind('=');
        char* end = nullptr;
        if (eq != std::string::npos) {
            const float v = std::strtof(arg.c_str() + eq + 1, &end);
            if (*end == '\0' && eq + 1 < arg.size()) {
                s->named.emplace_back(arg.substr(0, eq), v);
                continue;
            }
        } else {
            const float v = std::strtof(arg.c_str(), &end);
            if (*end == '\0') {
                s->inOrder.push_back(v);
                continue;
            }
        }
        *why = "bad setting " + arg;
        return false;
    }
    return true;
}

// One plug-in's passes. `start` instantiates, connects the controls and activates (false: *why);
// `run(at, frames)` runs every instance over the frames from `at`; `stop` deactivates and frees.
struct Passes {
    std::function<bool(std::string*)> start;
    std::function<void(size_t, unsigned long)> run;
    std::function<void()> stop;
};

// Times `runs` passes of each block size and prints a line for each; the exit status.
inline int TimeAndPrint(const std::string& name, const Input& input, int runs, const Settings& s,
                        const Passes& p) {
    for (unsigned long block : s.blocks) {
        std::vector<double> cpu, wall;
        for (int r = 0; r < runs; ++r) {
            std::string why;
            if (!p.start(&why)) return Fail(name, why);
            const double cpu0 = Clock(CLOCK_THREAD_CPUTIME_ID), wall0 = Clock(CLOCK_MONOTONIC);
            for (size_t at = 0; at < input.frames; at += block)
                p.run(at, (unsigned long)std::min<size_t>(block, input.frames - at));
            cpu.push_back(Clock(CLOCK_THREAD_CPUTIME_ID) - cpu0);
            wall.push_back(Clock(CLOCK_MONOTONIC) - wall0);
            p.stop();
        }
        std::sort(cpu.begin(), cpu.end());
        std::sort(wall.begin(), wall.end());
        const double f = double(input.frames);
        std::printf("%s\t%lu\t%.0f\t%.0f\t%.0f\t%.0f\n", name.c_str(), block, f / cpu[cpu.size() / 2],
                    f / cpu.back(), f / cpu.front(), f / wall[wall.size() / 2]);
        std::fflush(stdout);
    }
    return 0;
}

// The audio inputs, by the names given (a port's name, an LV2 port's symbol and name), in order.
struct AudioInputs {
    std::vector<Role> roles;
    std::vector<int> index; // among the inputs of its role
    int mains = 0;
    int instances = 0; // 0: no instance layout fits
};

inline AudioInputs AssignRoles(const std::vector<std::vector<std::string>>& names, const Settings& s) {
    AudioInputs in;
    int sideChains = 0, carriers = 0;
    for (const std::vector<std::string>& portNames : names) {
        Role role = Role::Main;
        for (const std::string& n : portNames) {
            const std::string lower = Lower(n);
            const bool listed =
                std::find(s.carrierPorts.begin(), s.carrierPorts.end(), n) != s.carrierPorts.end();
            if (s.carrierHz > 0.0 &&
                (listed || (s.carrierPorts.empty() && lower.find("carrier") != std::string::npos))) {
                role = Role::Carrier;
                break;
            }
            if (lower.find("sidechain") != std::string::npos || lower.find("side chain") != std::string::npos)
                role = Role::SideChain;
        }
        in.roles.push_back(role);
        in.index.push_back(role == Role::Main ? in.mains++
                                              : (role == Role::SideChain ? sideChains++ : carriers++));
    }
    // With the main inputs all taken by the carrier, the side-chains carry the signal.
    if (in.mains == 0 && carriers > 0) {
        for (Role& r : in.roles)
            if (r == Role::SideChain) r = Role::Main;
        in.mains = sideChains;
    }
    in.instances = in.mains == 1 ? 2 : (in.mains == 2 ? 1 : 0);
    return in;
}

// The samples audio input `i` reads in instance `instance`.
inline const float* SourceOf(const Input& input, const AudioInputs& in, size_t i, int instance) {
    if (in.roles[i] == Role::Carrier) return input.carrier.data();
    const int channel = in.instances == 2 ? instance : in.index[i];
    return input.channel[channel & 1].data();
}

} // namespace peer_bench
