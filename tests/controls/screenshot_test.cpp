// A composite picture of every control class in skin 0, as an editor shows them. With
// ZEPH_CONTROLS_BMP set to a path, the picture is written there as a BMP (tools/bmp_to_png makes
// the README's picture of it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "control_test_parent.h"

using namespace ctrltest;

namespace {

const double kPi = 3.14159265358979323846;

// Cookbook peaking and low-pass sections in the recursion's form (feedback added).
ZephBiquadSection peaking(double fs, double f0, double q, double gainDb) {
    // A is 10 to the power gainDb/40, w is the centre frequency as an angle per sample, and al is
    // sin(w)/(2q). For peaking(44100, 800, 1.5, 9), A is about 1.68 and w is about 0.114.
    const double A = std::pow(10.0, gainDb / 40), w = 2 * kPi * f0 / fs, al = std::sin(w) / (2 * q);
    // Every coefficient is divided by a0, so the section's leading feedback term is 1 and is not
    // stored.
    const double a0 = 1 + al / A;
    // Order is three feed-forward terms, then two feedback terms. The feedback terms are the
    // cookbook's a1 and a2 with their signs flipped, so +2cos(w)/a0 and -(1 - al/A)/a0.
    return {(1 + al * A) / a0, -2 * std::cos(w) / a0, (1 - al * A) / a0, 2 * std::cos(w) / a0,
            -(1 - al / A) / a0};
}
ZephBiquadSection lowPass(double fs, double f0, double q) {
    // For lowPass(44100, 6000, 0.9), w is about 0.855 and c is about 0.66.
    const double w = 2 * kPi * f0 / fs, al = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + al;
    // The outer feed-forward terms (1 - c)/2/a0 are equal and the middle one is twice them. The
    // feedback terms are negated as in peaking().
    return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, 2 * c / a0, -(1 - al) / a0};
}

// A compressor's static curve: 4:1 above -24 dB, in a plot spanning -60..0 dB both ways.
void WINAPI transferCurve(LPARAM, int curve, const RECT* r, int* y) {
    // The loop runs i from 0 to w inclusive, so y must hold w + 1 entries, one per column plus the
    // right edge.
    const int w = r->right - r->left, h = r->bottom - r->top;
    for (int i = 0; i <= w; ++i) {
        // Column 0 maps to -60 dB and column w maps to 0 dB.
        const double in = -60.0 + 60.0 * i / w;
        // Only curve 0 is compressed; any other curve index draws the identity line. Example: an
        // input of -12 dB gives -24 + 12/4 = -21 dB, and -40 dB passes unchanged.
        const double out = curve == 0 ? (in < -24 ? in : -24 + (in + 24) / 4) : in;
        // Output dB is turned into a row counted up from the bottom. 0 dB lands on r->top, and -21
        // dB lands 0.65 * h above r->bottom.
        y[i] = r->bottom - static_cast<int>((out + 60) / 60 * h);
    }
}

// Passes the text pointer as the LPARAM of the message, with wParam as the index of the entry it
// sets.
void setText(HWND w, UINT message, WPARAM index, const wchar_t* text) {
    SendMessageW(w, message, index, reinterpret_cast<LPARAM>(text));
}

} // namespace

