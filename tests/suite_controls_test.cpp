// The suite's own controls built from XML by the control factory: the level meter's frames, the power switch's
// frame sequences, the gate's mode buttons, the warped knob, the factory's class words, laws, read order and
// meter list.
#include <gtest/gtest.h>

#include "ControlTestEditor.h"
#include "EditorTestFakes.h"
#include "suite/ControlFactory.h"
#include "suite/GateModeSwitch.h"
#include "suite/PowerSwitch.h"
#include "suite/PresetMenu.h"
#include "suite/VUMeter.h"
#include "suite/WarpedKnobControl.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <stdexcept>

using strip_test::FrameAt;
using strip_test::WriteStrip;

namespace {

// Four doubles 0..10 unless a test sets them up otherwise; the plug owns the editor.
class SuiteControls : public ::testing::Test
{
protected:
  SuiteControls() : mGui(new ControlTestEditor(300, 200, &mPlug)) { mPlug.AttachGraphics(mGui); }

  // Builds the controls of a layout through the factory, then hands every parameter's value to them, as
  // attaching the editor does.
  void Load(const std::string& controls)
  {
    // The factory builds each control element and attaches it to mGui, in document order.
    BuildLayout(controls, &mPlug, mGui, &mFactory);
    for (int i = 0; i < mPlug.NParams(); ++i)
      mGui->SetParameterFromPlug(i, mPlug.GetParam(i)->GetNormalized(), true);
  }
  std::string Error(const std::string& controls)
  {
    // Returns the text of whatever Load throws.
    return ErrorOf([&] { Load(controls); });
  }
  // Returns null when the last control is not a T, so the tests check the type as well.
  template <class T> T* Last() { return dynamic_cast<T*>(mGui->GetControl(mGui->NControls() - 1)); }
  int Automations() const
  {
    int n = 0;
    // rfind from position 0 only matches at the start, so this counts host calls that begin with
    // "automate".
    for (const std::string& s : mPlug.mHost) n += s.rfind("automate", 0) == 0;
    return n;
  }

