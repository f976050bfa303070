// The vocoder's two pages: the children against the layout with
// "AdditionalLabels" off and on (value labels below, caption labels above), and the notifications
// that reach the parameters and come back through the refresh: the carrier frequency fader, the
// shape row (clamped rows re-selected), a typed band level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help.h"
#include "page_test_support.h"
#include "vocoder_page.h"
#include "vocoder_params.h"

using namespace pagetest;

namespace {

std::vector<HelpRecord>& g_help = RecordedHelp();

using RecordingVocoderParams = RecordingEffect<VocoderParams, IVocoderParams, 0>;

class VocoderPageTest : public ::testing::Test {
protected:
    OkMessageBoxes boxes;
    RecordedHelpRequests help;
    RecordingVocoderParams params;
};

constexpr int kLabel = 15;

std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

void ExpectRect(HWND window, int left, int top, int right, int bottom) {
    const RECT r = ChildRect(window);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

} // namespace

TEST_F(VocoderPageTest, ChildrenFollowTheLayoutWithAndWithoutLabels) {
    ShowMeterSetting meter(-1);
    for (int labels : {0, 1}) {
        AdditionalLabelsSetting additional(labels);
        for (int pageNumber : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "page " << pageNumber << ", labels " << labels);
            OpenPage page(pageNumber, params.privateInterface());
            EffectPage* p = page.object();
            const EditorLayout& layout = pageNumber == 1 ? kVocoderPage1Layout : kVocoderPage2Layout;
            ASSERT_EQ(layout.rowCount, pageNumber == 1 ? 8 : 11);
            size_t expected = 3; // the meter row
            for (int i = 0; i < layout.rowCount; ++i) {
                const ControlLayout& r = layout.rows[i];
                SCOPED_TRACE(r.id);
                const int left = r.left + kMeterColumnWidth, right = r.right + kMeterColumnWidth;
                const bool mnemonic = r.id == -1;
                expected += mnemonic || !labels ? 1 : (r.caption[0] ? 3 : 2);
                if (mnemonic) continue;
                HWND control = p->control(r.id);
                ASSERT_TRUE(control);
                EXPECT_EQ(ClassName(control), r.windowClass);
                if (!labels) {
                    ExpectRect(control, left, r.top, right, r.bottom);
                    EXPECT_EQ(WindowText(control), r.caption);
                    EXPECT_EQ(p->valueLabel(r.id), nullptr);
                } else {
                    // A fader gives the labels 15 pixels at each end; the shape row keeps its
                    // three 24-pixel rows (its 16-pixel caption moves to the caption label) and
                    // the value label goes below them.
                    const bool buttonRow = r.id == kIdcCarrierShape;
                    const int bottom = buttonRow ? r.bottom - 16 + kLabel : r.bottom - kLabel;
                    ExpectRect(control, left, r.top + kLabel, right, bottom);
                    HWND label = p->valueLabel(r.id);
                    ASSERT_TRUE(label);
                    EXPECT_EQ(GetDlgCtrlID(label), r.id + 1000);
                    ExpectRect(label, left, bottom, right, bottom + kLabel);
                    if (buttonRow)
                        EXPECT_GE(ChildRect(control).bottom - ChildRect(control).top,
                                  24 * SendMessageW(control, BRM_GETCOUNT, 0, 0))
                            << "every row of the shape row shows whole";
                }
            }
            const std::vector<HWND> children = Children(page.window());
            EXPECT_EQ(children.size(), expected);
            // The gain fader's caption is empty: no caption label, only the mnemonic "&Gain:".
            for (HWND child : children)
                EXPECT_NE(WindowText(child), L":");
            EXPECT_TRUE(p->control(IDC_METER));
            if (pageNumber == 1) {
                HWND shape = p->control(kIdcCarrierShape);
                ASSERT_EQ(SendMessageW(shape, BRM_GETCOUNT, 0, 0), 3);
                EXPECT_EQ(SendMessageW(shape, BRM_GETSELECTION, 0, 0), 1) << "the factory program's triangle";
            }
        }
    }
}

