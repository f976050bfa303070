// Shared pieces of the file, persistence and program-list tests: a delay-like program target that
// clamps like the setters, a message-box recorder, and an independent writer of the byte layouts.
#pragma once

#include <windows.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/program_format.h"
#include "files/program_target.h"
#include "params/message_box.h"

constexpr int kWords = 17;
// 17 words of 4 bytes each make the 68-byte program.
constexpr uint32_t kProgramBytes = 4 * kWords;
// A made-up IID for the tests' plug-in.
constexpr GUID kTestIid = {0xE4EF47A3, 0xE5D0, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};

// The plug-in id, the program size and the IID match the defaults that FxpFields and PersistImage
// write, so unmodified images are accepted.
inline ProgramFormat DelayLikeFormat() {
    return {FourCharWord("ZDly"), kProgramBytes, 18, kTestIid};
}

struct Program {
    uint32_t words[kWords];
    // Compares bit patterns, so two identical NaN words are equal while 0.0 and -0.0 are not.
    bool operator==(const Program& o) const { return memcmp(words, o.words, sizeof words) == 0; }
};

// memcpy reinterprets the bits without breaking the aliasing rules.
inline uint32_t FloatBits(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}
inline float BitsFloat(uint32_t u) {
    float f;
    memcpy(&f, &u, 4);
    return f;
}

// Words 0..13 continuous (0..1), 14 a switch, 15 a choice of 3, 16 a tempo 20..300.
inline Program MakeProgram(float base) {
    // For example, base 0.25 gives words 0 to 13 the values 0.25 up to 0.38.
    Program p{};
    for (int i = 0; i < 14; ++i)
        p.words[i] = FloatBits(base + 0.01f * i);
    p.words[14] = 1;
    p.words[15] = 2;
    p.words[16] = FloatBits(120.0f);
    return p;
}

// An in-memory ProgramTarget with two slots, counters of applies and notifications, and the four
// factory programs that the list tests walk.
class TestTarget final : public ProgramTarget {
public:
    Program slots[2] = {MakeProgram(0.1f), MakeProgram(0.5f)};
    int current = 0;
    bool dirty = false;
    int applies = 0;
    int notifications = 0;
    std::vector<Program> applied; // sources exactly as they reached applyProgram
    std::vector<std::string> names = {"(Default)", "Slapback", "Tempo Delay", "Echos"};
    std::vector<Program> presets = {MakeProgram(0.0f), MakeProgram(0.2f), MakeProgram(0.3f),
                                    MakeProgram(0.4f)};

    // The tests expect program-file saves to take the current slot and persisted saves to take
    // slot A.
    void copyCurrentProgram(void* dest) override { memcpy(dest, &slots[current], kProgramBytes); }
    void copySlotA(void* dest) override { memcpy(dest, &slots[0], kProgramBytes); }
    // Records the source unclamped, then clamps each field the way the setters do, stores the
    // result in the current slot and marks it dirty; NaN fails both v >= 0 and tempo >= 20, so it
    // falls to the lower bound.
    HRESULT applyProgram(const void* source) override {
        Program p;
        memcpy(&p, source, kProgramBytes);
        applied.push_back(p);
        ++applies;
        for (int i = 0; i < 14; ++i) {
            const float v = BitsFloat(p.words[i]);
            p.words[i] = FloatBits(v >= 0.0f ? (v > 1.0f ? 1.0f : v) : 0.0f);
        }
        p.words[14] = p.words[14] != 0 ? 1 : 0;
        // Reading word 15 as signed turns 0xFFFFFFFF into -1, which clamps to 0 rather than to 2.
        const int32_t choice = static_cast<int32_t>(p.words[15]);
        p.words[15] = static_cast<uint32_t>(choice < 0 ? 0 : (choice > 2 ? 2 : choice));
        const float tempo = BitsFloat(p.words[16]);
        p.words[16] = FloatBits(tempo >= 20.0f ? (tempo > 300.0f ? 300.0f : tempo) : 20.0f);
        slots[current] = p;
        dirty = true;
        return S_OK;
    }
    void notifyEditors() override { ++notifications; }
    bool isDirty() override { return dirty; }
    void clearDirty() override { dirty = false; }
    int factoryProgramCount() override { return static_cast<int>(presets.size()); }
    const char* factoryProgramName(int index) override { return names[index].c_str(); }
    const void* factoryProgram(int index) override { return &presets[index]; }
};

