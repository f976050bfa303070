// Plot, graph plot and frequency-response plot: marker positions and drag notifications from the
// plot's formulas, marker pictures, and curves against responses computed in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "control_test_parent.h"

using namespace ctrltest;

namespace {

const double kPi = 3.14159265358979323846;
// Cyan and teal are the enabled and disabled marker line colours checked below. Red is the curve
// and edge-handle colour.
constexpr COLORREF kCyan = RGB(0, 255, 255), kTeal = RGB(0, 128, 128), kRed = RGB(255, 0, 0);

// The plot rectangle from the plot's rules, with the text " -80 dB " measured in the control font.
struct Rect {
    int left, top, right, bottom;
    // x and y truncate toward the rectangle's left and bottom: r.x(0.25) with left 40 and width
    // 200 gives 90. xf and yf invert them without clamping, so a pixel past the right edge gives a
    // fraction above 1.
    int x(double p) const { return left + static_cast<int>((right - left) * p); }
    int y(double p) const { return bottom - static_cast<int>((bottom - top) * p); }
    float xf(int x) const { return static_cast<float>(double(x - left) / (right - left)); }
    float yf(int y) const { return static_cast<float>(double(bottom - y) / (bottom - top)); }
};
// With the text's width cx and height cy: left is cx and top is cy / 2. Right is width - cx with
// labels on the right, or width - cy / 2 otherwise. Bottom is height - cy - 3. These are the same
// shapes plotLayout gives for labels on both sides and on the left.
Rect plotRect(int width, int height, bool labelsRight) {
    HFONT font =
        CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE s;
    GetTextExtentPoint32W(dc, L" -80 dB ", 8, &s);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return Rect{static_cast<int>(s.cx), static_cast<int>(s.cy / 2),
                labelsRight ? width - static_cast<int>(s.cx) : width - static_cast<int>(s.cy / 2),
                height - static_cast<int>(s.cy) - 3};
}

// Kind, both positions and style are each set on marker i with the redraw flag clear.
void setMarker(HWND plot, int i, int kind, float pos, float pos2 = 0.0f, int style = 0) {
    SendMessageW(plot, PTM_SETMARKERKIND, i, kind);
    SendMessageW(plot, PTM_SETMARKERPOS, i, Bits(pos));
    SendMessageW(plot, PTM_SETMARKERPOS2, i, Bits(pos2));
    SendMessageW(plot, PTM_SETMARKERSTYLE, i, style);
}

// Rows of column x that hold `colour`: first and last, or false.
bool rowsOf(const Canvas& c, int x, COLORREF colour, int* first, int* last) {
    *first = -1;
    // The whole column is scanned from top to bottom. *last is written only when a match is found,
    // so callers read it only after a true result.
    for (int y = 0; y < c.height(); ++y)
        if (c.At(x, y) == colour) {
            if (*first < 0) *first = y;
            *last = y;
        }
    return *first >= 0;
}

// Cookbook (R. Bristow-Johnson) designs; magnitude evaluated with complex arithmetic.
struct Cookbook {
    double b0, b1, b2, a0, a1, a2;
    // Every coefficient is divided by a0 and the feedback pair is negated; this is the form
    // FPM_SETSECTION is given in these tests.
    ZephBiquadSection recursion() const { return {b0 / a0, b1 / a0, b2 / a0, -a1 / a0, -a2 / a0}; }
    double magnitude(double f, double fs) const {
        // z here is e^(-jω), so b0 + b1 z + b2 z^2 is the numerator in powers of z^-1. The
        // magnitude is the absolute value of the ratio at frequency f.
        const std::complex<double> z = std::polar(1.0, -2 * kPi * f / fs);
        return std::abs((b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z));
    }
};
Cookbook peaking(double fs, double f0, double q, double gainDb) {
    // A = 10^(gain / 40) and alpha = sin w / (2 q). At f0 the magnitude works out to A squared,
    // which is +12 dB for a gain of 12.
    const double A = std::pow(10.0, gainDb / 40), w = 2 * kPi * f0 / fs, al = std::sin(w) / (2 * q);
    return {1 + al * A, -2 * std::cos(w), 1 - al * A, 1 + al / A, -2 * std::cos(w), 1 - al / A};
}
Cookbook lowPass(double fs, double f0, double q) {
    // At 0 Hz the gain is 1: the numerator sum (1 - c)/2 + (1 - c) + (1 - c)/2 = 2(1 - c) equals
    // the denominator sum 1 + al - 2c + 1 - al.
    const double w = 2 * kPi * f0 / fs, al = std::sin(w) / (2 * q), c = std::cos(w);
    return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al};
}

