// What the filter's two pages share beyond their binding rows: the frequency fader's marks and
// limit, the Mode and Poles rows, the Q fader's set-up by mode.
#include <cmath>

#include "filter_page.h"
#include "filter_derive.h"

namespace {

const wchar_t* const kModes[4] = {L"LP", L"HP", L"BP", L"BR"};
const wchar_t* const kPoles[4] = {L"1 pol", L"2 pol", L"3 pol", L"4 pol"};
// The positions of 20, 50, 100, 200, 1000, 2000, 5000 and 10000 Hz on 20 * 500^x.
const float kFrequencyMarks[] = {0.0f,         0.147441432f, 0.258976579f, 0.370511711f,
                                 0.629488289f, 0.741023421f, 0.888464868f, 1.0f};

struct QSteps {
    float defaultValue, scaleStep, smallStep, bigStep;
};
// LP, HP: default Q 0.707, a big step multiplies by sqrt 2; BP, BR: default Q 1, a big step doubles.
const QSteps kLowHighQ = {0.125f, 0.125f, 0.025f, 0.125f};
const QSteps kBandQ = {0.5f, 0.166666672f, 0.0333333313f, 0.166666672f};

void sendFloat(HWND control, UINT message, int channel, float value) {
    if (control) SendMessageW(control, message, static_cast<WPARAM>(channel), ZephFloatToBits(value));
}

} // namespace

namespace filter_page {

void CreateSharedControls(EffectPage& page) {
    for (float mark : kFrequencyMarks)
        sendFloat(page.control(kIdcFrequency), FDM_ADDMARK, 0, mark);
    SetRowTexts(page.control(kIdcMode), kModes, 4);
    SetRowTexts(page.control(kIdcPoles), kPoles, 4);
}

void ShowFrequencyLimit(EffectPage& page, IFilterParams* p) {
    WAVEFORMATEX input{};
    int mode = 0;
    p->GetMode(&mode);
    float limit = 1.0f;
    if (SUCCEEDED(p->GetWaveFormat(&input, 0)) && input.nSamplesPerSec) {
        const double cap = filter::FrequencyLimit(mode, input.nSamplesPerSec);
        const double x = std::log(cap / 20.0) / std::log(500.0);
        if (x < 1.0) limit = static_cast<float>(x);
    }
    SetFaderUpperLimit(page.control(kIdcFrequency), 0, limit, true);
}

int ShowFilterControls(EffectPage& page, IFilterParams* p) {
    HWND q = page.control(kIdcQ);
    float minQ = 0.0f;
    p->GetMinQ(&minQ);
    sendFloat(q, FDM_SETLOWERLIMIT, 0, minQ);
    int mode = 0, poles = 0;
    p->GetMode(&mode);
    p->GetPoles(&poles);
    const QSteps& steps = filter::IsBand(mode) ? kBandQ : kLowHighQ;
    SetFaderDefault(q, 0, steps.defaultValue);
    SetFaderSteps(q, 0, steps.scaleStep, steps.smallStep, steps.bigStep, true);
    const int shown = filter::IsBand(mode) && (poles == 0 || poles == 2) ? poles + 1 : poles;
    SetRowSelection(page.control(kIdcPoles), shown, true);
    EnableWindow(q, shown != 0);
    return shown;
}

} // namespace filter_page
