/*
 * Turns the command line's chain into configured filters. resolveChain matches each step's plug-in
 * name against one enumeration of the registered filters and attaches the pack's descriptor where
 * one is known. prepareStep then creates each filter, loads its program, applies its --set values
 * and, when asked, writes its --save-fxp file. Parameter work goes through ParamAccess, which
 * needs a descriptor, so --set, --save-fxp and --params refuse filters of other packs.
 */
#include "plugin_chain.h"

#include <cstdio>

#include "files/program_format.h"
#include "known_plugins.h"
#include "plugin_params.h"
#include "wav_file.h"

namespace zephhost {
namespace {

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// "Delay" or "Delay[1]" as the user names one channel.
std::string channelName(const ParamRow& row, int channel) {
    // Channel -1 stands for all channels and gets no suffix, and neither does a single-channel
    // row: "Delay" in both cases, "Delay[1]" for channel 1 of a two-channel row.
    return row.channels > 1 && channel >= 0 ? std::string(row.name) + "[" + std::to_string(channel) + "]"
                                            : std::string(row.name);
}

// The values of every channel, "300.00" or "300.00/250.00".
std::string valuesText(ParamAccess& access, const PluginParam& param, int channel) {
    // A single channel is shown alone. All channels of a multi-channel row are joined with "/", so
    // a two-channel delay reads "300.00/250.00".
    if (channel >= 0 || param.row->channels == 1) return access.text(param, channel < 0 ? 0 : channel);
    std::string text;
    for (int ch = 0; ch < param.row->channels; ++ch)
        text += (ch ? "/" : "") + access.text(param, ch);
    return text;
}

bool applySettings(IBaseFilter* filter, const ResolvedStep& resolved,
                   const std::vector<ParamSetting>& settings, std::string* summary, std::string* error) {
    // An empty list succeeds at once, even for a filter without a descriptor.
    if (settings.empty()) return true;
    const std::string name = narrow(resolved.registered.name);
    if (!resolved.descriptor) return fail(error, "--set knows only the pack's plug-ins, not " + name);
    ParamAccess access;
    if (!access.open(filter, *resolved.descriptor, error)) return false;
    for (const ParamSetting& setting : settings) {
        std::wstring base;
        // Stays -1, which means every channel, unless splitParamName finds an index.
        int channel = -1;
        splitParamName(setting.name, &base, &channel);
        const PluginParam* param = access.find(base);
        if (!param)
            return fail(error, name + " has no parameter named \"" + narrow(base) + "\" (try --params " +
                                   name + ")");
        // Example: Delay[2] on a two-channel row fails with "has channels 0..1"; a single-channel
        // row accepts only channel 0 or no index.
        if (channel >= param->row->channels)
            return fail(error, name + ": " + param->row->name +
                                   (param->row->channels > 1
                                        ? " has channels 0.." + std::to_string(param->row->channels - 1)
                                        : std::string(" has one channel: leave out the [N]")));
        std::string why;
        // Settings run in command-line order, so a later one for the same parameter wins; the
        // summary records the value read back from the plug-in after each set.
        if (!access.set(*param, channel, narrow(setting.value), &why)) return fail(error, name + ": " + why);
        *summary += "; " + channelName(*param->row, channel) + " " + valuesText(access, *param, channel);
    }
    return true;
}

bool saveProgram(IBaseFilter* filter, const ResolvedStep& resolved, const ChainStep& step,
                 OutputCommit commit, std::string* saved, std::string* error) {
    const std::string name = narrow(resolved.registered.name);
    // Messages name the file as the user typed it when that is given, otherwise by its path.
    const std::string shown = narrow(step.saveFxpShown.empty() ? step.saveFxpPath : step.saveFxpShown);
    if (!resolved.descriptor) return fail(error, "--save-fxp knows only the pack's plug-ins, not " + name);
    ParamAccess access;
    std::vector<uint8_t> program;
    if (!access.open(filter, *resolved.descriptor, error)) return false;
    if (!access.getProgram(&program)) return fail(error, name + " did not give its program");
    const std::vector<uint8_t> bytes = programFileBytes(*resolved.descriptor, program);
    TempFileSink file;
    std::string why;
    // Open, write and commit run in that order and stop at the first failure, whose reason is
    // reported after the file's name.
    if (!file.open(step.saveFxpPath, &why, commit) || !file.write(bytes.data(), bytes.size(), &why) ||
        !file.commit(&why))
        return fail(error, shown + ": " + why);
    *saved += name + "'s program -> " + shown + "\n";
    return true;
}

} // namespace

// One enumeration serves the whole chain; each step takes the first registered filter whose name
// matches case-insensitively, and the first unmatched step ends the call with resolved holding
// only the steps before it.
bool resolveChain(const std::vector<ChainStep>& chain, std::vector<ResolvedStep>* resolved,
                  std::string* error) {
    resolved->clear();
    std::vector<RegisteredFilter> filters;
    const HRESULT hr = registeredFilters(&filters);
    if (FAILED(hr)) return fail(error, "cannot enumerate the registered filters (" + hresultText(hr) + ")");
    for (const ChainStep& step : chain) {
        ResolvedStep r;
        bool found = false;
        for (const RegisteredFilter& candidate : filters)
            if (!found && lstrcmpiW(candidate.name.c_str(), step.plugin.c_str()) == 0) {
                r.registered = candidate;
                found = true;
            }
        if (!found)
            return fail(error, "no plug-in named \"" + narrow(step.plugin) + "\" is registered (try --list)");
        // Null when the filter is not one of the pack's; such a step can still take a factory
        // program or a program file, but not settings or a save.
        r.descriptor = findKnownPlugin(r.registered.name);
        resolved->push_back(r);
    }
    return true;
}

bool prepareStep(const ChainStep& step, const ResolvedStep& resolved, bool save, OutputCommit commit,
                 PreparedStep* prepared, std::string* saved, std::string* error) {
    const RegisteredFilter& registered = resolved.registered;
    const std::string name = narrow(registered.name);
    HRESULT hr = CoCreateInstance(registered.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  prepared->filter.outVoid());
    if (FAILED(hr))
        return fail(error, name + " is registered but cannot be created (" + hresultText(hr) + ")");
    IBaseFilter* filter = prepared->filter.get();
    std::string programText;
    // An effect-program file takes precedence over a factory program; with neither, the filter
    // keeps the program it was created with.
    if (!step.fxpPath.empty()) {
        ProgramFileTarget known;
        // Known constants are passed only for the pack's plug-ins; for others loadProgramFile
        // takes the record header from the filter's saved state and skips the id check.
        if (resolved.descriptor) {
            known.pluginId = resolved.descriptor->programId;
            known.programBytes = resolved.descriptor->programBytes();
            known.paramsIid = resolved.descriptor->paramsIid;
        }
        const std::string fxpName = narrow(step.fxpShown.empty() ? step.fxpPath : step.fxpShown);
        if (!loadProgramFile(filter, registered.name, step.fxpPath, fxpName,
                             resolved.descriptor ? &known : nullptr, error))
            return false;
        programText = "program from " + fxpName;
    } else if (step.programGiven) {
        std::wstring programName;
        if (!selectFactoryProgram(filter, registered.name, step.program, &programName, error)) return false;
        programText = "program \"" + narrow(programName) + "\"";
    } else {
        programText = "its default program";
    }
    // Settings come after the program so the program does not overwrite them, and saving comes
    // last so the file holds the program with every setting applied.
    if (!applySettings(filter, resolved, step.settings, &programText, error)) return false;
    if (save && !step.saveFxpPath.empty() && !saveProgram(filter, resolved, step, commit, saved, error))
        return false;
    prepared->text = name + " (" + programText + ")";
    return true;
}

std::vector<uint8_t> programFileBytes(const PluginDescriptor& plugin, const std::vector<uint8_t>& program) {
    ProgramFormat format{};
    // Packs the four id characters big-endian, first character in the top byte; the uint8_t casts
    // keep characters above 0x7F from sign-extending. "ZDly" gives 0x5A446C79.
    format.pluginId = uint32_t(uint8_t(plugin.programId[0])) << 24 |
                      uint32_t(uint8_t(plugin.programId[1])) << 16 |
                      uint32_t(uint8_t(plugin.programId[2])) << 8 | uint32_t(uint8_t(plugin.programId[3]));
    format.programBytes = plugin.programBytes();
    format.fxpParamCount = uint32_t(plugin.fxpParamCount);
    format.paramsIid = plugin.paramsIid;
    std::vector<uint8_t> bytes(ProgramFileBytes(format.programBytes));
    // A program shorter than the descriptor's size is not serialized, and the bytes stay
    // zero-filled at the expected file length.
    if (program.size() >= format.programBytes) SerializeProgramFile(format, program.data(), bytes.data());
    return bytes;
}

int listParams(const std::wstring& pluginName) {
    // A one-step chain reuses the name lookup and its error message.
    std::vector<ChainStep> chain(1);
    chain[0].plugin = pluginName;
    std::vector<ResolvedStep> resolved;
    std::string error;
    if (!resolveChain(chain, &resolved, &error)) {
        std::fprintf(stderr, "zephhost: %s\n", error.c_str());
        return 1;
    }
    const ResolvedStep& r = resolved[0];
    const std::string name = narrow(r.registered.name);
    ComRef<IBaseFilter> filter;
    ParamAccess access;
    HRESULT hr = CoCreateInstance(r.registered.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  filter.outVoid());
    // Errors collect in one string: each later step runs only if every step before it succeeded,
    // and one print reports whichever failed.
    if (FAILED(hr))
        error = name + " is registered but cannot be created (" + hresultText(hr) + ")";
    else if (!r.descriptor)
        error = "--params knows only the pack's plug-ins, not " + name;
    if (error.empty()) access.open(filter.get(), *r.descriptor, &error);
    std::vector<uint8_t> initial;
    if (error.empty() && !access.getProgram(&initial)) error = name + " did not give its program";
    if (!error.empty()) {
        std::fprintf(stderr, "zephhost: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d parameters (set with --set NAME=VALUE, one channel with NAME[N]=VALUE)\n",
                name.c_str(), int(access.params().size()));
    std::printf("  %-16s %-10s %-8s %-24s %s\n", "name", "kind", "channels", "range", "default");
    for (const PluginParam& p : access.params()) {
        const ParamRow& row = *p.row;
        std::string kind, range;
        if (row.kind == ParamKind::Continuous) {
            kind = "number";
            range = access.rangeText(p);
        } else if (row.kind == ParamKind::Switch) {
            kind = "switch";
            range = "off, on";
        } else {
            kind = "choice";
            // A choice of N steps takes the values 0..N-1, e.g. "0..3" for four.
            range = "0.." + std::to_string(row.steps - 1);
        }
        std::printf("  %-16s %-10s %-8d %-24s %s\n", row.name, kind.c_str(), row.channels, range.c_str(),
                    valuesText(access, p, -1).c_str());
    }
    std::vector<std::wstring> names;
    // A failure to list programs is not an error here; the names stay empty and the section is
    // left out.
    factoryProgramNames(filter.get(), &names);
    if (!names.empty()) std::printf("factory programs:\n");
    ComRef<IProgramList> list;
    filter->QueryInterface(kIidProgramList, list.outVoid());
    for (size_t i = 0; i < names.size() && list; ++i) {
        // Each factory program is loaded into this filter, which is used only for the listing, and
        // its values are read back; a program that fails to load is skipped without a line.
        if (FAILED(list->LoadFactoryProgram(int(i)))) continue;
        std::string line;
        for (const PluginParam& p : access.params())
            line += std::string(line.empty() ? "" : ", ") + p.row->name + " " + valuesText(access, p, -1);
        std::printf("  %2u  %s: %s\n", unsigned(i), narrow(names[i]).c_str(), line.c_str());
    }
    return 0;
}

} // namespace zephhost
