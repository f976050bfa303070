// The client view made from a list (param_view.h): the small test effect's view reaches each of
// its groups and its extra operation through the object's real interface table, its slot count is
// the table's, and views that differ from the rows in a name, a kind, a channel count, a group or
// an extra are told apart at compile time.
#include <gtest/gtest.h>

#include <iterator>

#include "param_view.h"
#include "params_test_effect.h"

// The views sit outside an unnamed namespace: the compiler would take an interface of internal
// linkage that nothing in the program implements as never called.
// clang-format off
#define TEST_VIEW(GROUPS, METHOD)            \
    GROUPS(CONTINUOUS_CH, Gain)              \
    GROUPS(CONTINUOUS, Mix, Freq)            \
    GROUPS(SWITCH, Output)                   \
    GROUPS(CHOICE, Mode)                     \
    METHOD(GetAnswer, (int* out))
// clang-format on
ZEPH_PARAMS_VIEW(ITestParams, A, TEST_VIEW);
ZEPH_PARAMS_VIEW(ITestParamsC, C, TEST_VIEW);
#undef TEST_VIEW

namespace {

static_assert(ParamViewServes<ITestParams>(kRows, 0, std::size(kExtras)), "the test view is the test rows");
// Layout A: 24 framework slots, 5 + 5 + 5 + 3 + 3 group operations, one extra.
static_assert(ITestParams::kSlotCount == 24 + 21 + 1, "layout A slot count");
// Layout C: 21 framework slots, no SendMidi operations.
static_assert(ITestParamsC::kSlotCount == 21 + 16 + 1, "layout C slot count");

using V = ViewPart;
constexpr ParamViewEntry kMatching[] = {{V::Continuous, true, "Gain"},  {V::Continuous, false, "Mix"},
                                        {V::Continuous, false, "Freq"}, {V::Switch, false, "Output"},
                                        {V::Choice, false, "Mode"},     {V::Method, false, "GetAnswer"}};
constexpr ParamViewEntry kMisnamed[] = {{V::Continuous, true, "Gain"},       {V::Continuous, false, "Mix"},
                                        {V::Continuous, false, "Frequency"}, {V::Switch, false, "Output"},
                                        {V::Choice, false, "Mode"},          {V::Method, false, "GetAnswer"}};
constexpr ParamViewEntry kWrongKind[] = {{V::Continuous, true, "Gain"},  {V::Continuous, false, "Mix"},
                                         {V::Continuous, false, "Freq"}, {V::Choice, false, "Output"},
                                         {V::Choice, false, "Mode"},     {V::Method, false, "GetAnswer"}};
constexpr ParamViewEntry kOneChannel[] = {{V::Continuous, false, "Gain"}, {V::Continuous, false, "Mix"},
                                          {V::Continuous, false, "Freq"}, {V::Switch, false, "Output"},
                                          {V::Choice, false, "Mode"},     {V::Method, false, "GetAnswer"}};
constexpr ParamViewEntry kGroupMissing[] = {{V::Continuous, true, "Gain"},
                                            {V::Continuous, false, "Mix"},
                                            {V::Continuous, false, "Freq"},
                                            {V::Switch, false, "Output"},
                                            {V::Method, false, "GetAnswer"}};
constexpr ParamViewEntry kMethodAmongGroups[] = {
    {V::Continuous, true, "Gain"},  {V::Method, false, "GetAnswer"}, {V::Continuous, false, "Mix"},
    {V::Continuous, false, "Freq"}, {V::Switch, false, "Output"},    {V::Choice, false, "Mode"}};
constexpr ParamViewEntry kHandled[] = {{V::Continuous, true, "Gain"},  {V::Handle, true, "Gain"},
                                       {V::Continuous, false, "Mix"},  {V::Continuous, false, "Freq"},
                                       {V::Switch, false, "Output"},   {V::Choice, false, "Mode"},
                                       {V::Method, false, "GetAnswer"}};
static_assert(ParamViewFitsRows(kMatching, kRows, 1), "case matching");
static_assert(!ParamViewFitsRows(kMatching, kRows, 2), "case one extra too few");
static_assert(!ParamViewFitsRows(kMisnamed, kRows, 1), "case misnamed group");
static_assert(!ParamViewFitsRows(kWrongKind, kRows, 1), "case switch declared as a choice");
static_assert(!ParamViewFitsRows(kOneChannel, kRows, 1), "case channel argument missing");
static_assert(!ParamViewFitsRows(kGroupMissing, kRows, 1), "case group missing");
static_assert(!ParamViewFitsRows(kMethodAmongGroups, kRows, 1), "case extra before the last group");
static_assert(ParamViewFitsRows(kHandled, kRows, 1), "case handle inside a group");
static_assert(ParamViewGroupExtras(kHandled, 0) == 2 && ParamViewGroupExtras(kHandled, 1) == 0,
              "case handle slots belong to their group");
static_assert(ParamViewSlotCount(kHandled, InterfaceLayout::A) == ITestParams::kSlotCount + 2,
              "case handle slots counted");

} // namespace

TEST_F(ParamsTest, ViewReachesEveryGroupAndTheExtra) {
    auto* view = reinterpret_cast<ITestParams*>(iface);
    EXPECT_EQ(view->SetGain(0.25f, 1), S_OK);
    EXPECT_EQ(view->SetMix(0.75f), S_OK);
    EXPECT_EQ(view->SetFreq(0.125f), S_OK);
    EXPECT_EQ(view->SetOutput(1), S_OK);
    EXPECT_EQ(view->SetMode(2), S_OK);
    const Program p = programOf(params);
    EXPECT_EQ(p.gain[0], 0.5f);
    EXPECT_EQ(p.gain[1], 0.25f);
    EXPECT_EQ(p.mix, 0.75f);
    EXPECT_EQ(p.freq, 0.125f);
    EXPECT_EQ(p.output, 1u);
    EXPECT_EQ(p.mode, 2);
    float mix = 0.0f;
    EXPECT_EQ(view->GetMix(&mix), S_OK);
    EXPECT_EQ(mix, 0.75f);
    BYTE output = 0;
    EXPECT_EQ(view->GetOutput(&output), S_OK);
    EXPECT_EQ(output, 1);
    int mode = 0;
    EXPECT_EQ(view->GetMode(&mode), S_OK);
    EXPECT_EQ(mode, 2);
    char text[kParamTextChars] = {};
    EXPECT_EQ(view->FormatGain(text, 1), S_OK);
    EXPECT_STREQ(text, "-7.5");
    EXPECT_EQ(view->ParseMix("0"), S_OK);
    EXPECT_EQ(programOf(params).mix, 0.0f);
    int answer = 0;
    EXPECT_EQ(view->GetAnswer(&answer), S_OK);
    EXPECT_EQ(answer, desc.programWords);
    EXPECT_EQ(InterfaceSlotCount(ParamTableOf(kRows, kExtras, kPresets), InterfaceLayout::A),
              ITestParams::kSlotCount);
}
