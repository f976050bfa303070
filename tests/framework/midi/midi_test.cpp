// MIDI ports through the loopback: control changes on the configured channel reach the sink,
// everything else does nothing; sends on the configured channel; "no selection" means off; and
// no input thread is left behind, with the loopback or with the system's ports and no device.
#include <gtest/gtest.h>

#include <windows.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "midi/loopback_midi_ports.h"
#include "midi/midi_port_set.h"
#include "process_threads.h"

using testkit::ThreadsOfThisProcess;

namespace {

struct Change {
    int controller;
    float value;
};

// Sink that records every control change together with the id of the thread that delivered it. One
// mutex guards both vectors, so the input thread can append while the test thread waits or reads.
class RecordingSink final : public MidiControlSink {
public:
    void onControlChange(int controller, float value01) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changes.push_back({controller, value01});
        // Kept at the same index as its change, so a test can check that no change was delivered
        // on its own thread.
        m_threads.push_back(GetCurrentThreadId());
        m_cv.notify_all();
    }
    // Waits until `count` changes arrived (or 5 s passed) and returns them all.
    std::vector<Change> waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is checked before the first wait, so a notification that came before the
        // call is not lost. On timeout the returned copy is just shorter than count, which is why
        // callers assert the size.
        m_cv.wait_for(lock, std::chrono::seconds(5), [&] { return m_changes.size() >= count; });
        return m_changes;
    }
    std::vector<DWORD> threads() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Change> m_changes;
    std::vector<DWORD> m_threads;
};

// Packs a MIDI short message into one word: status in the low byte, first data byte above it,
// second data byte above that. For example, ShortMessage(0xB5, 7, 127) gives 0x007F07B5. The
// arguments are not masked, so each must be below 256.
uint32_t ShortMessage(int status, int d1, int d2) {
    return uint32_t(status) | uint32_t(d1) << 8 | uint32_t(d2) << 16;
}

// A plug-in key of its own under HKEY_CURRENT_USER "Software\pernitode", removed afterwards.
class TestPluginKey {
public:
    // The process id and tick count make the key name differ between runs. A failed create is only
    // reported, and the test goes on.
    TestPluginKey() {
        name = L"ZephTest_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount());
        path = L"Software\\pernitode\\" + name;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
    }
    // The handle is closed before the key is deleted; only values are ever written under it.
    ~TestPluginKey() {
        RegCloseKey(key);
        RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    }
    void set(const wchar_t* value, DWORD data) {
        // Writes a four-byte REG_DWORD; the result is not checked.
        RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    }
    std::wstring name;
    std::wstring path;
    HKEY key = nullptr;
};

// Turns on automation (MIDI input) for one device and channel, and leaves every other field as
// MidiSettings sets it.
MidiSettings InputOn(int device, int channel) {
    MidiSettings s;
    s.automation = true;
    s.inDevice = device;
    s.inChannel = channel;
    return s;
}

MidiSettings OutputOn(int device, int channel) {
    MidiSettings s;
    s.output = true;
    s.outDevice = device;
    s.outChannel = channel;
    return s;
}

// SetUp makes the loopback the process-wide MIDI ports, and TearDown restores whatever was there
// before. Every MidiPortSet a test makes therefore talks to m_loopback, and as a local it is
// destroyed before the swap back.
class MidiTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = SetMidiPorts(&m_loopback); }
    void TearDown() override { SetMidiPorts(m_previous); }
    LoopbackMidiPorts m_loopback{2, 2};
    MidiPorts* m_previous = nullptr;
};