  GestureRecordingPlug mPlug{4};
  ControlTestEditor* mGui;
  ControlFactory mFactory;
  IMouseMod mLeft{true};
};

std::string Resource(const std::string& path, int stacks)
{
  // Every strip in this file is stacked vertically.
  return "<resource fn=\"" + path + "\" stacks=\"" + std::to_string(stacks) + "\" stack_direction=\"Vertical\"/>";
}

TEST_F(SuiteControls, MeterFramesFollowTheLevelInDecibels)
{
  // A 43-frame meter strip and a 4-frame second strip; the 99 passed to WriteStrip marks the
  // second strip's pixels, and the FrameAt calls pass the same 99 to read them.
  const std::string meter = WriteStrip("vu43.png", 40, 60, 43);
  const std::string second = WriteStrip("vu_second4.png", 5, 5, 4, true, 99);
  Load("<control class=\"VUMeter\" x=\"10\" y=\"10\">" + Resource(meter, 43) + Resource(second, 4) +
       "<param_binding id=\"-1\"/></control>"
       "<control class=\"VUMeter\" x=\"60\" y=\"10\" invert=\"false\" range_db=\"42\">" + Resource(meter, 43) +
       Resource(second, 4) + "<param_binding id=\"-1\"/></control>"
       "<control class=\"VUMeter\" x=\"110\" y=\"10\">" + Resource(meter, 43) + Resource(second, 4) +
       "<param_binding id=\"-1\"/></control>");
  ASSERT_EQ(mFactory.mMeters.size(), 3u);
  VUMeter* plain = mFactory.mMeters[0];
  VUMeter* inverted = mFactory.mMeters[1];
  EXPECT_EQ(plain->GetRangeDb(), 42.0) << "no range_db means 42 dB";
  EXPECT_FALSE(plain->IsInverted());
  EXPECT_TRUE(inverted->IsInverted()) << "invert=\"false\" still inverts: its presence counts";

  std::atomic<float> level{0.0f}, gain{0.0f};
  plain->AttachInput(&level);
  inverted->AttachInput(&gain);
  // Frames given as -1 are not checked for that meter at that level.
  const struct { float in; int plainFrame, invertedFrame; } cases[] = {
    {1.0f, 42, 1}, {0.5f, 37, -1}, {0.01f, 3, -1}, {2.0f, 42, -1}, {0.1f, -1, 21},
    {0.0f, 1, 42}, {NAN, 1, 1}, {-1.0f, 1, -1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.in);
    level = c.in;
    gain = c.in;
    mGui->Tick();
    if (c.plainFrame > 0)
    {
      EXPECT_EQ(FrameAt(mGui, 11, 11), c.plainFrame);
    }
    if (c.invertedFrame > 0)
    {
      EXPECT_EQ(FrameAt(mGui, 61, 11), c.invertedFrame);
    }
  }
  // The third meter has no input attached, so it draws no frame.
  EXPECT_EQ(FrameAt(mGui, 111, 11), 0) << "a meter without input draws nothing";
  EXPECT_EQ(FrameAt(mGui, 11 + 33, 11 + 53, 99), 0) << "a meter bound once draws no second strip";
}

// A description may ask for any number of frames; above 2^24 the float frame count rounds, and full scale
// must still name the strip's N - 1, never a frame past the int range.
TEST_F(SuiteControls, MeterFramesStayWithinAStripOfMoreFramesThanAFloatCounts)
{
  const ParamBinding none(&mPlug, -1, 0, 1, -1, 1, false, {}, false);
  // 2^24 + 3 is the first size at which float rounding loses frames; INT_MAX is the largest count
  // an int can hold.
  for (int n : {(1 << 24) + 3, INT_MAX})
  {
    SCOPED_TRACE(n);
    IBitmap strip(nullptr, 40, 60, n);
    const VUMeter plain(&mPlug, 0, 0, none, &strip, &strip, false, 42.0);
    const VUMeter inverted(&mPlug, 0, 0, none, &strip, &strip, true, 42.0);
    EXPECT_EQ(plain.FrameForLevel(1.0f), n - 1);
    EXPECT_EQ(plain.FrameForLevel(4.0f), n - 1);
    EXPECT_EQ(inverted.FrameForLevel(0.0f), n - 1);
    // A level of zero shows the first frame even for these large strips.
    EXPECT_EQ(plain.FrameForLevel(0.0f), 1);
  }
}

TEST_F(SuiteControls, SecondStripShowsEntryZeroBesideTheMeter)
{
  const std::string meter = WriteStrip("vu43.png", 40, 60, 43);
  const std::string second = WriteStrip("vu_second4.png", 5, 5, 4, true, 99);
  Load("<control class=\"VUMeter\" x=\"10\" y=\"10\">" + Resource(meter, 43) + Resource(second, 4) +
       "<param_binding id=\"1\"/><param_binding id=\"2\"/></control>");
  std::atomic<float> level{1.0f};
  // The level stays at full scale, so the meter's own frame is 42 in every row.
  mFactory.mMeters.at(0)->AttachInput(&level);
  // The second strip's last frame is never shown: N2 = 4 shows frames 1 to 3.
  const struct { double v; int frame; } cases[] = {{0.0, 1}, {0.25, 2}, {0.5, 3}, {1.0, 3}};
  for (const auto& c : cases)
  {
    // Parameter 1 feeds the second binding entry, which drives the second strip. Its value maps
    // onto frames 1 to 3: for example, 0.25 shows frame 2.
    mGui->SetParameterFromPlug(1, c.v, true);
    mGui->Tick();
    EXPECT_EQ(FrameAt(mGui, 10 + 33, 10 + 53, 99), c.frame) << c.v;
    EXPECT_EQ(FrameAt(mGui, 11, 11), 42);
  }
}

TEST_F(SuiteControls, PowerSwitchFramesFollowPressesAndTheEcho)
{
  mPlug.GetParam(0)->InitBool("power", false, true, false, "", "");
  const std::string strip = WriteStrip("power4.png", 6, 6, 4);
  Load("<control class=\"PowerSwitch\" x=\"10\" y=\"10\" stack_on=\"3\" stack_off=\"1\">" + Resource(strip, 4) +
       "<param_binding id=\"0\"/></control>"
       "<control class=\"PowerSwitch\" x=\"30\" y=\"10\" stack_on=\"3\" stack_off=\"1\">" + Resource(strip, 4) +
       "<param_binding id=\"-1\"/></control>");
  // Bound: the plug's echo within the same call sets the on or off frame.
  const struct { bool press; int frame; double param; } bound[] = {
    {true, 1, 0.0}, {false, 3, 1.0}, {true, 3, 1.0}, {false, 1, 0.0}};
  for (const auto& step : bound)
  {
    if (step.press)
      mGui->OnMouseDown(12, 12, &mLeft);
    else
      mGui->OnMouseUp(12, 12);
    mGui->Tick();
    EXPECT_EQ(FrameAt(mGui, 12, 12), step.frame) << (step.press ? "press" : "release");
    EXPECT_EQ(mPlug.GetParam(0)->GetNormalized(), step.param);
  }
  // Unbound: every press and release steps one frame, wrapping to the off frame.
  for (int expected : {2, 3, 4, 1})
  {
    // In this list, even frames follow a press and odd frames a release.
    if (expected % 2 == 0)
      mGui->OnMouseDown(32, 12, &mLeft);
    else
      mGui->OnMouseUp(32, 12);
    mGui->Tick();
    EXPECT_EQ(FrameAt(mGui, 32, 12), expected);
  }
}

TEST_F(SuiteControls, PowerSwitchStillSwitchesAfterAWheelStep)
{
  mPlug.GetParam(0)->InitBool("power", false, true, false, "", "");
  Load("<control class=\"PowerSwitch\" x=\"10\" y=\"10\" stack_on=\"3\" stack_off=\"1\">" +
       Resource(WriteStrip("power4.png", 6, 6, 4), 4) + "<param_binding id=\"0\"/></control>");
  // The 4-frame strip gives wheel steps of 1/3, so the value sits between off and on.
  mGui->OnMouseWheel(12, 12, nullptr, -1);
  EXPECT_EQ(Last<PowerSwitch>()->mBinding.GetValue(0), 1.0 / 3.0) << "the bitmap wheel leaves a third";
  mGui->OnMouseDown(12, 12, &mLeft);
  mGui->OnMouseUp(12, 12);
  EXPECT_EQ(mPlug.GetParam(0)->GetNormalized(), 1.0) << "the click after the wheel switches on";
  EXPECT_EQ(Last<PowerSwitch>()->GetFrame(), 3);
}

TEST_F(SuiteControls, GateModeButtonsSetQuarterSteps)
{
  // Placed at 100,50 with five modes, so the value moves in quarter steps.
  Load("<control class=\"GateModeSwitch\" x=\"100\" y=\"50\">" + Resource(WriteStrip("gate5.png", 180, 100, 5), 5) +
       "<param_binding id=\"1\"/></control>");
  // The buttons lie about 33 pixels apart in x, for example 112 for 0.0 and 244 for 1.0. Two
  // points per button check its edges.
  const struct { int x, y; double value; } hits[] = {
    {150, 130, 0.25}, {145, 127, 0.25}, {112, 128, 0.0}, {178, 142, 0.5}, {211, 130, 0.75}, {244, 130, 1.0},
  };
  for (const auto& h : hits)
  {
    // Starts each click from 0.6 so that a hit always changes the value.
    mGui->SetParameterFromPlug(1, 0.6, true);
    mGui->OnMouseDown(h.x, h.y, &mLeft);
    mGui->OnMouseUp(h.x, h.y);
    EXPECT_DOUBLE_EQ(mPlug.GetParam(1)->GetNormalized(), h.value) << h.x << "," << h.y;
  }
  for (const auto& miss : {std::make_pair(144, 130), std::make_pair(175, 127), std::make_pair(145, 143)})
  {
    mGui->SetParameterFromPlug(1, 0.6, true);
    const int before = Automations();
    mGui->OnMouseDown(miss.first, miss.second, &mLeft);
    mGui->OnMouseUp(miss.first, miss.second);
    EXPECT_EQ(Automations(), before + 1) << "a miss still pushes the value once";
    EXPECT_DOUBLE_EQ(mPlug.GetParam(1)->GetNormalized(), 0.6) << miss.first << "," << miss.second;
  }
  mGui->OnMouseWheel(150, 130, nullptr, 1);
  EXPECT_DOUBLE_EQ(mPlug.GetParam(1)->GetNormalized(), 0.6) << "the wheel does nothing";
  mGui->Tick();
  // After the misses the value is still 0.6, and round(0.6 * 4) = 2 is mode 2, shown as frame 3.
  EXPECT_EQ(FrameAt(mGui, 101, 51), 3) << "the strip shows mode + 1";
}

class WarpedKnob : public SuiteControls
{
protected:
  void SetUp() override
  {
    // Parameter 1 spans 20..20000 Hz, and parameter 2 is a second parameter for the two-entry
    // binding.
    mPlug.GetParam(1)->InitDouble("freq", 20.0, 20.0, 20000.0, 0.0, true, false, "Hz", "");
    mPlug.GetParam(2)->InitDouble("other", 0.0, 0.0, 1.0, 0.0, true, false, "", "");
    mStrip = Resource(WriteStrip("knob11.png", 60, 60, 11), 11);
  }
  WarpedKnobControl* Knob(const std::string& bindings, const std::string& law = "LOG")
  {
    // Every knob here is vertical with gearing 4 on an 11-frame, 60-pixel strip, so 60 pixels move
    // it 0.25.
    Load("<control class=\"WarpedKnobControl\" x=\"10\" y=\"10\" law=\"" + law +
         "\" direction=\"Vertical\" gearing=\"4\">" + mStrip + bindings + "</control>");
    return Last<WarpedKnobControl>();
  }
  void Drag(int dy)
  {
    // The press lands inside the knob at 10,10.
    mGui->OnMouseDown(40, 40, &mLeft);
    mGui->OnMouseDrag(40, 40 + dy, &mLeft);
    mGui->OnMouseUp(40, 40 + dy);
  }
  std::string mStrip;
};

TEST_F(WarpedKnob, DragsAndWheelsMoveAlongTheWarpLawWhileTheParameterKeepsItsOwn)
{
  WarpedKnobControl* knob = Knob("<param_binding id=\"1\"/>");
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob->mBinding.GetValue(0), 0.0);
  Drag(-120); // 120 / 60 / 4: half way in the warp law
  // Half way along the log law is sqrt(20 * 20000) ≈ 632.46 Hz, which is (632.46 - 20) / 19980 ≈
  // 0.030654 normalised.
  EXPECT_NEAR(mPlug.GetParam(1)->GetNormalized(), 0.030654, 1e-6) << "the geometric mean, 632 Hz, goes to the plug";
  EXPECT_NEAR(knob->mBinding.GetValue(0), 0.5, 1e-12) << "the echo holds the warp position";
  knob->SetValue(0.9);
  EXPECT_NEAR(mPlug.GetParam(1)->GetNormalized(), 0.030654, 1e-6) << "moving the knob alone pushes nothing";
  knob->SetValue(NAN);
  EXPECT_GT(knob->mBinding.GetValue(0), 0.4) << "a position that is not a number is ignored";
  // Hands the plug's value back, putting the knob at 0.5 again after SetValue moved it alone to
  // 0.9.
  mGui->SetParameterFromPlug(1, mPlug.GetParam(1)->GetNormalized(), true);
  Drag(-15);
  // 0.5 + 15 / 60 / 4 = 0.5625.
  EXPECT_NEAR(knob->WarpPosition(), 0.5625, 1e-9);
  mGui->OnMouseWheel(40, 40, nullptr, 1);
  EXPECT_NEAR(knob->WarpPosition(), 0.5725, 1e-9) << "one wheel step in the warp law";
  mGui->Tick();
  EXPECT_EQ(FrameAt(mGui, 11, 11), FilmStripFrame(knob->mBitmap, knob->WarpPosition()));
  // 0.5725 * 10 = 5.725 rounds to 6, which is frame 7 of 11.
  EXPECT_EQ(FrameAt(mGui, 11, 11), 7);
}

