/*
 * Runs the host's graph actions. runHost resolves the chain, then either only writes the chain's
 * programs or prepares every step once before any audio and hands the prepared plug-ins to a
 * single-file run or to the many-files runner. The chain is not resolved when its first step is
 * none. listPlugins goes through the registered filters and prints those of the pack with their
 * factory programs. Failures are reported through errorLine, whose return value becomes the exit
 * code.
 */
#include "host_run.h"

#include <windows.h>
#include <cstdio>
#include <vector>

#include "com_ref.h"
#include "console_break.h"
#include "file_run.h"
#include "many_files.h"
#include "plugin_catalog.h"
#include "plugin_chain.h"
#include "run_report.h"

namespace zephhost {
namespace {

// --save-fxp without files: the chain's programs written, nothing run.
int saveOnly(const HostOptions& options, const std::vector<ResolvedStep>& resolved) {
    for (size_t i = 0; i < resolved.size(); ++i) {
        PreparedStep step;
        std::string saved, error;
        // The first step that fails stops the loop with its error. Each PreparedStep is local, so
        // it is destroyed at the end of its iteration.
        if (!prepareStep(options.chain[i], resolved[i], true, commitOf(options), &step, &saved, &error))
            return errorLine(error);
        std::printf("%s", saved.c_str());
    }
    return 0;
}

} // namespace

int runHost(const HostOptions& options) {
    ConsoleBreakHandler breakHandler;
    std::vector<ResolvedStep> resolved;
    std::string error;
    // Only the first step is tested for none. In that case `resolved` stays empty, so saveOnly
    // does nothing and returns 0, and `steps` is empty.
    const bool usePlugin = options.chain[0].plugin != L"none";
    if (usePlugin && !resolveChain(options.chain, &resolved, &error)) return errorLine(error);
    if (options.action == HostAction::SaveOnly) return saveOnly(options, resolved);
    // The programs and values are checked, and the --save-fxp files written, once before any audio;
    // the run takes these very plug-ins (for many files, the first file; each other makes its own).
    std::vector<PreparedStep> steps(usePlugin ? resolved.size() : 0);
    // One string serves every step and is printed only after all of them succeed, so a later
    // failure prints none of the earlier saved lines.
    std::string saved;
    for (size_t i = 0; i < steps.size(); ++i)
        if (!prepareStep(options.chain[i], resolved[i], true, commitOf(options), &steps[i], &saved, &error))
            return errorLine(error);
    std::fputs(saved.c_str(), stdout);
    // `steps` goes by pointer so the run can take its plug-ins over.
    if (options.manyFiles()) return runManyFiles(options, resolved, &steps);
    FileJob job;
    job.input = options.inputs[0];
    job.output = options.output;
    job.inName = narrow(options.inputName(0));
    // outputShown, when set, is the name messages use instead of the real output path.
    job.outName = narrow(options.outputShown.empty() ? options.output : options.outputShown);
    // A single run prints through Report(true), while the many-files runner makes Report(false)
    // for each file and prints them itself.
    Report report(true);
    return runFile(options, job, resolved, &steps, report);
}

int listPlugins() {
    std::vector<RegisteredFilter> filters;
    const HRESULT hr = registeredFilters(&filters);
    if (FAILED(hr)) return errorLine("cannot enumerate the registered filters (" + hresultText(hr) + ")");
    int shown = 0;
    for (const RegisteredFilter& filter : filters) {
        if (!isPackClassId(filter.clsid)) continue;
        ++shown;
        std::printf("%s\n", narrow(filter.name).c_str());
        ComRef<IBaseFilter> instance;
        // A pack filter that cannot be created, or has no program list, has already been counted,
        // so the closing note appears only when no pack filter is registered at all.
        if (FAILED(CoCreateInstance(filter.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    instance.outVoid()))) {
            std::printf("  (registered, but cannot be created)\n");
            continue;
        }
        std::vector<std::wstring> names;
        if (FAILED(factoryProgramNames(instance.get(), &names))) {
            std::printf("  (no factory-program list)\n");
            continue;
        }
        for (size_t i = 0; i < names.size(); ++i)
            std::printf("  %2u  %s\n", unsigned(i), narrow(names[i]).c_str());
    }
    // Listing nothing is still exit code 0.
    if (shown == 0) std::printf("no plug-ins of this pack are registered (scripts/run.sh registers them)\n");
    return 0;
}

} // namespace zephhost