TEST_F(MidiTest, ControlChangesOnTheConfiguredChannelReachTheSink) {
    RecordingSink sink;
    MidiPortSet ports(sink);
    // Device 1, channel 5: of all the cases below, only messages with status 0xB5 and data bytes
    // within 0..127 should reach the sink.
    ASSERT_EQ(ports.open(InputOn(1, 5)), S_OK);
    ASSERT_TRUE(ports.inputOpen());
    // The loopback records each device index an input was opened on.
    EXPECT_EQ(m_loopback.inputOpens(), std::vector<UINT>{1});

    // Exactly four cases follow, in this order: cc 7, cc 0, cc 127 and cc 3. This order is what
    // the indexes into got rely on below.
    struct Case {
        const char* name;
        uint32_t message;
        bool follows;
    } cases[] = {
        {"cc 7 = 127", ShortMessage(0xB5, 7, 127), true},
        {"other channel", ShortMessage(0xB4, 7, 100), false},
        {"note on", ShortMessage(0x95, 60, 100), false},
        {"program change", ShortMessage(0xC5, 3, 0), false},
        {"pitch bend", ShortMessage(0xE5, 0, 64), false},
        {"system reset", ShortMessage(0xFF, 0, 0), false},
        {"controller byte above 127", ShortMessage(0xB5, 0x85, 10), false},
        {"data byte above 127", ShortMessage(0xB5, 3, 0xC0), false},
        {"cc 0 = 64", ShortMessage(0xB5, 0, 64), true},
        {"cc 127 = 63", ShortMessage(0xB5, 127, 63), true},
        {"cc 3 = 0", ShortMessage(0xB5, 3, 0), true},
    };
    size_t expected = 0;
    for (const Case& c : cases) {
        // feed returns 1 while one input is open; after close it returns 0.
        EXPECT_EQ(m_loopback.feed(c.message), 1) << "case " << c.name;
        if (c.follows) ++expected;
    }
    // Messages arrive in order: once the last one is in, everything before it was handled.
    const std::vector<Change> got = sink.waitFor(expected);
    ASSERT_EQ(got.size(), expected);
    EXPECT_EQ(got[0].controller, 7);
    // Data 127 and data 0 map exactly to the ends of the range, so exact float comparison is used.
    EXPECT_EQ(got[0].value, 1.0f);
    EXPECT_EQ(got[1].controller, 0);
    EXPECT_GT(got[1].value, 0.5f); // a switch is on at 64
    EXPECT_EQ(got[2].controller, 127);
    EXPECT_LT(got[2].value, 0.5f); // and off at 63
    EXPECT_EQ(got[3].value, 0.0f);
    for (DWORD t : sink.threads())
        EXPECT_NE(t, GetCurrentThreadId()); // on the input thread

    // Closing must leave no input open in the loopback, and a later feed reaches nothing.
    ports.close();
    EXPECT_FALSE(ports.inputOpen());
    EXPECT_EQ(m_loopback.openInputCount(), 0);
    EXPECT_EQ(m_loopback.feed(ShortMessage(0xB5, 7, 1)), 0);
}

TEST_F(MidiTest, SendsGoOutOnTheConfiguredChannel) {
    RecordingSink sink;
    MidiPortSet ports(sink);
    // Nothing is counted in expected before the open, so a send here would break the size check
    // below.
    ports.sendControlChange(1, 1); // closed: nothing
    // Device 1, channel 3: every message sent should carry status 0xB3.
    ASSERT_EQ(ports.open(OutputOn(1, 3)), S_OK);
    ASSERT_TRUE(ports.outputOpen());
    EXPECT_FALSE(ports.inputOpen());
    // Each message reads as data, controller, status from high byte to low; for example, 0x7F0AB3
    // is controller 10 with data 127. A controller outside 0..127 sends nothing, while data
    // outside that range is clamped (200 becomes 0x7F, and -3 becomes 0x00).
    struct Case {
        int controller;
        int data;
        bool sent;
        uint32_t message;
    } cases[] = {
        {10, 127, true, 0x7F0AB3}, {10, 126, true, 0x7E0AB3}, {0, 0, true, 0x0000B3},
        {127, 21, true, 0x157FB3}, {128, 5, false, 0},        {-1, 5, false, 0},
        {4, 200, true, 0x7F04B3},  {4, -3, true, 0x0004B3},
    };
    std::vector<uint32_t> expected;
    for (const Case& c : cases) {
        ports.sendControlChange(c.controller, c.data);
        if (c.sent) expected.push_back(c.message);
    }
    // The loopback keeps each send's message and device in the order they were sent.
    const auto sent = m_loopback.sent();
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].message, expected[i]) << "case " << i;
        EXPECT_EQ(sent[i].device, 1u) << "case " << i;
    }
    ports.close();
    // A send after close must add nothing to what was recorded.
    ports.sendControlChange(10, 127);
    EXPECT_EQ(m_loopback.sent().size(), expected.size());
}

