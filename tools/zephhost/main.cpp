// zephhost: runs WAV files through the pack's plug-ins in the system's DirectShow filter graph.
#include <windows.h>
#include <objbase.h>
#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "command_line.h"
#include "demo_signal.h"
#include "host_run.h"
#include "plugin_chain.h"
#include "stay_warm.h"
#include "wav_file.h"

using namespace zephhost;

namespace {

// Every error is a single stderr line prefixed with the program name, and the returned 1 becomes
// the exit code.
int errorLine(const std::string& text) {
    std::fprintf(stderr, "zephhost: %s\n", text.c_str());
    return 1;
}

// Writes the demo signal as 16-bit PCM at 44100 Hz through the same TempFileSink and WavWriter
// path the runs use, ending with commit, which renames or writes in place depending on the
// in-place option.
int makeDemo(const HostOptions& options) {
    const DemoSignal demo = makeDemoSignal(44100, options.demoSeconds);
    WavFormat format;
    format.sample = SampleFormat::Pcm16;
    format.channels = demo.channels;
    format.sampleRate = demo.sampleRate;
    const std::wstring& shown = options.outputShown.empty() ? options.demoPath : options.outputShown;
    // The extension is checked on the shown name, the one messages use, while the data goes to
    // demoPath.
    if (!hasWavExtension(shown)) return errorLine(narrow(shown) + ": " + kWavOnlyText);
    TempFileSink file;
    WavWriter writer;
    std::string error;
    // The calls run in order and stop at the first failure. Only that step's error text is
    // printed, prefixed with the shown name.
    if (!file.open(options.demoPath, &error,
                   options.inPlace ? OutputCommit::InPlace : OutputCommit::Rename) ||
        !writer.begin(&file, format, &error) ||
        !writer.writeFrames(demo.samples.data(), demo.samples.size() * sizeof(int16_t), &error) ||
        !writer.finish(&error) || !file.commit(&error))
        return errorLine(narrow(shown) + ": " + error);
    // The duration is the frames written divided by the rate, for example 441000 frames at 44100
    // Hz gives 10.0 s.
    std::printf("demo signal: %s (%.1f s, 16-bit stereo, %u Hz)\n", narrow(shown).c_str(),
                double(writer.frames()) / demo.sampleRate, demo.sampleRate);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Plain line ends: the host's output is read on the Linux side of Wine as often as in a console.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The keeper that scripts/run.sh starts (stay_warm.h): --keeper SECONDS [READY-FIFO].
    if ((argc == 3 || argc == 4) && std::wcscmp(argv[1], L"--keeper") == 0)
        return runKeeper(std::wcstod(argv[2], nullptr), argc == 4 ? argv[3] : nullptr);
    HostOptions options;
    std::string error;
    if (!parseCommandLine(argc, argv, &options, &error)) return errorLine(error);
    // Help and MakeDemo return before COM starts, so neither of them touches the keeper.
    switch (options.action) {
    case HostAction::Help:
        std::fputs(usageText(), stdout);
        return 0;
    case HostAction::MakeDemo:
        return makeDemo(options);
    default:
        break;
    }
    // The keeper is touched before and after the COM work. A failed COM start returns early and
    // skips the second touch.
    touchKeeper();
    // A multithreaded apartment, and the many-files workers start one of their own on each thread.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return errorLine("COM does not start");
    const int code = options.action == HostAction::List     ? listPlugins()
                     : options.action == HostAction::Params ? listParams(options.paramsPlugin)
                                                            : runHost(options);
    // Reached only after a successful CoInitializeEx, which this call pairs with.
    CoUninitialize();
    touchKeeper();
    return code;
}
