// A page's controls bound to the parameter groups of the effect's interface view as data: one row
// per control says which group it shows, on which channels, and which other controls' refreshes
// show it too. The table carries out what every page does alike: a notification of a bound
// control calls the group's setter (for a typed text its parser), then its MIDI send when it has
// one, then the page's RefreshControls (control id); a refresh shows every row it concerns.
// An effect page keeps only the controls that really differ. RowBindings makes such a table from
// the page's control rows and the parameter rows that name the controls, so a page writes only
// its exceptions.
//
// BoundPage<I> is the framework page with such a table: its RefreshControls shows the rows after
// the framework's part, its OnReceiveMessage dispatches the rows' notifications before anything
// else; a table with the Output switch also gives the switch its texts, enables it after a format
// change and enables the rows marked kStereoOnly as the output is. User-interface thread,
// connected pages only (the framework page drops notifications while no filter is connected).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <type_traits>

#include "control_io.h"
#include "control_notification.h"
#include "editor_layout.h"
#include "effect_page.h"
#include "output_switch.h"
#include "param_binding.h"
#include "param_view.h"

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
    // For RowBindings' rules only:
    kNotBound = 16u,     // the page shows the control itself, though its row names it
    kOutputSwitch = 32u, // the switch is the Output switch (BoundControl::OutputSwitch)
};

// Called after a row's control is shown, with the row's id (a caption or value label beside the
// control that repeats what it shows). Null: the page's own value label of the control
// (EffectPage::showValueLabel, which does nothing while labels are off) unless kNoValueLabel.
using ValueLabelHook = void (*)(EffectPage& page, int controlId);

// The group a row shows: one of the five group kinds of param_binding.h, by address.
template <class I> class BoundGroup {
public:
    enum class Kind : uint8_t { None, Channel, Single, ChannelSwitch, Switch, Choice };
    constexpr BoundGroup() : m_kind(Kind::None), m_single(nullptr) {}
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
    int id = 0;
    BoundControl control = BoundControl::Fader;
    BoundGroup<I> group = {};
    int firstChannel = 0;
    int channels = 1;
    unsigned flags = 0;
    const int* alsoRefreshedBy = nullptr;
    float plateStep = 0.0f;
    ValueLabelHook valueLabel = nullptr;
};

