// Block-routine benchmark of an LV2 peer, the counterpart of bench_ladspa for the LV2 plug-ins:
// the plug-in's run() alone, in this process, on the same samples in the same blocks. A native
// Linux program (scripts/bench.sh builds it with the host compiler against lilv).
//   bench_lv2 INPUT.f32 RUNS BLOCKS NAME URI [SETTING...]
// INPUT.f32: raw interleaved stereo float at 44.1 kHz; BLOCKS: block sizes, "4096,64". URI names a
// plug-in of the system's LV2 bundles. SETTINGs (peer_bench.h): SYMBOL=VALUE sets the input
// control port of that symbol; the rest take the plug-in's defaults. The host gives what these
// plug-ins ask for: URIDs, the options (sample rate and block lengths, all bounded), a worker that
// runs its work at once, and an empty event sequence on every atom input. Inputs, instances,
// timing and output as peer_bench.h says.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "peer_bench.h"

namespace {

// URIDs: the index in this list, from 1.
std::vector<std::string>& UridList() {
    // A function-local static, so MapUri and UnmapUri share one table across every instance and
    // pass, and a URID keeps its meaning for the whole process.
    static std::vector<std::string> uris;
    return uris;
}

// A linear search: a URI seen before gets its old URID (its position plus 1), so mapping the same
// URI again returns the same number. A new URI is appended and gets the new size: the first URI
// mapped is 1, the second 2. Zero is never returned, and LV2 reserves it for "no URID". The handle
// is ignored.
LV2_URID MapUri(LV2_URID_Map_Handle, const char* uri) {
    std::vector<std::string>& uris = UridList();
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return LV2_URID(i + 1);
    uris.emplace_back(uri);
    return LV2_URID(uris.size());
}

const char* UnmapUri(LV2_URID_Unmap_Handle, LV2_URID urid) {
    const std::vector<std::string>& uris = UridList();
    // Zero and any URID past the end of the list give nullptr. Otherwise the result is the string
    // stored at position urid - 1.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

// The worker: work runs at once on the calling thread, and so does its response.
struct Worker {
    // Stays null until an instance is made and found to offer the worker interface. Until then
    // Respond and ScheduleWork answer LV2_WORKER_ERR_UNKNOWN.
    const LV2_Worker_Interface* iface = nullptr;
    LV2_Handle handle = nullptr;
};

// Given to work() as its respond function, with the same Worker as handle. The response therefore
// goes back into the same instance before work() returns.
LV2_Worker_Status Respond(LV2_Worker_Respond_Handle h, uint32_t size, const void* data) {
    Worker* w = static_cast<Worker*>(h);
    return w->iface && w->iface->work_response ? w->iface->work_response(w->handle, size, data)
                                               : LV2_WORKER_ERR_UNKNOWN;
}

// Runs the plug-in's work() synchronously inside its own run(), on the timing thread, so any work
// it schedules is counted in the timed pass. The Worker itself is passed on as the respond handle.
LV2_Worker_Status ScheduleWork(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
    Worker* w = static_cast<Worker*>(h);
    if (!w->iface || !w->iface->work) return LV2_WORKER_ERR_UNKNOWN;
    return w->iface->work(w->handle, Respond, w, size, data);
}

// Each atom buffer has this many bytes, and the sequenceSize option announces the same figure.
constexpr uint32_t kAtomBytes = 65536; // fil4 asks for 32992

} // namespace

int main(int argc, char** argv) {
    // With fewer than five arguments after the program name, usage is printed and the exit status
    // is 2, distinct from Fail's 1.
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_lv2 INPUT.f32 RUNS BLOCKS NAME URI [SETTING...]\n");
        return 2;
    }
    const std::string name = argv[4];
    // RUNS is clamped to at least 1 so TimeAndPrint always has a median. A non-numeric RUNS makes
    // atoi give 0, so it becomes 1.
    const int runs = std::max(1, std::atoi(argv[2]));
    std::string why;
    peer_bench::Settings settings;
    // Settings are read from argv[6] on, and the block list from argv[3].
    if (!peer_bench::ParseSettings(argc, argv, 6, argv[3], &settings, &why))
        return peer_bench::Fail(name, why);
    // Bare positional VALUEs are refused, because this host addresses LV2 ports only by symbol.
    if (!settings.inOrder.empty()) return peer_bench::Fail(name, "LV2 settings go by symbol (SYMBOL=VALUE)");

