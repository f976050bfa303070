// The editor pages of the plug-in compiled into this program (one program per built plug-in), as
// data: each page's layout, with the meter column and without, and its binding table. Control
// ids are unique, every control lies inside the client area and apart from every other unless
// the layout allows the two to overlap, every fader set-up row and every binding row names a
// control of the page, and every label row that marks a mnemonic comes just before its control.
#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>

#include "effect_page.h"
#include "page_binding.h"
#include "plugin_entry.h"

namespace {

// Labels without an id (-1) may repeat.
constexpr int kNoId = -1;

bool overlapAllowed(const EditorLayout& layout, int a, int b) {
    for (int i = 0; layout.overlaps && i < layout.overlapCount; ++i) {
        const ControlOverlap& o = layout.overlaps[i];
        if ((o.first == a && o.second == b) || (o.first == b && o.second == a)) return true;
    }
    return false;
}

std::string name(int id) {
    return std::to_string(id);
}

void checkRows(const EditorLayout& layout, PageLayout& copy, const std::string& page) {
    const RECT client = copy.frame()->clientRect;
    const std::vector<ControlLayout>& rows = copy.rows();
    std::set<int> ids;
    for (const ControlLayout& r : rows) {
        const std::string row = page + " control " + name(r.id);
        if (r.id != kNoId) {
            EXPECT_TRUE(ids.insert(r.id).second) << "case " << row << ": id used twice";
        }
        EXPECT_LT(r.left, r.right) << "case " << row;
        EXPECT_LT(r.top, r.bottom) << "case " << row;
        EXPECT_GE(r.left, client.left) << "case " << row;
        EXPECT_GE(r.top, client.top) << "case " << row;
        EXPECT_LE(r.right, client.right) << "case " << row;
        EXPECT_LE(r.bottom, client.bottom) << "case " << row;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j) {
            const ControlLayout& a = rows[i];
            const ControlLayout& b = rows[j];
            const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            if (overlap) {
                EXPECT_TRUE(overlapAllowed(layout, a.id, b.id))
                    << "case " << page << ": controls " << a.id << " and " << b.id << " overlap";
            }
        }
}

bool marksALetter(const wchar_t* caption) {
    for (const wchar_t* c = caption; c && *c; ++c) {
        if (*c != L'&') continue;
        if (c[1] != L'&') return c[1] != 0;
        ++c;
    }
    return false;
}

// Alt+letter takes the focus to a control whose caption marks the letter, or to the control right
// after a label row that marks it: such a label comes just before the control it names.
void checkMnemonics(const std::vector<ControlLayout>& rows, const std::string& page) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (wcscmp(rows[i].windowClass, L"STATIC") != 0 || !marksALetter(rows[i].caption)) continue;
        const bool named = i + 1 < rows.size() && wcscmp(rows[i + 1].windowClass, L"STATIC") != 0 &&
                           wcscmp(rows[i + 1].windowClass, ZEPHCTRL_LABEL) != 0;
        EXPECT_TRUE(named) << "case " << page << ": the label row " << i << " names no control after it";
    }
}

} // namespace

TEST(EditorLayoutCheck, EveryPageOfThePlugIn) {
    const PluginDescriptor& plugin = PluginConstants();
    ASSERT_GE(plugin.pageCount, 1);
    for (int pageNumber = 1; pageNumber <= plugin.pageCount; ++pageNumber) {
        char utf8[64] = {};
        WideCharToMultiByte(CP_UTF8, 0, plugin.name, -1, utf8, sizeof(utf8), nullptr, nullptr);
        const std::string page = std::string(utf8) + " page " + name(pageNumber);
        HRESULT hr = E_FAIL;
        IUnknown* inner = CreateEffectPage(pageNumber, nullptr, &hr);
        ASSERT_TRUE(inner) << "case " << page;
        IPropertyPage* pp = nullptr;
        ASSERT_EQ(inner->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&pp)), S_OK)
            << "case " << page;
        const EffectPage* object = static_cast<EffectPage*>(static_cast<CBasePropertyPage*>(pp));
        const EditorLayout& layout = object->sourceLayout();
        ASSERT_TRUE(layout.frame) << "case " << page;

        for (bool meterColumn : {false, true}) {
            if (meterColumn && plugin.meter != MeterKind::ShowMeter) continue;
            PageLayout copy;
            copy.build(layout, meterColumn, plugin.registryName());
            checkRows(layout, copy, page + (meterColumn ? " with the meter column" : ""));
            checkMnemonics(copy.rows(), page);
        }

        PageLayout copy;
        copy.build(layout, false, plugin.registryName());
        for (int i = 0; layout.faders && i < layout.faderCount; ++i) {
            const ControlLayout* r = copy.row(layout.faders[i].id);
            ASSERT_TRUE(r) << "case " << page << " fader set-up " << layout.faders[i].id;
            EXPECT_EQ(wcscmp(r->windowClass, ZEPHCTRL_FADER), 0)
                << "case " << page << " fader set-up " << r->id;
        }
        std::set<int> bound;
        if (const PageBindings* bindings = object->bindings()) {
            for (int i = 0; i < bindings->rowCount(); ++i) {
                const int id = bindings->rowId(i);
                EXPECT_TRUE(copy.row(id)) << "case " << page << " binding row " << id << ": no such control";
                EXPECT_TRUE(bound.insert(id).second) << "case " << page << " binding row " << id << " twice";
            }
        }
        pp->Release();
    }
}
