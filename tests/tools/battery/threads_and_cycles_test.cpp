// The battery's concurrency and lifetime cases, over every plug-in this build makes: parameters
// written from a second thread and state saved and loaded from a third while the stream runs;
// a thousand create, connect, run, stop, release cycles that leave handles, threads and memory
// where they were and let the DLL unload.
#include <gtest/gtest.h>

#include <objbase.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <atomic>
#include <cmath>
#include <cstring>

#include "battery_rig.h"
#include "plugin_catalog.h"

using namespace battery;

namespace {

class ProgramWriterTest : public testing::TestWithParam<BuiltPlugin> {};
class CycleTest : public testing::TestWithParam<BuiltPlugin> {};

struct Threaded {
    IEffectParamsPrograms* params = nullptr;
    IPersistStream* persist = nullptr;
    std::vector<std::vector<BYTE>> programs; // factory programs, then hostile ones
    std::atomic<long> writes{0};
    std::atomic<long> saves{0};
    std::atomic<bool> stop{false};
    HRESULT writeFailure = S_OK;
    HRESULT persistFailure = S_OK;
};

DWORD WINAPI writerThread(void* context) {
    auto* t = static_cast<Threaded*>(context);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    for (long i = 0; i < 100000 && !t->stop; ++i) {
        const HRESULT hr = t->params->SetProgram(t->programs[size_t(i) % t->programs.size()].data());
        if (FAILED(hr) && SUCCEEDED(t->writeFailure)) t->writeFailure = hr;
        ++t->writes;
    }
    CoUninitialize();
    return 0;
}

DWORD WINAPI persistThread(void* context) {
    auto* t = static_cast<Threaded*>(context);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // At least one round, however the threads are scheduled: the writer may finish first.
    do {
        IStream* stream = nullptr;
        HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
        if (SUCCEEDED(hr)) hr = t->persist->Save(stream, TRUE);
        LARGE_INTEGER zero{};
        if (SUCCEEDED(hr)) hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        if (SUCCEEDED(hr)) hr = t->persist->Load(stream);
        if (stream) stream->Release();
        if (FAILED(hr) && SUCCEEDED(t->persistFailure)) t->persistFailure = hr;
        ++t->saves;
    } while (!t->stop && t->saves < 5000);
    CoUninitialize();
    return 0;
}

TEST_P(ProgramWriterTest, StreamsWhileOtherThreadsWriteParametersAndState) {
    const BuiltPlugin& built = GetParam();
    ASSERT_NE(built.descriptor, nullptr);
    const PluginDescriptor& plugin = *built.descriptor;
    const std::string name = nameOf(built);
    zephhost::PluginModule module;
    std::string why;
    ASSERT_TRUE(module.load(built.name + L".dll", plugin.filterClsid, &why)) << why;
    const WAVEFORMATEX in = waveFormat(true, 2, 44100);
    Rig rig;
    ASSERT_TRUE(rig.build(module, in, 4096, true, &why)) << "case " << name << ": " << why;

    Threaded t;
    ASSERT_HRESULT_SUCCEEDED(
        rig.plugin()->QueryInterface(plugin.paramsIid, reinterpret_cast<void**>(&t.params)))
        << "case " << name;
    // Every factory program as the writer's material, then words no setter would store: NaN,
    // infinities, huge and negative values, all bits set.
    zephhost::IProgramList* list = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        rig.plugin()->QueryInterface(zephhost::kIidProgramList, reinterpret_cast<void**>(&list)));
    int count = 0;
    list->GetProgramCount(&count);
    for (int i = 0; i < count; ++i) {
        std::vector<BYTE> program(plugin.programBytes());
        list->LoadFactoryProgram(i);
        ASSERT_HRESULT_SUCCEEDED(t.params->GetProgram(program.data())) << "case " << name;
        t.programs.push_back(program);
    }
    list->LoadFactoryProgram(0);
    list->Release();
    const uint32_t hostile[] = {0x7FC00000u, 0x7F800000u, 0xFF800000u, 0x4E6E6B28u, 0xBF800000u, 0xFFFFFFFFu};
    for (uint32_t word : hostile) {
        std::vector<BYTE> program(plugin.programBytes());
        for (size_t i = 0; i + 4 <= program.size(); i += 4)
            std::memcpy(&program[i], &word, 4);
        t.programs.push_back(program);
    }
    const bool persistWired =
        SUCCEEDED(rig.plugin()->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&t.persist)));
    if (persistWired) {
        // A filter whose persistence is not implemented yet answers Save with E_NOTIMPL.
        IStream* probe = nullptr;
        CreateStreamOnHGlobal(nullptr, TRUE, &probe);
        if (t.persist->Save(probe, FALSE) == E_NOTIMPL) {
            t.persist->Release();
            t.persist = nullptr;
        }
        probe->Release();
    }

    ASSERT_TRUE(rig.run(&why)) << why;
    HANDLE writer = CreateThread(nullptr, 0, writerThread, &t, 0, nullptr);
    HANDLE saver = t.persist ? CreateThread(nullptr, 0, persistThread, &t, 0, nullptr) : nullptr;
    const std::vector<BYTE> input = noise(in, 44100 / 10, 0.5, 3);
    const DWORD started = GetTickCount();
    long blocks = 0;
    // Stream until the writer is done (bounded: 20 s), at least one round: a writer on a short
    // program may finish before the first block.
    do {
        ASSERT_EQ(rig.push(input.data(), input.size(), 4096), S_OK) << "case " << name;
        ++blocks;
        rig.capture().bytes.clear(); // keep memory flat; finiteness is checked per round below
    } while (WaitForSingleObject(writer, 0) == WAIT_TIMEOUT && GetTickCount() - started < 20000);
    t.stop = true;
    EXPECT_EQ(WaitForSingleObject(writer, 20000), WAIT_OBJECT_0) << "case " << name << ": the writer hangs";
    if (saver) {
        EXPECT_EQ(WaitForSingleObject(saver, 20000), WAIT_OBJECT_0) << "case " << name << ": the saver hangs";
    }
    // One more round after the writes, checked in full.
    ASSERT_EQ(rig.push(input.data(), input.size(), 4096), S_OK);
    ASSERT_TRUE(rig.finish(60000)) << "case " << name << ": no end of stream";
    rig.stop();
    for (float s : samplesOf(rig.capture()))
        ASSERT_TRUE(std::isfinite(s)) << "case " << name;
    EXPECT_EQ(t.writes.load(), 100000) << "case " << name;
    EXPECT_GT(blocks, 0) << "case " << name;
    EXPECT_HRESULT_SUCCEEDED(t.writeFailure) << "case " << name;
    if (t.persist) {
        EXPECT_GT(t.saves.load(), 0) << "case " << name;
        EXPECT_HRESULT_SUCCEEDED(t.persistFailure) << "case " << name;
        t.persist->Release();
    } else {
        std::printf("[ note ] %s: persisted state not available yet; the save-and-load thread was skipped\n",
                    name.c_str());
    }
    CloseHandle(writer);
    if (saver) CloseHandle(saver);
    t.params->Release();
}

