// A page's controls bound to the parameter groups of the effect's interface view as data: one row
// per control says which group it shows, on which channels, and which other controls' refreshes
// show it too. The table carries out what every page does alike: a notification of a bound
// control calls the group's setter (for a typed text its parser), then its MIDI send when it has
// one, then the page's RefreshControls (control id); a refresh shows every row it concerns.
// An effect page keeps only the controls that really differ.
//
// BoundPage<I> is the framework page with such a table: its RefreshControls shows the rows after
// the framework's part, its OnReceiveMessage dispatches the rows' notifications before anything
// else; a table with the Output switch also gives the switch its texts, enables it after a format
// change and enables the rows marked kStereoOnly as the output is. User-interface thread,
// connected pages only (the framework page drops notifications while no filter is connected).
#pragma once

#include <windows.h>

#include <cstdint>
#include <type_traits>

#include "control_io.h"
#include "control_notification.h"
#include "effect_page.h"
#include "output_switch.h"
#include "param_binding.h"

// What kind of control a row binds: what it shows and which notifications it proposes with.
enum class BoundControl : uint8_t {
    Fader,        // channel or single group: FDN_VALUE / FDN_TEXT of its channels; value and text
    Plate,        // single group: PLN_STEP (value plus or minus the row's step), PLN_TEXT; text
    Button,       // switch or channel switch: BTN_CLICKED flips it; state
    Row,          // choice: BRN_SELECT; selection
    OutputSwitch, // switch: the Output button (output_switch.h); the FollowsOutput rows follow it
};

// Row flags.
enum : unsigned {
    kFollowsOutput = 1u, // refreshed with the table's Output switch; a fader shows its channel mode
    kEveryRefresh = 2u,  // shown by every refresh, whatever the id (a value other controls move)
    kNoValueLabel = 4u,  // its value label (additional labels, layout C) keeps the text it has
    kStereoOnly = 8u,    // enabled only while the output is stereo (a second channel's lead or width)
};

// Called after a row's control is shown, with the row's id (a caption or value label beside the
// control that repeats what it shows). Null: the page's own value label of the control
// (EffectPage::showValueLabel, which does nothing while labels are off) unless kNoValueLabel.
using ValueLabelHook = void (*)(EffectPage& page, int controlId);

// The group a row shows: one of the five group kinds of param_binding.h, by address.
template <class I> class BoundGroup {
public:
    enum class Kind : uint8_t { Channel, Single, ChannelSwitch, Switch, Choice };
    constexpr BoundGroup(const ChannelParam<I>& g) : m_kind(Kind::Channel), m_channel(&g) {}
    constexpr BoundGroup(const SingleParam<I>& g) : m_kind(Kind::Single), m_single(&g) {}
    constexpr BoundGroup(const ChannelSwitchParam<I>& g) : m_kind(Kind::ChannelSwitch), m_channelSwitch(&g) {}
    constexpr BoundGroup(const SwitchParam<I>& g) : m_kind(Kind::Switch), m_switch(&g) {}
    constexpr BoundGroup(const ChoiceParam<I>& g) : m_kind(Kind::Choice), m_choice(&g) {}

    Kind kind() const { return m_kind; }
    const ChannelParam<I>& channel() const { return *m_channel; }
    const SingleParam<I>& single() const { return *m_single; }
    const ChannelSwitchParam<I>& channelSwitch() const { return *m_channelSwitch; }
    const SwitchParam<I>& switchParam() const { return *m_switch; }
    const ChoiceParam<I>& choice() const { return *m_choice; }

private:
    Kind m_kind;
    union {
        const ChannelParam<I>* m_channel;
        const SingleParam<I>* m_single;
        const ChannelSwitchParam<I>* m_channelSwitch;
        const SwitchParam<I>* m_switch;
        const ChoiceParam<I>* m_choice;
    };
};

// One bound control. Channel groups show parameter channels firstChannel .. firstChannel +
// channels - 1 on control channels 0 .. channels - 1 (a stereo fader: 0, 2; the right Fit switch:
// 1, 1; a band fader of an equaliser: band, 1). Single groups, switches and choices use channel 0
// of their control. alsoRefreshedBy: further control ids whose refresh shows this row, ended by
// 0 (null: none).
template <class I> struct PageBinding {
    int id;
    BoundControl control;
    BoundGroup<I> group;
    int firstChannel = 0;
    int channels = 1;
    unsigned flags = 0;
    const int* alsoRefreshedBy = nullptr;
    float plateStep = 0.0f;
    ValueLabelHook valueLabel = nullptr;
};

