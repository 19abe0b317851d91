// The editor layout read from XML: one description holding every class word, checked control by control,
// drawn off-screen against a picture computed from the strips, and driven with the mouse; the exact error
// texts; groups, bindings and hue-shifted images.
#include <gtest/gtest.h>

#include "ControlTestEditor.h"
#include "EditorTestFakes.h"
#include "XmlFixture.h"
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
#include "editor/IBitmapControl.h"
#include "plug/IParam.h"
#include "plug/IPlugXML.h"
#include "suite/ControlFactory.h"
#include "suite/GateModeSwitch.h"
#include "suite/PowerSwitch.h"
#include "suite/PresetMenu.h"
#include "suite/VUMeter.h"
#include "suite/WarpedKnobControl.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <typeinfo>

using strip_test::FrameAt;
using strip_test::FrameColor;
using strip_test::WriteStrip;

namespace {

constexpr double kPi = 3.141592653589793;

// Builds a resource element for the given image path. Any stack count other than 1 also writes
// stacks and a Vertical stack_direction, because the loader refuses stacks without a direction.
// For example, Res("a.png", 4) gives <resource fn="a.png" stacks="4" stack_direction="Vertical"/>.
// The extra text is inserted as given, just before the closing "/>".
std::string Res(const std::string& path, int stacks = 1, const std::string& extra = "")
{
  std::string r = "<resource fn=\"" + path + "\"";
  if (stacks != 1) r += " stacks=\"" + std::to_string(stacks) + "\" stack_direction=\"Vertical\"";
  return r + extra + "/>";
}

// Builds a param_binding element. An id of -1 binds no parameter, and the rows below expect such
// controls to report parameter -1.
std::string Bind(int id)
{
  return "<param_binding id=\"" + std::to_string(id) + "\"/>";
}

const char* const kStyle =
  " A=\"255\" R=\"10\" G=\"20\" B=\"30\" font=\"Sans\" font_align=\"Right\" font_style=\"Bold\" font_orientation=\"0\""
  " font_size=\"16\"";

// Eight doubles 0..10 (parameter 1 is a frequency 20..20000); the plug owns the editor.
class XmlControls : public ::testing::Test
{
protected:
  // The editor is made with new and handed to the plug through AttachGraphics. Parameter 1 is
  // re-initialised first, so the warped knob and the plug's units see a 20..20000 Hz range rather
  // than 0..10.
  XmlControls() : mGui(new ControlTestEditor(400, 400, &mPlug))
  {
    mPlug.GetParam(1)->InitDouble("freq", 20.0, 20.0, 20000.0, 0.01, true, false, "Hz", "");
    mPlug.AttachGraphics(mGui);
  }

  // Every layout goes into the same plug and editor, so the control counts in the tests add up
  // over all the layouts loaded in one test. Passing false builds without the factory, as the test
  // of unknown classes does.
  void Load(const std::string& controls, bool withFactory = true)
  {
    BuildLayout(controls, &mPlug, mGui, withFactory ? &mFactory : nullptr);
  }
  // Runs one load and returns its error text. ErrorOf yields "no error" when the load throws
  // nothing, which is the text the error tables expect for layouts that succeed.
  std::string Error(const std::string& controls)
  {
    return ErrorOf([&] { Load(controls); });
  }