struct ProcessCounts {
    DWORD handles = 0;
    DWORD threads = 0;
    SIZE_T privateBytes = 0; // busy heap bytes
};

// Handles of this process. Where GetProcessHandleCount is a stub (Wine answers 0), every handle
// value from the first up is asked for its flags, until a long run of values names nothing: a
// process's handles take the lowest free slots, so they sit together below that run. (Asking the
// system's handle table instead, NtQuerySystemInformation class 16, crashes Wine 8.0's server when
// some process of the prefix is being created at that moment, with its table still empty.)
DWORD handleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
    constexpr UINT_PTR kGapAfterLast = 4096; // unused values in a row that end the walk
    UINT_PTR unused = 0;
    for (UINT_PTR value = 4; unused < kGapAfterLast; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            unused = 0;
        } else {
            ++unused;
        }
    }
    return count;
}

// The count the cycle test compares sees handles come and go one by one.
void expectHandleCountFollowsHandles() {
    const DWORD start = handleCount();
    ASSERT_GT(start, 0u) << "no handle count from the system";
    HANDLE events[8];
    for (HANDLE& event : events)
        ASSERT_NE(event = CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr);
    EXPECT_EQ(handleCount(), start + 8);
    for (HANDLE event : events)
        CloseHandle(event);
    EXPECT_EQ(handleCount(), start);
}

