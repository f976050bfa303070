// What the parameter-object tests share (a test file takes them with `using namespace paramtest`):
// the non-finite values, a message-only window that collects the editor notifications posted to
// it, a MIDI output that records what is sent, a fixture over a table of parameter groups, and a
// file's bytes.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <mmreg.h>
#include <objidl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "files/persisted_state.h"
#include "midi_out.h"
#include "param_interface.h"
#include "param_mapping.h"

namespace paramtest {

// Values that no parameter may take, for the clamping cases.
inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
inline const float kInf = std::numeric_limits<float>::infinity();

// A message-only window that collects the WM_COMMAND wParams posted to it.
struct MessageWindow {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    MessageWindow() = default;
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    ~MessageWindow() {
        if (hwnd) DestroyWindow(hwnd);
    }
    // The commands posted since the last call, in order.
    std::vector<WPARAM> commands() {
        std::vector<WPARAM> got;
        MSG msg;
        while (PeekMessageW(&msg, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            got.push_back(msg.wParam);
        return got;
    }
    // The control ids (low words) of the commands posted since the last call, in order.
    std::vector<int> controls() {
        std::vector<int> got;
        for (WPARAM command : commands())
            got.push_back(LOWORD(command));
        return got;
    }
};

// One controller's data (0..127) into the parameter object and the editor control it notifies
// (0: none).
struct ControllerIn {
    int controller, data;
    int control;
};
// Each case's controller through `params`'s MIDI input, and the controls the editor window
// `editor` was told of after it: the case's alone, or none.
template <class Params, size_t N>
void ExpectControllersNotify(Params& params, MessageWindow& editor, const ControllerIn (&ins)[N]) {
    for (const ControllerIn& in : ins) {
        EXPECT_EQ(params.SetMidiController(in.controller, in.data / 127.0f), S_OK);
        const std::vector<int> got = editor.controls();
        if (in.control)
            EXPECT_EQ(got, std::vector<int>{in.control}) << "case controller " << in.controller;
        else
            EXPECT_TRUE(got.empty()) << "case controller " << in.controller;
    }
}

// A MIDI output loopback: every short message sent while `open`.
struct LoopbackMidi : MidiOut {
    bool open = true;
    std::vector<uint32_t> sent;
    bool isOpen() const override { return open; }
    void sendShortMessage(uint32_t m) override { sent.push_back(m); }
};

// Frames the tail calls (no input, stereo output of `block` frames) deliver until the block
// routine of `params` reports the end; then one more call, which delivers nothing.
template <class Params> long long DrainTail(Params& params, int block) {
    std::vector<float> out(2 * static_cast<size_t>(block));
    long long total = 0;
    for (int calls = 0; calls < 100000; ++calls) {
        int room = block;
        const int result = params.Process(2, nullptr, nullptr, out.data(), &room);
        total += room;
        if (result == 1) {
            room = block;
            EXPECT_EQ(params.Process(2, nullptr, nullptr, out.data(), &room), 1);
            EXPECT_EQ(room, 0);
            return total;
        }
    }
    ADD_FAILURE() << "tail never ended";
    return total;
}

// The Output and Fx-Phase switches of a program whose mode word `modeWord` holds them a byte each
// (Output the low byte, Fx-Phase the next): setting one keeps the other, and any value but 0 is on.
template <class Program, class Params, class Face>
void ExpectSwitchBytesOfTheModeWord(Params& params, Face* face, int modeWord) {
    struct Case {
        const char* name;
        int which; // 0 Output, 1 FxPhase
        BYTE value;
        uint8_t before[4], after[4];
    } cases[] = {
        {"output on keeps fx-phase", 0, 1, {0, 1, 0, 0}, {1, 1, 0, 0}},
        {"output off keeps fx-phase", 0, 0, {1, 1, 0, 0}, {0, 1, 0, 0}},
        {"fx-phase on keeps output", 1, 1, {1, 0, 0, 0}, {1, 1, 0, 0}},
        {"fx-phase 0x80 is on", 1, 0x80, {0, 0, 0, 0}, {0, 1, 0, 0}},
        {"fx-phase off keeps output", 1, 0, {1, 1, 0, 0}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Program p;
        EXPECT_EQ(face->GetProgram(&p), S_OK);
        std::memcpy(p.mode, c.before, 4);
        face->SetProgram(&p);
        c.which == 0 ? face->SetOutput(c.value) : face->SetFxPhase(c.value);
        EXPECT_EQ(face->GetProgram(&p), S_OK);
        EXPECT_EQ(std::memcmp(p.mode, c.after, 4), 0) << "case " << c.name;
        EXPECT_EQ(params.ProgramByte(modeWord), c.after[0]) << "case " << c.name << ": the Output byte";
    }
}

// Each factory program of `params` by its name and what it shows: `rows` holds a row a program in
// the table's order, {name, texts[]}; `text(k)` is the text the program shows for its k-th entry
// of texts, `rest(row)` checks what else the row says. No program follows the last.
template <class Params, class Row, size_t N, class Text, class Rest>
void ExpectFactoryPrograms(Params& params, const Row (&rows)[N], Text text, Rest rest) {
    ASSERT_EQ(params.FactoryProgramCount(), static_cast<int>(N));
    EXPECT_EQ(params.FactoryProgramName(static_cast<int>(N)), nullptr);
    for (size_t i = 0; i < N; ++i) {
        const Row& r = rows[i];
        EXPECT_STREQ(params.FactoryProgramName(static_cast<int>(i)), r.name);
        ASSERT_EQ(params.LoadFactoryProgram(static_cast<int>(i)), S_OK) << "case " << r.name;
        for (size_t k = 0; k < std::size(r.texts); ++k)
            EXPECT_EQ(text(static_cast<int>(k)), r.texts[k]) << "case " << r.name << " text " << k;
        rest(r);
    }
}

// The program record `got` against `expected`, word by word to the bit.
template <class Program> void ExpectProgramWords(const Program& got, const Program& expected) {
    static_assert(sizeof(Program) % 4 == 0, "a program is whole 32-bit words");
    uint32_t a[sizeof(Program) / 4], b[sizeof(Program) / 4];
    std::memcpy(a, &got, sizeof a);
    std::memcpy(b, &expected, sizeof b);
    for (size_t w = 0; w < sizeof(Program) / 4; ++w)
        EXPECT_EQ(a[w], b[w]) << "word " << w;
}

// The text the operation `format` of `face` shows.
template <class Face>
std::string FormattedText(Face* face, HRESULT (STDMETHODCALLTYPE Face::*format)(char*)) {
    char buffer[kParamTextChars] = "unset";
    EXPECT_EQ((face->*format)(buffer), S_OK);
    return buffer;
}

// The members of one group of an effect's interface `Face` that holds one value, with its name: a
// test's row of a group derives from it and adds what it checks the group against.
template <class Face> struct GroupMembers {
    const char* name;
    HRESULT (STDMETHODCALLTYPE Face::*get)(float*);
    HRESULT (STDMETHODCALLTYPE Face::*set)(float);
    HRESULT (STDMETHODCALLTYPE Face::*sendMidi)();
    HRESULT (STDMETHODCALLTYPE Face::*format)(char*);
    HRESULT (STDMETHODCALLTYPE Face::*parse)(const char*);
};

// An effect's parameter object test: `Params` with factory program 0 loaded before each case,
// its private interface `Face` as face, and the current program as a `Program` record.
template <class Params, class Face, class Program> class EffectParamsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(params.LoadFactoryProgram(0), S_OK); }
    void TearDown() override { params.SetMidiOut(nullptr); }
    // The object's MIDI output from here on: what it sends, on `channel`.
    LoopbackMidi& recordMidi(int channel) {
        params.SetMidiOut(&m_midi);
        params.SetMidiOutChannel(channel);
        return m_midi;
    }
    Program prog() {
        Program p;
        EXPECT_EQ(face->GetProgram(&p), S_OK);
        return p;
    }

    // Controllers the object has no parameter for: each of `controllers` through the MIDI input
    // (data `value`) leaves the program as it was, and the editor window `editor` hears nothing.
    void expectControllersMoveNothing(MessageWindow& editor, std::initializer_list<int> controllers,
                                      float value) {
        const Program before = prog();
        for (int controller : controllers) {
            EXPECT_EQ(face->SetMidiController(controller, value), S_OK) << "case controller " << controller;
            const Program after = prog();
            EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "case controller " << controller;
        }
        EXPECT_TRUE(editor.commands().empty());
    }

    // Each row's group at its first slot `first[row]` of `layout`, and `slotCount` slots in all.
    template <size_t N> void expectGroupSlots(InterfaceLayout layout, const int (&first)[N], int slotCount) {
        const ParamTable& t = params.paramTable();
        for (size_t row = 0; row < N; ++row)
            EXPECT_EQ(GroupFirstSlot(t, static_cast<int>(row), layout), first[row])
                << "case " << t.rows[row].name;
        EXPECT_EQ(InterfaceSlotCount(t, layout), slotCount);
    }

    LoopbackMidi m_midi; // outlives the object that sends to it
    Params params;
    Face* face = reinterpret_cast<Face*>(params.privateInterface());
};

// EffectParamsTest with a table of the groups: `kGroupTable` holds a row a group with at least its
// interface's `get` and `format` members.
template <class Params, class Interface, class Program, const auto& kGroupTable>
class GroupParamsTest : public EffectParamsTest<Params, Interface, Program> {
protected:
    Interface* d = this->face;
    float get(int group) {
        float v = -1;
        EXPECT_EQ((d->*kGroupTable[group].get)(&v), S_OK);
        return v;
    }
    std::string text(int group) { return FormattedText(d, kGroupTable[group].format); }
    // ExpectFactoryPrograms with the texts of the groups, in the table's order.
    template <class Row, size_t N> void expectFactoryTexts(const Row (&rows)[N]) {
        ExpectFactoryPrograms(
            this->params, rows, [&](int group) { return text(group); }, [](const Row&) {});
    }
};

// The bytes of the file at `path`; none when it cannot be opened.
inline std::vector<unsigned char> FileBytes(const char* path) {
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        int ch;
        while ((ch = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<unsigned char>(ch));
        std::fclose(f);
    }
    return bytes;
}

// "<temp folder><stem>_<process id>.fxp": a program file of this test process alone.
inline std::string TempProgramPath(const char* stem) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + stem + "_" + std::to_string(GetCurrentProcessId()) + ".fxp";
}

// What a program file and a persisted stream of one program hold.
struct ProgramFileCase {
    const char* stem;       // of the temporary file's name
    size_t fileBytes;       // header, chunk version, the words, name trailer
    const char* fourCc;     // at byte 16
    int paramCount;         // the big-endian word at byte 24
    int presetBeforeFile;   // loaded before the file, so that the file's load shows
    uint64_t streamBytes;   // the persisted state
    int presetBeforeStream; // loaded before the stream
};

// Saves the object's program (`saved`, set by the caller) to a program file and to a stream, checks
// both against `c` and that each loads `saved` back; `prog` reads the object's program.
template <class Params, class Interface, class Program, class Read>
void ExpectProgramFileAndStream(Params& params, Interface* d, const ProgramFormat& format,
                                const Program& saved, const ProgramFileCase& c, Read prog) {
    const std::string path = TempProgramPath(c.stem);
    ASSERT_EQ(d->SaveProgramFile(path.c_str()), S_OK);
    const std::vector<unsigned char> file = FileBytes(path.c_str());
    ASSERT_EQ(file.size(), c.fileBytes);
    EXPECT_EQ(memcmp(file.data() + 16, c.fourCc, 4), 0);
    EXPECT_EQ(file[24] << 24 | file[25] << 16 | file[26] << 8 | file[27], c.paramCount);
    ASSERT_EQ(params.LoadFactoryProgram(c.presetBeforeFile), S_OK);
    ASSERT_EQ(d->LoadProgramFile(path.c_str()), S_OK);
    Program loaded = prog();
    EXPECT_EQ(memcmp(&saved, &loaded, sizeof saved), 0);
    DeleteFileA(path.c_str());

    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ASSERT_EQ(PersistSave(format, params.programTarget(), stream, TRUE), S_OK);
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, c.streamBytes);
    ASSERT_EQ(params.LoadFactoryProgram(c.presetBeforeStream), S_OK);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(PersistLoad(format, params.programTarget(), stream), S_OK);
    loaded = prog();
    EXPECT_EQ(memcmp(&saved, &loaded, sizeof saved), 0);
    stream->Release();
}