  // Declared before mGui, so the plug and its eight parameters exist before the constructor body
  // touches them.
  GestureRecordingPlug mPlug{8};
  ControlTestEditor* mGui;
  ControlFactory mFactory;
  // The modifier passed with every mouse down and drag in these tests.
  IMouseMod mLeft{true};
};

// Writes one strip per kind of image, then loads a single layout of 34 controls. Elements are
// attached in document order, and group members come before their group, which fixes the indices
// used by At(). Afterwards, every parameter gets a known normalised value, and the meter gets a
// level.
class EveryClass : public XmlControls
{
protected:
  void SetUp() override
  {
    // WriteStrip takes a file name, a frame width and height, a frame count, and optionally a
    // colour tag. Strips written without a tag, like this one, are expected with tag 77 in the
    // drawn picture below. Four 10 x 10 frames give a 10 x 40 image.
    s4 = WriteStrip("all_s4.png", 10, 10, 4);
    radio = WriteStrip("all_radio.png", 40, 30, 2, true, 66);
    handle = WriteStrip("all_handle.png", 10, 20, 1, true, 88);
    knob = WriteStrip("all_knob.png", 20, 20, 11, true, 44);
    meter = WriteStrip("all_meter.png", 40, 60, 43, true, 33);
    second = WriteStrip("all_second.png", 5, 5, 4, true, 99);
    gate = WriteStrip("all_gate.png", 180, 100, 5, true, 22);
    bar = lice_test::WriteFixture("all_bar.png", lice_test::MakeImage(10, 20, [](int x, int y) {
                                    return lice_test::Coded(x, y, 55);
                                  }));
    // Writes a 20 x 20 image whose pixels are coded from coordinates scaled by 12, with one tag
    // per image. The rotater and the three layers of the rotating mask each use their own tag.
    auto coded = [](const char* name, int tag) {
      return lice_test::WriteFixture(name, lice_test::MakeImage(20, 20, [tag](int x, int y) {
                                       return lice_test::Coded(x * 12, y * 12, tag);
                                     }));
    };
    rot = coded("all_rot.png", 1);
    base = coded("all_base.png", 2);
    mask = coded("all_mask.png", 3);
    top = coded("all_top.png", 4);

    // One four-frame strip element, reused by most of the bitmap controls below.
    const std::string S4 = Res(s4, 4);
    Load(
      // 0..8: the bitmap family, areas, radio buttons, fader
      "<control class=\"IBitmapControl\" x=\"0\" y=\"0\" read_only=\"false\">" + S4 + Bind(0) + "</control>"
      "<control class=\"IBitmapMenuControl\" x=\"20\" y=\"0\" disable_prompt=\"\">" + S4 + Bind(1) + "</control>"
      "<control class=\"IMaskedVerticalBitmapControl\" x=\"40\" y=\"0\">" + Res(bar) + Bind(2) + "</control>"
      "<control class=\"ISwitchControl\" x=\"60\" y=\"0\">" + S4 + Bind(2) + "</control>"
      "<control class=\"IInvisibleSwitchControl\" x=\"80\" y=\"0\" w=\"10\" h=\"10\" hidden=\"1\">" + Bind(3) + "</control>"
      "<control class=\"ITooltipControl\" x=\"100\" y=\"0\" w=\"10\" h=\"10\" hidden=\"0\">" + Bind(3) + "</control>"
      "<control class=\"IRadioButtonsControl\" num_buttons=\"3\" x=\"0\" y=\"30\" direction=\"horizontal\">" +
      Res(radio, 2) + Bind(4) + "</control>"
      "<control class=\"IContactControl\" x=\"130\" y=\"0\">" + S4 + Bind(5) + "</control>"
      "<control class=\"IFaderControl\" x=\"130\" y=\"30\" length=\"60\" direction=\"Vertical\">" + Res(handle) +
      Bind(6) + "</control>"
      // 9..14: knobs
      "<control class=\"IKnobLineControl\" discrete=\"True\" min_angle=\"-0.75\" max_angle=\"0.75\" A=\"255\" R=\"200\""
      " G=\"100\" B=\"50\" x=\"160\" y=\"30\" w=\"40\" h=\"40\" inner_radius=\"5\" outer_radius=\"0\""
      " direction=\"Vertical\" gearing=\"4\">" + Bind(7) + "</control>"
      "<control class=\"IKnobRotaterControl\" min_angle=\"-0.75\" max_angle=\"0.75\" x=\"210\" y=\"30\" y_offset=\"0\""
      " direction=\"Vertical\" gearing=\"4\">" + Res(rot) + Bind(0) + "</control>"
      "<control class=\"IKnobMultiControl\" discrete=\"yes\" x=\"0\" y=\"70\" direction=\"Vertical\" gearing=\"4\">" +
      Res(knob, 11) + Bind(3) + "</control>"
      "<control class=\"IKnobRotatingMaskControl\" min_angle=\"-0.5\" max_angle=\"0.5\" x=\"250\" y=\"30\""
      " direction=\"Vertical\" gearing=\"2\">" + Res(base) + Res(mask) + Res(top) + Bind(5) + "</control>"
      "<control class=\"IKnobOverlayControl\" x=\"30\" y=\"70\" w=\"20\" h=\"20\" direction=\"Horizontal\""
      " gearing=\"4\">" + Res(knob, 11) + Bind(2) + "</control>"
      "<control class=\"IBitmapOverlayControl\" y_targ=\"90\" h_targ=\"5\" x_targ=\"60\" w_targ=\"10\" x=\"60\""
      " y=\"70\">" + S4 + Bind(3) + "</control>"
      // 15..20: text, link, file selector, meter
      "<control class=\"ITextControl\" text=\"Hello\" x=\"0\" y=\"100\" w=\"60\" h=\"12\"" + kStyle + ">" + Bind(-1) +
      "</control>"
      "<control class=\"ITextEntryControl\" x=\"0\" y=\"115\" w=\"60\" h=\"12\"" + kStyle + ">" + Bind(4) + "</control>"
      "<control class=\"ICaptionControl\" show_units=\"YES\" x=\"0\" y=\"130\" w=\"100\" h=\"12\"" + kStyle + ">" +
      Bind(5) + "</control>"
      "<control class=\"IURLControl\" url=\"https://a.invalid\" x=\"110\" y=\"100\" w=\"20\" h=\"20\"/>"
      "<control class=\"IFileSelectorControl\" directory=\"/tmp\" extensions=\"wav\" x=\"140\" y=\"100\" w=\"10\""
      " h=\"10\" action=\"save\">" + S4 + Bind(6) + "</control>"
      "<control class=\"IMeterControl\" x=\"160\" y=\"100\">" + S4 + Bind(7) + "</control>"
      // 21..25: the suite
      "<control class=\"PowerSwitch\" x=\"0\" y=\"160\" stack_on=\"3\" stack_off=\"1\">" + S4 + Bind(0) + "</control>"
      "<control class=\"VUMeter\" x=\"50\" y=\"160\">" + Res(meter, 43) + Res(second, 4) + Bind(4) + Bind(5) +
      "</control>"
      "<control class=\"PresetMenu\" x=\"100\" y=\"160\" w=\"20\" h=\"10\">" + Bind(-1) + "</control>"
      "<control class=\"GateModeSwitch\" x=\"0\" y=\"230\">" + Res(gate, 5) + Bind(6) + "</control>"
      "<control class=\"WarpedKnobControl\" x=\"130\" y=\"160\" law=\"log\" direction=\"Vertical\" gearing=\"4\">" +
      Res(knob, 11) + Bind(1) + "</control>"
      // 26: a caption whose units word is not "yes", and whose hidden text does not hide it
      "<control class=\"ICaptionControl\" show_units=\"true\" hidden=\"true\" x=\"0\" y=\"145\" w=\"100\" h=\"12\"" +
      kStyle + ">" + Bind(5) + "</control>"
      // 27..29: a group control selected by value, its members first
      "<group_control class=\"IGroupControl\">" + Bind(0) +
      "<group><!-- a comment first --><control class=\"ISwitchControl\" x=\"200\" y=\"300\">" + S4 + Bind(-1) +
      "</control></group>"
      "<group><control class=\"ISwitchControl\" x=\"220\" y=\"300\">" + S4 + Bind(-1) + "</control></group>"
      "</group_control>"
      // 30..32: a group switch, whose buttons lie within its own mouse area and its members outside it
      "<group_control class=\"IGroupControlSwitch\" x=\"240\" y=\"295\" w=\"60\" h=\"20\">"
      "<target_area x=\"260\" y=\"300\" w=\"10\" h=\"10\"/><target_area x=\"275\" y=\"300\" w=\"10\" h=\"10\"/>" +
      Bind(-1) +
      "<group><control class=\"ISwitchControl\" x=\"320\" y=\"300\">" + S4 + Bind(-1) + "</control></group>"
      "<group><control class=\"ISwitchControl\" x=\"340\" y=\"300\">" + S4 + Bind(-1) + "</control></group>"
      "</group_control>"
      // 33: a fader lying on its side
      "<control class=\"IFaderControl\" x=\"300\" y=\"100\" length=\"60\" direction=\"Horizontal\">" +
      Res(handle) + Bind(6) + "</control>");
    // Normalised values for parameters 0..7. They choose the frames expected in the drawing test
    // and are the starting points of the mouse test. For example, parameter 2 at 0.4 moves up by
    // one step of 1/3 on a click.
    const double values[8] = {0.7, 0.5, 0.4, 0.9, 0.5, 0.6, 0.3, 0.8};
    for (int i = 0; i < 8; ++i) mPlug.SetParameterFromGUI(i, values[i], "");
    // A level of 0.5, which the drawing test expects as frame 37 of the level meter.
    mLevel = 0.5f;
    // The factory records each VUMeter it builds, and at() throws if none was built. The atomic
    // level must outlive the editor's use of it, which holds because both belong to the fixture.
    mFactory.mMeters.at(0)->AttachInput(&mLevel);
  }

  IControl* At(int i) { return mGui->GetControl(i); }