// What every binding table tells without its interface type: which controls it binds.
class PageBindings {
public:
    virtual int rowCount() const = 0;
    virtual int rowId(int index) const = 0;

protected:
    ~PageBindings() = default;
};

template <class I> class PageBindingTable final : public PageBindings {
public:
    template <int N> constexpr PageBindingTable(const PageBinding<I> (&rows)[N]) : m_rows(rows), m_count(N) {}

    int rowCount() const override { return m_count; }
    int rowId(int index) const override { return m_rows[index].id; }
    // The row of control `id`, or null.
    const PageBinding<I>* row(int id) const {
        for (int i = 0; i < m_count; ++i)
            if (m_rows[i].id == id) return &m_rows[i];
        return nullptr;
    }

    // Whether the output is stereo by the table's Output switch row (false without one).
    bool outputStereo(EffectPage& page, I* p) const {
        const PageBinding<I>* output = outputRow();
        return output && OutputIsStereo(page, SwitchValue(p, output->group.switchParam()));
    }

    // The control id of the table's Output switch row, 0 without one.
    int outputId() const {
        const PageBinding<I>* output = outputRow();
        return output ? output->id : 0;
    }

    // The rows marked kStereoOnly enabled while the output is stereo, disabled while it is mono.
    void enableStereoOnly(EffectPage& page, I* p) const {
        for (int i = 0; i < m_count; ++i)
            if (m_rows[i].flags & kStereoOnly)
                if (HWND control = page.control(m_rows[i].id)) EnableWindow(control, outputStereo(page, p));
    }

    // Shows the rows that refresh `id` concerns (0 and ID_EDITOR_REFRESH: all), in table order.
    void refresh(EffectPage& page, I* p, int id) const {
        if (id == ID_EDITOR_REFRESH) id = 0;
        const PageBinding<I>* output = outputRow();
        for (int i = 0; i < m_count; ++i) {
            const PageBinding<I>& r = m_rows[i];
            if (concerns(r, id, output ? output->id : 0)) show(page, p, r);
        }
    }

    // A notification of a bound control: setter or parser, MIDI send, then the page's refresh of
    // the control. False (nothing done) for other controls and for what the row does not take.
    bool handle(EffectPage& page, I* p, const ControlNotification& n) const {
        const PageBinding<I>* r = row(n.id);
        if (!r || !apply(*r, p, n)) return false;
        page.RefreshControls(n.id);
        return true;
    }

private:
    const PageBinding<I>* outputRow() const {
        for (int i = 0; i < m_count; ++i)
            if (m_rows[i].control == BoundControl::OutputSwitch) return &m_rows[i];
        return nullptr;
    }

    static bool concerns(const PageBinding<I>& r, int id, int outputId) {
        if (id == 0 || id == r.id || (r.flags & kEveryRefresh)) return true;
        if ((r.flags & kFollowsOutput) && outputId != 0 && id == outputId) return true;
        for (const int* other = r.alsoRefreshedBy; other && *other; ++other)
            if (*other == id) return true;
        return false;
    }

    void show(EffectPage& page, I* p, const PageBinding<I>& r) const {
        HWND control = page.control(r.id);
        const BoundGroup<I>& g = r.group;
        switch (r.control) {
        case BoundControl::Fader:
            if (g.kind() == BoundGroup<I>::Kind::Channel) {
                for (int c = 0; c < r.channels; ++c)
                    ShowInFader(p, control, g.channel(), r.firstChannel + c, c, c == r.channels - 1);
            } else {
                ShowInFader(p, control, g.single());
            }
            break;
        case BoundControl::Plate:
            ShowInPlate(p, control, g.single());
            break;
        case BoundControl::Button:
            SetButtonState(control, switchOn(p, r), true);
            break;
        case BoundControl::Row:
            SetRowSelection(control, ChoiceValue(p, g.choice()), true);
            break;
        case BoundControl::OutputSwitch: {
            const bool stereo = OutputIsStereo(page, SwitchValue(p, g.switchParam()));
            ShowOutputSwitch(page, r.id, stereo);
            for (int i = 0; i < m_count; ++i)
                if ((m_rows[i].flags & kFollowsOutput) && m_rows[i].control == BoundControl::Fader)
                    ShowOutputChannels(page.control(m_rows[i].id), stereo);
            break;
        }
        }
        if (r.valueLabel)
            r.valueLabel(page, r.id);
        else if (!(r.flags & kNoValueLabel))
            page.showValueLabel(r.id);
    }

    static bool switchOn(I* p, const PageBinding<I>& r) {
        return r.group.kind() == BoundGroup<I>::Kind::ChannelSwitch
                   ? SwitchValue(p, r.group.channelSwitch(), r.firstChannel)
                   : SwitchValue(p, r.group.switchParam());
    }

    static bool apply(const PageBinding<I>& r, I* p, const ControlNotification& n) {
        const BoundGroup<I>& g = r.group;
        switch (r.control) {
        case BoundControl::Fader: {
            if (n.kind != NotifyKind::Value && n.kind != NotifyKind::Text) return false;
            if (n.channel < 0 || n.channel >= r.channels) return false;
            const bool text = n.kind == NotifyKind::Text;
            if (g.kind() == BoundGroup<I>::Kind::Channel) {
                const int ch = r.firstChannel + n.channel;
                text ? ApplyText(p, g.channel(), ch, n.text) : ApplyValue(p, g.channel(), ch, n.value);
            } else {
                text ? ApplyText(p, g.single(), n.text) : ApplyValue(p, g.single(), n.value);
            }
            return true;
        }
        case BoundControl::Plate:
            if (n.kind == NotifyKind::Text) {
                ApplyText(p, g.single(), n.text);
            } else if (n.kind == NotifyKind::Step) {
                ApplyValue(p, g.single(), ParamValue(p, g.single()) + (n.up ? r.plateStep : -r.plateStep));
            } else {
                return false;
            }
            return true;
        case BoundControl::Button:
        case BoundControl::OutputSwitch:
            if (n.kind != NotifyKind::Click) return false;
            if (g.kind() == BoundGroup<I>::Kind::ChannelSwitch)
                ToggleSwitch(p, g.channelSwitch(), r.firstChannel);
            else
                ToggleSwitch(p, g.switchParam());
            return true;
        case BoundControl::Row:
            if (n.kind != NotifyKind::Select) return false;
            ApplyChoice(p, g.choice(), n.row);
            return true;
        }
        return false;
    }

    const PageBinding<I>* m_rows;
    int m_count;
};