// Records message boxes instead of showing them.
struct Box {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT style;
};
// A function-local static, so every test shares one list, and tests clear it before they count
// boxes.
inline std::vector<Box>& RecordedBoxes() {
    static std::vector<Box> boxes;
    return boxes;
}
// Null texts are stored as empty strings, and IDOK is returned as if the user had confirmed.
inline int RecordBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
    RecordedBoxes().push_back({owner, text ? text : L"", caption ? caption : L"", style});
    return IDOK;
}
class BoxRecorder {
public:
    // Installs RecordBox and keeps the previous handler so the destructor can restore it.
    BoxRecorder() : m_previous(SetMessageBoxHandler(&RecordBox)) { RecordedBoxes().clear(); }
    ~BoxRecorder() { SetMessageBoxHandler(m_previous); }

private:
    MessageBoxHandler m_previous;
};

// Byte writer independent of the code under test: fields appended one by one.
class Bytes {
public:
    std::vector<uint8_t> data;
    // Writes the most significant byte first; le32 writes the same value least significant byte
    // first.
    Bytes& be32(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            data.push_back(uint8_t(v >> shift));
        return *this;
    }
    Bytes& le32(uint32_t v) {
        for (int shift = 0; shift <= 24; shift += 8)
            data.push_back(uint8_t(v >> shift));
        return *this;
    }
    // Writes exactly field bytes: the text, cut to the field's length or padded with zeros.
    Bytes& chars(const char* text, size_t field) {
        const size_t n = strlen(text);
        for (size_t i = 0; i < field; ++i)
            data.push_back(i < n ? uint8_t(text[i]) : 0);
        return *this;
    }
    Bytes& raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
};

struct FxpFields {
    const char* chunkMagic = "CcnK";
    uint32_t byteSize = 0;
    const char* formatMagic = "FPCh";
    uint32_t formatVersion = 1;
    const char* pluginId = "ZDly";
    uint32_t pluginVersion = 1;
    uint32_t paramCount = 18;
    // 96 = the 4-byte chunk version + the 68-byte program + the 24-byte name.
    uint32_t chunkSize = kProgramBytes + 28;
    uint32_t chunkVersion = 1;
};

// Packs the first character into the top byte, so be32(Id("ZDly")) writes 'Z', 'D', 'l', 'y' in
// that order.
inline uint32_t Id(const char* four) {
    return uint32_t(uint8_t(four[0])) << 24 | uint32_t(uint8_t(four[1])) << 16 |
           uint32_t(uint8_t(four[2])) << 8 | uint32_t(uint8_t(four[3]));
}

// The effect-program file as its table lays it out: big-endian header words, the name as
// characters, then the chunk: little-endian version, the raw program, 24 bytes of the name.
inline std::vector<uint8_t> FxpImage(const Program& program, const FxpFields& f = {}) {
    Bytes b;
    b.be32(Id(f.chunkMagic)).be32(f.byteSize).be32(Id(f.formatMagic)).be32(f.formatVersion);
    b.be32(Id(f.pluginId)).be32(f.pluginVersion).be32(f.paramCount);
    b.chars("DirectX export", 28).be32(f.chunkSize);
    b.le32(f.chunkVersion).raw(program.words, kProgramBytes).chars("DirectX export", 24);
    return b.data;
}

// The persisted state: little-endian size, the GUID in memory order, version, program.
inline std::vector<uint8_t> PersistImage(const Program& program, uint32_t size = 24 + kProgramBytes,
                                         const GUID& iid = kTestIid, uint32_t version = 1) {
    // Data1, Data2 and Data3 go little-endian and Data4 as its eight raw bytes, which is the
    // GUID's in-memory layout on the platform; the default size is 24 + 68 = 92.
    Bytes b;
    b.le32(size).le32(iid.Data1);
    b.data.push_back(uint8_t(iid.Data2));
    b.data.push_back(uint8_t(iid.Data2 >> 8));
    b.data.push_back(uint8_t(iid.Data3));
    b.data.push_back(uint8_t(iid.Data3 >> 8));
    b.raw(iid.Data4, 8).le32(version).raw(program.words, kProgramBytes);
    return b.data;
}
