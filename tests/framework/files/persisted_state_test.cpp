// The persisted filter state through a memory stream: exact bytes, slot A saved, loads into the
// current slot, refused headers and truncations, stream failures and the dirty flag.
#include <gtest/gtest.h>

#include "files/persisted_state.h"
#include "test_support.h"

namespace {

// Owns an in-memory IStream created with delete-on-release, so the destructor's Release also frees
// its memory; tests preload bytes into it or read back what a save wrote.
struct Stream {
    IStream* s = nullptr;
    Stream() { EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK); }
    // Preloads the bytes and then rewinds, so a load starts reading at the first byte rather than
    // at the end of what was just written.
    explicit Stream(const std::vector<uint8_t>& bytes) : Stream() {
        ULONG n = 0;
        EXPECT_EQ(s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n), S_OK);
        rewind();
    }
    ~Stream() { s->Release(); }
    void rewind() {
        LARGE_INTEGER zero{};
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    // Seeks by zero from the current position to report where the stream stands, which shows how
    // many bytes a load consumed.
    uint64_t position() {
        LARGE_INTEGER zero{};
        ULARGE_INTEGER pos{};
        s->Seek(zero, STREAM_SEEK_CUR, &pos);
        return pos.QuadPart;
    }
    // Sizes the buffer from the stream's total size, then rewinds and reads everything back, which
    // leaves the position at the end.
    std::vector<uint8_t> contents() {
        STATSTG st{};
        s->Stat(&st, STATFLAG_NONAME);
        std::vector<uint8_t> bytes(static_cast<size_t>(st.cbSize.QuadPart));
        rewind();
        ULONG n = 0;
        s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
        return bytes;
    }
};

const ProgramFormat kFormat = DelayLikeFormat();

// 92 bytes are a 24-byte header (4-byte size, 16-byte GUID, 4-byte version) plus the 68-byte
// program.
TEST(PersistedState, SizeMaxIsHeaderPlusProgram) {
    ULARGE_INTEGER size{};
    ASSERT_EQ(PersistGetSizeMax(kFormat, &size), S_OK);
    EXPECT_EQ(size.QuadPart, 92u);
    EXPECT_EQ(PersistGetSizeMax(kFormat, nullptr), E_POINTER);
}

// Slot B is made current to show that a save takes slot A regardless, unlike a load.
TEST(PersistedState, SaveWritesSlotAWhileBIsCurrent) {
    TestTarget target;
    target.current = 1;
    Stream stream;
    ASSERT_EQ(PersistSave(kFormat, target, stream.s, FALSE), S_OK);
    EXPECT_EQ(stream.contents(), PersistImage(target.slots[0]));
}

TEST(PersistedState, LoadGoesIntoTheCurrentSlotAndConsumesExactlyTheState) {
    const Program saved = MakeProgram(0.25f);
    std::vector<uint8_t> bytes = PersistImage(saved);
    bytes.insert(bytes.end(), {1, 2, 3, 4}); // the next filter's data in the host's stream
    Stream stream(bytes);
    TestTarget target;
    target.current = 1;
    ASSERT_EQ(PersistLoad(kFormat, target, stream.s), S_OK);
    EXPECT_EQ(target.slots[1], saved);
    // Slot A must keep its initial program, because only the current slot receives the load.
    EXPECT_EQ(target.slots[0], TestTarget().slots[0]);
    EXPECT_EQ(target.notifications, 1);
    EXPECT_TRUE(target.dirty);
    // 92 and not 96: the four trailing bytes stay unread for whoever reads the stream next.
    EXPECT_EQ(stream.position(), 92u);
}