  std::string s4, radio, handle, knob, meter, second, gate, bar, rot, base, mask, top;
  std::atomic<float> mLevel{0.0f};
};

// Each row gives an index, the exact class, the rectangle and the first bound parameter.
// Rectangles come from the images when w and h are absent. For example, the fader at (130, 30)
// with length 60 and a 10-pixel-wide handle spans (130, 30, 140, 90). The three 40-pixel-wide
// radio frames laid horizontally span 120 pixels.
TEST_F(EveryClass, EachElementBuildsItsClassWithItsRectangleBindingAndFlags)
{
  ASSERT_EQ(mGui->NControls(), 34);
  struct Row
  {
    int index;
    const std::type_info& type;
    IRECT rect;
    int param;
  };
  const Row rows[] = {
    {0, typeid(IBitmapControl), IRECT(0, 0, 10, 10), 0},
    {1, typeid(IBitmapMenuControl), IRECT(20, 0, 30, 10), 1},
    {2, typeid(IMaskedVerticalBitmapControl), IRECT(40, 0, 50, 20), 2},
    {3, typeid(ISwitchControl), IRECT(60, 0, 70, 10), 2},
    {4, typeid(IInvisibleSwitchControl), IRECT(80, 0, 90, 10), 3},
    {5, typeid(ITooltipControl), IRECT(100, 0, 110, 10), 3},
    {6, typeid(IRadioButtonsControl), IRECT(0, 30, 120, 60), 4},
    {7, typeid(IContactControl), IRECT(130, 0, 140, 10), 5},
    {8, typeid(IFaderControl), IRECT(130, 30, 140, 90), 6},
    {9, typeid(IKnobLineControl), IRECT(160, 30, 200, 70), 7},
    {10, typeid(IKnobRotaterControl), IRECT(210, 30, 230, 50), 0},
    {11, typeid(IKnobMultiControl), IRECT(0, 70, 20, 90), 3},
    {12, typeid(IKnobRotatingMaskControl), IRECT(250, 30, 270, 50), 5},
    {13, typeid(IKnobOverlayControl), IRECT(30, 70, 50, 90), 2},
    {14, typeid(IBitmapOverlayControl), IRECT(60, 70, 70, 80), 3},
    {15, typeid(ITextControl), IRECT(0, 100, 60, 112), -1},
    {16, typeid(ITextEntryControl), IRECT(0, 115, 60, 127), 4},
    {17, typeid(ICaptionControl), IRECT(0, 130, 100, 142), 5},
    {18, typeid(IURLControl), IRECT(110, 100, 130, 120), -1},
    {19, typeid(IFileSelectorControl), IRECT(140, 100, 150, 110), 6},
    {20, typeid(IMeterControl), IRECT(160, 100, 170, 110), 7},
    {21, typeid(PowerSwitch), IRECT(0, 160, 10, 170), 0},
    {22, typeid(VUMeter), IRECT(50, 160, 90, 220), 4},
    {23, typeid(PresetMenu), IRECT(100, 160, 120, 170), -1},
    {24, typeid(GateModeSwitch), IRECT(0, 230, 180, 330), 6},
    {25, typeid(WarpedKnobControl), IRECT(130, 160, 150, 180), 1},
    {26, typeid(ICaptionControl), IRECT(0, 145, 100, 157), 5},
    {27, typeid(ISwitchControl), IRECT(200, 300, 210, 310), -1},
    {28, typeid(ISwitchControl), IRECT(220, 300, 230, 310), -1},
    {29, typeid(IGroupControl), IRECT(), 0},
    {30, typeid(ISwitchControl), IRECT(320, 300, 330, 310), -1},
    {31, typeid(ISwitchControl), IRECT(340, 300, 350, 310), -1},
    {32, typeid(IGroupControlSwitch), IRECT(240, 295, 300, 315), -1},
    {33, typeid(IFaderControl), IRECT(300, 100, 360, 120), 6},
  };
  // typeid on the dereferenced control gives its dynamic type, so a subclass built in place of the
  // named class fails here. Only the VUMeter has two bindings. Only the invisible switch, the
  // tooltip and the line knob use clobber blending.
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.index);
    IControl* c = At(row.index);
    EXPECT_EQ(typeid(*c), row.type);
    EXPECT_EQ(c->GetRECT(), row.rect);
    EXPECT_EQ(c->mBinding.GetParamIdx(0), row.param);
    EXPECT_EQ(c->mBinding.NEntries(), row.index == 22 ? 2 : 1);
    EXPECT_EQ(c->mBlend.mMethod,
              row.index == 4 || row.index == 5 || row.index == 9 ? IChannelBlend::kBlendClobber : IChannelBlend::kBlendNone);
  }

  // Common attributes: presence counts for read_only and disable_prompt; only the number 1 hides.
  EXPECT_EQ(At(0)->GetTargetRECT(), IRECT()) << "read_only=\"false\" still takes the mouse away";
  EXPECT_TRUE(At(1)->mPromptDisabled);
  EXPECT_TRUE(At(4)->IsHidden());
  EXPECT_FALSE(At(5)->IsHidden());
  EXPECT_FALSE(At(26)->IsHidden()) << "hidden=\"true\" is not the number 1";
  // The off-target area is x_targ, y_targ, x_targ + w_targ and y_targ + h_targ: (60, 90, 70, 95).
  EXPECT_EQ(static_cast<IBitmapOverlayControl*>(At(14))->mOffTargetArea, IRECT(60, 90, 70, 95));

  auto* line = static_cast<IKnobLineControl*>(At(9));
  // Angles in the layout are fractions of pi, stored as float, hence the float comparisons.
  EXPECT_FLOAT_EQ(line->mMinAngle, (float)(-0.75 * kPi));
  EXPECT_FLOAT_EQ(line->mMaxAngle, (float)(0.75 * kPi));
  // An outer radius of 0 is replaced by half the 40-pixel width, giving 20.
  EXPECT_FLOAT_EQ(line->mOuterRadius, 20.0f) << "outer radius 0 reaches half the width";
  EXPECT_EQ(line->mColor, IColor(255, 200, 100, 50));
  EXPECT_TRUE(line->IsDiscrete()) << "discrete=\"True\"";
  // The discrete word and the show_units word accept different spellings. "True" counts for
  // discrete but "yes" does not, while "YES" counts for show_units but "true" does not.
  EXPECT_FALSE(static_cast<IKnobMultiControl*>(At(11))->IsDiscrete()) << "discrete=\"yes\"";
  EXPECT_EQ(static_cast<IKnobOverlayControl*>(At(13))->GetDirection(), kHorizontal);
  EXPECT_EQ(static_cast<IKnobRotatingMaskControl*>(At(12))->GetGearing(), 2.0);
  EXPECT_TRUE(static_cast<ICaptionControl*>(At(17))->mShowUnits) << "show_units=\"YES\"";
  EXPECT_FALSE(static_cast<ICaptionControl*>(At(26))->mShowUnits) << "show_units=\"true\"";
  auto* fader = static_cast<IFaderControl*>(At(8));
  // The length comes from the attribute. The handle size is the handle image's 20-pixel height,
  // because this fader is vertical.
  EXPECT_EQ(fader->Length(), 60);
  EXPECT_EQ(fader->HandleSize(), 20);
  EXPECT_EQ(static_cast<IURLControl*>(At(18))->mURL, "https://a.invalid");
  auto* text = static_cast<ITextControl*>(At(15));
  EXPECT_STREQ(text->mTextStyle.mFont, "Sans");
  EXPECT_EQ(text->mTextStyle.mAlign, IText::kAlignFar);
  EXPECT_EQ(text->mTextStyle.mStyle, IText::kStyleBold);
  EXPECT_EQ(text->mTextStyle.mColor, IColor(255, 10, 20, 30));
  auto* groups = static_cast<IGroupControl*>(At(29));
  ASSERT_EQ(groups->NGroups(), 2) << "a comment before a member loses nothing";
  EXPECT_EQ(groups->GetGroup(0), std::vector<IControl*>{At(27)});
  auto* groupSwitch = static_cast<IGroupControlSwitch*>(At(32));
  // Each target area becomes a button rectangle (x, y, x + w, y + h). These lie inside the
  // switch's own area, from 240 to 300.
  EXPECT_EQ(groupSwitch->GetButtons(), (std::vector<IRECT>{IRECT(260, 300, 270, 310), IRECT(275, 300, 285, 310)}));
  ASSERT_EQ(mFactory.mMeters.size(), 1u);
}

