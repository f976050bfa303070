// The program list: count, names into buffers of any size, selection of every program.
#include <gtest/gtest.h>

#include "files/program_list.h"
#include "test_support.h"

namespace {

// Walks all four factory programs and switches the current slot between A and B, to check that a
// selection lands in whichever slot is current.
TEST(ProgramList, CountsNamesAndSelectsEveryFactoryProgram) {
    TestTarget target;
    int count = 0;
    ASSERT_EQ(ProgramListCount(target, &count), S_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(ProgramListCount(target, nullptr), E_POINTER);

    const wchar_t* names[] = {L"(Default)", L"Slapback", L"Tempo Delay", L"Echos"};
    for (int i = 0; i < count; ++i) {
        WCHAR name[64] = {};
        EXPECT_EQ(ProgramListName(target, i, name, 64), S_OK) << "case " << i;
        EXPECT_STREQ(name, names[i]) << "case " << i;
        target.current = i % 2;
        const int before = target.notifications;
        EXPECT_EQ(ProgramListLoad(target, i), S_OK) << "case " << i;
        // All the presets are in range, so the clamping apply stores them bit for bit.
        EXPECT_EQ(target.slots[i % 2], target.presets[i]) << "case " << i;
        EXPECT_EQ(target.notifications, before + 1)
            << "case " << i << ": a host's choice refreshes the editors";
    }
}

TEST(ProgramList, OutOfRangeIsRefusedAndChangesNothing) {
    TestTarget target;
    // Only the first character is set, and it must survive every refused call.
    WCHAR name[8] = {L'x'};
    // -1 and INT_MIN check the lower bound, and 4 is one past the last program.
    for (int index : {-1, 4, 1000, INT_MIN}) {
        EXPECT_EQ(ProgramListName(target, index, name, 8), E_INVALIDARG) << "case " << index;
        EXPECT_EQ(ProgramListLoad(target, index), E_INVALIDARG) << "case " << index;
    }
    EXPECT_EQ(name[0], L'x');
    EXPECT_EQ(target.applies, 0);
    EXPECT_EQ(target.notifications, 0);
}

TEST(ProgramList, NamesAreCutToTheBufferAndAlwaysTerminated) {
    TestTarget target;
    target.names[1] = std::string(64, 'n'); // fills the name field: no terminator inside it
    struct Case {
        int index;
        int length;
        HRESULT expected;
        const wchar_t* name;
    } cases[] = {
        {3, 5, S_OK, L"Echo"},         {3, 6, S_OK, L"Echos"},         {3, 1, S_OK, L""},
        {3, 0, E_INVALIDARG, nullptr}, {3, -4, E_INVALIDARG, nullptr}, {1, 65, S_OK, nullptr},
        {1, 10, S_OK, L"nnnnnnnnn"},
    };
    // Each buffer starts filled with '#', so any write past the given length shows up.
    for (const Case& c : cases) {
        WCHAR buffer[80];
        wmemset(buffer, L'#', 80);
        EXPECT_EQ(ProgramListName(target, c.index, buffer, c.length), c.expected)
            << "case " << c.index << "/" << c.length;
        if (c.expected != S_OK) {
            EXPECT_EQ(buffer[0], L'#') << "case " << c.index << "/" << c.length;
            continue;
        }
        // A null expected name means the full 64-character name, which fits into 65 characters
        // together with its terminator.
        if (c.name)
            EXPECT_STREQ(buffer, c.name) << "case " << c.index << "/" << c.length;
        else
            EXPECT_EQ(std::wstring(buffer), std::wstring(64, L'n')) << "case " << c.index << "/" << c.length;
        // buffer[length] is the first character outside the allowed buffer and must still be '#';
        // for example, length 5 with "Echos" holds "Echo" plus the terminator.
        EXPECT_EQ(buffer[c.length], L'#') << "case " << c.index << "/" << c.length; // nothing past the buffer
    }
    EXPECT_EQ(ProgramListName(target, 0, nullptr, 10), E_POINTER);
}

} // namespace