TEST(PersistedState, ForeignOrTruncatedStateIsRefusedWithTheSlotUnchanged) {
    const Program saved = MakeProgram(0.6f);
    const GUID otherIid = {0x99B98042, 0xE515, 0x11D1, {0x8D, 0x01, 0x4B, 0x57, 0x41, 0x5A, 0x00, 0x00}};
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    // Each header case changes one field of an otherwise valid image, and the loop below adds
    // every proper prefix of a valid image, from 0 to 91 bytes.
    std::vector<Case> cases = {
        {"size 91", PersistImage(saved, 91)},
        {"size 0", PersistImage(saved, 0)},
        {"another interface id", PersistImage(saved, 92, otherIid)},
        {"version 2", PersistImage(saved, 92, kTestIid, 2)},
    };
    const std::vector<uint8_t> full = PersistImage(saved);
    for (size_t length = 0; length < full.size(); ++length)
        cases.push_back(
            {"length " + std::to_string(length), std::vector<uint8_t>(full.begin(), full.begin() + length)});

    for (const Case& c : cases) {
        Stream stream(c.bytes);
        TestTarget target;
        EXPECT_EQ(PersistLoad(kFormat, target, stream.s), E_FAIL) << "case " << c.name;
        EXPECT_EQ(target.applies, 0) << "case " << c.name;
        EXPECT_EQ(target.notifications, 0) << "case " << c.name;
        // Comparing against a fresh TestTarget's slot A proves that a refused load wrote nothing.
        EXPECT_EQ(target.slots[0], TestTarget().slots[0]) << "case " << c.name;
        EXPECT_FALSE(target.dirty) << "case " << c.name;
    }
}

// PersistIsDirty answers S_OK while dirty and S_FALSE once clean, and only a save with TRUE as its
// last argument clears the flag.
TEST(PersistedState, SaveClearsTheDirtyFlagOnlyWhenAsked) {
    TestTarget target;
    target.dirty = true;
    EXPECT_EQ(PersistIsDirty(target), S_OK);
    {
        Stream stream;
        ASSERT_EQ(PersistSave(kFormat, target, stream.s, FALSE), S_OK);
    }
    EXPECT_EQ(PersistIsDirty(target), S_OK);
    {
        Stream stream;
        ASSERT_EQ(PersistSave(kFormat, target, stream.s, TRUE), S_OK);
    }
    EXPECT_EQ(PersistIsDirty(target), S_FALSE);
}

// A stream whose every call fails with a given error (a full disk, a broken pipe).
class FailingStream final : public ISequentialStream {
public:
    // Every call reports the same stored error and zero bytes transferred.
    explicit FailingStream(HRESULT hr) : m_hr(hr) {}
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // AddRef and Release return a constant and free nothing, because the object lives on the
    // test's stack.
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Read(void*, ULONG, ULONG* n) override {
        if (n) *n = 0;
        return m_hr;
    }
    STDMETHODIMP Write(const void*, ULONG, ULONG* n) override {
        if (n) *n = 0;
        return m_hr;
    }

private:
    HRESULT m_hr;
};

TEST(PersistedState, StreamFailuresAreReturnedAndChangeNothing) {
    // Only Read and Write are called; the rest of IStream is never reached.
    FailingStream failing(STG_E_MEDIUMFULL);
    // IStream derives from ISequentialStream, so the first entries of its table are
    // QueryInterface, AddRef, Release, Read and Write, and calls to those land on this object.
    IStream* stream = reinterpret_cast<IStream*>(static_cast<ISequentialStream*>(&failing));
    TestTarget target;
    target.dirty = true;
    EXPECT_EQ(PersistSave(kFormat, target, stream, TRUE), STG_E_MEDIUMFULL);
    // A failed save must leave the dirty flag set, even though clearing was requested.
    EXPECT_TRUE(target.dirty);
    EXPECT_EQ(PersistLoad(kFormat, target, stream), STG_E_MEDIUMFULL);
    EXPECT_EQ(target.applies, 0);
    // Null streams are refused with E_POINTER in both directions.
    EXPECT_EQ(PersistLoad(kFormat, target, nullptr), E_POINTER);
    EXPECT_EQ(PersistSave(kFormat, target, nullptr, TRUE), E_POINTER);
}

} // namespace