TEST_F(WarpedKnob, OnlyEntryZeroIsWarped)
{
  WarpedKnobControl* knob = Knob("<param_binding id=\"1\"/><param_binding id=\"2\"/>");
  mGui->SetParameterFromPlug(2, 0.3, true);
  EXPECT_EQ(knob->mBinding.GetValue(1), 0.3);
  Drag(-60);
  // The drag moves only entry 0; entry 1 still holds 0.3.
  EXPECT_DOUBLE_EQ(mPlug.GetParam(2)->GetNormalized(), 0.3) << "the second entry pushes its own value";
}

TEST_F(WarpedKnob, WithoutAParameterItMovesItsOwnCopy)
{
  WarpedKnobControl* knob = Knob("<param_binding id=\"-1\"/>");
  Drag(-15);
  EXPECT_DOUBLE_EQ(knob->mBinding.GetValue(0), 0.0625);
  Drag(-600);
  // 600 pixels would add 2.5, and the value clamps at 1.0, the last frame.
  EXPECT_DOUBLE_EQ(knob->mBinding.GetValue(0), 1.0);
  mGui->Tick();
  EXPECT_EQ(FrameAt(mGui, 11, 11), 11);
}

TEST_F(WarpedKnob, LogLawOverARangeReachingZeroFallsBackToLinear)
{
  // -12..12 reaches zero, where a logarithm is undefined, so halfway must stay 0.5 normalised.
  mPlug.GetParam(1)->InitDouble("gain", -12.0, -12.0, 12.0, 0.0, true, false, "dB", "");
  WarpedKnobControl* knob = Knob("<param_binding id=\"1\"/>");
  Drag(-120);
  EXPECT_NEAR(mPlug.GetParam(1)->GetNormalized(), 0.5, 1e-12);
  EXPECT_NEAR(knob->WarpPosition(), 0.5, 1e-12);
}