TEST_F(VocoderPageTest, NotificationsReachTheParametersAndComeBack) {
    ShowMeterSetting meter(-1);
    AdditionalLabelsSetting additional(1);
    IVocoderParams* v = params.face();
    {
        OpenPage page(1, params.privateInterface());
        EffectPage* p = page.object();
        // The gain's label shows its text with the unit.
        EXPECT_EQ(WindowText(p->valueLabel(kIdcGain)), L"0.0 dB");
        // "Frequenz" at its top: 800 Hz in the fader and in the label below it.
        page.notify(kIdcCarrierFrequency, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(1.0f)));
        float f = 0;
        v->GetCarrierFrequency(&f);
        EXPECT_EQ(f, 1.0f);
        EXPECT_EQ(FaderText(p->control(kIdcCarrierFrequency), 0), L"800");
        EXPECT_EQ(WindowText(p->valueLabel(kIdcCarrierFrequency)), L"800 Hz");
        // A typed level and a typed text without a number.
        page.notify(kIdcDryLevel, FDN_TEXT0, reinterpret_cast<WPARAM>(L"25"));
        EXPECT_EQ(WindowText(p->valueLabel(kIdcDryLevel)), L"25.0 %");
        page.notify(kIdcDryLevel, FDN_TEXT0, reinterpret_cast<WPARAM>(L"loud"));
        EXPECT_EQ(FaderText(p->control(kIdcDryLevel), 0), L"25.0");
        // The shape row: row 2 is "Rect"; a row the setter clamps shows the clamped row.
        HWND shape = p->control(kIdcCarrierShape);
        struct Case {
            int row, stored;
        } cases[] = {{2, 2}, {0, 0}, {5, 2}};
        for (const Case& c : cases) {
            page.notify(kIdcCarrierShape, BRN_SELECT, c.row);
            int s = -1;
            v->GetCarrierShape(&s);
            EXPECT_EQ(s, c.stored) << c.row;
            EXPECT_EQ(SendMessageW(shape, BRM_GETSELECTION, 0, 0), c.stored) << c.row;
            EXPECT_EQ(WindowText(p->valueLabel(kIdcCarrierShape)), kVocoderShapeRows[c.stored]) << c.row;
        }
    }
    {
        OpenPage page(2, params.privateInterface());
        EffectPage* p = page.object();
        // A typed 50 on band 5's fader: 0.5, shown as "50.0" without a unit.
        page.notify(kIdcBand0 + 5, FDN_TEXT0, reinterpret_cast<WPARAM>(L"50"));
        float b = 0;
        v->GetBandLevel(&b, 5);
        EXPECT_EQ(b, 0.5f);
        EXPECT_EQ(FaderText(p->control(kIdcBand0 + 5), 0), L"50.0");
        EXPECT_EQ(WindowText(p->valueLabel(kIdcBand0 + 5)), L"50.0");
        // The other bands stay; a change from elsewhere reaches its fader with the next refresh.
        v->GetBandLevel(&b, 4);
        EXPECT_EQ(b, 1.0f);
        v->SetBandLevel(0.25f, 10);
        params.NotifyEditors(0);
        Pump();
        EXPECT_EQ(FaderText(p->control(kIdcBand0 + 10), 0), L"25.0");
        EXPECT_EQ(FaderValue(p->control(kIdcBand0 + 10), 0), 0.25f);
    }
}

TEST_F(VocoderPageTest, HelpOpensThePlugInsContextFromBothPages) {
    HelpFolder folder(L"C:\\help\\", L"Software\\pernitode\\AmbrotLine");
    for (int pageNumber : {1, 2}) {
        SCOPED_TRACE(pageNumber);
        g_help.clear();
        OpenPage page(pageNumber, params.privateInterface());
        page.send(WM_COMMAND, MAKEWPARAM(IDM_HELP, 1), 0);
        ASSERT_EQ(g_help.size(), 1u);
        EXPECT_EQ(g_help[0].command, static_cast<UINT>(HELP_CONTEXT));
        EXPECT_EQ(g_help[0].data, static_cast<ULONG_PTR>(100));
        EXPECT_EQ(g_help[0].path, L"C:\\help\\AmbrLine.HLP");
    }
}
