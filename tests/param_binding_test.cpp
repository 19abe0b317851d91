// Control bindings: which parameter an entry names, what is pushed to the plug and what comes back, defaults,
// user input and the active range.
#include <gtest/gtest.h>

#include "EditorTestFakes.h"
#include "plug/IParam.h"
#include "editor/ParamBinding.h"

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Each test gets a plug with 16 parameters and a 100 by 100 headless graphics attached to it. Add
// attaches every new control to that graphics.
class Binding : public ::testing::Test
{
protected:
  // mPlug is declared before mGui, so it is already constructed when the graphics receives its
  // address.
  Binding() : mGui(new HeadlessGraphics(&mPlug, 100, 100)) { mPlug.AttachGraphics(mGui); }

  EventLogControl* Add(const ParamBinding& b)
  {
    auto* c = new EventLogControl(&mPlug, IRECT(0, 0, 10, 10), b, nullptr, "c");
    mGui->AttachControl(c);
    return c;
  }
  // Names parameter id directly over range 0..1. An offset index of -1 means no offset parameter,
  // and the table is empty.
  ParamBinding Fixed(int id, bool readOnly = false) { return ParamBinding(&mPlug, id, 0, 1, -1, 1, readOnly, {}, false); }

  GestureRecordingPlug mPlug{16};
  HeadlessGraphics* mGui;
};

TEST_F(Binding, EntryNamesAParameterDirectlyByOffsetOrByTable)
{
  const int kOffset = 15; // real range 0..10
  // With an id, the index is id + stride × offset value, truncated: 4 + 3 × 2.9 = 12.7 gives 12. A
  // stride of 0 always gives the id. A table is indexed by the truncated value, so 1.9 picks 9.
  // Indices outside the table, NaN, ±1e300, and an empty table with no id all give -1.
  const struct { int id, stride; std::vector<int> table; double offsetValue; int expected; } cases[] = {
    {4, 3, {}, 2.0, 10},          {4, 3, {}, 2.9, 12},          {4, 0, {}, 7.0, 4},
    {-1, -1, {7, 9, 12}, 1.0, 9}, {-1, -1, {7, 9, 12}, 1.9, 9}, {-1, -1, {7, 9, 12}, 0.0, 7},
    {-1, -1, {7, 9, 12}, 3.0, -1}, {-1, -1, {7, 9, 12}, -1.0, -1}, {-1, -1, {7, 9, 12}, kNaN, -1},
    {-1, -1, {}, 0.0, -1},         {4, 3, {}, kNaN, -1},          {4, 3, {}, 1e300, -1},
    {4, 3, {}, -1e300, -1},
  };
  for (const auto& c : cases)
  {
    // The offset parameter's value is set before the binding is built, so each case reads its own
    // value.
    mPlug.GetParam(kOffset)->mValue = c.offsetValue;
    ParamBinding b(&mPlug, c.id, 0, 1, kOffset, c.stride, false, c.table, false);
    EXPECT_EQ(b.GetParamIdx(0), c.expected) << c.id << " stride " << c.stride << " value " << c.offsetValue;
  }
  EXPECT_EQ(Fixed(6).GetParamIdx(0), 6);
  // Offset index 99 is beyond the plug's 16 parameters.
  EXPECT_EQ(ParamBinding(&mPlug, 4, 0, 1, 99, 3, false, {}, false).GetParamIdx(0), -1) << "missing offset parameter";
  EXPECT_EQ(ParamBinding(nullptr, 4, 0, 1, 2, 3, false, {}, false).GetParamIdx(0), -1) << "no plug";

  // Entries beyond the list answer as entries naming nothing.
  ParamBinding b = Fixed(6);
  EXPECT_EQ(b.GetParamIdx(1), -1);
  EXPECT_EQ(b.GetParamIdx(-1), -1);
  // Reads of a missing entry answer 0, an empty string and a default of -1. The setters below are
  // ignored, and NEntries stays at 1.
  EXPECT_EQ(b.GetValue(3), 0.0);
  EXPECT_STREQ(b.GetStringValue(3).Get(), "");
  EXPECT_EQ(b.GetDefaultValue(3), -1.0);
  b.SetValue(3, 0.5);
  b.SetValue(3, WDL_String("x"));
  b.SetDefaultValue(3, 0.5);
  EXPECT_EQ(b.NEntries(), 1);
}

