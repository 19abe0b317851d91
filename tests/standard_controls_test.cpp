// The framework's standard controls built in code and driven through the editor: film-strip frames, switches,
// knob dragging, the fader, radio buttons, groups, text, links, the file selector and the turned mask.
#include <gtest/gtest.h>

#include "ControlTestEditor.h"
#include "EditorTestFakes.h"
#include "controls/IBitmapMenuControl.h"
#include "controls/IFaderControl.h"
#include "controls/IFileSelectorControl.h"
#include "controls/IGroupControl.h"
#include "controls/IInvisibleSwitchControl.h"
#include "controls/IKnobControl.h"
#include "controls/IRadioButtonsControl.h"
#include "controls/ISwitchControl.h"
#include "controls/ITextControl.h"
#include "controls/IURLControl.h"
#include "plug/IPlugXML.h"

#include <cmath>
#include <limits>

using strip_test::FrameAt;
using strip_test::WriteStrip;

namespace {

class StandardControls : public ::testing::Test
{
protected:
  // mPlug is declared before mGui, so it is constructed first and can be handed to the editor.
  StandardControls() : mGui(new ControlTestEditor(200, 150, &mPlug)) { mPlug.AttachGraphics(mGui); }

  // Writes a strip of n frames to a file and loads it under the id that IPlugXML derives from its
  // name, stacked vertically or horizontally.
  IBitmap Strip(const char* name, int w, int h, int n, bool vertical = true)
  {
    return mGui->LoadIBitmap(IPlugXML::ImageID(name), WriteStrip(name, w, h, n, vertical).c_str(), n,
                             vertical ? IBitmap::kStackVertical : IBitmap::kStackHorizontal);
  }
  template <class T> T* Add(T* c)
  {
    mGui->AttachControl(c);
    return c;
  }
  // Takes the left button when no modifier is given.
  void Click(int x, int y, IMouseMod* pMod = nullptr)
  {
    mGui->OnMouseDown(x, y, pMod ? pMod : &mLeft);
    mGui->OnMouseUp(x, y);
  }
  // A drag is a single move event, so the control sees the whole offset at once.
  void Drag(int x, int y, int dX, int dY, IMouseMod* pMod)
  {
    mGui->OnMouseDown(x, y, pMod);
    mGui->OnMouseDrag(x + dX, y + dY, pMod);
    mGui->OnMouseUp(x + dX, y + dY);
  }
  // Builds a one-entry binding for the given parameter index; the tests pass -1 for a control that
  // holds its own value.
  static ParamBinding Bind(IPlugBase* pPlug, int idx) { return ParamBinding(pPlug, idx, 0, 1, -1, 1, false, {}, false); }