// Setting the text entry's text marks it dirty, so IsDirty returns the area to redraw. That same
// clip is then used for the reference drawing, so both pictures are clipped alike.
TEST_F(EveryClass, TheWholeEditorDrawsAsComputedFromItsStrips)
{
  At(16)->SetValueFromPlug(WDL_String("typed"), 0);
  IRECT pass;
  ASSERT_TRUE(mGui->IsDirty(&pass));
  ASSERT_TRUE(mGui->Draw(&pass));

  // The turned and antialiased drawing, made directly on a second editor with the same clip.
  ControlTestEditor ref(400, 400);
  // The turned and antialiased parts cannot be taken from strips. They are drawn on a second
  // editor with the same calls the controls make, and its pixels form the base of the expected
  // picture.
  ref.Prepare(0);
  ref.SetDrawRect(pass);
  const IColor lineColor(255, 200, 100, 50);
  // The line knob keeps its angles as floats.
  const double minAngle = (float)(-0.75 * kPi), maxAngle = (float)(0.75 * kPi);
  // Parameter 7 is at 0.8, so the line sits 80% of the way from the minimum to the maximum angle.
  const double angle = minAngle + (maxAngle - minAngle) * 0.8;
  const float s = (float)std::sin(angle), c = (float)std::cos(angle);
  // The centre (180, 50) is the middle of the 40 x 40 rectangle at (160, 30). The segment runs
  // from the inner radius 5 to the outer radius 20. With sin on x and minus cos on y, an angle of
  // 0 points straight up.
  ref.DrawLine(&lineColor, 180 + 5 * s, 50 - 5 * c, 180 + 20 * s, 50 - 20 * c, nullptr, true);
  IBitmap rotImage = ref.LoadIBitmap(IPlugXML::ImageID(rot.c_str()), rot.c_str());
  // The rotater's 20 x 20 image is centred on (220, 40), and parameter 0 is at 0.7.
  ref.DrawRotatedBitmap(&rotImage, 220, 40, -0.75 * kPi + 1.5 * kPi * 0.7, 0, nullptr);
  IBitmap b = ref.LoadIBitmap(IPlugXML::ImageID(base.c_str()), base.c_str());
  IBitmap m = ref.LoadIBitmap(IPlugXML::ImageID(mask.c_str()), mask.c_str());
  IBitmap t = ref.LoadIBitmap(IPlugXML::ImageID(top.c_str()), top.c_str());
  // This call takes degrees and the top-left corner (250, 30). Parameter 5 at 0.6 gives -0.5 pi +
  // 0.6 pi = 0.1 pi, which is 18 degrees.
  ref.DrawRotatedMask(&b, &m, &t, 250, 30, (-0.5 * kPi + kPi * 0.6) * 180.0 / kPi, nullptr);

  struct Film
  {
    IRECT r;
    int frame, tag;
  };
  // The frames the controls' own formulas give for the values set above.
  const double warp = std::log(10010.0 / 20.0) / std::log(1000.0);
  const Film films[] = {
    {IRECT(0, 0, 10, 10), 3, 77},                   // bitmap, 0.7 of 4 frames
    {IRECT(20, 0, 30, 10), 3, 77},                  // menu bitmap, 0.5
    {IRECT(60, 0, 70, 10), 2, 77},                  // switch, 0.4
    {IRECT(0, 30, 40, 60), 1, 66},                  // radio buttons: button 1 of 3 is on at 0.5
    {IRECT(40, 30, 80, 60), 2, 66},
    {IRECT(80, 30, 120, 60), 1, 66},
    {IRECT(130, 0, 140, 10), 3, 77},                // contact, 0.6
    {IRECT(130, 58, 140, 78), 1, 88},               // fader handle at 0.3: 30 + int(40 * 0.7)
    {IRECT(0, 70, 20, 90), 10, 44},                 // knob strip, 0.9 of 11
    {IRECT(30, 70, 50, 90), 5, 44},                 // overlay knob, 0.4
    {IRECT(60, 70, 70, 80), 4, 77},                 // bitmap overlay, on at 0.9
    {IRECT(160, 100, 170, 110), 3, 77},             // meter control, 0.8
    {IRECT(0, 160, 10, 170), 3, 77},                // power switch on
    {IRECT(50, 160, 90, 220), 37, 33},              // level meter at 0.5 (-6 dB)
    {IRECT(83, 213, 88, 218), 3, 99},               // its second strip for 0.5 of 4 frames
    {IRECT(0, 230, 180, 330), 2, 22},               // gate mode at 0.3
    {IRECT(130, 160, 150, 180), FilmStripFrame(IBitmap(nullptr, 20, 220, 11), warp), 44}, // warped knob
    {IRECT(220, 300, 230, 310), 1, 77},             // group 1 of the value group (0.7 of 2)
    {IRECT(320, 300, 330, 310), 1, 77},             // group 0 of the group switch
    {IRECT(315, 100, 325, 120), 1, 88},             // fader on its side at 0.3: 300 + int(50 * 0.3)
  };
  // Pins the warped knob's frame on its own, so a change in FilmStripFrame shows here as well as
  // in the picture.
  EXPECT_EQ(FilmStripFrame(IBitmap(nullptr, 20, 220, 11), warp), 10);
  // Each expected pixel starts from the reference editor's pixel, which is the background plus the
  // turned drawings. Strip frames and the bar then replace it where they lie.
  EXPECT_TRUE(lice_test::PictureMatches(*mGui->GetDrawBitmap(), [&](int x, int y) -> raster::Pixel {
    raster::Pixel p = ref.GetDrawBitmap()->Row(y)[x];
    for (const Film& f : films)
      if (f.r.Contains(x, y)) p = FrameColor(f.frame, f.tag);
    // The bar at 0.4 shows 0.4 × 20 = 8 rows, which are rows 12..19. Image rows stay at their own
    // y, so the bar uncovers its image rather than shifting it.
    if (IRECT(40, 12, 50, 20).Contains(x, y)) p = lice_test::Coded(x - 40, y, 55); // bar at 0.4, from the bottom
    return p;
  }, "every_class"));

  // Four text drawings in order: the label, the text entry, and the two captions. Parameter 5 at
  // 0.6 of 0..10 reads 6.00. The first caption shows units, but parameter 5 has none. The second
  // caption does not show units because "true" is not its word for yes. Both therefore read
  // "6.00".
  ASSERT_EQ(mGui->mTexts.size(), 4u);
  EXPECT_EQ(mGui->mTexts[0].text, "Hello");
  EXPECT_EQ(mGui->mTexts[0].rect, IRECT(0, 100, 60, 112));
  EXPECT_EQ(mGui->mTexts[0].size, 16);
  EXPECT_EQ(mGui->mTexts[0].font, "Sans");
  EXPECT_EQ(mGui->mTexts[1].text, "typed");
  EXPECT_EQ(mGui->mTexts[2].text, "6.00");
  EXPECT_EQ(mGui->mTexts[3].text, "6.00");
}