// The group constants of a view's list for a page: for every group of LIST (the effect's
// ZEPH_<NAME>_VIEW list, see param_view.h) of view I in layout L, kName of the group's kind
// (ChannelParam for a _CH group, SingleParam, ChannelSwitchParam, SwitchParam or ChoiceParam),
// without the MIDI send in layout C; handles and extra operations make none. At namespace scope:
//   ZEPH_PAGE_GROUPS(IGateParams, B, ZEPH_GATE_VIEW);
// declares kGain, kOpen ... of IGateParams. A group a page binds otherwise (without its MIDI send)
// gets a constant of another name beside these. kRowGroups holds them all in row order, for
// RowBindings.
#define ZEPH_PAGE_GROUPS(I, L, LIST)                                                                         \
    using ZephPageView = I;                                                                                  \
    LIST(ZEPH_PAGE_GROUPS_##L, ZEPH_PAGE_NO_METHOD)                                                          \
    const BoundGroup<ZephPageView> kRowGroups[] = {LIST(ZEPH_PAGE_ROW_GROUPS, ZEPH_PAGE_NO_METHOD)}

#define ZEPH_PAGE_NO_METHOD(Name, Args)
#define ZEPH_PAGE_GROUPS_A(K, ...) ZEPH_VIEW_EACH(ZEPH_PAGE_GROUP_ONE, MIDI, K, __VA_ARGS__)
#define ZEPH_PAGE_GROUPS_B(K, ...) ZEPH_VIEW_EACH(ZEPH_PAGE_GROUP_ONE, MIDI, K, __VA_ARGS__)
#define ZEPH_PAGE_GROUPS_C(K, ...) ZEPH_VIEW_EACH(ZEPH_PAGE_GROUP_ONE, NO_MIDI, K, __VA_ARGS__)
#define ZEPH_PAGE_GROUP_ONE(M, K, Name) ZEPH_PAGE_GROUP_##K(M, Name)
#define ZEPH_PAGE_MAKE_MIDI(Macro, Name) ZEPH_##Macro##_PARAM(ZephPageView, Name)
#define ZEPH_PAGE_MAKE_NO_MIDI(Macro, Name) ZEPH_##Macro##_PARAM_NO_MIDI(ZephPageView, Name)
#define ZEPH_PAGE_GROUP_CONTINUOUS(M, Name)                                                                  \
    const SingleParam<ZephPageView> k##Name = ZEPH_PAGE_MAKE_##M(SINGLE, Name);
#define ZEPH_PAGE_GROUP_CONTINUOUS_CH(M, Name)                                                               \
    const ChannelParam<ZephPageView> k##Name = ZEPH_PAGE_MAKE_##M(CHANNEL, Name);
#define ZEPH_PAGE_GROUP_CONTINUOUS_HANDLED_CH(M, Name) ZEPH_PAGE_GROUP_CONTINUOUS_CH(M, Name)
#define ZEPH_PAGE_GROUP_SWITCH(M, Name)                                                                      \
    const SwitchParam<ZephPageView> k##Name = ZEPH_PAGE_MAKE_##M(SWITCH, Name);
#define ZEPH_PAGE_GROUP_SWITCH_CH(M, Name)                                                                   \
    const ChannelSwitchParam<ZephPageView> k##Name = ZEPH_PAGE_MAKE_##M(CHANNEL_SWITCH, Name);
#define ZEPH_PAGE_GROUP_CHOICE(M, Name)                                                                      \
    const ChoiceParam<ZephPageView> k##Name = ZEPH_PAGE_MAKE_##M(CHOICE, Name);
#define ZEPH_PAGE_GROUP_HANDLE(M, Name)
#define ZEPH_PAGE_GROUP_HANDLE_CH(M, Name)
#define ZEPH_PAGE_ROW_GROUPS(K, ...) ZEPH_VIEW_EACH(ZEPH_PAGE_ROW_GROUP_ONE, _, K, __VA_ARGS__)
#define ZEPH_PAGE_ROW_GROUP_ONE(_, K, Name) ZEPH_PAGE_ROW_GROUP_##K(Name)
#define ZEPH_PAGE_ROW_GROUP_CONTINUOUS(Name) k##Name,
#define ZEPH_PAGE_ROW_GROUP_CONTINUOUS_CH(Name) k##Name,
#define ZEPH_PAGE_ROW_GROUP_CONTINUOUS_HANDLED_CH(Name) k##Name,
#define ZEPH_PAGE_ROW_GROUP_SWITCH(Name) k##Name,
#define ZEPH_PAGE_ROW_GROUP_SWITCH_CH(Name) k##Name,
#define ZEPH_PAGE_ROW_GROUP_CHOICE(Name) k##Name,
#define ZEPH_PAGE_ROW_GROUP_HANDLE(Name)
#define ZEPH_PAGE_ROW_GROUP_HANDLE_CH(Name)

template <class I, int N> class RowBindings;

// One page's exceptions to the bindings its controls get from their rows (RowBindings): flags
// (kNotBound, kOutputSwitch and the row flags), further refreshing ids, the plate step, the value
// label hook, and a group bound in place of the row's (the same group without its MIDI send).
template <class I> struct BindingRule {
    int id;
    unsigned flags = 0;
    const int* alsoRefreshedBy = nullptr;
    float plateStep = 0.0f;
    ValueLabelHook valueLabel = nullptr;
    BoundGroup<I> group = {};
};

// A page's binding rows made from its control rows, in their order: a control that a parameter
// row names (controlId) shows that row's group from `groups` (the view's groups in row order, as
// ZEPH_PAGE_GROUPS makes them) on the row's channels that name it. A fader or plate binds a
// continuous group, a button a switch, a button row a choice; a control of another class is the
// page's own. A fader of more than one channel follows the Output switch. `rules` change single
// controls. Made at start-up, before any page exists.
template <class I, int N> class RowBindings {
public:
    template <int R, int K>
    RowBindings(const ControlLayout (&controls)[N], const ParamRow (&rows)[R],
                const BoundGroup<I> (&groups)[R], const BindingRule<I> (&rules)[K]) {
        for (const ControlLayout& c : controls)
            add(c, rows, groups, R, ruleOf(rules, K, c.id));
    }
    template <int R>
    RowBindings(const ControlLayout (&controls)[N], const ParamRow (&rows)[R],
                const BoundGroup<I> (&groups)[R]) {
        for (const ControlLayout& c : controls)
            add(c, rows, groups, R, nullptr);
    }

    const PageBinding<I>* rows() const { return m_rows; }
    int count() const { return m_count; }

private:
    static const BindingRule<I>* ruleOf(const BindingRule<I>* rules, int count, int id) {
        for (int i = 0; i < count; ++i)
            if (rules[i].id == id) return &rules[i];
        return nullptr;
    }

    static bool isClass(const ControlLayout& c, const wchar_t* windowClass) {
        return std::wcscmp(c.windowClass, windowClass) == 0;
    }

    // The control kind a control of this class shows a group of this kind with; false: none.
    static bool controlFor(const ControlLayout& c, typename BoundGroup<I>::Kind kind, BoundControl* control) {
        using Kind = typename BoundGroup<I>::Kind;
        switch (kind) {
        case Kind::Channel:
        case Kind::Single:
            *control = isClass(c, ZEPHCTRL_PLATE) ? BoundControl::Plate : BoundControl::Fader;
            return isClass(c, ZEPHCTRL_FADER) || isClass(c, ZEPHCTRL_PLATE);
        case Kind::ChannelSwitch:
        case Kind::Switch:
            *control = BoundControl::Button;
            return isClass(c, ZEPHCTRL_BUTTON);
        case Kind::Choice:
            *control = BoundControl::Row;
            return isClass(c, ZEPHCTRL_BUTTONROW);
        case Kind::None:
            break;
        }
        return false;
    }

    void add(const ControlLayout& c, const ParamRow* rows, const BoundGroup<I>* groups, int rowCount,
             const BindingRule<I>* rule) {
        if (c.id <= 0 || (rule && (rule->flags & kNotBound))) return;
        for (int r = 0; r < rowCount; ++r) {
            int first = -1;
            int channels = 0;
            for (int ch = 0; ch < rows[r].channels; ++ch) {
                if (RowControl(rows[r], ch) != c.id) continue;
                if (first < 0) first = ch;
                ++channels;
            }
            if (first < 0) continue;
            PageBinding<I>& b = m_rows[m_count];
            b.id = c.id;
            b.group = rule && rule->group.kind() != BoundGroup<I>::Kind::None ? rule->group : groups[r];
            if (!controlFor(c, b.group.kind(), &b.control)) return;
            b.firstChannel = first;
            b.channels = channels;
            b.flags = rule ? rule->flags & ~unsigned(kOutputSwitch) : 0;
            if (rule && (rule->flags & kOutputSwitch)) b.control = BoundControl::OutputSwitch;
            if (b.control == BoundControl::Fader && channels > 1) b.flags |= kFollowsOutput;
            if (rule) {
                b.alsoRefreshedBy = rule->alsoRefreshedBy;
                b.plateStep = rule->plateStep;
                b.valueLabel = rule->valueLabel;
            }
            ++m_count;
            return;
        }
    }

    PageBinding<I> m_rows[N] = {};
    int m_count = 0;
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
    template <int N>
    PageBindingTable(const RowBindings<I, N>& rows) : m_rows(rows.rows()), m_count(rows.count()) {}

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

// A page that is its layout and its binding table alone, with no hook of its own: page
// `pageIndex` (0 or 1, as EffectPage) of `plugin`.
//   using ChorusPage = TablePage<IChorusParams, kZephChorus, kChorusPageLayout, kChorusPageBindings>;
template <class I, const PluginDescriptor& plugin, const EditorLayout& layout,
          const PageBindingTable<I>& bindings, int pageIndex = 0>
class TablePage final : public BoundPage<I> {
public:
    explicit TablePage(IUnknown* outer) : BoundPage<I>(bindings, plugin, layout, outer, pageIndex) {}
};