  GestureRecordingPlug mPlug{4}; // doubles 0..10
  ControlTestEditor* mGui;       // owned by the plug
  // mRight is used for the finer drag and the prompt, and mAlt for the reset to the default.
  IMouseMod mLeft{true}, mRight{false, true}, mAlt{true, false, false, false, true};
};

TEST(FilmStripFrame, RoundsToTheNearestFrameWithinTheStrip)
{
  // A ten-frame strip: the frame is round(v * 9) + 1, clamped to 1..10. For example, 0.05 * 9 =
  // 0.45 rounds to frame 1, and 0.06 * 9 = 0.54 rounds to frame 2.
  const IBitmap ten(nullptr, 10, 100, 10);
  const struct { double v; int frame; } cases[] = {
    {0.0, 1}, {0.05, 1}, {0.06, 2}, {1.0, 10}, {1.2, 10}, {-0.3, 1}, {1e300, 10}, {-1e300, 1},
    {std::numeric_limits<double>::quiet_NaN(), 1}, {std::numeric_limits<double>::infinity(), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(FilmStripFrame(ten, c.v), c.frame) << c.v;
  // A one-frame strip always shows frame 1.
  EXPECT_EQ(FilmStripFrame(IBitmap(nullptr, 10, 10, 1), 0.9), 1);
}

TEST_F(StandardControls, SwitchesStepWrapAndLetGo)
{
  IBitmap three = Strip("sw3.png", 10, 10, 3), one = Strip("sw1.png", 10, 10, 1);
  auto* sw3 = Add(new ISwitchControl(&mPlug, 0, 0, -1, &three));
  auto* sw1 = Add(new ISwitchControl(&mPlug, 20, 0, -1, &one));
  auto* contact = Add(new IContactControl(&mPlug, 40, 0, -1, &three));
  auto* toggle = Add(new IInvisibleSwitchControl(&mPlug, IRECT(60, 0, 70, 10), -1));
  // Three frames step by 1/(3 - 1) = 0.5 per click and wrap from 1.0 back to 0.0.
  for (double expected : {0.5, 1.0, 0.0})
  {
    Click(5, 5);
    EXPECT_DOUBLE_EQ(sw3->mBinding.GetValue(0), expected);
  }
  // A one-frame switch still toggles between 1.0 and 0.0.
  for (double expected : {1.0, 0.0})
  {
    Click(25, 5);
    EXPECT_DOUBLE_EQ(sw1->mBinding.GetValue(0), expected);
  }
  mGui->OnMouseDown(45, 5, &mLeft);
  EXPECT_DOUBLE_EQ(contact->mBinding.GetValue(0), 0.5);
  mGui->OnMouseUp(45, 5);
  EXPECT_DOUBLE_EQ(contact->mBinding.GetValue(0), 0.0) << "a contact lets go";
  EXPECT_TRUE(toggle->mPromptDisabled);
  // The invisible switch turns on from any value below 0.5 and off from 0.5 and above.
  for (double start : {0.4, 0.5})
  {
    toggle->mBinding.SetValue(0, start);
    Click(65, 5);
    EXPECT_EQ(toggle->mBinding.GetValue(0), start < 0.5 ? 1.0 : 0.0) << start;
  }
  EXPECT_TRUE(mGui->OnMouseDblClick(5, 5, &mLeft)) << "a double click on a switch is a press";

  // A right press prompts instead of stepping, or does nothing when prompting is disabled.
  sw3->mBinding.SetValue(0, 0.5);
  // sw3 has no parameter, so the right press neither prompts nor steps.
  Click(5, 5, &mRight);
  EXPECT_EQ(mGui->mPrompts, 0) << "an unbound switch has no parameter to prompt for";
  auto* bound = Add(new ISwitchControl(&mPlug, 80, 0, 1, &three));
  bound->mBinding.SetValue(0, 0.25);
  Click(85, 5, &mRight);
  EXPECT_EQ(mGui->mPrompts, 1);
  bound->mPromptDisabled = true;
  Click(85, 5, &mRight);
  EXPECT_EQ(mGui->mPrompts, 1);
  EXPECT_DOUBLE_EQ(bound->mBinding.GetValue(0), 0.25);
}

TEST_F(StandardControls, BitmapFamilyWheelSetsThirdsAndOverlayTakesTheMouseOnlyWhenOn)
{
  // A two-frame strip drawn at 50,50, with a separate 0..5 target where clicks are taken.
  IBitmap strip = Strip("ov2.png", 10, 10, 2);
  auto* overlay = Add(new IBitmapOverlayControl(&mPlug, 50, 50, -1, &strip, IRECT(0, 0, 5, 5)));
  mGui->Tick();
  EXPECT_EQ(overlay->GetTargetRECT(), IRECT(0, 0, 5, 5));
  // While the overlay is off it draws nothing, and the area it takes the mouse in is only the
  // given target.
  EXPECT_EQ(FrameAt(mGui, 51, 51), 0) << "off draws nothing";
  Click(2, 2);
  EXPECT_DOUBLE_EQ(overlay->mBinding.GetValue(0), 1.0);
  mGui->Tick();
  // Once on, the whole bitmap at 50,50 becomes the mouse target.
  EXPECT_EQ(overlay->GetTargetRECT(), IRECT(50, 50, 60, 60));
  EXPECT_EQ(FrameAt(mGui, 51, 51), 2);
  mGui->OnMouseWheel(55, 55, nullptr, -3);
  // A wheel step moves the overlay's value in thirds.
  EXPECT_DOUBLE_EQ(overlay->mBinding.GetValue(0), 1.0 / 3.0);
  mGui->OnMouseWheel(55, 55, nullptr, 1);
  EXPECT_DOUBLE_EQ(overlay->mBinding.GetValue(0), 2.0 / 3.0);
}

TEST_F(StandardControls, KnobDragTable)
{
  // Parameter 1 spans 0..10 in steps of 1, so one step is 0.1 normalised. Parameter 2 spans
  // -12..12, so one step is 1/24.
  mPlug.GetParam(1)->InitDouble("stepped", 0.0, 0.0, 10.0, 1.0, true, false, "", "");
  mPlug.GetParam(2)->InitDouble("gain", -12.0, -12.0, 12.0, 1.0, true, false, "dB", "");
  IBitmap strip = Strip("knob60.png", 60, 60, 2);
  auto* smooth = Add(new IKnobMultiControl(&mPlug, 0, 0, Bind(&mPlug, -1), &strip, kVertical, 4.0, false));
  auto* stepped = Add(new IKnobMultiControl(&mPlug, 70, 0, Bind(&mPlug, 1), &strip, kVertical, 4.0, true));
  auto* sideways = Add(new IKnobMultiControl(&mPlug, 140, 0, Bind(&mPlug, 2), &strip, kHorizontal, 4.0, true));
  mGui->SetParameterFromPlug(1, 0.0, true);
  mGui->SetParameterFromPlug(2, 0.0, true);

  // The knob strip is 60 high with gearing 4, so 15 pixels up add 15 / 60 / 4 = 0.0625.
  Drag(30, 30, 0, -15, &mLeft);
  EXPECT_DOUBLE_EQ(smooth->mBinding.GetValue(0), 0.0625);
  // The right button adds 15 / 60 / 16 = 0.015625 on top of the previous value, giving 0.078125.
  Drag(30, 30, 0, -15, &mRight);
  EXPECT_DOUBLE_EQ(smooth->mBinding.GetValue(0), 0.078125) << "four times finer with the right button";

  // The rows run in order and each continues from the value the previous row left, so reordering
  // them changes the expected values.
  const struct { IMouseMod* mod; int pixels; double value; } steps[] = {
    {&mLeft, -3, 0.0}, {&mLeft, -1, 0.1}, {&mRight, -15, 0.1}, {&mRight, -1, 0.2}, {&mLeft, 4, 0.1}};
  for (const auto& s : steps)
  {
    mGui->OnMouseDown(100, 30, s.mod);
    mGui->OnMouseDrag(100, 30 + s.pixels, s.mod);
    mGui->OnMouseUp(100, 30 + s.pixels);
    EXPECT_NEAR(stepped->mBinding.GetValue(0), s.value, 1e-12) << s.pixels;
    EXPECT_NEAR(mPlug.GetParam(1)->GetNormalized(), s.value, 1e-12);
  }

  // 4 pixels right is 4 / 60 / 4 ≈ 0.017, which steps up by one 1 dB step: normalised 1/24, value
  // -12 + 1 = -11.
  Drag(170, 30, 4, 0, &mLeft);
  EXPECT_NEAR(sideways->mBinding.GetValue(0), 1.0 / 24.0, 1e-12) << "one step of 24 dB, also sideways";
  EXPECT_DOUBLE_EQ(mPlug.GetParam(2)->mValue, -11.0);

  // Alt resets to the default; without a parameter the default answer is -1, which the push ignores.
  mGui->OnMouseDown(100, 30, &mAlt);
  mGui->OnMouseUp(100, 30);
  EXPECT_DOUBLE_EQ(stepped->mBinding.GetValue(0), 0.0);
  mGui->OnMouseDown(30, 30, &mAlt);
  mGui->OnMouseUp(30, 30);
  // The unbound knob takes the -1 as its own value.
  EXPECT_DOUBLE_EQ(smooth->mBinding.GetValue(0), -1.0);
}

TEST_F(StandardControls, FaderHandleFollowsTheMouse)
{
  IBitmap handle = Strip("handle.png", 10, 20, 1);
  // The handle is 10 x 20 and the travel is 100, so the rect is 10..20 by 10..110. The handle's
  // top runs from 90 at 0.0 to 10 at 1.0, which is 80 pixels.
  auto* fader = Add(new IFaderControl(&mPlug, 10, 10, 100, 1, &handle, kVertical));
  EXPECT_EQ(fader->GetRECT(), IRECT(10, 10, 20, 110));
  EXPECT_EQ(fader->GetHandleRECT(1.0).T, 10);
  EXPECT_EQ(fader->GetHandleRECT(0.0).T, 90);
  // The handle centres on the mouse: at y = 20 its top is 10, which is the value 1.0.
  Click(15, 20);
  EXPECT_DOUBLE_EQ(fader->mBinding.GetValue(0), 1.0);
  mGui->OnMouseDown(15, 15, &mLeft);
  // At y = 15 the top is 5, so the raw value is (90 - 5) / 80 = 1.0625.
  EXPECT_DOUBLE_EQ(mPlug.GetParam(1)->GetNormalized(), 1.0) << "1.0625 is pushed clamped";
  mGui->OnMouseDrag(15, 70, &mLeft);
  mGui->OnMouseUp(15, 70);
  // At y = 70 the top is 60, so the value is (90 - 60) / 80 = 0.375.
  EXPECT_DOUBLE_EQ(mPlug.GetParam(1)->GetNormalized(), 0.375);
  mGui->Tick();
  // The handle is drawn from its top at 60, so y = 59 is left blank.
  EXPECT_EQ(FrameAt(mGui, 15, 60), 1);
  EXPECT_EQ(FrameAt(mGui, 15, 59), 0);

  auto* flat = Add(new IFaderControl(&mPlug, 100, 10, 20, 2, &handle, kVertical));
  flat->mBinding.SetValue(0, 0.3);
  Click(105, 15);
  // A length of 20 equals the handle's height, so the travel is zero and the click changes
  // nothing.
  EXPECT_DOUBLE_EQ(flat->mBinding.GetValue(0), 0.3) << "no travel keeps the value";
  auto* wide = Add(new IFaderControl(&mPlug, 10, 120, 110, -1, &handle, kHorizontal));
  EXPECT_EQ(wide->GetRECT(), IRECT(10, 120, 120, 140));
  Click(15 + 50, 125);
  // Horizontally, the handle's left edge at 65 - 5 = 60 gives (60 - 10) / 100 = 0.5.
  EXPECT_DOUBLE_EQ(wide->mBinding.GetValue(0), 0.5);
}

TEST_F(StandardControls, RadioButtonsPickTheNearestAndNeverDivideByZero)
{
  IBitmap strip = Strip("radio.png", 10, 8, 2);
  // Four buttons across 40 pixels are 10 pixels wide each.
  auto* radio = Add(new IRadioButtonsControl(&mPlug, IRECT(0, 0, 40, 8), -1, 4, &strip, kHorizontal));
  ASSERT_EQ(radio->NButtons(), 4);
  EXPECT_EQ(radio->ButtonRECT(3), IRECT(30, 0, 40, 8));
  // The selection is round(v * (4 - 1)), clamped to 0..3: 0.5 gives 1.5, which rounds to 2, and
  // 0.49 gives 1.47, which rounds to 1.
  const struct { double v; int selected; } cases[] = {{0.5, 2}, {0.49, 1}, {1.7, 3}, {-2.0, 0}};
  for (const auto& c : cases)
  {
    radio->mBinding.SetValue(0, c.v);
    // Marks the control clean so that only this Tick redraws it; in the frame check, 2 is the
    // selected frame and 1 the others.
    radio->SetDirty(false);
    mGui->Tick();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FrameAt(mGui, 10 * i + 1, 1), i == c.selected ? 2 : 1) << c.v << " " << i;
  }
  // x = 35 is in button 3, and 3 / (4 - 1) = 1.0.
  Click(35, 4);
  EXPECT_DOUBLE_EQ(radio->mBinding.GetValue(0), 1.0);

  auto* single = Add(new IRadioButtonsControl(&mPlug, IRECT(0, 20, 10, 28), -1, 1, &strip, kVertical));
  single->mBinding.SetValue(0, 0.7);
  // With one button there is no n - 1 to divide by, so a click sets 0.
  Click(5, 24);
  EXPECT_EQ(single->mBinding.GetValue(0), 0.0);
  EXPECT_EQ(Add(new IRadioButtonsControl(&mPlug, IRECT(0, 40, 10, 48), -1, 0, &strip))->NButtons(), 0);
}

TEST_F(StandardControls, GroupSwitchShowsOneGroupAndSetsItsValue)
{
  CallLog log;
  std::vector<IControl*> members;
  // Six 4 x 4 members that do nothing on their own, grouped two by two below.
  for (int i = 0; i < 6; ++i) members.push_back(Add(new ITooltipControl(&mPlug, IRECT(100 + i * 5, 100, 104 + i * 5, 104), -1)));
  auto* sw = Add(new IGroupControlSwitch(&mPlug, IRECT(0, 0, 60, 10),
                                         {IRECT(0, 0, 20, 10), IRECT(20, 0, 40, 10), IRECT(40, 0, 60, 10)},
                                         Bind(&mPlug, -1)));
  // Adding groups shows only the selected group, group 0 at first.
  for (int g = 0; g < 3; ++g) sw->AddGroup({members[(size_t)(2 * g)], members[(size_t)(2 * g + 1)]});
  EXPECT_FALSE(members[0]->IsHidden());
  EXPECT_TRUE(members[2]->IsHidden());
  Click(25, 5);
  // Three button rects: x = 25 hits button 1, and 1 / (3 - 1) = 0.5, which shows members 2 and 3.
  EXPECT_DOUBLE_EQ(sw->mBinding.GetValue(0), 0.5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(members[(size_t)i]->IsHidden(), i / 2 != 1) << i;
  Click(59, 11); // on no button: the selection stays
  for (int i = 0; i < 6; ++i) EXPECT_EQ(members[(size_t)i]->IsHidden(), i / 2 != 1) << i;

  // The value selects for the plain group control; hiding it hides every group.
  auto* group = Add(new IGroupControl(&mPlug, IRECT(), Bind(&mPlug, -1)));
  group->AddGroup({members[0]});
  group->AddGroup({members[1]});
  // With two groups, the value 1.0 selects group 1.
  group->SetValueFromPlug(1.0, 0);
  EXPECT_TRUE(members[0]->IsHidden());
  EXPECT_FALSE(members[1]->IsHidden());
  // Hiding the control hides every group, and showing it again restores only the selected group.
  group->Hide(true);
  EXPECT_TRUE(members[1]->IsHidden());
  group->Hide(false);
  EXPECT_FALSE(members[1]->IsHidden());
}

TEST_F(StandardControls, GroupsOutOfRangeAreIgnored)
{
  auto* empty = Add(new IGroupControl(&mPlug, IRECT(), Bind(&mPlug, -1)));
  // With no groups, any value selects 0.
  empty->SetValueFromPlug(0.7, 0);
  EXPECT_EQ(empty->GetSelection(), 0);
  // Out-of-range indices to ShowGroup and HideGroup must be ignored without touching any member.
  empty->ShowGroup(5);
  empty->HideGroup(-1);
  auto* member = Add(new ITooltipControl(&mPlug, IRECT(100, 100, 104, 104), -1));
  auto* oneButton = Add(new IGroupControlSwitch(&mPlug, IRECT(0, 0, 10, 10), {IRECT(0, 0, 10, 10)}, Bind(&mPlug, -1)));
  for (int g = 0; g < 3; ++g) oneButton->AddGroup({member});
  oneButton->mBinding.SetValue(0, 0.4);
  Click(5, 5);
  // A single button cannot be divided into steps, so it sets 0.
  EXPECT_EQ(oneButton->mBinding.GetValue(0), 0.0) << "a single button sets 0";
  oneButton->mBinding.SetValue(0, 5.0);
  // A value past 1.0 clamps to the last of the three groups.
  EXPECT_EQ(oneButton->GetSelection(), 2);
}

TEST_F(StandardControls, CaptionFallsBackToTheShortTextWhenTooWide)
{
  IParam* p = mPlug.GetParam(1);
  // Value 2 shows "Medium" in full and "Med" in short, with the unit dB.
  p->InitDouble("mode", 2.0, 0.0, 10.0, 1.0, true, false, "dB", "");
  p->SetDisplayText(2.0, "Medium", true);
  p->SetDisplayTextShort(2, "Med");
  const IText style(16);
  Add(new ICaptionControl(&mPlug, IRECT(0, 0, 54, 10), 1, &style, true));  // "Medium dB" is 54 wide: fits
  Add(new ICaptionControl(&mPlug, IRECT(0, 20, 53, 30), 1, &style, true)); // one pixel short
  // Passing false leaves the unit off, so this one shows "Medium".
  Add(new ICaptionControl(&mPlug, IRECT(0, 40, 40, 50), 1, &style, false));
  Add(new ITextControl(&mPlug, IRECT(0, 60, 40, 70), &style, -1, ""));
  mGui->Tick();
  // mTexts records each text drawn, in attach order.
  ASSERT_EQ(mGui->mTexts.size(), 3u) << "an empty text draws nothing";
  EXPECT_EQ(mGui->mTexts[0].text, "Medium dB");
  EXPECT_EQ(mGui->mTexts[1].text, "Med");
  EXPECT_EQ(mGui->mTexts[2].text, "Medium");
  EXPECT_EQ(mGui->mTexts[1].rect, IRECT(0, 20, 53, 30));
}

TEST_F(StandardControls, LinkTriesTheBackupOnlyWhenTheFirstAddressFails)
{
  Add(new IURLControl(&mPlug, IRECT(0, 0, 10, 10), "https://a.invalid", "https://b.invalid", "no"));
  Add(new IURLControl(&mPlug, IRECT(20, 0, 30, 10), nullptr, "https://b.invalid"));
  // mURLOpens decides whether the fake editor reports that opening an address succeeded.
  mGui->mURLOpens = true;
  Click(5, 5);
  EXPECT_EQ(mGui->mURLs, (std::vector<std::string>{"https://a.invalid"}));
  mGui->mURLOpens = false;
  // When opening fails, a click tries the first address and then the backup. The control with no
  // first address goes straight to its backup.
  Click(5, 5);
  Click(25, 5);
  EXPECT_EQ(mGui->mURLs, (std::vector<std::string>{"https://a.invalid", "https://a.invalid", "https://b.invalid",
                                                   "https://b.invalid"}));
}

TEST_F(StandardControls, FileSelectorShowsItsImageWhileThePanelIsOpenAndTogglesAfterIt)
{
  IBitmap strip = Strip("file2.png", 10, 10, 2);
  auto* selector = Add(new IFileSelectorControl(&mPlug, IRECT(0, 0, 10, 10), 1, &strip, IGraphics::kFileOpen));
  mGui->Tick();
  int shown = -1;
  // Runs while the file panel is open, redrawing the whole editor to capture the frame shown at
  // that moment.
  mGui->mOnFilePrompt = [&] {
    IRECT r(0, 0, 200, 150);
    mGui->Draw(&r);
    shown = FrameAt(mGui, 0, 0);
  };
  Click(5, 5);
  EXPECT_EQ(shown, 1) << "frame 1, from its first column";
  EXPECT_EQ(mGui->mFilePrompts, 1);
  EXPECT_DOUBLE_EQ(mPlug.GetParam(1)->GetNormalized(), 1.0);
  EXPECT_EQ(selector->GetState(), IFileSelectorControl::kChosen);
  // mFileChosen makes the next panel report a chosen file, whose path comes from the fake editor.
  mGui->mFileChosen = true;
  Click(5, 5);
  EXPECT_DOUBLE_EQ(mPlug.GetParam(1)->GetNormalized(), 0.0) << "toggles whether chosen or not";
  WDL_String file;
  selector->GetLastSelectedFileForPlug(&file);
  EXPECT_STREQ(file.Get(), "/tmp/chosen.wav");
  selector->SetClean();
  selector->SetClean();
  EXPECT_TRUE(selector->IsDirty()) << "dirty once more after the panel closed";
  EXPECT_EQ(selector->GetState(), IFileSelectorControl::kIdle);
  EXPECT_FALSE(selector->IsDirty());
}

TEST_F(StandardControls, MaskedBitmapIsUncoveredFromTheBottom)
{
  // A 4 x 20 bar whose pixels encode their own coordinates, so any drawn pixel shows which source
  // pixel it came from.
  IBitmap bar = mGui->LoadIBitmap(1, lice_test::WriteFixture("bar.png", lice_test::MakeImage(4, 20, [](int x, int y) {
                                                               return lice_test::Coded(x, y);
                                                             })).c_str());
  auto* meter = Add(new IMaskedVerticalBitmapControl(&mPlug, 10, 10, -1, &bar));
  // 0.25 of 20 rows is 5, so rows 15 to 19 are drawn at editor y = 25 to 29, the bottom of the bar
  // at 10 + 20.
  meter->mBinding.SetValue(0, 0.25);
  mGui->Tick();
  EXPECT_EQ(mGui->GetPoint(10, 24), COLOR_TRANSPARENT) << "above the level nothing is drawn";
  EXPECT_EQ(mGui->GetPoint(11, 25), IGraphicsLice::ToColor(lice_test::Coded(1, 15)));
  EXPECT_EQ(mGui->GetPoint(11, 29), IGraphicsLice::ToColor(lice_test::Coded(1, 19)));
}

TEST_F(StandardControls, RotatingMaskTurnsByDegrees)
{
  auto image = [&](const char* name, int tag) {
    return mGui->LoadIBitmap(IPlugXML::ImageID(name), lice_test::WriteFixture(name, lice_test::MakeImage(30, 30, [&](int x, int y) {
                                                                                  return lice_test::Coded(x * 8, y * 8, tag);
                                                                                })).c_str());
  };
  IBitmap base = image("mask_base.png", 1), mask = image("mask_mask.png", 2), top = image("mask_top.png", 3);
  // The angle runs from -0.75π to 0.75π, so the value 1.0 turns the mask by 0.75π, which is 135
  // degrees.
  auto* knob = Add(new IKnobRotatingMaskControl(&mPlug, 20, 20, -1, &base, &mask, &top, -0.75 * M_PI, 0.75 * M_PI));
  knob->mBinding.SetValue(0, 1.0);
  mGui->Tick();

  int drawn = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) drawn += mGui->GetPoint(x, y) != COLOR_TRANSPARENT;
  // More than 300 drawn pixels shows the knob drew something before the picture is compared with a
  // direct call.
  EXPECT_GT(drawn, 300);
  // A second editor with no plug draws the same three images at 135 degrees for reference.
  ControlTestEditor direct(200, 150);
  direct.Prepare(0);
  direct.DrawRotatedMask(&base, &mask, &top, 20, 20, 135.0, nullptr);
  EXPECT_TRUE(lice_test::PictureMatches(*mGui->GetDrawBitmap(), [&](int x, int y) {
    return direct.GetDrawBitmap()->Row(y)[x];
  }, "rotating_mask"));
}

} // namespace
