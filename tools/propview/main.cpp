// propview: opens a plug-in's property pages in the system's property frame on a filter instance,
// optionally while a WAV file plays through it, so that its editors can be tried.
#include <windows.h>
#include <objbase.h>
#include <olectl.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "page_shots.h"
#include "plugin_filter.h"
#include "propview_options.h"
#include "wav_file.h"
#include "wav_graph.h"

using namespace propview;

namespace {

// Prints to stderr with the "propview:" prefix and returns 1, so callers can return it as the exit
// status.
int errorLine(const std::string& text) {
    std::fprintf(stderr, "propview: %s\n", text.c_str());
    return 1;
}

// The frame runs its own modal loop; these thread timers run inside it.
WavGraph* g_graph = nullptr;
// The tick count after which onTick closes the frame; 0 means never.
DWORD g_closeAt = 0;
// Set to the plug-in's name, which is also the caption the property frame is opened with.
std::wstring g_caption;

// Runs every 50 ms inside the frame's modal loop. It first polls the playing graph. Once the close
// time has passed, it finds a visible window of this thread whose title contains g_caption, posts
// IDOK to it and clears g_closeAt so this happens once.
void CALLBACK onTick(HWND, UINT, UINT_PTR, DWORD now) {
    if (g_graph) g_graph->poll();
    // The signed difference stays correct when GetTickCount wraps. For example, now 5 ms past the
    // close time gives 5, which is not negative, so the close goes ahead.
    if (!g_closeAt || static_cast<LONG>(now - g_closeAt) < 0) return;
    struct Search {
        const wchar_t* caption;
        HWND found;
    } search{g_caption.c_str(), nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t text[256] = {};
            GetWindowTextW(window, text, 256);
            if (IsWindowVisible(window) && wcsstr(text, s->caption)) {
                s->found = window;
                // FALSE stops the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) {
        PostMessageW(search.found, WM_COMMAND, IDOK, 0);
        g_closeAt = 0;
    }
}

int run(const Options& options) {
    PluginFilter plugin;
    std::string error;
    const bool opened =
        options.dll.empty()
            ? plugin.openRegistered(options.plugin, &error)
            : plugin.openDll(options.dll, options.clsidGiven ? &options.clsid : nullptr, &error);
    if (!opened) return errorLine(error);
    IUnknown* object = nullptr;
    // propview's own reference to the filter, handed to the frame and to ShootPages, and released
    // at the end of run.
    plugin.filter()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&object));
    std::printf("%s: %u page(s)\n", zephhost::narrow(plugin.name()).c_str(),
                static_cast<unsigned>(plugin.pages().size()));

    WavGraph graph;
    if (!options.wav.empty()) {
        if (!graph.start(options.wav, plugin.filter(), plugin.name(), &error)) {
            // Released here because this early return skips the release at the end.
            object->Release();
            return errorLine(error);
        }
        g_graph = &graph;
        std::printf("playing %s\n", zephhost::narrow(options.wav).c_str());
    }

    int code = 0;
    if (!options.shotDir.empty()) {
        // With a shot directory the pages are written out and no frame opens.
        if (!ShootPages(object, plugin.pages(), options.shotDir, &error))
            code = errorLine(error);
        else
            std::printf("pages written to %s\n", zephhost::narrow(options.shotDir).c_str());
    } else {
        g_caption = plugin.name();
        g_closeAt = options.closeAfterMs ? GetTickCount() + options.closeAfterMs : 0;
        // A thread timer with no window. Its callback is dispatched by the message loop that the
        // modal frame runs.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, onTick);
        std::vector<CLSID> pages = plugin.pages();
        // Returns only once the frame is closed, by the user or by onTick.
        const HRESULT hr =
            OleCreatePropertyFrame(nullptr, 40, 40, plugin.name().c_str(), 1, &object,
                                   static_cast<ULONG>(pages.size()), pages.data(), 0, 0, nullptr);
        KillTimer(nullptr, timer);
        if (FAILED(hr)) {
            char text[16];
            snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(hr));
            code = errorLine(std::string("the property frame does not open (") + text + ")");
        }
    }
    g_graph = nullptr;
    graph.stop();
    // AddRef then Release reads the reference count without changing it. The next Release drops
    // the QueryInterface reference. The printout subtracts 2 as propview's own references.
    object->AddRef();
    const ULONG refs = object->Release();
    object->Release();
    std::printf("closed; references to the filter besides propview's own: %lu\n",
                static_cast<unsigned long>(refs - 2));
    return code;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Binary mode, so output is written without newline translation.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) return errorLine(error);
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // COM runs apartment-threaded on this thread for everything run does. CoUninitialize follows
    // only after run has released its objects.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return errorLine("COM does not start");
    const int code = run(options);
    CoUninitialize();
    return code;
}