TEST_F(EveryClass, MouseAndWheelChangeTheBoundParameters)
{
  // Reads a parameter as normalised, the scale the layout values were set in.
  auto normalised = [&](int i) { return mPlug.GetParam(i)->GetNormalized(); };
  mGui->OnMouseWheel(5, 5, nullptr, 1);
  EXPECT_DOUBLE_EQ(normalised(0), 0.7) << "a read-only control takes no wheel";
  // A four-frame switch steps by 1 / (4 - 1) per click.
  mGui->OnMouseDown(65, 5, &mLeft); // switch: 0.4 + 1/3
  mGui->OnMouseUp(65, 5);
  EXPECT_NEAR(normalised(2), 0.4 + 1.0 / 3.0, 1e-12);
  // x = 100 falls in the third 40-pixel button (80..120), which is index 2 of 3 and so the value
  // 1.0.
  mGui->OnMouseDown(100, 45, &mLeft); // radio button 2 of 3
  mGui->OnMouseUp(100, 45);
  EXPECT_DOUBLE_EQ(normalised(4), 1.0);
  // The 10 is half the 20-pixel handle. The 40 is the length left once the handle is taken off.
  mGui->OnMouseDown(135, 70, &mLeft); // fader: 1 - (70 - 30 - 10) / 40
  mGui->OnMouseUp(135, 70);
  EXPECT_DOUBLE_EQ(normalised(6), 0.25);
  // Dragging 10 pixels up on a 20-pixel knob with gearing 4 adds 10 / 20 / 4 = 0.125.
  mGui->OnMouseDown(10, 80, &mLeft); // knob strip: 10 pixels up on 20, gearing 4
  mGui->OnMouseDrag(10, 70, &mLeft);
  mGui->OnMouseUp(10, 70);
  EXPECT_NEAR(normalised(3), 1.0, 1e-12) << "0.9 + 0.125, clamped";
  // Two notches down from 0.8 end at 0.78, so each notch here is 0.01.
  mGui->OnMouseWheel(165, 105, nullptr, -2);
  EXPECT_NEAR(normalised(7), 0.78, 1e-12) << "the meter control steps as any control";
  // x = 280 falls in the second button (275..285), so the switch shows its group 1. Control 30 is
  // in group 0 and is hidden; control 31 is in group 1 and is shown.
  mGui->OnMouseDown(280, 305, &mLeft); // group switch button 1
  mGui->OnMouseUp(280, 305);
  EXPECT_TRUE(At(30)->IsHidden());
  EXPECT_FALSE(At(31)->IsHidden());
  // With two groups, 0.2 selects group 0, so its member 27 shows and member 28 hides.
  mPlug.SetParameterFromGUI(0, 0.2, "");
  EXPECT_FALSE(At(27)->IsHidden()) << "the value group follows its parameter";
  EXPECT_TRUE(At(28)->IsHidden());
}

