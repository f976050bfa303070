// A user riding a fader while audio plays hears no click. Every fader of the plug-in's pages is
// ridden while factory program 0 streams a 1 kHz sine at -6 dBFS (44.1 kHz stereo float, blocks of
// 441 frames): nudged by the fader's own small step, jumped by its big step, and dragged on by
// small steps every other block as a hand moving it does, each move at a block boundary. What the
// move adds above 8 kHz, from the first move to two blocks after the last, stays below -75 dB
// against the sine, or below the effect's own level up there plus 6 dB where the effect itself is
// louder than that at the settings before or after the move. The program holds the whole plug-in
// (its module's objects, the pages' layouts among them); the build system makes one per plug-in.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effect_page.h"
#include "effect_params.h"
#include "plugin_entry.h"
#include "wave_formats.h"

namespace {

constexpr double kRateHz = 44100.0;
constexpr int kBlock = 441;
constexpr int kChannels = 2;
// One second of settling before the first move; the drag's length and its blocks between steps.
constexpr int kMoveBlock = 100;
constexpr int kDragSteps = 20;
constexpr int kDragSpacing = 2;
constexpr int kBlocks = kMoveBlock + kDragSteps * kDragSpacing + 4;
constexpr double kPi = 3.14159265358979323846;
constexpr double kSineHz = 1000.0;
const double kSineAmplitude = std::pow(10.0, -6.0 / 20.0);
constexpr double kCutoffHz = 8000.0;
constexpr double kClickLimitDbc = -75.0;
constexpr double kSteadyMarginDb = 6.0;

// Moves that still click, "<plug-in> <fader> <move>": each fails once it holds the limit, so the
// list names exactly the moves still to smooth (none now).
const std::set<std::string> kKnownClicks = {};

// An 8th-order Butterworth high-pass at kCutoffHz in double: four bilinear-transform sections
// (cookbook high-pass) with the Butterworth pole quality factors 1 / (2 cos((2k - 1) pi / 16)).
class HighPass {
public:
    HighPass() {
        const double w = 2.0 * kPi * kCutoffHz / kRateHz;
        for (int k = 0; k < 4; ++k) {
            const double q = 1.0 / (2.0 * std::cos((2 * k + 1) * kPi / 16.0));
            const double alpha = std::sin(w) / (2.0 * q);
            const double a0 = 1.0 + alpha;
            Section& s = m_sections[k];
            s.b0 = (1.0 + std::cos(w)) / 2.0 / a0;
            s.b1 = -(1.0 + std::cos(w)) / a0;
            s.b2 = s.b0;
            s.a1 = -2.0 * std::cos(w) / a0;
            s.a2 = (1.0 - alpha) / a0;
        }
    }
    double operator()(double x) {
        for (Section& s : m_sections) {
            const double y = s.b0 * x + s.z1;
            s.z1 = s.b1 * x - s.a1 * y + s.z2;
            s.z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        return x;
    }

private:
    struct Section {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
    };
    Section m_sections[4];
};

// The parameter a fader sets: the first row naming the fader, on each channel that names it. An
// effect whose rows name no controls (its pages bind them by their groups) has its faders in row
// order: such a fader takes the next continuous row that names no control, on channel 0.
struct Fader {
    std::string name;
    int row;
    std::vector<int> channels;
    float smallStep, bigStep;
};

bool NamesNoControl(const ParamRow& row) {
    for (int ch = 0; ch < row.channels; ++ch)
        if (row.controlId[ch] != 0) return false;
    return true;
}

std::vector<Fader> FadersOf(const PluginDescriptor& plugin, const ParamTable& table) {
    std::vector<Fader> faders;
    std::set<int> seen;
    int nextUnnamed = 0;
    for (int page = 1; page <= plugin.pageCount; ++page) {
        HRESULT hr = E_FAIL;
        IUnknown* inner = CreateEffectPage(page, nullptr, &hr);
        if (!inner) continue;
        // The page is made with no reference; the interface holds the only one.
        IPropertyPage* pp = nullptr;
        if (inner->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&pp)) != S_OK) continue;
        const EffectPage* object = static_cast<EffectPage*>(static_cast<CBasePropertyPage*>(pp));
        const EditorLayout& layout = object->sourceLayout();
        for (int i = 0; layout.faders && i < layout.faderCount; ++i) {
            const FaderSetup& setup = layout.faders[i];
            if (!seen.insert(setup.id).second) continue;
            Fader f{"", -1, {}, setup.smallStep, setup.bigStep};
            for (int r = 0; r < table.rowCount && f.row < 0; ++r) {
                const ParamRow& row = table.rows[r];
                if (row.kind != ParamKind::Continuous) continue;
                bool shared = true;
                for (int ch = 0; ch < row.channels; ++ch) {
                    if (row.controlId[ch] == setup.id)
                        f.channels.push_back(ch);
                    else
                        shared = false;
                }
                if (f.channels.empty()) continue;
                f.row = r;
                f.name = row.name;
                if (!shared) f.name += " " + std::to_string(f.channels.front() + 1);
            }
            for (; f.row < 0 && nextUnnamed < table.rowCount; ++nextUnnamed) {
                const ParamRow& row = table.rows[nextUnnamed];
                if (row.kind != ParamKind::Continuous || !NamesNoControl(row)) continue;
                f.row = nextUnnamed;
                f.name = row.name;
                f.channels = {0};
            }
            if (f.row >= 0) faders.push_back(f);
        }
        pp->Release();
    }
    return faders;
}

// One change of the fader's channels by `delta` before the block `block` streams.
struct Move {
    int block;
    float delta;
};

struct Ride {
    std::vector<double> highEnergy; // per block, both channels
    std::string failure;
};