void setSections(HWND plot, int curve, const ZephBiquadSection* s, int count) {
    // Section i goes to the curve named in wParam's high word, and the count is set afterwards.
    for (int i = 0; i < count; ++i)
        SendMessageW(plot, FPM_SETSECTION, MAKEWPARAM(i, curve), reinterpret_cast<LPARAM>(&s[i]));
    SendMessageW(plot, FPM_SETSECTIONCOUNT, curve, count);
}

} // namespace

TEST(Plot, DragsNotifyFractionsAndTheMarkerWaitsForItsParent) {
    TestParent parent;
    HWND plot = parent.Create(ZEPHCTRL_PLOT, L"", 0, 0, 300, 200);
    const Rect r = plotRect(300, 200, false);
    SendMessageW(plot, PTM_SETMARKERCOUNT, 0, 4);
    setMarker(plot, 0, PMK_VLINE_TOP, 0.25f);
    setMarker(plot, 1, PMK_TOP, 0.25f); // its handle lies on marker 0's
    setMarker(plot, 2, PMK_HLINE_FREE, 0.5f, 0.75f);
    setMarker(plot, 3, PMK_VLINE_FROM, 0.6f, 0.4f);

    // Press on the overlapping handles: the lower index is grabbed; drag past the right edge.
    Mouse(plot, WM_LBUTTONDOWN, r.x(0.25), r.top + 2, MK_LBUTTON);
    // Each move during the drag sends PTN_MARKERPOS. The release sends one more for its own point,
    // then PTN_MARKERDONE, which makes three notices.
    Mouse(plot, WM_MOUSEMOVE, r.right + 40, r.top + 10, MK_LBUTTON);
    Mouse(plot, WM_LBUTTONUP, r.right + 50, r.top + 10);
    ASSERT_EQ(parent.notices.size(), 3u);
    EXPECT_EQ(parent.notices[0].message, PTN_MARKERPOS);
    EXPECT_EQ(parent.notices[0].wParam, 0u);
    // The fraction is the pointer's own and is not held at 1.
    EXPECT_FLOAT_EQ(parent.notices[0].lFloat(), r.xf(r.right + 40));
    EXPECT_GT(parent.notices[0].lFloat(), 1.0f) << "case beyond the edge";
    EXPECT_EQ(parent.notices[1].message, PTN_MARKERPOS);
    EXPECT_FLOAT_EQ(parent.notices[1].lFloat(), r.xf(r.right + 50));
    EXPECT_EQ(parent.notices[2].message, PTN_MARKERDONE);
    EXPECT_EQ(parent.notices[2].wParam, 0u);
    // The plot only reports. The marker moves when the parent sets it, so it still reads 0.25.
    EXPECT_FLOAT_EQ(AsFloat(SendMessageW(plot, PTM_GETMARKERPOS, 0, 0)), 0.25f) << "case marker stays";

    // The free horizontal line: y then x; once the parent has made it kind 0, only y goes, and
    // the drag still ends with its notice.
    parent.Clear();
    // Marker 2's pos is its height and pos2 its x, so its handle is at (x(0.75), y(0.5)).
    Mouse(plot, WM_LBUTTONDOWN, r.x(0.75), r.y(0.5), MK_LBUTTON);
    Mouse(plot, WM_MOUSEMOVE, r.x(0.5), r.y(0.25), MK_LBUTTON);
    ASSERT_EQ(parent.notices.size(), 2u);
    EXPECT_EQ(parent.notices[0].message, PTN_MARKERPOS);
    EXPECT_FLOAT_EQ(parent.notices[0].lFloat(), r.yf(r.y(0.25)));
    EXPECT_EQ(parent.notices[1].message, PTN_MARKERPOS2);
    EXPECT_FLOAT_EQ(parent.notices[1].lFloat(), r.xf(r.x(0.5)));
    // The kind changes while the button is still held on marker 2.
    SendMessageW(plot, PTM_SETMARKERKIND, 2, PMK_NONE);
    parent.Clear();
    Mouse(plot, WM_MOUSEMOVE, r.x(0.5), r.y(0.3), MK_LBUTTON);
    Mouse(plot, WM_LBUTTONUP, r.x(0.5), r.y(0.3));
    // The move and the release each send one PTN_MARKERPOS, and PTN_MARKERDONE follows.
    ASSERT_EQ(parent.notices.size(), 3u);
    EXPECT_EQ(parent.notices[0].message, PTN_MARKERPOS);
    EXPECT_EQ(parent.notices[1].message, PTN_MARKERPOS);
    EXPECT_EQ(parent.notices[2].message, PTN_MARKERDONE);

    // A vertical line from a height: x then y, handle at the line's top.
    parent.Clear();
    // Marker 3's handle is at (x(0.6), y(0.4)), and a press 3 pixels right and up is still within
    // the 4-pixel hit area. The release without a move sends x, then the press point's y, then
    // done.
    Mouse(plot, WM_LBUTTONDOWN, r.x(0.6) + 3, r.y(0.4) - 3, MK_LBUTTON);
    Mouse(plot, WM_LBUTTONUP, r.x(0.6) + 3, r.y(0.4) - 3);
    ASSERT_EQ(parent.notices.size(), 3u);
    EXPECT_EQ(parent.notices[0].wParam, 3u);
    EXPECT_EQ(parent.notices[1].message, PTN_MARKERPOS2);
    EXPECT_FLOAT_EQ(parent.notices[1].lFloat(), r.yf(r.y(0.4) - 3));

    parent.Clear();
    // This point is far from every handle, so neither the press nor the release notifies.
    Click(plot, r.x(0.9), r.y(0.9));
    EXPECT_TRUE(parent.notices.empty()) << "case press beside every handle";
    // A double-click reports the pointer's x fraction in wParam and its y fraction in lParam, both
    // as floats.
    Mouse(plot, WM_LBUTTONDBLCLK, r.x(0.5), r.y(0.5), MK_LBUTTON);
    ASSERT_EQ(parent.Of(PTN_DBLCLK).size(), 1u);
    EXPECT_FLOAT_EQ(parent.Of(PTN_DBLCLK)[0].wFloat(), r.xf(r.x(0.5)));
    EXPECT_FLOAT_EQ(parent.Of(PTN_DBLCLK)[0].lFloat(), r.yf(r.y(0.5)));
}

