// The process group on fake effects: the categories of plug types, one mono and one stereo type per effect as its
// layouts allow, in registration order, effects that cannot be made left out, and the bundle entry's group.
#include "RTASTestFakes.h"

#include "IPlugNoUIGroup.h"
#include "CDAEError.h"
#include "RTASEntry.h"

#include <gtest/gtest.h>

namespace
{
// A fake effect of a name, layout and category.
template <uint32_t ID, const char* Name, const char* IO, const char* Category>
class ShapedPlug : public FakeRTASPlug
{
public:
  ShapedPlug(IPlugInstanceInfo info, const IPlugResources* pResources)
    : FakeRTASPlug(info, pResources, IO, Category, ID, Name)
  {
  }
};

// Per the expected table below, kBoth yields a mono and a stereo type, kStereo only the stereo
// one, kMono only the mono one, and kSideChain both, each with an extra 5 in its type values.
inline constexpr char kBoth[] = "1-1+0 2-2+0", kStereo[] = "2-2+0", kMono[] = "1-1+0", kSideChain[] = "1-1+1 2-2+0";
inline constexpr char kDynamics[] = "dynamics", kEq[] = "eq", kReverb[] = "reverb", kEffect[] = "effect";
inline constexpr char kA[] = "A", kB[] = "B", kC[] = "C", kD[] = "D", kE[] = "E", kF[] = "F";

// Each fake's ID differs only in its last character; an effect's mono type takes this ID plus one.
constexpr uint32_t Id(char c)
{
  return FourCharCode('f', 'k', 'e', c);
}

// Registered in this order; a factory that makes nothing and a descriptor without a factory between them.
IPlugFactoryImpl<ShapedPlug<Id('a'), kA, kBoth, kDynamics>, Id('a')> sA("A", "", "", "", "", "");
IPlugFactoryImpl<ShapedPlug<Id('b'), kB, kBoth, kEq>, Id('b')> sB("B", "", "", "", "", "");

class FailingPlug : public FakeRTASPlug
{
public:
  FailingPlug(IPlugInstanceInfo info, const IPlugResources* pResources) : FakeRTASPlug(info, pResources)
  {
    throw std::runtime_error("attribute w not found for element failing");
  }
};
// Its plug throws while being constructed, so the table below expects no type for it.
IPlugFactoryImpl<FailingPlug, Id('x')> sFailing("Failing", "", "", "", "", "");
// Appends a descriptor with no factory straight to the registry list; it runs while this file's
// statics are initialised, after sFailing and before sC, and nothing is published for it.
const bool sMissing = [] {
  GetIPlugDescriptorList().push_back(IPlugDescriptor{"Missing", Id('m')});
  return true;
}();

IPlugFactoryImpl<ShapedPlug<Id('c'), kC, kBoth, kReverb>, Id('c')> sC("C", "", "", "", "", "");
IPlugFactoryImpl<ShapedPlug<Id('d'), kD, kStereo, kEffect>, Id('d')> sD("D", "", "", "", "", "");
IPlugFactoryImpl<ShapedPlug<Id('e'), kE, kMono, kEffect>, Id('e')> sE("E", "", "", "", "", "");
IPlugFactoryImpl<ShapedPlug<Id('f'), kF, kSideChain, kEffect>, Id('f')> sF("F", "", "", "", "", "");
} // namespace

TEST(RTASGroup, CategoriesFollowThePlugType)
{
  const struct
  {
    int plugType, category;
  } cases[] = {{0, 8192}, {1, 2048}, {2, 8}, {3, 2}, {4, 1}, {5, 0}, {-1, 8192}, {6, 8192}, {99, 8192}};
  for (const auto& c : cases) EXPECT_EQ(GetRTASCategory(c.plugType), c.category) << c.plugType;
  EXPECT_EQ(GetRTASCategory(nullptr), 8192);
}