// base^20000 leaves the double range; the knob still follows its law there. Half way it stands for
// log_base((base^min + base^max) / 2), which is max + log_base(1/2) well within a rounding.
struct PowerWarp
{
  const char* law;
  double base;
};

class WarpedKnobPowerLaw : public WarpedKnob, public ::testing::WithParamInterface<PowerWarp>
{
};

TEST_P(WarpedKnobPowerLaw, FollowsItsLawOverARangeWhosePowersOverflow)
{
  WarpedKnobControl* knob = Knob("<param_binding id=\"1\"/>", GetParam().law);
  Drag(-120); // half way in the warp law
  // For example, with power2 the expected value is 20000 + log2(0.5) = 19999.
  EXPECT_NEAR(mPlug.GetParam(1)->mValue, 20000.0 + std::log(0.5) / std::log(GetParam().base), 1e-6);
  EXPECT_NEAR(knob->WarpPosition(), 0.5, 1e-9);
  mGui->Tick();
  EXPECT_EQ(FrameAt(mGui, 11, 11), FilmStripFrame(knob->mBitmap, 0.5));
}

// exp, power2 and power10 each raise their base to a power, and at 20000 the result overflows a
// double.
INSTANTIATE_TEST_SUITE_P(Laws, WarpedKnobPowerLaw,
                         ::testing::Values(PowerWarp{"exp", std::exp(1.0)}, PowerWarp{"power2", 2.0},
                                           PowerWarp{"power10", 10.0}));