TEST(Plot, MarkerPicturesEnabledAndDisabled) {
    TestParent parent;
    HWND plot = parent.Create(ZEPHCTRL_PLOT, L"", 0, 0, 300, 200);
    const Rect r = plotRect(300, 200, false);
    SendMessageW(plot, PTM_SETMARKERCOUNT, 0, 2);
    // Marker 0 is a vertical line from height 0.5 down to the bottom, with handle style 1. Marker
    // 1 is a bottom-edge handle, drawn red.
    setMarker(plot, 0, PMK_VLINE_FROM, 0.3f, 0.5f, 1);
    setMarker(plot, 1, PMK_BOTTOM, 0.7f);
    for (bool enabled : {true, false}) {
        // Disabling turns the cyan line teal and the red handle dark red.
        EnableWindow(plot, enabled);
        Canvas c(300, 200);
        Render(plot, c);
        const COLORREF line = enabled ? kCyan : kTeal;
        const int x = r.x(0.3), top = r.y(0.5);
        EXPECT_EQ(c.At(x, top + 10), line) << "case solid line below its top, enabled " << enabled;
        EXPECT_EQ(c.At(x, r.bottom - 1), line) << "case down to the bottom";
        EXPECT_NE(c.At(x, top - 10), line) << "case nothing above the handle";
        // Style 1 adds a spike above the 5 by 5 square, so row top - 4 takes the line colour while
        // top - 10 does not.
        EXPECT_EQ(c.At(x, top - 4), line) << "case style 1 spike";
        EXPECT_EQ(c.At(x + 2, top + 2), line) << "case 5x5 square";
        EXPECT_EQ(c.At(r.x(0.7), r.bottom), enabled ? kRed : RGB(128, 0, 0)) << "case red handle";
    }
}