void ApplyMove(EffectParams& params, const Fader& f, float delta) {
    for (int ch : f.channels) {
        float v = 0.0f;
        params.GetParam(f.row, ch, &v);
        params.SetParam(f.row, ch, v + delta);
    }
}

// Program 0 with `before` applied ahead of streaming, then `moves` while it streams.
Ride Stream(const Fader* f, float before, const std::vector<Move>& moves) {
    Ride run;
    std::unique_ptr<EffectParams> params(CreateEffectParams());
    if (!params || FAILED(params->LoadFactoryProgram(0))) {
        run.failure = "no parameter object with program 0";
        return run;
    }
    if (f && before != 0.0f) ApplyMove(*params, *f, before);
    const WAVEFORMATEX format = floatFormat(static_cast<DWORD>(kRateHz), kChannels);
    if (params->PrepareDsp(&format, &format) != S_OK) {
        run.failure = "PrepareDsp";
        return run;
    }
    std::vector<float> in(kBlock * kChannels), out(kBlock * kChannels);
    HighPass high[kChannels];
    size_t next = 0;
    for (int block = 0; block < kBlocks; ++block) {
        for (; next < moves.size() && moves[next].block == block; ++next)
            ApplyMove(*params, *f, moves[next].delta);
        for (int i = 0; i < kBlock; ++i) {
            const double t = static_cast<double>(block * kBlock + i) / kRateHz;
            const float x = static_cast<float>(kSineAmplitude * std::sin(2.0 * kPi * kSineHz * t));
            for (int c = 0; c < kChannels; ++c)
                in[i * kChannels + c] = x;
        }
        int inFrames = kBlock, outFrames = kBlock;
        if (params->Process(block == 0 ? 0 : 1, in.data(), &inFrames, out.data(), &outFrames) != 0 ||
            outFrames != kBlock) {
            run.failure = "Process of block " + std::to_string(block);
            break;
        }
        double energy = 0.0;
        for (int i = 0; i < kBlock; ++i)
            for (int c = 0; c < kChannels; ++c) {
                const double y = high[c](out[i * kChannels + c]);
                energy += y * y;
            }
        run.highEnergy.push_back(energy);
    }
    params->ReleaseDsp();
    return run;
}

double Dbc(double energy) {
    const double sine = kChannels * kBlock * kSineAmplitude * kSineAmplitude / 2.0;
    return 10.0 * std::log10(std::max(energy, 1e-30) / sine);
}

double Loudest(const Ride& run, int first, int last) {
    double e = 0.0;
    for (int b = first; b <= last && b < static_cast<int>(run.highEnergy.size()); ++b)
        e = std::max(e, run.highEnergy[b]);
    return e;
}

TEST(FaderRide, NoMoveClicks) {
    const PluginDescriptor& d = PluginConstants();
    const std::string plugin(d.name, d.name + wcslen(d.name));
    std::unique_ptr<EffectParams> probe(CreateEffectParams());
    ASSERT_TRUE(probe);
    ASSERT_EQ(probe->LoadFactoryProgram(0), S_OK);
    const std::vector<Fader> faders = FadersOf(d, probe->paramTable());
    ASSERT_FALSE(faders.empty()) << "case " << plugin << ": no fader on its pages";
    const Ride still = Stream(nullptr, 0.0f, {});
    ASSERT_TRUE(still.failure.empty()) << "case " << plugin << ": " << still.failure;

    std::set<std::string> clicked;
    for (const Fader& f : faders) {
        // Up where the fader has room for the whole drag, else down.
        float value = 0.0f;
        probe->GetParam(f.row, f.channels.front(), &value);
        const ParamRow& row = probe->paramTable().rows[f.row];
        const float up = value + kDragSteps * f.smallStep <= row.maxValue ? 1.0f : -1.0f;
        const float bigUp = value + f.bigStep <= row.maxValue ? 1.0f : -1.0f;
        struct Kind {
            const char* name;
            std::vector<Move> moves;
        };
        std::vector<Move> drag;
        for (int s = 0; s < kDragSteps; ++s)
            drag.push_back({kMoveBlock + s * kDragSpacing, up * f.smallStep});
        const Kind kinds[] = {
            {"small step", {{kMoveBlock, up * f.smallStep}}},
            {"big step", {{kMoveBlock, bigUp * f.bigStep}}},
            {"drag", drag},
        };
        for (const Kind& kind : kinds) {
            const std::string name = plugin + " " + f.name + " " + kind.name;
            float total = 0.0f;
            for (const Move& m : kind.moves)
                total += m.delta;
            const int first = kind.moves.front().block, last = kind.moves.back().block + 2;
            const Ride moved = Stream(&f, 0.0f, kind.moves);
            const Ride after = Stream(&f, total, {});
            ASSERT_TRUE(moved.failure.empty() && after.failure.empty()) << "case " << name;
            const double click = Dbc(Loudest(moved, first, last));
            const double steady = Dbc(
                std::max(Loudest(still, kMoveBlock, kBlocks - 1), Loudest(after, kMoveBlock, kBlocks - 1)));
            const double limit = std::max(kClickLimitDbc, steady + kSteadyMarginDb);
            std::printf("%-40s %8.1f dBc (limit %6.1f)\n", name.c_str(), click, limit);
            if (click >= limit) clicked.insert(name);
            const bool known = kKnownClicks.count(name) != 0;
            EXPECT_TRUE(click < limit || known)
                << "case " << name << ": " << click << " dBc above 8 kHz, the limit " << limit;
            EXPECT_TRUE(click >= limit || !known)
                << "case " << name << ": holds the limit (" << click << " dBc), no longer a known click";
        }
    }
}

} // namespace