TEST_F(XmlControls, ErrorTextsAreExact)
{
  const std::string s4 = Res(WriteStrip("err_s4.png", 10, 10, 4), 4);
  const std::string b = Bind(0);
  const std::string style = kStyle;
  // Error texts are compared whole, including the two spaces in "invalid" messages that name a
  // value. "no error" marks layouts that load. Where an element has several faults, the text shows
  // which one is read first. The rotating mask takes three resource elements in a row, so a
  // binding in the third place is read as a resource without fn.
  const struct { std::string xml, error; } cases[] = {
    {"", "no error"},
    {"<group_control class=\"IGroupControl\">" + b + "<group/></group_control>", "no error"},
    {"<control x=\"0\"/>", "attribute class not found for element control"},
    {"<group_control>" + b + "</group_control>", "attribute class not found for element group_control"},
    {"<control class=\"ISwitchControl\" x=\"0\" y=\"0\">" + s4 + "</control>",
     "attribute param_binding not found for element control"},
    {"<group_control class=\"IGroupControl\"/>", "attribute param_binding not found for element group_control"},
    {"<control class=\"IURLControl\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>", "no error"},
    {"<control class=\"IBitmapControl\" x=\"0\" y=\"0\">" + b + "</control>",
     "attribute resource not found for element control"},
    {"<control class=\"IKnobRotatingMaskControl\" x=\"0\" y=\"0\">" + s4 + s4 + b + "</control>",
     "attribute fn not found for element param_binding"}, // the third element after the first image
    {"<control class=\"IKnobRotatingMaskControl\" x=\"0\" y=\"0\">" + s4 + s4 + "</control>",
     "attribute resource not found for element control"},
    {"<control class=\"VUMeter\" x=\"0\" y=\"0\">" + s4 + "</control>", "attribute resource not found for element control"},
    {"<control class=\"IBitmapControl\" x=\"0\" y=\"0\"><resource/>" + b + "</control>",
     "attribute fn not found for element resource"},
    {"<control class=\"IBitmapControl\" x=\"0\" y=\"0\"><resource fn=\"x.png\" stacks=\"4\"/>" + b + "</control>",
     "attribute stack_direction not found for element resource"},
    {"<control class=\"IBitmapControl\" x=\"0\" y=\"0\"><resource fn=\"x.png\" stacks=\"4\" stack_direction=\"Diagonal\"/>" +
       b + "</control>",
     "attribute Diagonal  invalid for element resource"},
    {"<control class=\"IBitmapControl\" x=\"0\" y=\"0\"><resource fn=\"x.png\" stacks=\"0\"/>" + b + "</control>",
     "attribute 0  invalid for element resource"},
    {"<control class=\"IMaskedVerticalBitmapControl\" x=\"0\" y=\"0\"><resource fn=\"x.png\" stacks=\"2\""
     " stack_direction=\"Vertical\"/>" + b + "</control>",
     "attribute 2  invalid for element resource"},
    {"<control class=\"IBitmapControl\" x=\"0\" y=\"0\"><resource fn=\"" + WriteStrip("err_hue.png", 4, 4, 1) +
       "\" hue=\"10\"/>" + b + "</control>",
     "attribute saturation not found for element resource"},
    {"<control class=\"IBitmapControl\" x=\"0\" y=\"0\"><resource fn=\"/nonexistent/none.png\"/>" + b + "</control>",
     "There was an error loading a resource, please re-install this software"},
    {"<control class=\"IFaderControl\" x=\"0\" y=\"0\" length=\"40\">" + s4 + b + "</control>",
     "attribute direction not found for element control"},
    {"<control class=\"ITextControl\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" A=\"1\" R=\"1\" G=\"1\" B=\"1\" font_align=\"Left\""
     " font_orientation=\"0\" font_size=\"1\">" + b + "</control>",
     "attribute font_style not found for element control"},
    {"<control class=\"ITextControl\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" A=\"1\" R=\"1\" G=\"1\" B=\"1\" font_style=\"Bold\""
     " font_orientation=\"0\" font_size=\"1\">" + b + "</control>",
     "attribute font_align not found for element control"},
    {"<control class=\"IFileSelectorControl\" x=\"0\" y=\"0\" w=\"1\" h=\"1\">" + s4 + b + "</control>",
     "attribute action not found for element control"},
    {"<control class=\"ICaptionControl\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"" + style + ">" + b + "</control>",
     "attribute show_units not found for element control"},
    {"<control class=\"WarpedKnobControl\" x=\"0\" y=\"0\" direction=\"Vertical\" gearing=\"1\">" + s4 + b + "</control>",
     "attribute law not found for element control"},
    {"<control class=\"PowerSwitch\" x=\"0\" y=\"0\" stack_off=\"1\">" + s4 + b + "</control>",
     "attribute stack_on not found for element control"},
    {"<control class=\"IFaderControl\" x=\"0\" y=\"0\" length=\"40\" direction=\"Up\">" + s4 + b + "</control>",
     "attribute Up  invalid for element control"},
    {"<control class=\"ITextControl\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" A=\"1\" R=\"1\" G=\"1\" B=\"1\" font_align=\"Left\""
     " font_style=\"Heavy\" font_orientation=\"0\" font_size=\"1\">" + b + "</control>",
     "attribute Heavy  invalid for element control"},
    {"<control class=\"ITextControl\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" A=\"1\" R=\"1\" G=\"1\" B=\"1\" font_align=\"Middle\""
     " font_style=\"Bold\" font_orientation=\"0\" font_size=\"1\">" + b + "</control>",
     "attribute Middle  invalid for element control"},
    {"<control class=\"IFileSelectorControl\" x=\"0\" y=\"0\" w=\"1\" h=\"1\" action=\"Delete\">" + s4 + b + "</control>",
     "attribute Delete  invalid for element control"},
    {"<control class=\"IInvisibleSwitchControl\" y=\"0\" w=\"1\">" + b + "</control>",
     "attribute h not found for element control"},
    {"<control class=\"IKnobLineControl\" min_angle=\"0\" max_angle=\"1\" R=\"1\" G=\"1\">" + b + "</control>",
     "attribute B not found for element control"},
    {"<control class=\"IRadioButtonsControl\" num_buttons=\"0\" x=\"0\" y=\"0\" direction=\"Vertical\">" + s4 + b +
       "</control>",
     "attribute 0  invalid for element control"},
    {"<control class=\"IKnobMultiControl\" x=\"0\" y=\"0\" direction=\"Vertical\" gearing=\"x4\">" + s4 + b + "</control>",
     "attribute x4  invalid for element control"},
    {"<control class=\"IKnobMultiControl\" x=\"0\" y=\"0\" direction=\"Vertical\" gearing=\"-1\">" + s4 + b + "</control>",
     "attribute -1  invalid for element control"},
    {"<control class=\"IFaderControl\" x=\"0\" y=\"0\" length=\"10\" direction=\"Vertical\">" + s4 + b + "</control>",
     "attribute 10  invalid for element control"}, // the handle is 10 high
    {"<control class=\"VUMeter\" x=\"0\" y=\"0\" range_db=\"0\">" + s4 + s4 + b + "</control>",
     "attribute 0  invalid for element control"},
    {"<control class=\"PowerSwitch\" x=\"0\" y=\"0\" stack_on=\"5\" stack_off=\"1\">" + s4 + b + "</control>",
     "attribute 5  invalid for element control"},
    {"<control class=\"ISwitchControl\" x=\"20000\" y=\"0\">" + s4 + b + "</control>",
     "attribute 20000  invalid for element control"},
    {"<control class=\"IBitmapOverlayControl\" y_targ=\"0\" h_targ=\"-99999999999\" x_targ=\"0\" w_targ=\"0\">" + s4 + b +
       "</control>",
     "attribute -99999999999  invalid for element control"},
    {"<control class=\"IURLControl\" url=\"" + std::string(256, 'u') + "\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>",
     "attribute " + std::string(256, 'u') + "  invalid for element control"},
    {"<control class=\"IURLControl\" error_msg=\"" + std::string(1024, 'e') + "\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>",
     "attribute " + std::string(1024, 'e') + "  invalid for element control"},
    {"<group_control class=\"IGroupControlSwitch\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"><target_area x=\"0\" y=\"0\" w=\"1\""
     " h=\"1\"/><target_area x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>" + b + "<group/><group/><group/></group_control>",
     "attribute target_area not found for element group_control"},
    {"<group_control class=\"IGroupControlSwitch\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"><target_area x=\"0\" y=\"0\" w=\"1\"/>" +
       b + "<group/></group_control>",
     "attribute h not found for element target_area"},
    {"<control class=\"ISwitchControl\" x=\"0\" y=\"0\">" + s4 + "<param_binding id=\"99\"/></control>",
     "attribute 99  invalid for element param_binding"},
    {"<control class=\"ISwitchControl\" x=\"0\" y=\"0\">" + s4 + "<param_binding id=\"0\" offset_id=\"99\""
     " offset_stride=\"1\"/></control>",
     "attribute 99  invalid for element param_binding"},
    {"<control class=\"ISwitchControl\" x=\"0\" y=\"0\">" + s4 + "<param_binding id=\"0\" offset_id=\"1\"/></control>",
     "attribute offset_stride not found for element param_binding"},
    {"<control class=\"ISwitchControl\" x=\"0\" y=\"0\">" + s4 + "<param_binding/></control>",
     "attribute id not found for element param_binding"},
  };
  // The XML text is printed on failure so the case can be found.
  for (const auto& c : cases) EXPECT_EQ(Error(c.xml), c.error) << c.xml;
  // The empty layout builds nothing. The only two controls are the value group with its empty
  // group and the URL link, which needs no binding.
  EXPECT_EQ(mGui->NControls(), 2) << "only the two layouts that read without error built controls";
}

