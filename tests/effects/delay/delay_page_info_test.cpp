// The delay's page information: its size with and without the meter column, its titles and help
// contexts.
#include <gtest/gtest.h>

#include "delay_page_support.h"

using namespace pagetest;

TEST(DelayPageInfo, SizeTitleAndContextFollowTheMeterRow) {
    RecordingDelayParams params;
    const PageInfoCase cases[] = {
        {"meter on, page 1", 1, 1, 582, L"ZephDelay", 400},
        {"meter missing, page 2", -1, 2, 582, L"RavarErodi", 401},
        {"meter off, page 1", 0, 1, 520, L"ZephDelay", 400},
        {"meter off, page 2", 0, 2, 520, L"RavarErodi", 401},
    };
    for (const PageInfoCase& c : cases)
        ExpectPageInfo(params.privateInterface(), c);
}