TEST(RTASGroup, TheEntryMakesTheSuitesGroupAndCloseDeletesIt)
{
  CEffectGroup* group = nullptr;
  ASSERT_EQ(NewMachOPlugIn(&group), 0);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->IsInitialized());
  EXPECT_STREQ(group->MakerName(), "Halvenor");
  EXPECT_EQ(group->MakerCode(), FourCharCode('Q', 'V', 'R', 'M'));
  EXPECT_STREQ(group->ProductName(), "Orvanne Plug-in Suite");
  EXPECT_EQ(group->ProductCode(), 1u);
  EXPECT_EQ(group->GroupValues(), std::vector<int>{14});
  ASSERT_EQ(group->NumViewTypes(), 1);
  EXPECT_STREQ(group->ViewTypeName(0), "NoUIView");
  // A new group has no effect types; they appear only once BuildEffectTypes runs, as the next test
  // shows.
  EXPECT_EQ(group->NumEffectTypes(), 0);
  CloseMachOPlugIn(group);
  // With nowhere to write the group, the entry answers kRTASNoGroupErr.
  EXPECT_EQ(NewMachOPlugIn(nullptr), kRTASNoGroupErr);
}

TEST(RTASGroup, PublishesTheTypesEachEffectsLayoutsAllowInRegistrationOrder)
{
  CEffectGroup* group = nullptr;
  ASSERT_EQ(NewMachOPlugIn(&group), 0);
  group->BuildEffectTypes();
  // The second call must add nothing, or the count checked below would double.
  group->BuildEffectTypes(); // once only

  // Registration order, with the mono type (ID + 1, stem 0) before the stereo type (ID, stem 1)
  // for an effect that has both; the failing effect and the descriptor without a factory give
  // nothing, D has only stereo and E only mono.
  const struct
  {
    uint32_t typeID, productID;
    int category;
    const char* name;
    int stem;
    std::vector<int> values;
  } expected[] = {
    {Id('a') + 1, Id('a'), 2, "A", 0, {8, 48}},     {Id('a'), Id('a'), 2, "A", 1, {8, 48}},
    {Id('b') + 1, Id('b'), 1, "B", 0, {8, 48}},     {Id('b'), Id('b'), 1, "B", 1, {8, 48}},
    {Id('c') + 1, Id('c'), 8, "C", 0, {8, 48}},     {Id('c'), Id('c'), 8, "C", 1, {8, 48}},
    {Id('d'), Id('d'), 8192, "D", 1, {8, 48}},      {Id('e') + 1, Id('e'), 8192, "E", 0, {8, 48}},
    {Id('f') + 1, Id('f'), 8192, "F", 0, {8, 48, 5}}, {Id('f'), Id('f'), 8192, "F", 1, {8, 48, 5}},
  };
  ASSERT_EQ(group->NumEffectTypes(), (int)(sizeof(expected) / sizeof(expected[0])));
  for (int i = 0; i < group->NumEffectTypes(); ++i)
  {
    CEffectTypeRTAS* type = group->GetEffectType(i);
    const auto& e = expected[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(type->TypeID(), e.typeID);
    EXPECT_EQ(type->ProductID(), e.productID);
    EXPECT_EQ(type->Category(), e.category);
    EXPECT_STREQ(type->Names(), e.name);
    EXPECT_EQ(type->Style(), 6);
    EXPECT_EQ(type->TypeValues(), e.values);
    EXPECT_EQ(type->InputFormat(), e.stem);
    EXPECT_EQ(type->OutputFormat(), e.stem);
    EXPECT_EQ(type->ThirdFormat(), 0);
    EXPECT_EQ(type->CreatorFlags(), 0);
    EXPECT_EQ(type->Group(), group);

    // Each type must create a process whose unique ID is the type's own, so a mono type still
    // finds its plug; its outputs number stem + 1: 1 for mono, 2 for stereo.
    std::unique_ptr<CProcess> process(type->Create());
    auto* rtas = dynamic_cast<IPlugNoUIProcessRTAS*>(process.get());
    ASSERT_NE(rtas, nullptr);
    EXPECT_EQ(rtas->GetUniqueID(), e.typeID);
    ASSERT_NE(rtas->GetPlug(), nullptr);
    EXPECT_EQ(rtas->NumOutputs(), e.stem + 1);
  }
  CloseMachOPlugIn(group);
}
