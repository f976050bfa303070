// What the delay's two pages share beyond their binding rows: the texts of the output switch and
// the filter-mode rows, and the limits that follow the input format.
#include <cmath>

#include "delay_page.h"

namespace {

const wchar_t* const kModeRows[3] = {L"off", L"6 dB", L"12 dB"};

} // namespace

namespace delay_page {

void CreateSharedControls(EffectPage& page) {
    CreateOutputSwitch(page, kIdcOutput);
    SetRowTexts(page.control(kIdcHpMode), kModeRows, 3);
    SetRowTexts(page.control(kIdcLpMode), kModeRows, 3);
}

int RefreshInputLimits(EffectPage& page, IDelayParams* p, int id) {
    if (id != ID_EDITOR_REFRESH) return id;
    EnableOutputSwitch(page, kIdcOutput);
    // The low-pass corner stays below the input's Nyquist frequency: 8^x kHz <= rate / 2100.
    WAVEFORMATEX input{};
    const double rate =
        SUCCEEDED(p->GetWaveFormat(&input, 0)) && input.nSamplesPerSec ? input.nSamplesPerSec : 44100.0;
    const float limit = static_cast<float>(std::log(rate / 2100.0) / std::log(8.0));
    SetFaderUpperLimit(page.control(kIdcLowpass), 0, limit, true);
    return 0;
}

} // namespace delay_page