TEST_F(Binding, EachEntryKeepsItsOwnIndexTable)
{
  mPlug.GetParam(15)->mValue = 0.0;
  ParamBinding b(&mPlug, -1, 0, 1, 15, -1, false, {5}, false);
  b.AddBinding(-1, 0, 1, 15, -1, false, {6}, false);
  // An entry with no id and an empty table names nothing, even though the entries before it
  // resolve through tables.
  b.AddBinding(-1, 0, 1, 15, -1, false, {}, false);
  EXPECT_EQ(b.GetParamIdx(0), 5);
  EXPECT_EQ(b.GetParamIdx(1), 6);
  EXPECT_EQ(b.GetParamIdx(2), -1);
  // A copy keeps every entry's own table.
  ParamBinding copy = b;
  EXPECT_EQ(copy.GetParamIdx(1), 6);
}

TEST_F(Binding, FollowersAreRefreshedFromThePlugBeforeTheEntryIsSet)
{
  // Entry 1 shows parameter 0 + 1 * (value of parameter 2), so it follows entry 0's parameter.
  ParamBinding b(&mPlug, 2, 0, 1, -1, 1, false, {}, false);
  b.AddBinding(0, 0, 1, 2, 1, false, {}, false);
  // Parameter 2 holds 3, so entry 1 names parameter 0 + 1 × 3 = 3.
  mPlug.GetParam(2)->mValue = 3.0;
  mPlug.GetParam(3)->SetNormalized(0.75);
  mPlug.GetParam(3)->mText.Set("three");
  // Setting entry 0 refreshes entry 1 from parameter 3, which gives 0.75, before entry 0 takes
  // 0.4.
  b.SetValue(0, 0.4);
  EXPECT_EQ(b.GetValue(1), 0.75);
  EXPECT_EQ(b.GetValue(0), 0.4);
  // The text form follows the same order: entry 1 picks up parameter 3's text "three".
  b.SetValue(0, WDL_String("typed"));
  EXPECT_STREQ(b.GetStringValue(1).Get(), "three");
  EXPECT_STREQ(b.GetStringValue(0).Get(), "typed");
}

TEST_F(Binding, NonFiniteValuesNeverReachTheParameter)
{
  EventLogControl* c = Add(Fixed(1));
  // SetValue on the binding does not push by itself. Each SetDirty(true) below pushes the stored
  // 0.4, which accounts for the three log lines.
  c->mBinding.SetValue(0, 0.4);
  for (double bad : {kNaN, kInf, -kInf})
  {
    c->mBinding.SetValue(0, bad);
    // The non-finite value is dropped and the earlier 0.4 stays.
    EXPECT_EQ(c->mBinding.GetValue(0), 0.4);
    c->SetValueFromUserInput(bad, 0);
    c->SetValueFromPlug(bad, 0);
    c->SetDirty(true);
  }
  EXPECT_EQ(mPlug.mHost, (CallLog{"automate 1 0.4", "automate 1 0.4", "automate 1 0.4"}));
  EXPECT_TRUE(std::isfinite((double)mPlug.GetParam(1)->mValue));
}

TEST_F(Binding, PushClampsAndTheEchoSettlesTheControl)
{
  EventLogControl* c = Add(Fixed(1));
  IMouseMod none;
  c->mBinding.SetValue(0, 1.0);
  // Thirty unmodified wheel steps add 0.3, so the control would read 1.3. The push clamps that to
  // 1, which parameter 1 stores as 10.
  c->IControl::OnMouseWheel(0, 0, &none, 30); // 1.3 in the control
  EXPECT_EQ(mPlug.mHost, (CallLog{"automate 1 1"}));
  EXPECT_EQ(c->mBinding.GetValue(0), 1.0) << "the plug's echo sets the clamped value";
  EXPECT_EQ(mPlug.GetParam(1)->mValue, 10.0);

  IMouseMod shift(false, false, true);
  // With shift held, a step is 0.001, so -3 steps from 1.0 give 0.997.
  c->IControl::OnMouseWheel(0, 0, &shift, -3);
  EXPECT_NEAR(c->mBinding.GetValue(0), 0.997, 1e-12);
}

TEST_F(Binding, ReadOnlyAndParameterlessEntriesAreNotPushed)
{
  // Entry 0 is read-only and entry 1 names no parameter, so only entry 2 reaches the host.
  ParamBinding b(&mPlug, 1, 0, 1, -1, 1, true, {}, false);
  b.AddBinding(-1, 0, 1, -1, 1, false, {}, false);
  b.AddBinding(2, 0, 1, -1, 1, false, {}, false);
  EventLogControl* c = Add(b);
  c->mBinding.SetValue(0, 0.9);
  c->mBinding.SetValue(2, 0.6);
  c->SetDirty(true);
  EXPECT_EQ(mPlug.mHost, (CallLog{"automate 2 0.6"}));
  // The trailing true is passed through to the graphics along with parameter 1's value of 0.3.
  mGui->SetParameterFromPlug(1, 0.3, true);
  EXPECT_EQ(c->mBinding.GetValue(0), 0.3) << "a read-only entry still follows the plug";
}

