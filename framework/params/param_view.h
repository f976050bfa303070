// An effect's client view of IEffectParams made from one list: the framework slots of its layout,
// then its groups in row order, each declared by the macro of its kind, then its extra operations.
// The list also becomes the view's `kView` table and `kSlotCount`, which the effect's parameter
// object checks at compile time against its rows and the operations it puts in the table
// (ParamViewFitsRows), so the view a page calls and the table the object serves cannot drift.
//
//   #define ZEPH_GATE_VIEW(GROUPS, METHOD) GROUPS(CONTINUOUS, Gain, Open, Close) METHOD(Reset, ())
//   ZEPH_PARAMS_VIEW(IGateParams, B, ZEPH_GATE_VIEW);
// (each list line ends in a backslash; comments inside are /* */). The list stays defined: the
// pages make their group constants from it too (ZEPH_PAGE_GROUPS, page_binding.h).
//
// Group kinds (Name: the row's name; _CH: the channel, band or tap is the last argument):
//   CONTINUOUS(_CH)  GetName(float*), SetName(float), SendMidiName(), FormatName(char*),
//                    ParseName(const char*)
//   SWITCH(_CH)      GetName(BYTE*), SetName(BYTE), SendMidiName()
//   CHOICE(_CH)      GetName(int*), SetName(int), SendMidiName()
//   HANDLE(_CH)      GetNameHandle(float*), SetNameHandle(float): a plot handle, an extra of the
//                    group before it
//   CONTINUOUS_HANDLED_CH  a continuous group with its handle pair before Format and Parse
// Layout C has no SendMidi operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ieffect_params.h"
#include "param_slots.h"
#include "param_table.h"

enum class ViewPart : uint8_t { Continuous, Switch, Choice, Handle, ContinuousHandled, Method };

struct ParamViewEntry {
    ViewPart part;
    bool perChannel;
    const char* name;
};

constexpr int ViewPartSlots(const ParamViewEntry& e, InterfaceLayout layout) {
    const int midi = layout != InterfaceLayout::C ? 1 : 0;
    switch (e.part) {
    case ViewPart::Continuous:
        return 4 + midi;
    case ViewPart::Switch:
    case ViewPart::Choice:
        return 2 + midi;
    case ViewPart::Handle:
        return 2;
    case ViewPart::ContinuousHandled:
        return 6 + midi;
    case ViewPart::Method:
        return 1;
    }
    return 0;
}

template <size_t N>
constexpr int ParamViewSlotCount(const ParamViewEntry (&view)[N], InterfaceLayout layout) {
    int slots = FirstGroupSlot(layout);
    for (size_t i = 0; i < N; ++i)
        slots += ViewPartSlots(view[i], layout);
    return slots;
}

