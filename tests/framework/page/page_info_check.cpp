// The page information of the plug-in compiled into this program (one program per built plug-in),
// with "ShowMeter" on, missing and off: each page is as wide as its layout's client area, and the
// framework's meter column wider where the plug-in has the framework meter row and the setting (or,
// missing, the plug-in's default) shows it; the title is the plug-in's name on page 1 and its
// second title on page 2; the help context is the descriptor's help base plus the page's index.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect_page.h"
#include "effect_params.h"
#include "page_test_support.h"
#include "plugin_entry.h"

using namespace pagetest;

TEST(PageInfoCheck, SizeTitleAndContextFollowTheMeterRow) {
    const PluginDescriptor& plugin = PluginConstants();
    std::unique_ptr<EffectParams> params(CreateEffectParams());
    ASSERT_TRUE(params);
    const struct {
        const char* name;
        int showMeter;
        bool shown;
    } settings[] = {
        {"meter on", 1, true},
        {"meter missing", -1, plugin.showMeterDefault},
        {"meter off", 0, false},
    };
    for (int pageNumber = 1; pageNumber <= plugin.pageCount; ++pageNumber) {
        HRESULT hr = E_FAIL;
        IUnknown* inner = CreateEffectPage(pageNumber, nullptr, &hr);
        ASSERT_TRUE(inner) << "case page " << pageNumber;
        IPropertyPage* pp = nullptr;
        ASSERT_EQ(inner->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&pp)), S_OK);
        const RECT client =
            static_cast<EffectPage*>(static_cast<CBasePropertyPage*>(pp))->sourceLayout().frame->clientRect;
        pp->Release();
        for (const auto& s : settings) {
            const bool column = plugin.meter == MeterKind::ShowMeter && s.shown;
            const std::string name = std::string(s.name) + ", page " + std::to_string(pageNumber);
            const PageInfoCase c = {name.c_str(),
                                    s.showMeter,
                                    pageNumber,
                                    client.right + (column ? kMeterColumnWidth : 0),
                                    pageNumber == 1 ? plugin.name : plugin.page2Title,
                                    static_cast<DWORD>(plugin.helpBase + pageNumber - 1)};
            ExpectPageInfo(params->privateInterface(), c);
        }
    }
}