// A rectangle without area or frames without pixels would build a control that neither draws nor takes the
// mouse; the error names the attribute, as a size of 0 alone would not say which.
TEST_F(XmlControls, EmptyRectanglesAndFramesAreRefused)
{
  // Four 10 x 10 frames stacked vertically, so the image is 10 wide and 40 high.
  const std::string strip = WriteStrip("empty_s4.png", 10, 10, 4); // 10 x 40
  const std::string b = Bind(0);
  const std::string style = kStyle;
  auto rect = [](const char* w, const char* h) {
    return std::string(" x=\"0\" y=\"0\" w=\"") + w + "\" h=\"" + h + "\"";
  };
  auto image = [&](int stacks, const char* direction) {
    return "<control class=\"IBitmapControl\" x=\"0\" y=\"0\"><resource fn=\"" + strip + "\" stacks=\"" +
           std::to_string(stacks) + "\" stack_direction=\"" + direction + "\"/>" + b + "</control>";
  };
  auto groupSwitch = [&](const std::string& own, const std::string& area) {
    return "<group_control class=\"IGroupControlSwitch\"" + own + "><target_area" + area + "/>" + b +
           "<group/></group_control>";
  };
  auto overlay = [&](const char* w, const char* h) {
    return std::string("<control class=\"IBitmapOverlayControl\" y_targ=\"0\" h_targ=\"") + h +
           "\" x_targ=\"0\" w_targ=\"" + w + "\" x=\"0\" y=\"0\">" + Res(strip, 4) + b + "</control>";
  };
  // Zero or negative sizes name the attribute rather than its value. Stacks are refused once a
  // frame would be under one pixel: 41 vertical frames on 40 rows, or 11 horizontal frames on 10
  // columns. Exactly 40 and 10 are still accepted.
  const struct { std::string xml, error; } cases[] = {
    {"<control class=\"IInvisibleSwitchControl\"" + rect("0", "10") + ">" + b + "</control>",
     "attribute w  invalid for element control"},
    {"<control class=\"ITextControl\"" + rect("10", "-3") + style + ">" + b + "</control>",
     "attribute h  invalid for element control"},
    {"<control class=\"PresetMenu\"" + rect("-1", "-1") + ">" + b + "</control>",
     "attribute h  invalid for element control"}, // read in the order h, w
    {groupSwitch(rect("10", "0"), rect("1", "1")), "attribute h  invalid for element group_control"},
    {groupSwitch(rect("10", "10"), rect("0", "1")), "attribute w  invalid for element target_area"},
    {overlay("10", "0"), "attribute h_targ  invalid for element control"},
    {overlay("-5", "10"), "attribute w_targ  invalid for element control"},
    {image(41, "Vertical"), "attribute stacks  invalid for element resource"},
    {image(11, "Horizontal"), "attribute stacks  invalid for element resource"},
    {"<control class=\"IInvisibleSwitchControl\"" + rect("1", "1") + ">" + b + "</control>", "no error"},
    {image(40, "Vertical"), "no error"},
    {image(10, "Horizontal"), "no error"},
  };
  for (const auto& c : cases) EXPECT_EQ(Error(c.xml), c.error) << c.xml;
  // The 1 x 1 invisible switch and the two images with one-pixel frames are the only layouts that
  // load.
  ASSERT_EQ(mGui->NControls(), 3);
  EXPECT_EQ(mGui->GetControl(1)->GetRECT().H(), 1) << "one-pixel frames";
  EXPECT_EQ(mGui->GetControl(2)->GetRECT().W(), 1);
}

// An editor of no size would hold every control outside it; the root's size is refused as a control's is.
TEST_F(XmlControls, EditorSizesOutsideTheirRangeAreRefusedBeforeAnyControl)
{
  // The control loads only when the editor size is accepted, so the control count shows which
  // sizes passed.
  const std::string control = "<control class=\"IInvisibleSwitchControl\" x=\"0\" y=\"0\" w=\"1\" h=\"1\">" +
                              Bind(0) + "</control>";
  // A size of 0 or below names the attribute, while 16385 names its value. A width of 16384 with a
  // height of 1 is accepted.
  const struct { const char* size; std::string error; } cases[] = {
    {"w=\"0\" h=\"400\"", "attribute w  invalid for element editor"},
    {"w=\"400\" h=\"-1\"", "attribute h  invalid for element editor"},
    {"w=\"16385\" h=\"400\"", "attribute 16385  invalid for element editor"},
    {"w=\"400\"", "attribute h not found for element editor"},
    {"w=\"16384\" h=\"1\"", "no error"},
  };
  // The fifth argument passes the editor's size attributes to BuildLayout.
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { BuildLayout(control, &mPlug, mGui, &mFactory, c.size); }), c.error) << c.size;
  EXPECT_EQ(mGui->NControls(), 1) << "only the editor of a size built its control";
}

TEST_F(XmlControls, AFailingMemberLeavesTheControlsBuiltBeforeItWithTheEditor)
{
  const std::string s4 = Res(WriteStrip("err_s4.png", 10, 10, 4), 4);
  // The second member has no y. The first switch and the group's first member are built and
  // attached before the failure is reached.
  EXPECT_EQ(Error("<control class=\"ISwitchControl\" x=\"0\" y=\"0\">" + s4 + Bind(0) + "</control>"
                  "<group_control class=\"IGroupControl\">" + Bind(0) +
                  "<group><control class=\"ISwitchControl\" x=\"20\" y=\"0\">" + s4 + Bind(0) + "</control>"
                  "<control class=\"ISwitchControl\" x=\"40\">" + s4 + Bind(0) + "</control></group></group_control>"),
            "attribute y not found for element control");
  EXPECT_EQ(mGui->NControls(), 2) << "the first control and the group's first member; the group control is freed";
}

TEST_F(XmlControls, UnknownClassesAndElementsAreSkippedAndOnlyGroupElementsAreGroups)
{
  const std::string s4 = Res(WriteStrip("err_s4.png", 10, 10, 4), 4);
  // The unknown class, the widget element and the unknown group class build nothing and raise no
  // error. Inside a group, the note element is skipped. The param_binding between groups is not
  // counted as a group. The nested group control becomes a member of the second group.
  Load("<control class=\"INoSuchControl\"/><widget/><group_control class=\"INoSuchGroup\"/>"
       "<group_control class=\"IGroupControl\">" + Bind(0) +
       "<group><control class=\"ISwitchControl\" x=\"0\" y=\"0\">" + s4 + Bind(-1) + "</control><note/></group>"
       "<param_binding id=\"1\"/>"
       "<group><group_control class=\"IGroupControl\">" + Bind(1) + "</group_control></group>"
       "</group_control>",
       false);
  // The controls are the switch, the nested group control and the outer group control, attached in
  // that order.
  ASSERT_EQ(mGui->NControls(), 3);
  auto* group = dynamic_cast<IGroupControl*>(mGui->GetControl(2));
  ASSERT_NE(group, nullptr) << "members first, then their group";
  EXPECT_EQ(group->NGroups(), 2);
  EXPECT_EQ(group->GetGroup(1), std::vector<IControl*>{mGui->GetControl(1)}) << "a nested group control is a member";
}

