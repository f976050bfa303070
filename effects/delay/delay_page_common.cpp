// What the delay's two pages share beyond their binding rows: the texts of the output switch and
// the filter-mode rows, and the limits that follow the input format.
#include "delay_page.h"
#include "feed_filter_controls.h"

namespace delay_page {

void CreateSharedControls(EffectPage& page) {
    CreateOutputSwitch(page, kIdcOutput);
    SetFilterModeRows(page.control(kIdcHpMode));
    SetFilterModeRows(page.control(kIdcLpMode));
}

int RefreshInputLimits(EffectPage& page, IDelayParams* p, int id) {
    if (id != ID_EDITOR_REFRESH) return id;
    EnableOutputSwitch(page, kIdcOutput);
    // The low-pass corner stays below the input's Nyquist frequency: 8^x kHz <= rate / 2100.
    WAVEFORMATEX input{};
    const double rate =
        SUCCEEDED(p->GetWaveFormat(&input, 0)) && input.nSamplesPerSec ? input.nSamplesPerSec : 44100.0;
    LimitLowpassFader(page.control(kIdcLowpass), rate);
    return 0;
}

} // namespace delay_page