TEST_F(SuiteControls, FactoryBuildsTheFiveSuiteWordsAndNothingElse)
{
  // One 5-frame strip serves every control here; the VUMeter takes it twice.
  const std::string strip = Resource(WriteStrip("gate5.png", 180, 100, 5), 5);
  Load("<control class=\"PowerSwitch\" x=\"0\" y=\"0\" stack_on=\"2\" stack_off=\"1\">" + strip +
       "<param_binding id=\"0\"/></control>"
       "<control class=\"VUMeter\" x=\"0\" y=\"0\">" + strip + strip + "<param_binding id=\"-1\"/></control>"
       "<control class=\"PresetMenu\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"><param_binding id=\"-1\"/></control>"
       "<control class=\"GateModeSwitch\" x=\"0\" y=\"0\">" + strip + "<param_binding id=\"1\"/></control>"
       "<control class=\"WarpedKnobControl\" x=\"0\" y=\"0\" law=\"log\" direction=\"Vertical\" gearing=\"4\">" +
       strip + "<param_binding id=\"1\"/></control>"
       "<control class=\"vumeter\" x=\"0\" y=\"0\">" + strip + strip + "<param_binding id=\"-1\"/></control>"
       "<control class=\"VUMeter\" x=\"5\" y=\"0\">" + strip + strip + "<param_binding id=\"-1\"/></control>");
  // Seven elements are described, but the lowercase word builds nothing and is skipped without
  // error.
  ASSERT_EQ(mGui->NControls(), 6) << "\"vumeter\" is no class of the suite or the framework";
  EXPECT_NE(dynamic_cast<PowerSwitch*>(mGui->GetControl(0)), nullptr);
  EXPECT_NE(dynamic_cast<VUMeter*>(mGui->GetControl(1)), nullptr);
  EXPECT_NE(dynamic_cast<PresetMenu*>(mGui->GetControl(2)), nullptr);
  EXPECT_NE(dynamic_cast<GateModeSwitch*>(mGui->GetControl(3)), nullptr);
  EXPECT_NE(dynamic_cast<WarpedKnobControl*>(mGui->GetControl(4)), nullptr);
  ASSERT_EQ(mFactory.mMeters.size(), 2u);
  EXPECT_EQ((IControl*)mFactory.mMeters[0], mGui->GetControl(1));
  // The skipped element does not count, so the second meter is control 5.
  EXPECT_EQ((IControl*)mFactory.mMeters[1], mGui->GetControl(5)) << "meters in document order";

  TiXmlElement vu("control");
  vu.SetAttribute("class", "vumeter");
  // Both entry points return null for a word they do not know.
  EXPECT_EQ(mFactory.CreateControl(&vu, &mPlug, mGui), nullptr);
  EXPECT_EQ(mFactory.CreateGroupControl(&vu, &mPlug, mGui), nullptr);
}