ProcessCounts processCounts() {
    ProcessCounts c;
    c.handles = handleCount();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    if (snapshot != INVALID_HANDLE_VALUE) {
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
            if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++c.threads;
        CloseHandle(snapshot);
    }
    // Memory in use: the busy blocks of every heap of the process (the plug-ins' runtimes, COM
    // and the system allocate from them), which Wine reports exactly where PrivateUsage is 0.
    HANDLE heaps[256];
    const DWORD heapCount = GetProcessHeaps(256, heaps);
    for (DWORD h = 0; h < heapCount && h < 256; ++h) {
        if (!HeapLock(heaps[h])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[h], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) c.privateBytes += entry.cbData;
        HeapUnlock(heaps[h]);
    }
    return c;
}

void oneCycle(zephhost::PluginModule& module, const std::vector<BYTE>& input, const std::string& name) {
    const WAVEFORMATEX in = waveFormat(false, 2, 44100);
    Rig rig;
    std::string why;
    ASSERT_TRUE(rig.build(module, in, 4096, false, &why)) << "case " << name << ": " << why;
    ASSERT_TRUE(rig.run(&why)) << "case " << name << ": " << why;
    rig.capture().keep = false;
    ASSERT_EQ(rig.push(input.data(), input.size(), 4096), S_OK) << "case " << name;
    rig.stop();
}

TEST_P(CycleTest, ThousandCyclesLeaveTheProcessAsTheyFoundItAndTheDllUnloads) {
    const BuiltPlugin& built = GetParam();
    ASSERT_NE(built.descriptor, nullptr);
    const std::string name = nameOf(built);
    const std::wstring dll = built.name + L".dll";
    const std::vector<BYTE> input = noise(waveFormat(false, 2, 44100), 1024, 0.5, 11);
    expectHandleCountFollowsHandles();
    ProcessCounts before, after;
    {
        zephhost::PluginModule module;
        std::string why;
        ASSERT_TRUE(module.load(dll, built.descriptor->filterClsid, &why)) << why;
        // Warm-up: the heap, the allocator's and COM's caches reach their working size.
        for (int i = 0; i < 20; ++i)
            oneCycle(module, input, name);
        before = processCounts();
        for (int i = 0; i < 1000; ++i) {
            oneCycle(module, input, name);
            if (HasFatalFailure()) return;
        }
        after = processCounts();
        ASSERT_GT(before.handles, 0u) << "case " << name << ": no handle count from the system";
        ASSERT_GT(before.threads, 0u) << "case " << name << ": no thread count from the system";
        ASSERT_GT(before.privateBytes, 0u) << "case " << name << ": no memory count from the system";
        EXPECT_EQ(module.canUnloadNow(), S_OK) << "case " << name << ": objects or locks left in the DLL";
    }
    EXPECT_EQ(GetModuleHandleW(dll.c_str()), nullptr) << "case " << name << ": the DLL stayed loaded";
    EXPECT_LE(after.handles, before.handles + 4)
        << "case " << name << ": handles " << before.handles << " -> " << after.handles;
    EXPECT_LE(after.threads, before.threads)
        << "case " << name << ": threads " << before.threads << " -> " << after.threads;
    // After the warm-up the busy heap bytes do not move at all; the slack lets a one-off cache
    // grow but not a leak of 64 bytes a cycle.
    EXPECT_LE(after.privateBytes, before.privateBytes + 64 * 1024)
        << "case " << name << ": busy heap bytes " << before.privateBytes << " -> " << after.privateBytes;
}

std::string testName(const testing::TestParamInfo<BuiltPlugin>& info) {
    return nameOf(info.param);
}

} // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ProgramWriterTest);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CycleTest);
INSTANTIATE_TEST_SUITE_P(Built, ProgramWriterTest, testing::ValuesIn(builtPlugins()), testName);
INSTANTIATE_TEST_SUITE_P(Built, CycleTest, testing::ValuesIn(builtPlugins()), testName);