TEST_F(XmlControls, BindingsReadOffsetsIndexTablesAndRanges)
{
  mPlug.GetParam(2)->InitDouble("gain", 0.0, -12.0, 12.0, 0.1, true, false, "dB", "");
  // The binding is parsed straight from a document, without building a control.
  TiXmlDocument doc;
  doc.Parse("<control>"
            "<param_binding id=\"0\" offset_id=\"3\" offset_stride=\"-1\" read_only=\"TRUE\">"
            "<index id=\"4\"/><index/><index id=\"6\"/></param_binding>"
            "<param_binding id=\"0\" offset_id=\"3\" offset_stride=\"2\"><index id=\"4\"/></param_binding>"
            "<param_binding id=\"2\" range_on=\"12\" value_on=\"6\" invert=\"true\"/>"
            "<param_binding id=\"-1\" range_on=\"12\"/>"
            "</control>");
  // Entry 0 has stride -1, so its index children are kept. An index with no id reads as 0, giving
  // {4, 0, 6}. Entry 2 is on parameter 2, whose range is -12..12. There, range_on 12 gives 12 / 24
  // = 0.5, and value_on 6 gives (6 + 12) / 24 = 0.75. Entry 3 binds no parameter, so its range is
  // left at the default of 1.0.
  const ParamBinding binding = IPlugXML::CreateParamBindingFromXML(doc.RootElement(), &mPlug);
  ASSERT_EQ(binding.NEntries(), 4);
  EXPECT_EQ(binding.GetState(0)->mIndexTable, (std::vector<int>{4, 0, 6}));
  EXPECT_TRUE(binding.GetState(0)->mReadOnly);
  EXPECT_EQ(binding.GetState(0)->mOffsetStride, -1);
  EXPECT_TRUE(binding.GetState(1)->mIndexTable.empty()) << "index children count only with stride -1";
  EXPECT_DOUBLE_EQ(binding.GetState(2)->mRangeOn, 0.5);
  EXPECT_DOUBLE_EQ(binding.GetState(2)->mValueOn, 0.75);
  EXPECT_TRUE(binding.GetState(2)->mInvert);
  // "no parameter keeps the defaults" means an id of -1 leaves range_on at its default, whatever
  // the attribute says.
  EXPECT_EQ(binding.GetState(3)->mRangeOn, 1.0) << "no parameter keeps the defaults";
}

TEST_F(XmlControls, HueImagesDecodeOncePerProcessAndLeaveThePlainImageAlone)
{
  const std::string path = lice_test::WriteFixture("hue_only_here.png", lice_test::MakeImage(4, 4, [](int x, int y) {
                                                     return raster::MakePixel(255, 200, 40 + x, 40 + y);
                                                   }));
  const std::string layout = "<control class=\"IBitmapControl\" x=\"0\" y=\"0\"><resource fn=\"" + path +
                             "\" hue=\"120\" saturation=\"0\" value=\"0\"/>" + Bind(-1) + "</control>";
  // Hue 120 with zero saturation and value shifts. The editor counts each image it decodes.
  Load(layout);
  auto* first = static_cast<IBitmapControl*>(mGui->GetControl(0));
  EXPECT_EQ(mGui->mDecodes, 1);

  GestureRecordingPlug otherPlug{8};
  auto* other = new ControlTestEditor(400, 400, &otherPlug);
  otherPlug.AttachGraphics(other);
  // The same layout is read from a file through IPlugXML, this time into a second plug and editor.
  const std::string xmlPath =
    WriteTempXml("hue.xml", "<editor w=\"400\" h=\"400\"><controls>" + layout + "</controls></editor>");
  IPlugXML xml(xmlPath.c_str());
  xml.InitialiseControls(&otherPlug, other, nullptr);
  EXPECT_EQ(other->mDecodes, 0) << "the second editor decodes nothing";
  auto* second = static_cast<IBitmapControl*>(other->GetControl(0));
  // Both controls hold the same bitmap, so the hue-shifted variant is kept where both editors find
  // it.
  EXPECT_EQ(first->mBitmap, second->mBitmap) << "both share the store's variant";

  // Loading the same path with no hue gives a different bitmap from the shifted one.
  IBitmap plain = other->LoadIBitmap(IPlugXML::ImageID(path.c_str()), path.c_str());
  EXPECT_NE(plain, first->mBitmap);
  IRECT all(0, 0, 400, 400);
  // The plain control is placed at x = 10, beside the shifted control at x = 0, so one draw shows
  // both.
  auto* plainControl = new IBitmapControl(&otherPlug, 10, 0, &plain);
  other->AttachControl(plainControl);
  other->Draw(&all);
  EXPECT_EQ(other->GetPoint(10, 0), IColor(255, 200, 40, 40)) << "the plain image is unchanged";
  EXPECT_NE(other->GetPoint(0, 0), IColor(255, 200, 40, 40)) << "the variant is shifted";
}

TEST_F(XmlControls, ExtraTargetAreasAreIgnoredSoTheEchoShowsTheGroupClicked)
{
  const std::string s4 = Res(WriteStrip("err_s4.png", 10, 10, 4), 4);
  std::string groups;
  for (int i = 0; i < 3; ++i)
    groups += "<group><control class=\"ISwitchControl\" x=\"" + std::to_string(100 + 20 * i) + "\" y=\"100\">" + s4 +
              Bind(-1) + "</control></group>";
  // There are four target areas but only three groups. The extra area is ignored, so a click on it
  // sets nothing.
  Load("<group_control class=\"IGroupControlSwitch\" x=\"0\" y=\"0\" w=\"100\" h=\"20\">"
       "<target_area x=\"0\" y=\"0\" w=\"10\" h=\"10\"/><target_area x=\"20\" y=\"0\" w=\"10\" h=\"10\"/>"
       "<target_area x=\"40\" y=\"0\" w=\"10\" h=\"10\"/><target_area x=\"60\" y=\"0\" w=\"10\" h=\"10\"/>" +
       Bind(0) + groups + "</group_control>");
  ASSERT_EQ(mGui->NControls(), 4);
  EXPECT_EQ(static_cast<IGroupControlSwitch*>(mGui->GetControl(3))->GetButtons().size(), 3u);
  // The bound parameter comes back to the group control, which then shows the group its value selects.
  mGui->OnMouseDown(45, 5, &mLeft);
  mGui->OnMouseUp(45, 5);
  EXPECT_DOUBLE_EQ(mPlug.GetParam(0)->GetNormalized(), 1.0) << "the last of three groups";
  // The value that comes back hides groups 0 and 1 and shows group 2. The shown group matches the
  // area clicked.
  EXPECT_TRUE(mGui->GetControl(0)->IsHidden());
  EXPECT_TRUE(mGui->GetControl(1)->IsHidden());
  EXPECT_FALSE(mGui->GetControl(2)->IsHidden());
}

} // namespace
