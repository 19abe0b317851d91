// The four descriptions and the images the build draws for them, as shipped in the staged bundle: parameters a
// host can show, every control built, meters where the effects look for them, and images whose sizes and
// frames fit the layout. Checked by structure, not by pixels: the fonts' rendering changes between versions.
#include <gtest/gtest.h>

#include "Compressor.h"
#include "EffectTestUtil.h"
#include "Equaliser.h"
#include "Gate.h"
#include "HeadlessSystem.h"
#include "PngLoader.h"
#include "Reverb.h"
#include "editor/IGraphics.h"
#include "editor/IGraphicsMac.h"
#include "suite/ControlFactory.h"

#include <tinyxml.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace
{
// Every path below is built by appending a file name to this folder, which is why it ends in a
// slash.
const std::string kResources = fxtest::StagedResourceFolder().string() + "/";

// One row per shipped effect: its description file, the parameter and meter counts the tests
// expect, and a factory that makes a recording instance of the effect.
struct Shipped
{
  const char* xml;
  int nParams;
  size_t nMeters;
  std::function<IPlugBase*()> make;
};

// Takes the file name and parameter count from the effect's own constants, so only the meter count
// is written by hand. The lambda returns a new object that the caller owns, as the tests do with
// unique_ptr.
template <class Effect>
Shipped Of(size_t meters)
{
  return {Effect::kXMLFile, Effect::kNumParams, meters, [] { return new fxtest::Recording<Effect>(); }};
}

// The meter counts are 1, 2, 2 and 1, in that order, for the equaliser, compressor, gate and
// reverb.
const Shipped kShipped[] = {Of<Orvanne::Equaliser>(1), Of<Orvanne::Compressor>(2), Of<Orvanne::Gate>(2),
                            Of<Orvanne::Reverb>(1)};

using fxtest::Int;

// Each test starts with the parameter's description parsed into mDoc. mRoot points into mDoc, so
// it is valid only as long as mDoc is.
class ShippedResources : public ::testing::TestWithParam<Shipped>
{
protected:
  void SetUp() override
  {
    // Switches to the headless window system before anything loads, so the suite needs no display.
    window::UseHeadless();
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use mRoot
    // without checking it for null.
    ASSERT_TRUE(mDoc.LoadFile((kResources + GetParam().xml).c_str())) << GetParam().xml;
    mRoot = mDoc.RootElement();
  }

  TiXmlDocument mDoc;
  TiXmlElement* mRoot = nullptr;
};

std::string Name(const ::testing::TestParamInfo<Shipped>& info)
{
  // Drops the last four characters, the extension and its dot, because gtest parameter names may
  // hold only letters, digits and underscores.
  return std::string(info.param.xml).substr(0, std::strlen(info.param.xml) - 4);
}
} // namespace

TEST_P(ShippedResources, ParametersAreWhatHostsCanShow)
{
  // A set, so a repeated id shrinks the count and fails the size check below.
  std::set<int> ids;
  for (const TiXmlElement* p = mRoot->FirstChildElement("parameter"); p; p = p->NextSiblingElement("parameter"))
  {
    ids.insert(Int(p, "id"));
    EXPECT_LE(std::strlen(p->Attribute("name")), 32u) << p->Attribute("name");
    EXPECT_LE(std::strlen(p->Attribute("name_short")), 8u) << p->Attribute("name_short");
    for (const TiXmlElement* d = p->FirstChildElement("display"); d; d = d->NextSiblingElement("display"))
      for (const char* c = d->Attribute("name"); *c; ++c) EXPECT_LT((unsigned char)*c, 128u) << d->Attribute("name");
  }
  // With n distinct ids, a smallest of 0 and a largest of n - 1 mean the ids are exactly 0 to n -
  // 1 with no gap.
  ASSERT_EQ((int)ids.size(), GetParam().nParams);
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(*ids.rbegin(), GetParam().nParams - 1);

  // Every logarithmic law, from the description or forced by the effect, needs a positive minimum.
  std::unique_ptr<IPlugBase> plug(GetParam().make());
  // The description's count must match what the built effect reports, or the law check below would
  // skip parameters.
  ASSERT_EQ(plug->NParams(), GetParam().nParams);
  for (int i = 0; i < plug->NParams(); ++i)
  {
    const IParam* param = plug->GetParam(i);
    const bool logarithmic = param->mLaw == kLawLog || param->mLaw == kLawLog2 || param->mLaw == kLawLog10;
    EXPECT_TRUE(!logarithmic || param->mMin > 0.0) << i;
  }
}