TEST_F(Binding, UserInputWithinOneTenTrillionthIsIgnored)
{
  EventLogControl* c = Add(Fixed(1));
  c->mBinding.SetValue(0, 0.5);
  c->SetClean();
  // A change of 5e-14 is below the threshold, so there is no push and the control stays clean. A
  // change of 2e-13 is above it.
  c->SetValueFromUserInput(0.5 + 5e-14, 0);
  EXPECT_TRUE(mPlug.mHost.empty());
  EXPECT_FALSE(c->IsDirty());
  c->SetValueFromUserInput(0.5 + 2e-13, 0);
  EXPECT_EQ(mPlug.mHost.size(), 1u);
  EXPECT_TRUE(c->IsDirty());
}

TEST_F(Binding, PlugValuesAreStoredWithoutPushingBack)
{
  EventLogControl* c = Add(Fixed(1));
  // Values from the plug are stored but never pushed back to the host.
  c->SetValueFromPlug(0.25, 0);
  c->SetClean();
  c->SetClean();
  // Called twice with 0.25, the second call finds an equal value and leaves the control clean.
  c->SetValueFromPlug(0.25, 0);
  EXPECT_FALSE(c->IsDirty()) << "an equal value changes nothing";
  c->SetValueFromPlug(0.5, 0);
  EXPECT_TRUE(c->IsDirty());
  EXPECT_EQ(c->mBinding.GetValue(0), 0.5);
  EXPECT_TRUE(mPlug.mHost.empty());
}

TEST_F(Binding, DoubleClickResetsToTheDefaultInsideOneGesture)
{
  ParamBinding b = Fixed(1);
  b.AddBinding(-1, 0, 1, -1, 1, false, {}, false);
  EventLogControl* c = Add(b);
  c->mBinding.SetValue(0, 0.9);
  c->mBinding.SetValue(1, 0.7);
  IMouseMod none;
  // The reset happens inside one gesture: begin, automate to the default 0.25, end.
  c->IControl::OnMouseDblClick(0, 0, &none);
  EXPECT_EQ(c->mBinding.GetValue(0), 0.25);
  EXPECT_EQ(c->mBinding.GetValue(1), 0.7) << "an entry without a parameter keeps its value";
  EXPECT_EQ(mPlug.mHost, (CallLog{"begin 1", "automate 1 0.25", "end 1"}));
  EXPECT_FALSE(c->IsGestureOpen());
}

TEST_F(Binding, GrayOutForgetsTheConstructionWeight)
{
  // Built with a plain parameter index rather than a ParamBinding.
  EventLogControl c(&mPlug, IRECT(0, 0, 1, 1), 1, nullptr, "c");
  c.mBlend.mWeight = 0.5f;
  // Graying out sets the weight to 0.25 and restoring sets it to 1.0, whatever weight was set
  // before.
  c.GrayOut(true);
  EXPECT_EQ(c.mBlend.mWeight, 0.25f);
  c.GrayOut(false);
  EXPECT_EQ(c.mBlend.mWeight, 1.0f);
}

TEST(ParamStateRange, ActiveRangeAndInvert)
{
  // A value is in range from on up to, but not including, on + range: 0.74 is in, 0.75 is out. A
  // range reaching 1 still includes 1.0. Invert turns the answer around.
  const struct { double on, range; bool invert; double x; bool in; } cases[] = {
    {0.5, 0.25, false, 0.5, true},  {0.5, 0.25, false, 0.74, true}, {0.5, 0.25, false, 0.75, false},
    {0.5, 0.25, false, 0.49, false}, {0.0, 1.0, false, 1.0, true},   {0.5, 0.25, true, 0.5, false},
    {0.5, 0.25, true, 0.75, true},
  };
  for (const auto& c : cases)
  {
    ParamState s;
    s.mValueOn = c.on;
    s.mRangeOn = c.range;
    s.mInvert = c.invert;
    EXPECT_EQ(s.ParameterInRange(c.x), c.in) << c.on << " " << c.range << " " << c.invert << " " << c.x;
  }
}

} // namespace