TEST(ControlFactoryLaws, WordsOutsideTheListMeanDecibels)
{
  // The words are matched in any case ("LOG", "Log2", "Custom"), and each listed word has its own
  // number from 1 to 10. Every other word, the empty one included, gives 11.
  const struct { const char* word; int law; } cases[] = {
    {"linear", 1}, {"LOG", 2}, {"Log2", 3}, {"log10", 4}, {"exp", 5}, {"power2", 6}, {"power10", 7},
    {"discrete", 8}, {"Custom", 9}, {"square", 10}, {"db", 11}, {"standard", 11}, {"warp", 11}, {"", 11},
  };
  for (const auto& c : cases)
  {
    TiXmlElement e("control");
    e.SetAttribute("law", c.word);
    EXPECT_EQ(ControlFactory::ParseLawFromXML(&e), c.law) << c.word;
  }
}

TEST_F(SuiteControls, BuildersNameTheFirstMissingAttributeInTheirReadOrder)
{
  const std::string strip = Resource(WriteStrip("power4.png", 6, 6, 4), 4);
  const std::string bind = "<param_binding id=\"0\"/>";
  // Each case leaves out or spoils one attribute. The message names the first problem in the order
  // the builder reads, so resource is checked before x, and param_binding before stack_on.
  const struct { std::string control, error; } cases[] = {
    {"<control class=\"PowerSwitch\" y=\"0\" stack_on=\"1\" stack_off=\"1\">" + bind + "</control>",
     "attribute resource not found for element control"},
    {"<control class=\"PowerSwitch\" stack_off=\"1\">" + strip + "</control>", "attribute x not found for element control"},
    {"<control class=\"PowerSwitch\" x=\"0\" y=\"0\" stack_off=\"1\">" + strip + "</control>",
     "attribute param_binding not found for element control"},
    {"<control class=\"PowerSwitch\" x=\"0\" y=\"0\" stack_off=\"1\">" + strip + bind + "</control>",
     "attribute stack_on not found for element control"},
    {"<control class=\"PowerSwitch\" x=\"0\" y=\"0\" stack_on=\"5\" stack_off=\"1\">" + strip + bind + "</control>",
     "attribute 5  invalid for element control"},
    {"<control class=\"PowerSwitch\" x=\"0\" y=\"0\" stack_on=\"1\" stack_off=\"0\">" + strip + bind + "</control>",
     "attribute 0  invalid for element control"},
    {"<control class=\"VUMeter\" x=\"0\" y=\"0\">" + strip + bind + "</control>",
     "attribute fn not found for element param_binding"}, // the element after the meter's image, whatever it is
    {"<control class=\"VUMeter\" x=\"0\" y=\"0\">" + strip + "</control>", "attribute resource not found for element control"},
    {"<control class=\"VUMeter\" y=\"0\" range_db=\"0\">" + strip + strip + bind + "</control>",
     "attribute x not found for element control"},
    {"<control class=\"VUMeter\" x=\"0\" y=\"0\" range_db=\"0\">" + strip + strip + bind + "</control>",
     "attribute 0  invalid for element control"},
    {"<control class=\"VUMeter\" x=\"0\" y=\"0\" range_db=\"loud\">" + strip + strip + bind + "</control>",
     "attribute loud  invalid for element control"},
    {"<control class=\"PresetMenu\" x=\"0\" y=\"0\" w=\"1\">" + bind + "</control>",
     "attribute h not found for element control"},
    {"<control class=\"GateModeSwitch\" x=\"0\">" + strip + bind + "</control>", "attribute y not found for element control"},
    {"<control class=\"WarpedKnobControl\" x=\"0\" y=\"0\" gearing=\"4\">" + strip + bind + "</control>",
     "attribute law not found for element control"},
    {"<control class=\"WarpedKnobControl\" x=\"0\" y=\"0\" law=\"log\">" + strip + bind + "</control>",
     "attribute direction not found for element control"},
    {"<control class=\"WarpedKnobControl\" x=\"0\" y=\"0\" law=\"log\" direction=\"Vertical\">" + strip + bind +
       "</control>",
     "attribute gearing not found for element control"},
    {"<control class=\"WarpedKnobControl\" x=\"0\" y=\"0\" law=\"log\" direction=\"Vertical\" gearing=\"x4\">" +
       strip + bind + "</control>",
     "attribute x4  invalid for element control"},
  };
  // The messages are matched exactly, including the double space before "invalid".
  for (const auto& c : cases) EXPECT_EQ(Error(c.control), c.error) << c.control;
  // No failing case leaves a control attached.
  EXPECT_EQ(mGui->NControls(), 0);
}

} // namespace
