// The pictures the command-line host takes of the four editors (the README shows them): every control of a
// description lies inside its editor, and every control that draws changes the background where it lies.
#include <gtest/gtest.h>

#include "EffectTestUtil.h"
#include "PngLoader.h"
#include "RunCommand.h"
#include "TempFolder.h"

#include <tinyxml.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace
{
// The staged resource folder with a trailing slash, so the file names the descriptions give can be
// appended directly.
const std::string kResources = fxtest::StagedResourceFolder().string() + "/";

using fxtest::Int;

class EffectPicture : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P(EffectPicture, ControlsLieInsideTheEditorAndDrawOverTheBackground)
{
  const std::string effect = GetParam();
  const std::string module = std::string(ORVANNE_STAGE_DIR) + "/Orvanne " + effect + ".so";
  const std::string out = TempFolder() + "/" + effect + ".png";
  const int status =
    RunCommand("'" + std::string(ORVANNE_TESTHOST_CLI) + "' screenshot '" + module + "' '" + out + "'", nullptr);
  // -1 is told apart from any other non-zero status so that a failure says whether the host ran at
  // all.
  ASSERT_NE(status, -1) << "the host could not be started";
  ASSERT_EQ(status, 0);
  auto picture = raster::LoadPng(out.c_str());
  // The picture file is removed before the load is checked, so a failed load still leaves nothing
  // in the temporary folder.
  std::remove(out.c_str());
  ASSERT_TRUE(picture);

  // The description file is the effect's name in lower case, so "Equaliser" reads equaliser.xml
  // from the resource folder.
  std::string xml = effect;
  for (char& c : xml) c = (char)std::tolower((unsigned char)c);
  TiXmlDocument doc;
  ASSERT_TRUE(doc.LoadFile((kResources + xml + ".xml").c_str()));
  const TiXmlElement* root = doc.RootElement();
  const int w = Int(root, "w"), h = Int(root, "h");
  ASSERT_EQ(picture->Width(), w);
  ASSERT_EQ(picture->Height(), h);
  // The first resource element of the description's root names the background every control is
  // compared against.
  auto background = raster::LoadPng((kResources + root->FirstChildElement("resource")->Attribute("fn")).c_str());
  ASSERT_TRUE(background);

  // These kinds draw nothing over the background: they are still checked to lie inside the editor
  // but not for changed pixels.
  const std::set<std::string> drawNothing{"PresetMenu", "ITooltipControl", "IInvisibleSwitchControl", "IURLControl"};
  for (const TiXmlElement* e = root->FirstChildElement("controls")->FirstChildElement("control"); e;
       e = e->NextSiblingElement("control"))
  {
    const std::string kind = e->Attribute("class");
    const int x = Int(e, "x"), y = Int(e, "y");
    int cw = Int(e, "w"), ch = Int(e, "h");
    // A control with an image takes its size from that image instead of its w and h attributes.
    if (const TiXmlElement* r = e->FirstChildElement("resource"))
    {
      auto image = raster::LoadPng((kResources + r->Attribute("fn")).c_str());
      ASSERT_TRUE(image);
      cw = image->Width();
      // A strip of stacked frames is one frame tall: a 120 px image with stacks="4" gives 30 px;
      // with no stacks attribute the whole height is used.
      ch = image->Height() / (r->Attribute("stacks") ? Int(r, "stacks") : 1);
    }
    // The right and bottom edges may touch the editor's edge, since x + cw equal to w still
    // passes.
    ASSERT_TRUE(x >= 0 && y >= 0 && x + cw <= w && y + ch <= h) << kind << " at " << x << ", " << y;
    if (drawNothing.count(kind)) continue;
    int changed = 0;
    for (int j = y; j < y + ch; ++j)
      for (int i = x; i < x + cw; ++i) changed += picture->Row(j)[i] != background->Row(j)[i];
    EXPECT_GT(changed, 0) << kind << " at " << x << ", " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectPicture, ::testing::Values("Equaliser", "Compressor", "Gate", "Reverb"));