TEST_P(ShippedResources, EveryControlIsBuiltAndTheMetersAreWhereTheEffectLooks)
{
  std::unique_ptr<IPlugBase> plug(GetParam().make());
  int described = 0;
  for (const TiXmlElement* e = mRoot->FirstChildElement("controls")->FirstChildElement("control"); e;
       e = e->NextSiblingElement("control"))
    ++described;
  // The background is the editor's first control.
  ASSERT_TRUE(plug->GetGUI());
  EXPECT_EQ(plug->GetGUI()->NControls(), described + 1);

  IGraphicsMac editor(plug.get(), Int(mRoot, "w"), Int(mRoot, "h"));
  ControlFactory factory;
  // The factory keeps each meter it builds, so its list length is the number of meters the effect
  // will find.
  plug->GetResources()->GetXML()->InitialiseControls(plug.get(), &editor, &factory);
  EXPECT_EQ(factory.mMeters.size(), GetParam().nMeters);
}

TEST_P(ShippedResources, ImagesDecodeAndFitTheLayout)
{
  // The background must match the layout's w and h exactly and be opaque at every pixel, since the
  // controls blend over it.
  const int w = Int(mRoot, "w"), h = Int(mRoot, "h");
  const std::string background = mRoot->FirstChildElement("resource")->Attribute("fn");
  auto bg = raster::LoadPng((kResources + background).c_str());
  ASSERT_TRUE(bg) << background;
  EXPECT_EQ(bg->Width(), w);
  EXPECT_EQ(bg->Height(), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(raster::PixelA(bg->Row(y)[x]), 255) << background;

  for (const TiXmlElement* e = mRoot->FirstChildElement("controls")->FirstChildElement("control"); e;
       e = e->NextSiblingElement("control"))
  {
    const std::string kind = e->Attribute("class");
    const int x = Int(e, "x"), y = Int(e, "y");
    // The w and h attributes are only a fallback; the first resource's image replaces them below.
    int frameW = Int(e, "w"), frameH = Int(e, "h");
    for (const TiXmlElement* r = e->FirstChildElement("resource"); r; r = r->NextSiblingElement("resource"))
    {
      const std::string fn = r->Attribute("fn");
      auto image = raster::LoadPng((kResources + fn).c_str());
      ASSERT_TRUE(image) << fn;
      // A resource without stacks is one frame. The height must divide evenly: 500 pixels high
      // with 5 stacks gives 100-pixel frames, while 501 fails.
      const int stacks = r->Attribute("stacks") ? Int(r, "stacks") : 1;
      ASSERT_EQ(image->Height() % stacks, 0) << fn;
      // Controls blend their images over the background: their corners let it through.
      EXPECT_LT(raster::PixelA(image->Row(0)[0]), 255) << fn;
      // Only the first resource sets the frame size checked against the layout. Later images are
      // decoded and checked but change nothing.
      if (r == e->FirstChildElement("resource"))
      {
        frameW = image->Width();
        frameH = image->Height() / stacks;
      }
      if (kind == "GateModeSwitch")
      {
        EXPECT_EQ(stacks, 5);
        EXPECT_GE(frameW, 174);
        EXPECT_GE(frameH, 93);
      }
    }
    EXPECT_GE(x, 0) << kind;
    EXPECT_GE(y, 0) << kind;
    // The frame must lie wholly inside the background: x + frameW may equal w but not exceed it.
    EXPECT_LE(x + frameW, w) << kind << " at " << x << ", " << y;
    EXPECT_LE(y + frameH, h) << kind << " at " << x << ", " << y;
  }
}

// Runs each test once per entry of kShipped, with the name Name gives it.
INSTANTIATE_TEST_SUITE_P(Effects, ShippedResources, ::testing::ValuesIn(kShipped), Name);