constexpr bool ViewNamesEqual(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr bool ViewPartIsGroup(ViewPart part) {
    return part != ViewPart::Handle && part != ViewPart::Method;
}

// Slots of the operations the view puts inside the group of `row` (its handles).
template <size_t N> constexpr int ParamViewGroupExtras(const ParamViewEntry (&view)[N], int row) {
    int group = -1;
    int slots = 0;
    for (size_t i = 0; i < N; ++i) {
        if (ViewPartIsGroup(view[i].part)) ++group;
        if (group == row && view[i].part == ViewPart::Handle) slots += 2;
        if (group == row && view[i].part == ViewPart::ContinuousHandled) slots += 2;
    }
    return slots;
}

// Whether the view's groups are the rows in order (name, kind, one channel or several), its
// handles follow a group, and its extra operations after the groups number `extraCount`.
template <size_t N, size_t R>
constexpr bool ParamViewFitsRows(const ParamViewEntry (&view)[N], const ParamRow (&rows)[R],
                                 size_t extraCount) {
    size_t row = 0;
    size_t methods = 0;
    for (size_t i = 0; i < N; ++i) {
        const ParamViewEntry& e = view[i];
        if (e.part == ViewPart::Method) {
            ++methods;
            continue;
        }
        if (methods != 0) return false;
        if (e.part == ViewPart::Handle) {
            if (row == 0) return false;
            continue;
        }
        if (row >= R) return false;
        const ParamRow& r = rows[row++];
        if (!ViewNamesEqual(e.name, r.name) || e.perChannel != (r.channels > 1)) return false;
        const ParamKind kind = e.part == ViewPart::Switch   ? ParamKind::Switch
                               : e.part == ViewPart::Choice ? ParamKind::Choice
                                                            : ParamKind::Continuous;
        if (kind != r.kind) return false;
    }
    return row == R && methods == extraCount;
}

// Whether the view `View` is what a parameter object serves from `rows` with `groupExtraSlots`
// operations inside its groups and `extraCount` after them: the same groups and the same slot count.
template <typename View, size_t R>
constexpr bool ParamViewServes(const ParamRow (&rows)[R], size_t groupExtraSlots, size_t extraCount) {
    return ParamViewFitsRows(View::kView, rows, extraCount) &&
           View::kSlotCount == RowsSlotCount(rows, View::kLayout) + int(groupExtraSlots + extraCount);
}

// ParamViewServes with the operations inside the groups given as the table does (GroupExtras, one
// entry per group with handles): each such group holds as many handles in the view.
template <typename View, size_t R, size_t G>
constexpr bool ParamViewServes(const ParamRow (&rows)[R], const GroupExtras (&inGroups)[G],
                               size_t extraCount) {
    size_t slots = 0;
    for (const GroupExtras& e : inGroups) {
        if (ParamViewGroupExtras(View::kView, e.row) != e.count) return false;
        slots += static_cast<size_t>(e.count);
    }
    return ParamViewServes<View>(rows, slots, extraCount);
}

// ---- declarations of one group kind ------------------------------------------------------------
#define ZEPH_VIEW_SEND_A(Name, ...) virtual HRESULT STDMETHODCALLTYPE SendMidi##Name(__VA_ARGS__) = 0;
#define ZEPH_VIEW_SEND_B(Name, ...) virtual HRESULT STDMETHODCALLTYPE SendMidi##Name(__VA_ARGS__) = 0;
#define ZEPH_VIEW_SEND_C(Name, ...)

#define ZEPH_VIEW_VALUE(L, Name, Type)                                                                       \
    virtual HRESULT STDMETHODCALLTYPE Get##Name(Type* dest) = 0;                                             \
    virtual HRESULT STDMETHODCALLTYPE Set##Name(Type value) = 0;                                             \
    ZEPH_VIEW_SEND_##L(Name)
#define ZEPH_VIEW_VALUE_CH(L, Name, Type)                                                                    \
    virtual HRESULT STDMETHODCALLTYPE Get##Name(Type* dest, int ch) = 0;                                     \
    virtual HRESULT STDMETHODCALLTYPE Set##Name(Type value, int ch) = 0;                                     \
    ZEPH_VIEW_SEND_##L(Name, int ch)
#define ZEPH_VIEW_TEXT(Name)                                                                                 \
    virtual HRESULT STDMETHODCALLTYPE Format##Name(char* buffer) = 0;                                        \
    virtual HRESULT STDMETHODCALLTYPE Parse##Name(const char* text) = 0;
#define ZEPH_VIEW_TEXT_CH(Name)                                                                              \
    virtual HRESULT STDMETHODCALLTYPE Format##Name(char* buffer, int ch) = 0;                                \
    virtual HRESULT STDMETHODCALLTYPE Parse##Name(const char* text, int ch) = 0;

#define ZEPH_VIEW_CONTINUOUS(L, Name) ZEPH_VIEW_VALUE(L, Name, float) ZEPH_VIEW_TEXT(Name)
#define ZEPH_VIEW_CONTINUOUS_CH(L, Name) ZEPH_VIEW_VALUE_CH(L, Name, float) ZEPH_VIEW_TEXT_CH(Name)
#define ZEPH_VIEW_SWITCH(L, Name) ZEPH_VIEW_VALUE(L, Name, BYTE)
#define ZEPH_VIEW_SWITCH_CH(L, Name) ZEPH_VIEW_VALUE_CH(L, Name, BYTE)
#define ZEPH_VIEW_CHOICE(L, Name) ZEPH_VIEW_VALUE(L, Name, int)
#define ZEPH_VIEW_CHOICE_CH(L, Name) ZEPH_VIEW_VALUE_CH(L, Name, int)
#define ZEPH_VIEW_HANDLE(L, Name)                                                                            \
    virtual HRESULT STDMETHODCALLTYPE Get##Name##Handle(float* position) = 0;                                \
    virtual HRESULT STDMETHODCALLTYPE Set##Name##Handle(float position) = 0;
#define ZEPH_VIEW_HANDLE_CH(L, Name)                                                                         \
    virtual HRESULT STDMETHODCALLTYPE Get##Name##Handle(float* position, int ch) = 0;                        \
    virtual HRESULT STDMETHODCALLTYPE Set##Name##Handle(float position, int ch) = 0;
#define ZEPH_VIEW_CONTINUOUS_HANDLED_CH(L, Name)                                                             \
    ZEPH_VIEW_VALUE_CH(L, Name, float) ZEPH_VIEW_HANDLE_CH(L, Name) ZEPH_VIEW_TEXT_CH(Name)

// The kView entry of one group kind.
#define ZEPH_VIEW_PART_CONTINUOUS ViewPart::Continuous, false
#define ZEPH_VIEW_PART_CONTINUOUS_CH ViewPart::Continuous, true
#define ZEPH_VIEW_PART_SWITCH ViewPart::Switch, false
#define ZEPH_VIEW_PART_SWITCH_CH ViewPart::Switch, true
#define ZEPH_VIEW_PART_CHOICE ViewPart::Choice, false
#define ZEPH_VIEW_PART_CHOICE_CH ViewPart::Choice, true
#define ZEPH_VIEW_PART_HANDLE ViewPart::Handle, false
#define ZEPH_VIEW_PART_HANDLE_CH ViewPart::Handle, true
#define ZEPH_VIEW_PART_CONTINUOUS_HANDLED_CH ViewPart::ContinuousHandled, true

// GROUPS(kind, Name...) of one list line, for each name in turn (up to twelve).
#define ZEPH_VIEW_CAT(a, b) ZEPH_VIEW_CAT_(a, b)
#define ZEPH_VIEW_CAT_(a, b) a##b
#define ZEPH_VIEW_COUNT(...) ZEPH_VIEW_COUNT_(__VA_ARGS__, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define ZEPH_VIEW_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, N, ...) N
#define ZEPH_VIEW_EACH(F, L, K, ...)                                                                         \
    ZEPH_VIEW_CAT(ZEPH_VIEW_EACH_, ZEPH_VIEW_COUNT(__VA_ARGS__))(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_1(F, L, K, a) F(L, K, a)
#define ZEPH_VIEW_EACH_2(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_1(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_3(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_2(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_4(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_3(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_5(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_4(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_6(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_5(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_7(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_6(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_8(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_7(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_9(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_8(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_10(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_9(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_11(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_10(F, L, K, __VA_ARGS__)
#define ZEPH_VIEW_EACH_12(F, L, K, a, ...) F(L, K, a) ZEPH_VIEW_EACH_11(F, L, K, __VA_ARGS__)

#define ZEPH_VIEW_DECLARE_ONE(L, K, Name) ZEPH_VIEW_##K(L, Name)
#define ZEPH_VIEW_ENTRY_ONE(L, K, Name) ParamViewEntry{ZEPH_VIEW_PART_##K, #Name},
#define ZEPH_VIEW_GROUPS_A(K, ...) ZEPH_VIEW_EACH(ZEPH_VIEW_DECLARE_ONE, A, K, __VA_ARGS__)
#define ZEPH_VIEW_GROUPS_B(K, ...) ZEPH_VIEW_EACH(ZEPH_VIEW_DECLARE_ONE, B, K, __VA_ARGS__)
#define ZEPH_VIEW_GROUPS_C(K, ...) ZEPH_VIEW_EACH(ZEPH_VIEW_DECLARE_ONE, C, K, __VA_ARGS__)
#define ZEPH_VIEW_GROUP_ENTRIES(K, ...) ZEPH_VIEW_EACH(ZEPH_VIEW_ENTRY_ONE, A, K, __VA_ARGS__)
#define ZEPH_VIEW_METHOD(Name, Args) virtual HRESULT STDMETHODCALLTYPE Name Args = 0;
#define ZEPH_VIEW_METHOD_ENTRY(Name, Args) ParamViewEntry{ViewPart::Method, false, #Name},

// The own meters of layout B in a view's list (OwnMeterOps): METHOD entries for the input's three
// operations and for the output's.
#define ZEPH_VIEW_INPUT_METER(METHOD)                                                                        \
    METHOD(GetInputMeter, (float* dest, int channel))                                                        \
    METHOD(GetInputPeakHold, (float* dest)) METHOD(ResetInputPeakHold, ())
#define ZEPH_VIEW_OUTPUT_METER(METHOD)                                                                       \
    METHOD(GetOutputMeter, (float* dest, int channel))                                                       \
    METHOD(GetOutputPeakHold, (float* dest)) METHOD(ResetOutputPeakHold, ())

// The view `Interface` of layout L (A, B or C) from the effect's list macro LIST(GROUPS, METHOD).
#define ZEPH_PARAMS_VIEW(Interface, L, LIST)                                                                 \
    struct Interface : public IEffectParams##L {                                                             \
        LIST(ZEPH_VIEW_GROUPS_##L, ZEPH_VIEW_METHOD)                                                         \
        static constexpr InterfaceLayout kLayout = InterfaceLayout::L;                                       \
        static constexpr ParamViewEntry kView[] = {LIST(ZEPH_VIEW_GROUP_ENTRIES, ZEPH_VIEW_METHOD_ENTRY)};   \
        static constexpr int kSlotCount = ParamViewSlotCount(kView, kLayout);                                \
    }
