// The delay's page information: its size with and without the meter column, its titles and help
// contexts.
#include <gtest/gtest.h>

#include "delay_page_support.h"

using namespace pagetest;

TEST(DelayPageInfo, SizeTitleAndContextFollowTheMeterRow) {
    RecordingDelayParams params;
    struct Case {
        const char* name;
        int showMeter;
        int page;
        LONG cx;
        const wchar_t* title;
        DWORD context;
    } cases[] = {
        {"meter on, page 1", 1, 1, 582, L"ZephDelay", 400},
        {"meter missing, page 2", -1, 2, 582, L"RavarErodi", 401},
        {"meter off, page 1", 0, 1, 520, L"ZephDelay", 400},
        {"meter off, page 2", 0, 2, 520, L"RavarErodi", 401},
    };
    for (const Case& c : cases) {
        ShowMeterSetting meter(c.showMeter);
        OpenPage page(c.page, params.privateInterface(), false);
        ASSERT_TRUE(page.page()) << "case " << c.name;
        PROPPAGEINFO info{};
        ASSERT_EQ(page.page()->GetPageInfo(&info), S_OK) << "case " << c.name;
        EXPECT_EQ(info.size.cx, c.cx) << "case " << c.name;
        EXPECT_EQ(info.size.cy, 284) << "case " << c.name;
        EXPECT_STREQ(info.pszTitle, c.title) << "case " << c.name;
        EXPECT_EQ(info.dwHelpContext, c.context) << "case " << c.name;
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszHelpFile);
    }
}