// Each setting leaves a device or channel unselected: -1, or channel 16, one past the last of
// 0..15. All cases share one loopback, so its open and send lists must stay empty through every
// case.
TEST_F(MidiTest, NoSelectionMeansOff) {
    struct Case {
        const char* name;
        MidiSettings settings;
    } cases[] = {
        {"input device -1", InputOn(-1, 0)},    {"input channel -1", InputOn(0, -1)},
        {"input channel 16", InputOn(0, 16)},   {"output device -1", OutputOn(-1, 0)},
        {"output channel -1", OutputOn(0, -1)}, {"switched off", MidiSettings{}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        MidiPortSet ports(sink);
        // The result of open is ignored; only the state it leaves is checked.
        ports.open(c.settings);
        ports.sendControlChange(7, 100);
        EXPECT_FALSE(ports.inputOpen()) << "case " << c.name;
        EXPECT_FALSE(ports.outputOpen()) << "case " << c.name;
        EXPECT_TRUE(m_loopback.inputOpens().empty()) << "case " << c.name;
        EXPECT_TRUE(m_loopback.outputOpens().empty()) << "case " << c.name;
        EXPECT_TRUE(m_loopback.sent().empty()) << "case " << c.name;
    }
}

TEST_F(MidiTest, SettingsComeFromThePluginsRegistryKey) {
    TestPluginKey key;
    key.set(L"MIDI-Automation", 1);
    key.set(L"MIDI-In Device", 1);
    key.set(L"MIDI-In Channel", 9);
    key.set(L"MIDI-Output", 1);
    key.set(L"MIDI-Out Device", 0);
    key.set(L"MIDI-Out Channel", 15);
    RecordingSink sink;
    MidiPortSet ports(sink);
    // Only the key's name is passed; the port set reads the values named above from it.
    ASSERT_EQ(ports.openFromRegistry(key.name.c_str()), S_OK);
    EXPECT_TRUE(ports.inputOpen());
    EXPECT_TRUE(ports.outputOpen());
    EXPECT_EQ(ports.inChannel(), 9);
    ports.sendControlChange(2, 64);
    ASSERT_EQ(m_loopback.sent().size(), 1u);
    // 0x4002BF is status 0xBF (a control change on channel 15), controller 2 and data 64 (0x40).
    EXPECT_EQ(m_loopback.sent()[0].message, 0x4002BFu);
    // Status 0xB9 matches the input channel 9 read from the key, so one change must arrive.
    m_loopback.feed(ShortMessage(0xB9, 12, 127));
    ASSERT_EQ(sink.waitFor(1).size(), 1u);

    // The settings dialog's "no selection", a value of the wrong type, and a changed channel:
    // the reopen follows them.
    key.set(L"MIDI-Out Channel", 0xFFFFFFFF);
    // Four bytes cover the two wide characters: L'3' and its terminator.
    RegSetValueExW(key.key, L"MIDI-In Channel", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"3"), 4);
    ports.openFromRegistry(key.name.c_str());
    // Read as signed, 0xFFFFFFFF is -1, the same unselected channel as OutputOn(0, -1).
    EXPECT_FALSE(ports.outputOpen());
    EXPECT_TRUE(ports.inputOpen());
    EXPECT_EQ(ports.inChannel(), 0);           // not a DWORD: read as 0
    // The reopen closed the first input before opening the second.
    EXPECT_EQ(m_loopback.openInputCount(), 1); // the first input was closed

    // With no key at all, the settings read back with automation off, output off and input device
    // 0.
    const MidiSettings missing = ReadMidiSettings(L"ZephTest_no_such_plugin");
    EXPECT_FALSE(missing.automation);
    EXPECT_FALSE(missing.output);
    EXPECT_EQ(missing.inDevice, 0);
}

// Reopening on channel 1 must leave exactly one input, and that input must follow the new channel:
// status 0xB1 gets through.
TEST_F(MidiTest, AReopenReplacesTheInputThread) {
    RecordingSink sink;
    MidiPortSet ports(sink);
    ports.open(InputOn(0, 0));
    ports.open(InputOn(0, 1));
    EXPECT_EQ(m_loopback.openInputCount(), 1);
    EXPECT_EQ(m_loopback.feed(ShortMessage(0xB1, 5, 5)), 1);
    EXPECT_EQ(sink.waitFor(1).size(), 1u);
}

// Opens that fail (no such device, here or in the system) must not leave input threads behind.
TEST_F(MidiTest, NoThreadIsLeftBehindWhenNoDeviceExists) {
    // Only the two switches are written; the key holds no device or channel values.
    TestPluginKey key;
    key.set(L"MIDI-Automation", 1);
    key.set(L"MIDI-Output", 1);
    LoopbackMidiPorts noDevices(0, 0);
    struct Case {
        const char* name;
        MidiPorts* ports;
    } cases[] = {{"loopback without devices", &noDevices}, {"system ports", &SystemMidiPorts()}};
    for (const Case& c : cases) {
        // This replaces the fixture's loopback for the rest of the test; TearDown still restores
        // the ports saved in SetUp.
        SetMidiPorts(c.ports);
        RecordingSink sink;
        {
            // The first use may start the system's own threads; they are not ours.
            MidiPortSet warm(sink);
            warm.openFromRegistry(key.name.c_str());
        }
        const int before = ThreadsOfThisProcess();
        ASSERT_GT(before, 0);
        // One hundred rounds, each opening twice on the same set and then destroying it. A thread
        // left by any failed open or reopen would raise the count above before.
        for (int i = 0; i < 100; ++i) {
            MidiPortSet ports(sink);
            ports.openFromRegistry(key.name.c_str());
            EXPECT_FALSE(ports.inputOpen()) << "case " << c.name;
            ports.openFromRegistry(key.name.c_str());
        }
        EXPECT_EQ(ThreadsOfThisProcess(), before) << "case " << c.name;
    }
}

// The count is taken before any set exists. Each of the twenty sets opens an input and is
// destroyed at the end of its iteration, so its destructor must end the input thread and close the
// input.
TEST_F(MidiTest, DestroyingAnOpenPortSetEndsItsThread) {
    const int before = ThreadsOfThisProcess();
    RecordingSink sink;
    for (int i = 0; i < 20; ++i) {
        MidiPortSet ports(sink);
        ports.open(InputOn(0, 0));
        ASSERT_TRUE(ports.inputOpen());
    }
    EXPECT_EQ(ThreadsOfThisProcess(), before);
    EXPECT_EQ(m_loopback.openInputCount(), 0);
}

} // namespace
