// Page 2: the delays as note counts of a tempo, with Free/Fit switches per channel.
#include "delay_page.h"
#include "descriptor.h"
#include "tempo_grid.h"

namespace {

using P = IDelayParams;
const ChannelParam<P> kFitDelay = ZEPH_CHANNEL_PARAM(P, FitDelay);
const ChannelParam<P> kDivision = ZEPH_CHANNEL_PARAM(P, Division);

// The channel of a note fader, -1 for other controls.
int noteChannel(int id) {
    return id == kIdcNotesLeft ? 0 : id == kIdcNotesRight ? 1 : -1;
}

// Note fader: channel 0 the delay (snapped in Fit), channel 1 the division; the arrow keys move
// the delay by one note value, 240 / (division x tempo) seconds.
void showNotes(EffectPage& page, IDelayParams* p, int ch) {
    HWND fader = page.control(ch == 0 ? kIdcNotesLeft : kIdcNotesRight);
    ShowInFader(p, fader, kFitDelay, ch, 0, false);
    ShowInFader(p, fader, kDivision, ch, 1, true);
    int division = 16;
    p->GetDivisionValue(&division, ch);
    const float tempo = ParamValue(p, delay_page::kTempo);
    const float step = tempo_grid::GridInterval(division, tempo);
    SetFaderSteps(fader, 0, step, step, step, true);
}

} // namespace

DelayPage2::DelayPage2(IUnknown* outer)
    : BoundPage(kDelayPage2Bindings, kZephDelay, kDelayPage2Layout, outer) {}

int DelayPage2::CreateControls() {
    EffectPage2::CreateControls();
    for (int id : {kIdcNotesLeft, kIdcNotesRight}) {
        HWND fader = control(id);
        SetFaderMode(fader, FDMODE_DUAL, false);
        SetFaderDefault(fader, 1, 1.0f);
        SetFaderSteps(fader, 1, 1.0f / 13.0f, 1.0f / 13.0f, 1.0f / 13.0f, false);
        SetFaderFormat(fader, 1, L"/%s");
    }
    SetButtonTexts(control(kIdcFitLeft), L"Free", L"Fit");
    SetButtonTexts(control(kIdcFitRight), L"Free", L"Fit");
    delay_page::CreateSharedControls(*this);
    return 1;
}

int DelayPage2::RefreshControls(int id) {
    IDelayParams* p = params<IDelayParams>();
    if (!p || !window()) return 1;
    id = delay_page::RefreshInputLimits(*this, p, id);
    // The bound rows; the Fit switches among them follow every refresh, since a delay set off the
    // note grid (typed note count, page 1's fader, MIDI) turns its channel Free.
    BoundPage::RefreshControls(id);
    if (id == 0 || id == kIdcOutput) {
        const bool stereo = bindingTable().outputStereo(*this, p);
        EnableWindow(control(kIdcFitRight), stereo);
        EnableWindow(control(kIdcNotesRight), stereo);
        SetWindowTextW(control(kIdcFitLeft), stereo ? L"L-Delay" : L"Delay");
        InvalidateRect(control(kIdcFitLeft), nullptr, TRUE);
    }
    for (int ch = 0; ch < 2; ++ch) {
        const int notes = ch == 0 ? kIdcNotesLeft : kIdcNotesRight;
        const int fit = ch == 0 ? kIdcFitLeft : kIdcFitRight;
        if (id == 0 || id == kIdcDelay || id == kIdcTempo || id == fit || id == notes)
            showNotes(*this, p, ch);
    }
    return 1;
}

INT_PTR DelayPage2::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlNotification n;
    IDelayParams* p = params<IDelayParams>();
    const int ch = p && DecodeNotification(message, wParam, lParam, &n) ? noteChannel(n.id) : -1;
    if (ch < 0 || (n.kind != NotifyKind::Value && n.kind != NotifyKind::Text))
        return BoundPage::OnReceiveMessage(window, message, wParam, lParam);
    const ChannelParam<P>& g = n.channel == 0 ? kFitDelay : kDivision;
    if (n.kind == NotifyKind::Value)
        ApplyValue(p, g, ch, n.value);
    else
        ApplyText(p, g, ch, n.text);
    RefreshControls(n.id);
    return 1;
}
