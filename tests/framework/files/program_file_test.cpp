// Effect-program files: the saved bytes against the file layout, round trips, and loads of good,
// foreign, hostile and truncated files (refused ones leave the target untouched and tell the user).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "files/program_file.h"
#include "test_support.h"

namespace {

// Gives each test its own temporary folder named after the process id and the test, and in
// TearDown deletes every file handed out through path() along with the folder.
class ProgramFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
        m_dir = std::string(temp) + "zeph_fxp_" + std::to_string(GetCurrentProcessId()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A folder left behind by an earlier run with the same process id is reused instead of
        // failing the test.
        ASSERT_TRUE(CreateDirectoryA(m_dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override {
        for (const std::string& f : m_files) {
            // The read-only attribute is cleared first, because DeleteFileA fails on read-only
            // files.
            SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(f.c_str());
        }
        RemoveDirectoryA(m_dir.c_str());
    }
    // Registers the file for deletion in TearDown; asking twice for the same name registers it
    // twice.
    std::string path(const char* name) {
        m_files.push_back(m_dir + "\\" + name);
        return m_files.back();
    }
    // Truncates any earlier content, so one name can be reused across all the cases of a loop.
    std::string write(const char* name, const std::vector<uint8_t>& bytes) {
        std::string p = path(name);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    static std::vector<uint8_t> read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool exists(const std::string& p) {
        return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    const ProgramFormat m_format = DelayLikeFormat();
    // Installed for the fixture's lifetime, so message boxes raised by the code under test go to
    // RecordedBoxes instead of the screen.
    BoxRecorder m_boxes;
    std::string m_dir;
    std::vector<std::string> m_files;
};

TEST_F(ProgramFileTest, SavedBytesFollowTheLayoutAndChangeNoFlag) {
    TestTarget target;
    target.current = 1; // the current slot is what gets saved
    const std::string p = path("saved.fxp");
    ASSERT_EQ(SaveProgramFile(m_format, target, p.c_str()), S_OK);
    EXPECT_EQ(read(p), FxpImage(target.slots[1]));
    // 156 bytes: 28 bytes of header words, a 28-byte name, the 4-byte chunk size, the 4-byte chunk
    // version, the 68-byte program and a 24-byte name.
    EXPECT_EQ(read(p).size(), 156u);
    // Saving must not clear the dirty flag, apply a program or show a box.
    EXPECT_FALSE(target.dirty);
    EXPECT_EQ(target.applies, 0);
    EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(ProgramFileTest, RoundTripLoadsIntoTheCurrentSlotAndNotifies) {
    TestTarget source;
    source.slots[0] = MakeProgram(0.33f);
    const std::string p = path("round.fxp");
    ASSERT_EQ(SaveProgramFile(m_format, source, p.c_str()), S_OK);

    TestTarget target;
    target.current = 1;
    ASSERT_EQ(LoadProgramFile(m_format, target, p.c_str()), S_OK);
    // The source saved its slot A because its current slot is 0, and the load puts that program
    // into the target's current slot B.
    EXPECT_EQ(target.slots[1], source.slots[0]);
    EXPECT_EQ(target.slots[0], TestTarget().slots[0]);
    EXPECT_EQ(target.notifications, 1);
    EXPECT_TRUE(target.dirty);
    EXPECT_TRUE(RecordedBoxes().empty());
}

struct LoadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    HRESULT expected;
    const wchar_t* message; // nullptr: accepted without a message
};

TEST_F(ProgramFileTest, LoadChecksMagicsIdAndVersionOnly) {
    const Program program = MakeProgram(0.7f);
    // Adds 100 extra bytes after the full image, which the loader must accept.
    std::vector<uint8_t> trailing = FxpImage(program);
    trailing.insert(trailing.end(), 100, 0xAB);
    std::vector<uint8_t> noTrailer = FxpImage(program);
    // Cuts the image to 64 + 68 = 132 bytes, which drops the trailing 24-byte name.
    noTrailer.resize(64 + kProgramBytes);

    FxpFields magic;
    magic.chunkMagic = "CcnJ";
    FxpFields formatMagic;
    formatMagic.formatMagic = "FxCk";
    FxpFields other;
    other.pluginId = "ZChr";
    FxpFields version2;
    version2.chunkVersion = 2;
    FxpFields loose; // fields the reader does not check
    loose.byteSize = 0;
    loose.paramCount = 999;
    loose.formatVersion = 7;
    loose.pluginVersion = 42;
    loose.chunkSize = 3;

    // Only the chunk magic, the format magic, the plug-in id and the chunk version decide refusal,
    // and each kind of refusal has its own message text.
    const LoadCase cases[] = {
        {"good", FxpImage(program), S_OK, nullptr},
        {"wrong chunk magic", FxpImage(program, magic), E_FAIL, kNotAProgramText},
        {"wrong format magic", FxpImage(program, formatMagic), E_FAIL, kNotAProgramText},
        {"another plug-in", FxpImage(program, other), E_FAIL, kOtherPluginText},
        {"chunk version 2", FxpImage(program, version2), E_FAIL, kWrongVersionText},
        {"size 0, 999 parameters", FxpImage(program, loose), S_OK, nullptr},
        {"bytes after the program", trailing, S_OK, nullptr},
        {"no name trailer", noTrailer, S_OK, nullptr},
    };
    for (const LoadCase& c : cases) {
        RecordedBoxes().clear();
        TestTarget target;
        // A fresh target serves as the reference for what an untouched slot A looks like.
        const TestTarget before;
        const std::string p = write("case.fxp", c.bytes);
        EXPECT_EQ(LoadProgramFile(m_format, target, p.c_str()), c.expected) << "case " << c.name;
        // A refusal must show exactly one error box with no owner window and must leave the target
        // unapplied and unnotified.
        if (c.message) {
            ASSERT_EQ(RecordedBoxes().size(), 1u) << "case " << c.name;
            EXPECT_EQ(RecordedBoxes()[0].text, c.message) << "case " << c.name;
            EXPECT_EQ(RecordedBoxes()[0].caption, L"Dateifehler") << "case " << c.name;
            EXPECT_EQ(RecordedBoxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR))
                << "case " << c.name;
            EXPECT_EQ(RecordedBoxes()[0].owner, nullptr) << "case " << c.name;
            EXPECT_EQ(target.applies, 0) << "case " << c.name;
            EXPECT_EQ(target.notifications, 0) << "case " << c.name;
            EXPECT_EQ(target.slots[0], before.slots[0]) << "case " << c.name;
        } else {
            EXPECT_TRUE(RecordedBoxes().empty()) << "case " << c.name;
            // Accepted files land in slot A because current stays 0, and since every value of the
            // program is in range, the clamping apply stores it unchanged.
            EXPECT_EQ(target.slots[0], program) << "case " << c.name;
            EXPECT_EQ(target.notifications, 1) << "case " << c.name;
        }
    }
}

TEST_F(ProgramFileTest, EveryTruncationIsRefusedAndLeavesTheSlotsAlone) {
    const std::vector<uint8_t> full = FxpImage(MakeProgram(0.9f));
    const size_t needed = 64 + kProgramBytes; // the name trailer after the program is not read
    // Each length from 0 to 131 lacks part of the header or of the program, so it is refused as
    // not a program, and both slots must stay as they were.
    for (size_t length = 0; length < needed; ++length) {
        RecordedBoxes().clear();
        TestTarget target;
        const TestTarget before;
        const std::string p = write("short.fxp", std::vector<uint8_t>(full.begin(), full.begin() + length));
        EXPECT_EQ(LoadProgramFile(m_format, target, p.c_str()), E_FAIL) << "case length " << length;
        ASSERT_EQ(RecordedBoxes().size(), 1u) << "case length " << length;
        EXPECT_EQ(RecordedBoxes()[0].text, kNotAProgramText) << "case length " << length;
        EXPECT_EQ(target.applies, 0) << "case length " << length;
        EXPECT_EQ(target.slots[0], before.slots[0]) << "case length " << length;
        EXPECT_EQ(target.slots[1], before.slots[1]) << "case length " << length;
    }
    // Lengths from 132 to 156 cut only into the name trailer, so each of them loads.
    for (size_t length = needed; length <= full.size(); ++length) {
        TestTarget target;
        const std::string p = write("short.fxp", std::vector<uint8_t>(full.begin(), full.begin() + length));
        EXPECT_EQ(LoadProgramFile(m_format, target, p.c_str()), S_OK) << "case length " << length;
    }
}

TEST_F(ProgramFileTest, HostileWordsReachTheSlotOnlyThroughTheClampingApply) {
    Program hostile = MakeProgram(0.0f);
    hostile.words[0] = FloatBits(std::numeric_limits<float>::quiet_NaN());
    hostile.words[1] = FloatBits(std::numeric_limits<float>::infinity());
    hostile.words[2] = FloatBits(-std::numeric_limits<float>::infinity());
    hostile.words[3] = 0xFFFFFFFFu; // a NaN pattern as a float, -1 as an integer
    hostile.words[14] = 0x7FFFFFFFu;
    hostile.words[15] = 0xFFFFFFFFu;
    hostile.words[16] = 0x7FFFFFFFu;
    const std::string p = write("hostile.fxp", FxpImage(hostile));

    // applyProgram clamps each word: NaN fails v >= 0 and becomes 0, +infinity becomes 1 and
    // -infinity becomes 0; word 14, being non-zero, becomes 1; word 15, read as -1, becomes 0;
    // word 16 is NaN, fails tempo >= 20 and becomes 20.
    TestTarget target;
    ASSERT_EQ(LoadProgramFile(m_format, target, p.c_str()), S_OK);
    ASSERT_EQ(target.applied.size(), 1u);
    EXPECT_EQ(target.applied[0], hostile); // the words as read, handed over once
    const Program& slot = target.slots[0];
    EXPECT_EQ(BitsFloat(slot.words[0]), 0.0f);
    EXPECT_EQ(BitsFloat(slot.words[1]), 1.0f);
    EXPECT_EQ(BitsFloat(slot.words[2]), 0.0f);
    EXPECT_EQ(BitsFloat(slot.words[3]), 0.0f);
    EXPECT_EQ(slot.words[14], 1u);
    EXPECT_EQ(slot.words[15], 0u);
    EXPECT_EQ(BitsFloat(slot.words[16]), 20.0f); // 0x7FFFFFFF is a NaN
}

// `file` (a load or a save) of `path` is refused and tells the user in one box of `text`.
void ExpectFileError(HRESULT (*file)(const ProgramFormat&, ProgramTarget&, const char*),
                     const ProgramFormat& format, TestTarget& target, const std::string& path,
                     const wchar_t* text, const char* name) {
    // Clears earlier boxes so that the count covers only this call.
    RecordedBoxes().clear();
    // Both load and save report failures to open or create the file as E_ACCESSDENIED.
    EXPECT_EQ(file(format, target, path.c_str()), E_ACCESSDENIED) << "case " << name;
    ASSERT_EQ(RecordedBoxes().size(), 1u) << "case " << name;
    EXPECT_EQ(RecordedBoxes()[0].text, text) << "case " << name;
    EXPECT_EQ(RecordedBoxes()[0].caption, L"Dateifehler") << "case " << name;
}

TEST_F(ProgramFileTest, OpenFailuresTellTheUser) {
    const std::string missing = m_dir + "\\does-not-exist.fxp";
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {{"missing file", missing}, {"a folder", m_dir}, {"a device", "\\\\.\\NUL"}};
    for (const Case& c : cases) {
        TestTarget target;
        ExpectFileError(LoadProgramFile, m_format, target, c.path, L"Konnte Datei nicht \u00f6ffnen", c.name);
        // A failed open must not apply anything.
        EXPECT_EQ(target.applies, 0) << "case " << c.name;
    }
}

TEST_F(ProgramFileTest, SaveFailuresLeaveNoFileAndTellTheUser) {
    // A file another program holds open without sharing (the platform's read-only attribute does
    // not stop an administrator, so it is no test here).
    const std::string inUse = path("in-use.fxp");
    { std::ofstream(inUse) << "keep"; }
    // Share mode 0 makes the handle exclusive, so the save cannot open the file while holder stays
    // open.
    HANDLE holder = CreateFileA(inUse.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const std::string inMissingFolder = m_dir + "\\no-such-folder\\x.fxp";
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {{"missing folder", inMissingFolder}, {"file in use", inUse}, {"a folder", m_dir}};
    for (const Case& c : cases) {
        TestTarget target;
        ExpectFileError(SaveProgramFile, m_format, target, c.path, L"Konnte Datei nicht anlegen", c.name);
    }
    // Closed before the checks so that read() can open the file again.
    CloseHandle(holder);
    // The failed saves must not create the missing folder or its file, and must leave the held
    // file's four bytes intact.
    EXPECT_FALSE(exists(inMissingFolder));
    EXPECT_EQ(read(inUse), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

} // namespace