TEST(Screenshot, EveryControlOnOnePanel) {
    const int width = 936, height = 352;
    TestParent parent(width, height);
    struct Placed {
        HWND window;
        int x, y;
    };
    // Each window is kept with its panel position, so the later Render pass can place it on the
    // canvas where it was created.
    std::vector<Placed> placed;
    auto add = [&](const wchar_t* cls, const wchar_t* caption, int x, int y, int w, int h) {
        // Control IDs run from 100 upward in creation order.
        HWND c = parent.Create(cls, caption, x, y, w, h, 100 + static_cast<int>(placed.size()));
        placed.push_back({c, x, y});
        return c;
    };

    HWND gain = add(ZEPHCTRL_FADER, L"Gain", 8, 8, 64, 240);
    SendMessageW(gain, FDM_SETVALUE, 0, Bits(0.62f));
    SendMessageW(gain, FDM_SETDEFAULT, 0, Bits(0.5f));
    SendMessageW(gain, FDM_SETSCALESTEP, 0, Bits(0.1f));
    setText(gain, FDM_SETFORMAT, 0, L"%s dB");
    setText(gain, FDM_SETVALUETEXT, 0, L"3.6");

    HWND pan = add(ZEPHCTRL_FADER, L"Width", 80, 8, 64, 240);
    // In stereo mode the fader holds two values, addressed by wParam 0 and 1 in the calls below.
    SendMessageW(pan, FDM_SETMODE, FDMODE_STEREO, 0);
    SendMessageW(pan, FDM_SETVALUE, 0, Bits(0.3f));
    SendMessageW(pan, FDM_SETVALUE, 1, Bits(0.7f));
    SendMessageW(pan, FDM_SETSCALESTEP, 0, Bits(0.25f));
    setText(pan, FDM_SETVALUETEXT, 0, L"30");
    setText(pan, FDM_SETVALUETEXT, 1, L"70");

    HWND delay = add(ZEPHCTRL_FADER, L"Delay", 152, 8, 64, 240);
    SendMessageW(delay, FDM_SETMODE, FDMODE_DUAL, 0);
    SendMessageW(delay, FDM_SETVALUE, 0, Bits(0.45f));
    SendMessageW(delay, FDM_SETVALUE, 1, Bits(0.8f));
    SendMessageW(delay, FDM_SETUPPERLIMIT, 0, Bits(0.85f));
    // Adds six marks, from 0 to 1 in steps of 0.2.
    for (float m : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f})
        SendMessageW(delay, FDM_ADDMARK, 0, Bits(m));
    setText(delay, FDM_SETVALUETEXT, 0, L"250");
    setText(delay, FDM_SETVALUETEXT, 1, L"500");

    HWND sw = add(ZEPHCTRL_BUTTON, L"Filter", 232, 8, 96, 40);
    setText(sw, BTM_SETTEXT, 0, L"Off");
    setText(sw, BTM_SETTEXT, 1, L"On");
    SendMessageW(sw, BTM_SETSTATE, 0, 1);
    HWND bypass = add(ZEPHCTRL_BUTTON, L"", 232, 56, 96, 24);
    setText(bypass, BTM_SETTEXT, 0, L"Bypass");
    // The height is 16 + 4 * 24 = 112 pixels for the four options set below.
    HWND type = add(ZEPHCTRL_BUTTONROW, L"Type", 232, 88, 96, 16 + 4 * 24);
    SendMessageW(type, BRM_SETCOUNT, 0, 4);
    const wchar_t* types[4] = {L"Low pass", L"High pass", L"Band pass", L"Notch"};
    for (int i = 0; i < 4; ++i)
        setText(type, BRM_SETTEXT, i, types[i]);
    // Selection index 1 is "High pass" in the order of types.
    SendMessageW(type, BRM_SETSELECTION, 0, 1);
    HWND rate = add(ZEPHCTRL_PLATE, L"Rate", 232, 208, 96, 40);
    setText(rate, PLM_SETFORMAT, 0, L"%s Hz");
    setText(rate, PLM_SETTEXT, 0, L"440");

    add(ZEPHCTRL_LABEL, L"Output", 336, 8, 96, 16);
    const wchar_t* leds[3] = {L"Clip", L"Active", L"Over"};
    for (int i = 0; i < 3; ++i) {
        HWND led = add(ZEPHCTRL_LED, leds[i], 336, 32 + 24 * i, 96, 16);
        // Each LED gets colour index i. Only the first ("Clip") is left off, because i != 0 is
        // false only for it.
        SendMessageW(led, LDM_SETCOLOR, 0, i);
        SendMessageW(led, LDM_SETSTATE, 0, i != 0);
    }
    HWND vu = add(ZEPHCTRL_VUMETER, L"", 440, 8, 56, 207);
    SendMessageW(vu, VUM_SETLEVEL, 0, Bits(0.5f));
    SendMessageW(vu, VUM_SETLEVEL, 1, Bits(0.9f));
    SendMessageW(vu, VUM_SETPEAK, 0, Bits(0.35f));
    HWND meter = add(ZEPHCTRL_METER, L"", 504, 8, 40, 231);
    SendMessageW(meter, MTM_SETVALUE, 0, Bits(0.3f));
    HWND reduc = add(ZEPHCTRL_REDUCMETER, L"", 552, 8, 40, 231);
    SendMessageW(reduc, MTM_SETVALUE, 0, Bits(0.7f));

    // Static storage keeps the array alive for the whole test, after its address is sent to the
    // plot below.
    static const ZephBiquadSection sections[2] = {peaking(44100, 800, 1.5, 9), lowPass(44100, 6000, 0.9)};
    HWND freq = add(ZEPHCTRL_FREQPLOT, L"", 608, 8, 320, 168);
    // Capacity 2 is set before sections 0 and 1 are filled; the count of 2 follows the two
    // sections.
    SendMessageW(freq, FPM_SETCAPACITY, 0, 2);
    SendMessageW(freq, FPM_SETSECTION, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(&sections[0]));
    SendMessageW(freq, FPM_SETSECTION, MAKEWPARAM(1, 0), reinterpret_cast<LPARAM>(&sections[1]));
    SendMessageW(freq, FPM_SETSECTIONCOUNT, 0, 2);
    SendMessageW(freq, PTM_SETMARKERCOUNT, 0, 2);
    SendMessageW(freq, PTM_SETMARKERKIND, 0, PMK_VLINE_FROM);
    // Positions are log10(f/20)/3, which puts 20 Hz at 0 and 20 kHz at 1 over three decades. The
    // 800 Hz peak gives log10(40)/3, about 0.534.
    SendMessageW(freq, PTM_SETMARKERPOS, 0, Bits(static_cast<float>(std::log10(800.0 / 20) / 3)));
    SendMessageW(freq, PTM_SETMARKERPOS2, 0, Bits(0.85f));
    SendMessageW(freq, PTM_SETMARKERSTYLE, 0, 1);
    SendMessageW(freq, PTM_SETMARKERKIND, 1, PMK_BOTTOM);
    // 6000 Hz gives log10(300)/3, about 0.826, at the low-pass corner.
    SendMessageW(freq, PTM_SETMARKERPOS, 1, Bits(static_cast<float>(std::log10(6000.0 / 20) / 3)));
    SendMessageW(freq, GPM_UPDATE, 1, 0);

    HWND graph = add(ZEPHCTRL_GRAPHPLOT, L"", 608, 184, 168, 160);
    SendMessageW(graph, GPM_SETCALLBACK, 0, reinterpret_cast<LPARAM>(transferCurve));
    SendMessageW(graph, PTM_SETCURVEMODE, 0, 1);
    SendMessageW(graph, PTM_SETXGRIDCOUNT, 0, 3);
    SendMessageW(graph, PTM_SETYGRIDCOUNT, 0, 3);
    const wchar_t* dbs[3] = {L"-60", L"-30", L"0"};
    for (int i = 0; i < 3; ++i) {
        // Grid lines sit at 0, 0.5 and 1 on both axes and are labelled -60, -30 and 0. This
        // matches the -60..0 dB span that transferCurve draws.
        SendMessageW(graph, PTM_SETXGRIDPOS, i, Bits(i * 0.5f));
        SendMessageW(graph, PTM_SETYGRIDPOS, i, Bits(i * 0.5f));
        setText(graph, PTM_SETXGRIDLABEL, i, dbs[i]);
        setText(graph, PTM_SETYGRIDLABEL, i, dbs[i]);
    }
    SendMessageW(graph, PTM_SETMARKERCOUNT, 0, 1);
    SendMessageW(graph, PTM_SETMARKERKIND, 0, PMK_HLINE_LEFT);
    // On the grid's -60..0 scale, 0.6 is -60 + 0.6 * 60 = -24 dB, the curve's threshold.
    SendMessageW(graph, PTM_SETMARKERPOS, 0, Bits(0.6f));
    SendMessageW(graph, GPM_UPDATE, 1, 1);

    HWND plot = add(ZEPHCTRL_PLOT, L"", 784, 184, 144, 160);
    SendMessageW(plot, PTM_SETMARKERCOUNT, 0, 3);
    SendMessageW(plot, PTM_SETMARKERKIND, 0, PMK_VLINE_FREE);
    SendMessageW(plot, PTM_SETMARKERPOS, 0, Bits(0.3f));
    SendMessageW(plot, PTM_SETMARKERPOS2, 0, Bits(0.7f));
    SendMessageW(plot, PTM_SETMARKERSTYLE, 0, 3);
    SendMessageW(plot, PTM_SETMARKERKIND, 1, PMK_HLINE_FREE);
    SendMessageW(plot, PTM_SETMARKERPOS, 1, Bits(0.35f));
    SendMessageW(plot, PTM_SETMARKERPOS2, 1, Bits(0.75f));
    SendMessageW(plot, PTM_SETMARKERSTYLE, 1, 2);
    SendMessageW(plot, PTM_SETMARKERKIND, 2, PMK_RIGHT);
    SendMessageW(plot, PTM_SETMARKERPOS, 2, Bits(0.85f));

    HWND off = add(ZEPHCTRL_FADER, L"Off", 8, 256, 64, 88);
    // Disabling this fader puts its disabled look into the picture.
    EnableWindow(off, FALSE);
    HWND plate2 = add(ZEPHCTRL_PLATE, L"Taps", 80, 264, 136, 40);
    setText(plate2, PLM_SETTEXT, 0, L"8");

    Canvas canvas(width, height);
    // The panel background is a pattern brush from library bitmap 2001, tiled over the whole
    // canvas. It is deleted once the fill is done.
    HBRUSH panel = CreatePatternBrush(LibraryPicture(2001));
    RECT all{0, 0, width, height};
    FillRect(canvas.dc(), &all, panel);
    DeleteObject(panel);
    // Controls are drawn in creation order at their recorded positions.
    for (const Placed& p : placed)
        Render(p.window, canvas, p.x, p.y);

    // A spot check that the composite holds what it shows: the meter's bar of 0.3 (60 rows).
    EXPECT_EQ(CountDifferences(canvas, 504 + 4, 8 + 4, LibraryPicture(196), 0, 0, 15, 60), 0)
        << "case meter bar";

    const char* out = std::getenv("ZEPH_CONTROLS_BMP");
    if (out && *out) {
        std::wstring path;
        // Widens byte by byte, so only ASCII characters in the path survive intact.
        for (const char* p = out; *p; ++p)
            path += static_cast<wchar_t>(*p);
        // Only reached when the variable is set and not empty; an unset variable skips the file.
        EXPECT_TRUE(canvas.SaveBmp(path));
    }
}
