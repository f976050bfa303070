#include <cmath>

#include "clamp.h"
#include "compressor_derive.h"
#include "compressor_page.h"
#include "peak_hold_reset.h"

namespace {

const PeakHoldResetButtons kResetButtons = {kIdcInputReset, kIdcOutputReset};

void sendFloat(HWND control, UINT message, WPARAM wParam, float value) {
    if (control) SendMessageW(control, message, wParam, ZephFloatToBits(value));
}

float get(ICompressorParams* p, HRESULT (STDMETHODCALLTYPE ICompressorParams::*op)(float*)) {
    float v = 0.0f;
    (p->*op)(&v);
    return v;
}

// A side's levels read only for a meter the page has, without redraw but for the peak.
void showVu(HWND meter, ICompressorParams* p, bool input) {
    if (meter) ShowOwnMeter(meter, ReadOwnMeter(p, input), false);
}

} // namespace

namespace compressor_page {

void CreateSharedControls(EffectPage& page) {
    SetPeakHoldResetTexts(page, kResetButtons);
}

void ShowMeters(EffectPage& page, ICompressorParams* p) {
    showVu(page.control(kIdcInputMeter), p, true);
    sendFloat(page.control(kIdcReduction), MTM_SETVALUE, MAKEWPARAM(0, 1),
              get(p, &ICompressorParams::GetGainReduction));
    showVu(page.control(kIdcOutputMeter), p, false);
}

bool HandleReset(ICompressorParams* p, const ControlNotification& n) {
    if (n.kind != NotifyKind::Click) return false;
    // A click of another button is handled too, doing nothing.
    HandlePeakHoldReset(p, n, kResetButtons);
    return true;
}

} // namespace compressor_page

void WINAPI DrawTransferCurve(LPARAM userData, int curve, const RECT* plotRect, int* rows) {
    (void)curve;
    ICompressorParams* p = reinterpret_cast<ICompressorParams*>(userData);
    if (!p || !plotRect || !rows || plotRect->right < plotRect->left) return;
    float gx = 0.5f, tx = 0.5f, rx = 0.4f, sx = 0.5f, vx = 0.5f;
    p->GetGain(&gx);
    p->GetThreshold(&tx);
    p->GetRatio(&rx);
    p->GetSoftness(&sx);
    p->GetVolume(&vx);
    const ParamRow* r = compressor::kRows;
    const double gain = compressor::GainDb(gx);
    const CompressorCurve c = compressor::CurveOf(gain, compressor::ThresholdDepthDb(gx, tx),
                                                  RowValue(r[CompressorRows::kRowRatio], rx),
                                                  RowValue(r[CompressorRows::kRowSoftness], sx));
    // Make-up, volume and gain in dB.
    const double offset = compressor::MakeupDb(c) + RowValue(r[CompressorRows::kRowVolume], vx) + gain;
    const int width = plotRect->right - plotRect->left;
    const double top = plotRect->top, bottom = plotRect->bottom, height = bottom - top;
    for (int i = 0; i <= width; ++i) {
        // A plot one column wide shows the input of 0 dB.
        const double x = width > 0 ? -80.0 * (1.0 - static_cast<double>(i) / width) : 0.0;
        const double y = x + compressor::StaticGainDb(c, x);
        // Clamped in floating point before the conversion, so no level overflows the integer.
        const double row = top + std::trunc(-0.01 * (y + offset) * height);
        rows[i] = static_cast<int>(ClampValue(row, top + 1.0, bottom + 1.0));
    }
}