// The frames a prepared-by-this-call object plays after the end of a stream from `in` to `out`: 300
// frames of 0.5, then tail calls of 512 frames until one ends the tail, whose count must be
// `expected`, and a last call that plays nothing; twice, as a flush and a second end of stream ring
// again. `inTail()` runs after the second tail call of the second round, `restore()` after each
// round; `label` names the case in the messages.
template <class Params, class InTail, class Restore>
void ExpectTailAfterEnd(Params& params, const WAVEFORMATEX& in, const WAVEFORMATEX& out, long long expected,
                        const std::string& label, InTail inTail, Restore restore) {
    params.SetWaveFormat(&in, 0);
    params.SetWaveFormat(&out, 1);
    ASSERT_EQ(params.PrepareDsp(&in, &out), S_OK) << label;
    std::vector<float> input(300, 0.5f), output(600 * 2);
    for (int round = 0; round < 2; ++round) {
        // An input block (after a flush: a new discontinuity), then the tail.
        int inFrames = 300, outFrames = 300;
        ASSERT_EQ(params.Process(0, input.data(), &inFrames, output.data(), &outFrames), 0) << label;
        long long total = 0;
        int result = 0;
        for (int calls = 0; calls < 100000 && result != 1; ++calls) {
            int room = 512;
            result = params.Process(2, nullptr, nullptr, output.data(), &room);
            ASSERT_GE(result, 0) << label;
            total += room;
            if (calls == 1 && round == 1) inTail();
        }
        EXPECT_EQ(total, expected) << label << " end " << round;
        int room = 512;
        EXPECT_EQ(params.Process(2, nullptr, nullptr, output.data(), &room), S_FALSE) << label;
        EXPECT_EQ(room, 0) << label << ": a tail call after the end";
        restore();
    }
    params.ReleaseDsp();
}

} // namespace paramtest
