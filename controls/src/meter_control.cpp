/*
 * Three display-only meters built on ControlBase, each keeping the last value it was sent and
 * deriving bar heights through the logic helpers only when that value changes. MeterControl serves
 * both the single meter and the gain-reduction meter, which differ only in their initial value.
 * VuMeterControl holds two channel levels and one peak; the peak maps to a readout that shows
 * either two digits or an over image. Paint draws fixed library bitmaps at fixed positions from
 * the stored heights, and every setter ends in setterDone with the caller's wParam.
 */
#include "meter_control.h"

#include <cstring>
#include <new>

#include "meter_logic.h"
#include "resource_ids.h"
#include "shared_gdi.h"
#include "zeph_ctrl_controls.h"

namespace {

// Setters act only on a new value: the timer sends the same value again and again, and the
// logarithm is taken only on a change. Values compare by their bits, so a repeated
// not-a-number is no change either.
bool sameBits(float a, float b) {
    // Because the comparison is by bits, +0 and -0 count as different values.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class MeterControl : public ControlBase {
public:
    MeterControl(HWND window, const ControlClass* controlClass, float initial)
        : ControlBase(window, controlClass), m_value(initial) {}

    void Paint(HDC dc) override {
        // The 40 by 231 background comes first; the bar is 15 wide at (4, 4), taking m_barHeight
        // rows from the top of its bitmap, and a zero height skips it.
        BlitBitmap(dc, 0, 0, 40, 231, LibraryBitmap(IDB_METER_BACKGROUND), 0, 0);
        if (m_barHeight > 0) BlitBitmap(dc, 4, 4, 15, m_barHeight, LibraryBitmap(IDB_METER_BAR), 0, 0);
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case MTM_GETVALUE:
            *result = ZephFloatToBits(m_value);
            return true;
        case MTM_SETVALUE: {
            const float value = ZephBitsToFloat(lParam);
            if (!sameBits(value, m_value)) {
                m_value = value;
                setValue(m_barHeight, logic::meterBarHeight(value));
            }
            return setterDone(wParam, result);
        }
        default:
            return false;
        }
    }

private:
    float m_value;
    int m_barHeight = 0; // not derived from the initial value: a new meter shows no bar
};

class VuMeterControl : public ControlBase {
public:
    using ControlBase::ControlBase;

    void Paint(HDC dc) override {
        BlitBitmap(dc, 0, 0, 56, 207, LibraryBitmap(IDB_VU_BACKGROUND), 0, 0);
        HBITMAP bar = LibraryBitmap(IDB_VU_BAR);
        const int x[2] = {4, 36};
        for (int c = 0; c < 2; ++c) {
            const int h = m_barHeight[c];
            // Bars grow upward from y 184 and take the bar bitmap's rows ending at row 180; h 50
            // draws at y 134 to 184 from source rows 130 to 180.
            if (h > 0) BlitBitmap(dc, x[c], 184 - h, 15, h, bar, 0, 180 - h);
        }
        if (m_readout.over) {
            BlitBitmap(dc, 0, 184, 56, 23, LibraryBitmap(IDB_VU_OVER), 0, 0);
        } else {
            HBITMAP tens = LibraryBitmap(IDB_VU_TENS), units = LibraryBitmap(IDB_VU_UNITS);
            // Each digit is an 11-pixel-wide cell picked by its value times 11 along the strip.
            BlitBitmap(dc, 5, 186, 11, digitHeight(tens), tens, m_readout.tens * 11, 0);
            BlitBitmap(dc, 16, 186, 11, digitHeight(units), units, m_readout.units * 11, 0);
        }
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // The channel comes from wParam's low word; anything above 1 makes a level get return 0
        // and a level set do nothing.
        const int channel = LOWORD(wParam);
        switch (message) {
        case VUM_GETLEVEL:
            *result = channel <= 1 ? ZephFloatToBits(m_level[channel]) : 0;
            return true;
        case VUM_SETLEVEL: {
            const float level = ZephBitsToFloat(lParam);
            if (channel <= 1 && !sameBits(level, m_level[channel])) {
                m_level[channel] = level;
                setValue(m_barHeight[channel], logic::vuBarHeight(level));
            }
            break;
        }
        case VUM_GETPEAK:
            *result = ZephFloatToBits(m_peak);
            return true;
        case VUM_SETPEAK: {
            const float peak = ZephBitsToFloat(lParam);
            if (!sameBits(peak, m_peak)) {
                m_peak = peak;
                const logic::PeakReadout r = logic::vuPeakReadout(peak);
                // A new peak repaints only when the readout it gives differs, so peaks that round
                // to the same digits cause no redraw.
                if (r.tens != m_readout.tens || r.units != m_readout.units || r.over != m_readout.over) {
                    m_readout = r;
                    markDirty();
                }
            }
            break;
        }
        default:
            return false;
        }
        // Both level and peak setters reach setterDone here, even for an unchanged value or an
        // out-of-range channel.
        return setterDone(wParam, result);
    }

private:
    // The digit cells are 21 rows high at most, and no higher than their strip.
    static int digitHeight(HBITMAP strip) {
        const SIZE size = BitmapSize(strip);
        return size.cy < 21 ? size.cy : 21;
    }

    float m_level[2] = {0.0f, 0.0f};
    float m_peak = 0.0f;
    int m_barHeight[2] = {0, 0};
    logic::PeakReadout m_readout; // 99 until the first peak arrives
};

} // namespace

ControlBase* CreateMeterControl(HWND window, const ControlClass* controlClass) {
    // The plain meter starts at 0.0 and the gain-reduction meter at 1.0; each factory returns null
    // if allocation fails.
    return new (std::nothrow) MeterControl(window, controlClass, 0.0f);
}

ControlBase* CreateReducMeterControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) MeterControl(window, controlClass, 1.0f);
}

ControlBase* CreateVuMeterControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) VuMeterControl(window, controlClass);
}