    LilvWorld* world = lilv_world_new();
    // Loads every installed bundle so the URI can be looked up. `plugin` points into the world,
    // which is freed only at the end.
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, argv[5]);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    if (!plugin) return peer_bench::Fail(name, std::string("no LV2 plug-in ") + argv[5]);
    peer_bench::Input input;
    if (!peer_bench::LoadInput(argv[1], &input, &why)) return peer_bench::Fail(name, why);
    // The carrier is built only when --carrier gave a positive rate. SourceOf then feeds it to
    // every input whose role is Carrier.
    if (settings.carrierHz > 0.0) peer_bench::MakeCarrier(&input, settings.carrierHz);

    LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
    // Ports with connectionOptional may stay unconnected. Any other port of a kind not handled
    // below makes the plug-in absent.
    LilvNode* optional = lilv_new_uri(world, LV2_CORE__connectionOptional);
    const uint32_t portCount = lilv_plugin_get_num_ports(plugin);
    std::vector<float> mins(portCount), maxs(portCount), defaults(portCount);
    // lilv writes NaN where a port has no minimum, maximum or default, which the start value below
    // checks for.
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());

    // The kind of a port decides how passes.start connects it.
    enum class Kind { Audio, Control, Atom, Other };
    std::vector<Kind> kinds(portCount, Kind::Other);
    std::vector<bool> isInput(portCount, false);
    std::vector<float> controls(portCount, 0.0f);
    std::vector<uint32_t> audioIn, audioOut, atoms;
    // Holds one entry per audio input: its symbol, then its name (empty if it has none).
    // AssignRoles looks for "carrier", "sidechain" or a --carrier-ports entry in either.
    std::vector<std::vector<std::string>> inputNames;
    for (uint32_t p = 0; p < portCount; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        // The direction is recorded for every port. It sorts the audio ports, checks SYMBOL
        // settings and sets up each atom buffer as input or output.
        isInput[p] = lilv_port_is_a(plugin, port, inputClass);
        if (lilv_port_is_a(plugin, port, audioClass)) {
            kinds[p] = Kind::Audio;
            if (isInput[p]) {
                LilvNode* portName = lilv_port_get_name(plugin, port);
                audioIn.push_back(p);
                inputNames.push_back({lilv_node_as_string(lilv_port_get_symbol(plugin, port)),
                                      portName ? lilv_node_as_string(portName) : ""});
                lilv_node_free(portName);
            } else {
                audioOut.push_back(p);
            }
        } else if (lilv_port_is_a(plugin, port, controlClass)) {
            kinds[p] = Kind::Control;
            // A control starts at its default, else its minimum, else 0. For example, a port with
            // no default and a minimum of -12 starts at -12. Output controls get a start value
            // too, since every control port is connected.
            controls[p] = std::isnan(defaults[p]) ? (std::isnan(mins[p]) ? 0.0f : mins[p]) : defaults[p];
        } else if (lilv_port_is_a(plugin, port, atomClass)) {
            kinds[p] = Kind::Atom;
            atoms.push_back(p);
        } else if (!lilv_port_has_property(plugin, port, optional)) {
            return peer_bench::Fail(name, "has a port of a kind this host does not connect");
        }
    }
    // Each SYMBOL=VALUE replaces the start value as given, without clamping it to the port's
    // range.
    for (const auto& [symbol, value] : settings.named) {
        LilvNode* s = lilv_new_string(world, symbol.c_str());
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, s);
        lilv_node_free(s);
        if (!port) return peer_bench::Fail(name, "no port " + symbol);
        const uint32_t p = lilv_port_get_index(plugin, port);
        // Only input control ports may be set. Naming an audio port or an output control fails the
        // plug-in.
        if (kinds[p] != Kind::Control || !isInput[p])
            return peer_bench::Fail(name, symbol + " is no control input");
        controls[p] = value;
    }
    // One main input gives two instances, one per channel; two main inputs give one instance on
    // both channels. Any other count gives 0 and the plug-in is reported absent, as is one with no
    // audio output.
    const peer_bench::AudioInputs inputs = peer_bench::AssignRoles(inputNames, settings);
    if (inputs.instances == 0 || audioOut.empty())
        return peer_bench::Fail(name, "takes " + std::to_string(inputs.mains) + " main audio inputs");
    // instances is 1 or 2 from here on, matching the two-element worker, schedule and h arrays.
    const int instances = inputs.instances;

    // largest sizes the output buffers and maxBlockLength; smallest gives minBlockLength. With
    // "4096,64" they are 4096 and 64.
    const unsigned long largest = *std::max_element(settings.blocks.begin(), settings.blocks.end());
    const unsigned long smallest = *std::min_element(settings.blocks.begin(), settings.blocks.end());
    // The handles are null because MapUri and UnmapUri keep their table in the shared static list.
    LV2_URID_Map map = {nullptr, MapUri};
    LV2_URID_Unmap unmap = {nullptr, UnmapUri};
    // Mapped first so that each option below can name the atom type of its value.
    const LV2_URID atomInt = MapUri(nullptr, LV2_ATOM__Int), atomFloat = MapUri(nullptr, LV2_ATOM__Float);
    // The option values live in main's frame, so they outlive every instance of every pass.
    // nominalBlockLength reuses maxBlock.
    const int32_t maxBlock = int32_t(largest), minBlock = int32_t(smallest),
                  sequenceBytes = int32_t(kAtomBytes);
    const float sampleRate = float(peer_bench::kRate);
    // Every entry applies to the instance as a whole (subject 0). The entry with key 0 and a null
    // value ends the array.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, MapUri(nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof maxBlock, atomInt,
         &maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, MapUri(nullptr, LV2_BUF_SIZE__minBlockLength), sizeof minBlock, atomInt,
         &minBlock},
        {LV2_OPTIONS_INSTANCE, 0, MapUri(nullptr, LV2_BUF_SIZE__nominalBlockLength), sizeof maxBlock, atomInt,
         &maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, MapUri(nullptr, LV2_BUF_SIZE__sequenceSize), sizeof sequenceBytes, atomInt,
         &sequenceBytes},
        {LV2_OPTIONS_INSTANCE, 0, MapUri(nullptr, "http://lv2plug.in/ns/ext/parameters#sampleRate"),
         sizeof sampleRate, atomFloat, &sampleRate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    // Mapped once here, because resetAtoms writes these types into the buffer headers before each
    // run.
    const LV2_URID sequenceType = MapUri(nullptr, LV2_ATOM__Sequence);
    const LV2_URID chunkType = MapUri(nullptr, LV2_ATOM__Chunk);

    // Each instance gets its own Worker and its own schedule feature, so work it schedules comes
    // back to its own handle.
    Worker worker[2];
    LV2_Worker_Schedule schedule[2] = {{&worker[0], ScheduleWork}, {&worker[1], ScheduleWork}};
    LV2_Feature mapFeature = {LV2_URID__map, &map}, unmapFeature = {LV2_URID__unmap, &unmap};
    // The const_cast is needed only because LV2_Feature's data member is a non-const void pointer.
    LV2_Feature optionsFeature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    // boundedBlockLength carries no data; its presence alone is the feature.
    LV2_Feature bounded = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    LV2_Feature workerFeature[2] = {{LV2_WORKER__schedule, &schedule[0]},
                                    {LV2_WORKER__schedule, &schedule[1]}};

    // Block-sized outputs per instance, reused from block to block; atom buffers per instance.
    std::vector<std::vector<float>> outs(size_t(instances) * audioOut.size(), std::vector<float>(largest));
    // One float cell per port per instance, of which only control ports' cells are used. Ports are
    // connected by the cells' addresses, so the vector must not be resized while instances exist.
    std::vector<float> cells(size_t(instances) * portCount);
    std::vector<std::vector<uint64_t>> atomBuffers(size_t(instances) * atoms.size(),
                                                   std::vector<uint64_t>(kAtomBytes / 8));
    // Holds the instances of the current pass. stop frees them and sets them back to null.
    LilvInstance* h[2] = {};
    // An atom input holds an empty sequence; an output offers its whole buffer, again before each run.
    auto resetAtoms = [&](int k) {
        for (size_t a = 0; a < atoms.size(); ++a) {
            auto* seq =
                reinterpret_cast<LV2_Atom_Sequence*>(atomBuffers[size_t(k) * atoms.size() + a].data());
            if (isInput[atoms[a]]) {
                seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
                seq->atom.type = sequenceType;
            } else {
                // 65536 - 8 = 65528 bytes of room.
                seq->atom.size = kAtomBytes - sizeof(LV2_Atom);
                seq->atom.type = chunkType;
            }
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
    };

    peer_bench::Passes passes;
    // TimeAndPrint calls this before each pass, before its clocks start, so instantiation,
    // connection and activation are not timed.
    passes.start = [&](std::string* failure) {
        for (int k = 0; k < instances; ++k) {
            const LV2_Feature* features[] = {&mapFeature, &unmapFeature,     &optionsFeature,
                                             &bounded,    &workerFeature[k], nullptr};
            // Instantiated at kRate, the same rate the sampleRate option gives.
            h[k] = lilv_plugin_instantiate(plugin, double(peer_bench::kRate), features);
            if (!h[k]) {
                *failure = "does not instantiate";
                // False makes TimeAndPrint report the plug-in absent with this reason.
                return false;
            }
            worker[k].handle = lilv_instance_get_handle(h[k]);
            // Null when the plug-in offers no worker interface, in which case ScheduleWork refuses
            // every request.
            worker[k].iface = static_cast<const LV2_Worker_Interface*>(
                lilv_instance_get_extension_data(h[k], LV2_WORKER__interface));
            for (uint32_t p = 0; p < portCount; ++p) {
                if (kinds[p] != Kind::Control) continue;
                float* cell = &cells[size_t(k) * portCount + p];
                *cell = controls[p];
                lilv_instance_connect_port(h[k], p, cell);
            }
            for (size_t o = 0; o < audioOut.size(); ++o)
                lilv_instance_connect_port(h[k], audioOut[o], outs[size_t(k) * audioOut.size() + o].data());
            for (size_t a = 0; a < atoms.size(); ++a)
                lilv_instance_connect_port(h[k], atoms[a], atomBuffers[size_t(k) * atoms.size() + a].data());
            // The atom buffers are given their headers before activate, so the plug-in finds them
            // valid from the start.
            resetAtoms(k);
            lilv_instance_activate(h[k]);
        }
        return true;
    };
    // Timed: for each block every instance gets its inputs moved to the block, fresh atom buffers,
    // then run().
    passes.run = [&](size_t at, unsigned long frames) {
        for (int k = 0; k < instances; ++k) {
            for (size_t i = 0; i < audioIn.size(); ++i) {
                const float* source = peer_bench::SourceOf(input, inputs, i, k);
                // No samples are copied: each input port points straight at frame `at` of its
                // channel or of the carrier. With blocks of 4096, the third call points at frame
                // 8192.
                lilv_instance_connect_port(h[k], audioIn[i], const_cast<float*>(source) + at);
            }
            // The reset falls inside the timing, but only plug-ins with atom ports pay for it.
            if (!atoms.empty()) resetAtoms(k);
            // `frames` is the block size, or the shorter remainder at the end of the input.
            lilv_instance_run(h[k], uint32_t(frames));
        }
    };
    // Called after the clocks stop. The next pass's start makes new instances.
    passes.stop = [&] {
        for (int k = 0; k < instances; ++k) {
            lilv_instance_deactivate(h[k]);
            lilv_instance_free(h[k]);
            h[k] = nullptr;
        }
    };
    // Runs `runs` passes of each block size and prints a line for each. The nodes and world are
    // freed only afterwards, because the plugin and its ports belong to the world.
    const int status = peer_bench::TimeAndPrint(name, input, runs, settings, passes);
    for (LilvNode* n : {audioClass, controlClass, atomClass, inputClass, optional})
        lilv_node_free(n);
    lilv_world_free(world);
    return status;
}
