/*
 * Runs several inputs into one output folder in parallel. runManyFiles checks or creates the
 * folder and builds one FileJob and one Report per input, refusing any input whose output path
 * matches an earlier one. It then starts up to one worker per processor. Workers share a ManyFiles
 * and claim jobs through the atomic `next`, so each job runs once. Each worker writes only its
 * job's slot of codes and reports, prints the report under the critical section and counts it in
 * `finished`. Meanwhile the calling thread polls the workers, prints progress from the reports'
 * frame counts, and ends with a summary.
 */
#include "many_files.h"

#include <windows.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "console_break.h"
#include "file_run.h"
#include "progress_text.h"
#include "run_report.h"

namespace zephhost {
namespace {

// The outputs of many files: each input's own name in the folder.
std::wstring baseName(const std::wstring& path) {
    // Both separators count, so dir/x.wav and dir\x.wav both give x.wav.
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Adds '/' only when the shown folder does not already end in a separator. An empty folder gives
// the name alone.
std::string shownInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

// jobs, reports and codes are filled before any thread starts and hold one slot per job, so they
// never change size while workers read them.
struct ManyFiles {
    const HostOptions* options;
    const std::vector<ResolvedStep>* resolved;
    std::vector<PreparedStep>* ready; // taken by the first file
    std::vector<FileJob> jobs;
    std::vector<std::unique_ptr<Report>> reports;
    std::vector<int> codes;
    // Each worker increments it once more when it stops, so it can end up past the job count.
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    // Keeps a worker's report and the progress line from interleaving on stderr.
    CRITICAL_SECTION printing;
};

DWORD WINAPI manyFilesWorker(void* context) {
    auto* many = static_cast<ManyFiles*>(context);
    // If COM fails here, every job this worker claims is recorded as an error and not run.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    for (;;) {
        // The post-increment hands each index to exactly one worker.
        const size_t i = many->next++;
        // After Ctrl+C no further job starts, and the jobs left unclaimed keep code 1.
        if (i >= many->jobs.size() || interrupted()) break;
        Report& report = *many->reports[i];
        // Only index 0 gets the prepared plug-ins, whichever worker claims it.
        many->codes[i] = com ? runFile(*many->options, many->jobs[i], *many->resolved,
                                       i == 0 ? many->ready : nullptr, report)
                             : report.error("COM does not start");
        EnterCriticalSection(&many->printing);
        // The progress line is wiped first, so the report does not print over it.
        if (!many->options->quiet && stderrIsTerminal()) std::fprintf(stderr, "\r%60s\r", "");
        report.print();
        LeaveCriticalSection(&many->printing);
        ++many->finished;
    }
    if (com) CoUninitialize();
    return 0;
}

// "  3 of 100 files   12%, 0:38 left": the share of the input frames written so far (a file's tail
// counts as its last frames), the files not begun yet counted as the average of those begun.
void printProgress(ManyFiles& many, double spent, bool onTerminal) {
    uint64_t total = 0, done = 0;
    for (size_t i = 0; i < many.jobs.size(); ++i) {
        const uint64_t in = many.reports[i]->inputFrames, out = many.reports[i]->outputFrames;
        total += in;
        // min caps each file at its input length, so tail frames beyond it add nothing.
        done += std::min(in, out);
    }
    const size_t finished = many.finished;
    // `next` can exceed the job count, hence the cap.
    const size_t begun = std::min(many.jobs.size(), size_t(many.next));
    // Example: with 4 jobs, 2 begun and 300 of their 1000 frames written, the share is 0.3 × 2/4 =
    // 0.15, shown as 15%.
    const double share =
        begun && total ? double(done) / double(total) * double(begun) / double(many.jobs.size()) : 0.0;
    std::string line = textf("  %zu of %zu files  %3d%%", finished, many.jobs.size(), int(share * 100.0));
    // Linear extrapolation, so 15% after 30 s gives 30 × 0.85 / 0.15 = 170 s left. No estimate is
    // shown in the first second.
    if (share > 0.0 && spent >= 1.0) line += ", " + durationText(spent * (1.0 - share) / share) + " left";
    EnterCriticalSection(&many.printing);
    // On a terminal the line is rewritten in place, padded to 60 columns, and elsewhere each
    // update is a new line.
    std::fprintf(stderr, onTerminal ? "\r%-60s" : "%s\n", line.c_str());
    std::fflush(stderr);
    LeaveCriticalSection(&many.printing);
}

} // namespace

int runManyFiles(const HostOptions& options, const std::vector<ResolvedStep>& resolved,
                 std::vector<PreparedStep>* ready) {
    // The absolute folder is used for creating it and for the output paths, while messages use the
    // shown name.
    const std::wstring folder = fullPath(options.outputFolder);
    const std::string folderName =
        narrow(options.outputFolderShown.empty() ? options.outputFolder : options.outputFolderShown);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    // A missing folder is created one level only, and CreateDirectoryW fails when its parent does
    // not exist.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!CreateDirectoryW(folder.c_str(), nullptr))
            return errorLine(folderName + ": cannot make the folder: " + systemErrorText(GetLastError()));
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return errorLine(folderName + ": not a folder (-o names the folder the outputs go to)");
    }
    ManyFiles many;
    many.options = &options;
    many.resolved = &resolved;
    many.ready = ready;
    // Two inputs of one name would write one output: the later ones are refused.
    size_t failed = 0;
    for (size_t i = 0; i < options.inputs.size(); ++i) {
        FileJob job;
        job.input = options.inputs[i];
        job.output = folder + L"\\" + baseName(job.input);
        job.inName = narrow(options.inputName(i));
        job.outName = shownInFolder(folderName, narrow(baseName(options.inputName(i))));
        const FileJob* earlier = nullptr;
        for (const FileJob& other : many.jobs)
            if (!earlier && lstrcmpiW(other.output.c_str(), job.output.c_str()) == 0) earlier = &other;
        if (earlier) {
            errorLine(job.inName + ": its output " + job.outName + " is also the output of " +
                      earlier->inName + "; run it on its own");
            // A refused input counts as failed in the summary but gets no job, report or code.
            ++failed;
            continue;
        }
        many.jobs.push_back(job);
        many.reports.push_back(std::make_unique<Report>(false));
    }
    // Every code starts at 1, so a job that never ran counts as failed.
    many.codes.assign(many.jobs.size(), 1);

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // The thread count is the processor count, at least 1 and no more than the jobs, so 3 jobs on
    // 8 processors start 3 workers. With no jobs, the one worker finds nothing and returns.
    const size_t threads = std::max<size_t>(
        1, std::min<size_t>(many.jobs.size(), size_t(std::max<DWORD>(1, system.dwNumberOfProcessors))));
    InitializeCriticalSection(&many.printing);
    LARGE_INTEGER started;
    QueryPerformanceCounter(&started);
    std::vector<HANDLE> workers;
    for (size_t t = 0; t < threads; ++t) {
        HANDLE h = CreateThread(nullptr, 0, manyFilesWorker, &many, 0, nullptr);
        if (h) workers.push_back(h);
    }
    // If no thread starts, all the work runs here synchronously and the progress loop is skipped.
    if (workers.empty()) manyFilesWorker(&many);
    const bool onTerminal = stderrIsTerminal();
    DWORD lastPrint = GetTickCount();
    while (!workers.empty() &&
           WaitForMultipleObjects(DWORD(workers.size()), workers.data(), TRUE, 250) == WAIT_TIMEOUT) {
        const DWORD tick = GetTickCount();
        // Progress is printed at most every 250 ms on a terminal and every 2 s otherwise. The
        // unsigned subtraction stays right when the tick count wraps.
        if (options.quiet || tick - lastPrint < (onTerminal ? 250u : 2000u)) continue;
        lastPrint = tick;
        printProgress(many, secondsSince(started), onTerminal);
    }
    for (HANDLE h : workers)
        CloseHandle(h);
    if (!options.quiet && onTerminal) std::fprintf(stderr, "\r%60s\r", "");
    // Every worker has ended here, so nothing else enters the critical section.
    DeleteCriticalSection(&many.printing);
    const double elapsed = secondsSince(started);

    size_t written = 0;
    // The refusals counted earlier are already in `failed`, and these add the jobs' own failures.
    for (int code : many.codes)
        (code == 0 ? written : failed)++;
    // The total includes the refused inputs.
    std::printf("%zu files -> %s: %zu written, %zu failed, in %.2f s\n", options.inputs.size(),
                folderName.c_str(), written, failed, elapsed);
    // After an interrupt the exit code is 1 even if every file that ran was written.
    if (interrupted()) return errorLine("interrupted; the files not finished were not written");
    return failed ? 1 : 0;
}

} // namespace zephhost