// The framework page (EffectPage or EffectPage2) with a binding table over interface view I.
template <class I, class Base = EffectPage> class BoundPage : public Base {
public:
    template <class... Args>
    BoundPage(const PageBindingTable<I>& bindings, Args&&... args)
        : Base(static_cast<Args&&>(args)...), m_bindings(bindings) {}

    const PageBindings* bindings() const override { return &m_bindings; }
    const PageBindingTable<I>& bindingTable() const { return m_bindings; }

    // The framework's controls, then the texts of the table's Output switch.
    int CreateControls() override {
        if (!Base::CreateControls()) return 0;
        if (const int output = m_bindings.outputId()) CreateOutputSwitch(*this, output);
        return 1;
    }

    // The framework's part, then the rows the id concerns. With an Output switch row: 0 without a
    // parameter interface or a window; a format change (ID_EDITOR_REFRESH) first enables the
    // switch only for a mono input and then refreshes everything as 0; a refresh of all or of the
    // switch ends with the kStereoOnly rows enabled as the output is.
    int RefreshControls(int id) override {
        I* p = boundParams();
        const int output = m_bindings.outputId();
        if (output) {
            if (!p || !this->window()) return 0;
            if (id == ID_EDITOR_REFRESH) {
                EnableOutputSwitch(*this, output);
                id = 0;
            }
        }
        Base::RefreshControls(id);
        if (!p) return 1;
        m_bindings.refresh(*this, p, id);
        if (output && (id == 0 || id == output)) m_bindings.enableStereoOnly(*this, p);
        return 1;
    }

    // Bound controls' notifications first; everything else to the framework. A button no row
    // binds (the meter row's) is refreshed once the framework has handled its click.
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        ControlNotification n;
        const bool decoded = DecodeNotification(message, wParam, lParam, &n);
        I* p = boundParams();
        if (p && decoded && m_bindings.handle(*this, p, n)) return 1;
        const INT_PTR result = Base::OnReceiveMessage(window, message, wParam, lParam);
        if (decoded && n.kind == NotifyKind::Click && !m_bindings.row(n.id)) this->refresh(n.id);
        return result;
    }

protected:
    // The object the rows' member pointers are called on: the connected filter's interface view;
    // a page whose view is not the interface itself overrides it. Null while not connected.
    virtual I* boundParams() {
        if constexpr (std::is_base_of<IUnknown, I>::value)
            return this->template params<I>();
        else
            return nullptr;
    }

private:
    const PageBindingTable<I>& m_bindings;
};