TEST(Plot, SettersTakeOnlyWhatTheyCanUse) {
    TestParent parent;
    HWND plot = parent.Create(ZEPHCTRL_PLOT, L"", 0, 0, 300, 200);
    // A negative count leaves no markers, so marker 0's kind reads 0.
    SendMessageW(plot, PTM_SETMARKERCOUNT, 0, static_cast<LPARAM>(-4));
    EXPECT_EQ(SendMessageW(plot, PTM_GETMARKERKIND, 0, 0), 0) << "case negative count";
    // A count of 2^30 is held at 256: index 255 exists and index 256 reads 0.
    SendMessageW(plot, PTM_SETMARKERCOUNT, 0, 1 << 30);
    SendMessageW(plot, PTM_SETMARKERKIND, 255, PMK_TOP);
    EXPECT_EQ(SendMessageW(plot, PTM_GETMARKERKIND, 255, 0), PMK_TOP) << "case count limited to 256";
    EXPECT_EQ(SendMessageW(plot, PTM_GETMARKERKIND, 256, 0), 0);
    SendMessageW(plot, PTM_SETMARKERPOS, 255, Bits(0.5f));
    // NaN is refused, and 0.5 stays.
    SendMessageW(plot, PTM_SETMARKERPOS, 255, Bits(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(AsFloat(SendMessageW(plot, PTM_GETMARKERPOS, 255, 0)), 0.5f) << "case not a number";
    // Mode 9 is refused, and mode 0 stays.
    SendMessageW(plot, PTM_SETCURVEMODE, 0, 9);
    EXPECT_EQ(SendMessageW(plot, PTM_GETCURVEMODE, 0, 0), 0) << "case curve mode 9";
    SendMessageW(plot, PTM_SETXGRIDCOUNT, 0, 2);
    SendMessageW(plot, PTM_SETXGRIDLABEL, 1, reinterpret_cast<LPARAM>(L"1k"));
    EXPECT_EQ(SendMessageW(plot, PTM_GETXGRIDLABELLENGTH, 1, 0), 2);
    // Setting the grid count again, even to the same 2, drops the labels already set.
    SendMessageW(plot, PTM_SETXGRIDCOUNT, 0, 2);
    EXPECT_EQ(SendMessageW(plot, PTM_GETXGRIDLABELLENGTH, 1, 0), 0) << "case a new count frees the labels";
    Canvas c(300, 200);
    Render(plot, c);

    UpdateWindow(plot);
    // A grid count with the flag clear invalidates nothing. A grid position sent with
    // MAKEWPARAM(2, 1) does.
    SendMessageW(plot, PTM_SETYGRIDCOUNT, 0, 3);
    EXPECT_FALSE(NeedsPaint(plot)) << "case no flag";
    SendMessageW(plot, PTM_SETYGRIDPOS, MAKEWPARAM(2, 1), Bits(0.5f));
    EXPECT_TRUE(NeedsPaint(plot)) << "case flag";

    // A plot without room for its rectangle paints and takes presses without notifying.
    HWND tiny = parent.Create(ZEPHCTRL_PLOT, L"", 0, 0, 12, 12);
    SendMessageW(tiny, PTM_SETMARKERCOUNT, 0, 1);
    setMarker(tiny, 0, PMK_HLINE_FREE, 0.5f, 0.5f);
    Canvas small(12, 12);
    Render(tiny, small);
    parent.Clear();
    // Presses, releases and double-clicks go to every second row of a 12 by 12 plot that has no
    // room for its rectangle. Every notice except the done notice must still carry a finite
    // fraction.
    for (int y = 0; y < 12; y += 2) {
        Mouse(tiny, WM_LBUTTONDOWN, 6, y, MK_LBUTTON);
        Mouse(tiny, WM_LBUTTONUP, 7, y);
        Mouse(tiny, WM_LBUTTONDBLCLK, 7, y);
    }
    for (const Notice& n : parent.notices) {
        if (n.message != PTN_MARKERDONE) {
            EXPECT_TRUE(std::isfinite(n.lFloat())) << "case tiny plot";
        }
    }
}

TEST(GraphPlot, CallbackCurvesAfterAnUpdateOnly) {
    TestParent parent;
    HWND plot = parent.Create(ZEPHCTRL_GRAPHPLOT, L"", 0, 0, 240, 160);
    const Rect r = plotRect(240, 160, false);
    // Only a capture-free lambda converts to GraphPlotCallback, so the call count lives in a
    // static that is reset for each run.
    static int calls = 0;
    calls = 0;
    // The callback fills one y per column, rc->right - rc->left + 1 of them. Here they form a
    // straight line from the bottom-left to the top-right of rc.
    auto diagonal = [](LPARAM data, int curve, const RECT* rc, int* y) {
        ++calls;
        EXPECT_EQ(data, 77);
        for (int i = 0; i <= rc->right - rc->left; ++i)
            y[i] = rc->bottom - i * (rc->bottom - rc->top) / (rc->right - rc->left);
    };
    SendMessageW(plot, GPM_SETCALLBACK, 0,
                 reinterpret_cast<LPARAM>(static_cast<GraphPlotCallback>(diagonal)));
    SendMessageW(plot, GPM_SETUSERDATA, 0, 77);
    Canvas c(240, 160);
    Render(plot, c);
    int first, last;
    // Before GPM_UPDATE the callback has not run, so the middle column holds no red.
    EXPECT_FALSE(rowsOf(c, (r.left + r.right) / 2, kRed, &first, &last)) << "case nothing before an update";
    SendMessageW(plot, GPM_UPDATE, 1, 0);
    EXPECT_EQ(calls, 1);
    Render(plot, c);
    const int mid = (r.left + r.right) / 2;
    ASSERT_TRUE(rowsOf(c, mid, kRed, &first, &last));
    // The expected row uses the callback's own integer arithmetic, and a pixel of slack either way
    // allows for the drawn line.
    const int expected = r.bottom - (mid - r.left) * (r.bottom - r.top) / (r.right - r.left);
    EXPECT_LE(first, expected + 1);
    EXPECT_GE(last, expected - 1);

    // A resize discards the curve and marks nothing for the next update.
    SetWindowPos(plot, nullptr, 0, 0, 260, 160, SWP_NOMOVE | SWP_NOZORDER);
    // With wParam 0, unlike the 1 above, the callback is not called again, so calls stays 1.
    SendMessageW(plot, GPM_UPDATE, 0, 0);
    EXPECT_EQ(calls, 1);
    Canvas c2(260, 160);
    Render(plot, c2);
    EXPECT_FALSE(rowsOf(c2, mid, kRed, &first, &last)) << "case no curve after a resize";
}

TEST(FreqPlot, CurveOfPeakingAndLowPassWithinOnePixel) {
    TestParent parent;
    const int w = 420, h = 220;
    HWND plot = parent.Create(ZEPHCTRL_FREQPLOT, L"", 0, 0, w, h);
    const Rect r = plotRect(w, h, true);
    const double fs = 48000;
    // A +12 dB peak at 1 kHz with Q 2 and a low-pass at 8 kHz with Q 0.707 are cascaded on curve 0
    // at 48 kHz.
    const Cookbook pk = peaking(fs, 1000, 2.0, 12), lp = lowPass(fs, 8000, 0.707);
    const ZephBiquadSection s[2] = {pk.recursion(), lp.recursion()};
    // Capacity 4 leaves room for both sections, and the sample rate goes in lParam as a float.
    SendMessageW(plot, FPM_SETCAPACITY, 0, 4);
    setSections(plot, 0, s, 2);
    SendMessageW(plot, FPM_SETSAMPLERATE, 0, Bits(48000.0f));
    SendMessageW(plot, GPM_UPDATE, 1, 0);
    Canvas c(w, h, RGB(1, 2, 3));
    Render(plot, c);
    const int width = r.right - r.left, height = r.bottom - r.top;
    int checked = 0;
    for (int i = 1; i <= width; ++i) {
        // Columns span three decades from 20 Hz: the last column is 20 kHz, and column width / 3
        // is 200 Hz.
        const double f = 20 * std::pow(10.0, 3.0 * i / width);
        const double db = 20 * std::log10(pk.magnitude(f, fs) * lp.magnitude(f, fs));
        // In the expected row, +20 dB sits at top + 1, with 80 dB across the height. At 1 kHz the
        // cascade is near +12 dB, so e is near top + height / 10 + 1.
        double e = r.top + (20 - db) / 80 * height + 1;
        // Levels beyond the scale are held between top + 1 and bottom + 1.
        e = std::fmin(std::fmax(e, r.top + 1), r.bottom + 1);
        int first, last;
        ASSERT_TRUE(rowsOf(c, r.left + i, kRed, &first, &last)) << "case column " << i;
        // The column's red rows must reach within one pixel of e.
        EXPECT_GE(e, first - 1.0) << "case column " << i << " at " << f << " Hz";
        EXPECT_LE(e, last + 1.0) << "case column " << i << " at " << f << " Hz";
        ++checked;
    }
    EXPECT_EQ(checked, width);
}

TEST(FreqPlot, FlatLineNyquistModesAndLimits) {
    TestParent parent;
    const int w = 420, h = 220;
    HWND plot = parent.Create(ZEPHCTRL_FREQPLOT, L"", 0, 0, w, h);
    const Rect r = plotRect(w, h, true);
    const int height = r.bottom - r.top;
    // unity passes every frequency at gain 1 (0 dB), and half at 0.5 (-6.02 dB). Their feedback
    // terms are 0.
    static const ZephBiquadSection unity{1, 0, 0, 0, 0}, half{0.5, 0, 0, 0, 0};
    SendMessageW(plot, FPM_SETCAPACITY, 0, 1);
    setSections(plot, 0, &unity, 1);
    // A count of 9 is over capacity 1 and is refused, so the count stays 1.
    SendMessageW(plot, FPM_SETSECTIONCOUNT, 0, 9);
    EXPECT_EQ(SendMessageW(plot, FPM_GETSECTIONCOUNT, 0, 0), 1) << "case count above the capacity";
    // At 22050 Hz, half the sample rate is 11025 Hz, below the 15 kHz column checked later.
    SendMessageW(plot, FPM_SETSAMPLERATE, 0, Bits(22050.0f));
    SendMessageW(plot, GPM_UPDATE, 1, 0);
    Canvas c(w, h, RGB(1, 2, 3));
    Render(plot, c);
    int first, last;
    const int flat = r.top + height / 4 + 1; // 0 dB with top +20 dB and 80 dB of range
    // The 1 kHz column lies log10(1000 / 20) / 3, about 0.566, of the width from the left.
    const int low = r.left + static_cast<int>(std::log10(1000.0 / 20) / 3 * (r.right - r.left));
    ASSERT_TRUE(rowsOf(c, low, kRed, &first, &last));
    EXPECT_LE(first, flat);
    EXPECT_GE(last, flat) << "case 0 dB a quarter down";
    const int high = r.left + static_cast<int>(std::log10(15000.0 / 20) / 3 * (r.right - r.left));
    ASSERT_TRUE(rowsOf(c, high, kRed, &first, &last));
    EXPECT_LE(first, r.bottom + 1);
    EXPECT_GE(last, r.bottom + 1) << "case above half the sample rate: bottom + 1";

    // Curve mode 2: curve 0 grey, curve 1 red on top.
    SendMessageW(plot, FPM_SETSAMPLERATE, 0, Bits(44100.0f));
    SendMessageW(plot, FPM_SETCAPACITY, 0, 2);
    // A new capacity clears the stored sections while the count still reads 1, so both curves are
    // set again.
    EXPECT_EQ(SendMessageW(plot, FPM_GETSECTION, MAKEWPARAM(0, 0), 0), 0) << "case a new capacity clears";
    EXPECT_EQ(SendMessageW(plot, FPM_GETSECTIONCOUNT, 0, 0), 1);
    setSections(plot, 0, &unity, 1);
    setSections(plot, 1, &half, 1);
    SendMessageW(plot, PTM_SETCURVEMODE, 0, 2);
    SendMessageW(plot, GPM_UPDATE, 1, 1);
    Render(plot, c);
    // -6.02 dB lies 26.02 dB below the top: 26.02 / 80 of the height down, plus 1.
    const int minus6 = r.top + static_cast<int>((20 - 20 * std::log10(0.5)) / 80 * height) + 1;
    ASSERT_TRUE(rowsOf(c, low, kRed, &first, &last));
    EXPECT_LE(first, minus6);
    EXPECT_GE(last, minus6) << "case curve 1 red";
    // In mode 2, curve 0 is drawn grey on the 0 dB row.
    EXPECT_EQ(c.At(low, flat), RGB(96, 96, 96)) << "case curve 0 grey";

    // Range 0 dB, a missing first section, odd coefficients: no curve, no garbage.
    SendMessageW(plot, PTM_SETCURVEMODE, 0, 0);
    // With a range of 0, no curve appears in the 1 kHz column.
    SendMessageW(plot, FPM_SETRANGE, 0, Bits(0.0f));
    SendMessageW(plot, GPM_UPDATE, 1, 1);
    Canvas c3(w, h, RGB(1, 2, 3));
    Render(plot, c3);
    EXPECT_FALSE(rowsOf(c3, low, kRed, &first, &last)) << "case range 0";
    SendMessageW(plot, FPM_SETRANGE, 0, Bits(80.0f));
    // lParam 0 stores no section at index 0 of curve 0.
    SendMessageW(plot, FPM_SETSECTION, MAKEWPARAM(0, 0), 0);
    SendMessageW(plot, GPM_UPDATE, 1, 0);
    Render(plot, c3);
    EXPECT_FALSE(rowsOf(c3, low, kRed, &first, &last)) << "case first section missing";
    // An infinite b0 gives no finite level, and no curve is drawn.
    static const ZephBiquadSection odd{std::numeric_limits<double>::infinity(), 0, 0, 0, 0};
    setSections(plot, 0, &odd, 1);
    SendMessageW(plot, GPM_UPDATE, 1, 0);
    Render(plot, c3);
    EXPECT_FALSE(rowsOf(c3, low, kRed, &first, &last)) << "case infinite coefficient";

    EXPECT_EQ(AsFloat(SendMessageW(plot, FPM_GETTOP, 0, 0)), 20.0f);
    SendMessageW(plot, FPM_SETTOP, 0, Bits(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(AsFloat(SendMessageW(plot, FPM_GETTOP, 0, 0)), 20.0f) << "case top not a number";
    SendMessageW(plot, FPM_SETCAPACITY, 0, 100000);
    // Capacity is held at 256.
    EXPECT_EQ(SendMessageW(plot, FPM_GETCAPACITY, 0, 0), 256) << "case huge capacity";
    HWND tiny = parent.Create(ZEPHCTRL_FREQPLOT, L"", 0, 0, 10, 10);
    SendMessageW(tiny, FPM_SETCAPACITY, 0, 1);
    setSections(tiny, 0, &unity, 1);
    SendMessageW(tiny, GPM_UPDATE, 1, 1);
    Canvas small(10, 10);
    Render(tiny, small); // no room: nothing drawn, nothing broken
}

TEST(FreqPlot, DbGridLinesFollowTheRange) {
    TestParent parent;
    const int w = 420, h = 220;
    HWND plot = parent.Create(ZEPHCTRL_FREQPLOT, L"", 0, 0, w, h);
    const Rect r = plotRect(w, h, true);
    // A white dotted line lies on each of n = trunc(range) / 20 rows top + height k / n; the
    // column is taken between two frequency lines.
    const int x = r.left + static_cast<int>(0.6 * (r.right - r.left)) + 3;
    for (float range : {80.0f, 60.0f}) {
        SendMessageW(plot, FPM_SETRANGE, 0, Bits(range));
        Canvas c(w, h, RGB(1, 2, 3));
        Render(plot, c);
        // 80 dB gives 4 lines at top + height k / 4 for k from 0 to 3, and 60 dB gives 3.
        const int n = static_cast<int>(range) / 20;
        int lines = 0;
        for (int k = 0; k < n; ++k) {
            const int y = r.top + (r.bottom - r.top) * k / n;
            bool white = false;
            for (int dx = 0; dx < 4; ++dx)
                white = white || c.At(x + dx, y) == RGB(255, 255, 255);
            lines += white;
        }
        EXPECT_EQ(lines, n) << "case range " << range;
    }
    SendMessageW(plot, FPM_SETRANGE, 0, Bits(1e30f));
    Canvas c(w, h);
    Render(plot, c); // a huge range draws at most one line per row, quickly
}

namespace {

// Holds the arguments of one SendMessageW call, made by the sending thread.
struct CrossThreadSend {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Sends the message from a thread of its own while this thread takes it in.
void sendFromAnotherThread(const CrossThreadSend& send) {
    // The capture-free lambda converts to a thread start routine. send is passed as its context,
    // and the const_cast exists only because CreateThread takes a non-const pointer.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* context) -> DWORD {
            const auto* s = static_cast<const CrossThreadSend*>(context);
            SendMessageW(s->window, s->message, s->wParam, s->lParam);
            return 0;
        },
        const_cast<CrossThreadSend*>(&send), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // A message sent from another thread reaches the window only while this thread takes in
    // messages. The loop therefore dispatches input until the thread's handle signals or 10
    // seconds pass with no input.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // After a timeout the thread would still be running, and this check reports it.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the sending thread ended";
    CloseHandle(thread);
}

// Does nothing: only its address is stored and compared.
void flatCurve(LPARAM, int, const RECT*, int*) {}

} // namespace

// A code address the graph plot calls and a section address the frequency plot reads are taken
// only from the control's own thread: the classes serve every process, and a message sent from
// another thread or process is refused.
TEST(Plots, AddressesAreTakenOnlyFromTheControlsOwnThread) {
    static const ZephBiquadSection section{1, 0, 0, 0, 0};
    struct Case {
        const char* name;
        const wchar_t* windowClass;
        UINT set, get;
        WPARAM wParam;
        LPARAM address;
    } cases[] = {
        {"graph plot callback", ZEPHCTRL_GRAPHPLOT, GPM_SETCALLBACK, GPM_GETCALLBACK, 0,
         reinterpret_cast<LPARAM>(static_cast<GraphPlotCallback>(flatCurve))},
        {"frequency plot section", ZEPHCTRL_FREQPLOT, FPM_SETSECTION, FPM_GETSECTION, MAKEWPARAM(1, 1),
         reinterpret_cast<LPARAM>(&section)},
    };
    for (const Case& c : cases) {
        TestParent parent;
        HWND plot = parent.Create(c.windowClass, L"", 0, 0, 240, 160);
        // Index 1 of curve 1 needs a capacity above 1 first.
        if (c.set == FPM_SETSECTION) SendMessageW(plot, FPM_SETCAPACITY, 0, 4);
        // From another thread the set is refused, so the get then reads 0.
        sendFromAnotherThread(CrossThreadSend{plot, c.set, c.wParam, c.address});
        EXPECT_EQ(SendMessageW(plot, c.get, c.wParam, 0), 0) << "case " << c.name << ", from another thread";
        // The same set from the owning thread is kept, and the get returns the same address.
        SendMessageW(plot, c.set, c.wParam, c.address);
        EXPECT_EQ(SendMessageW(plot, c.get, c.wParam, 0), c.address) << "case " << c.name << ", own thread";
    }
}
