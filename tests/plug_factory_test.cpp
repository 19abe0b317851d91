/*
 * Tests the process-wide plug-factory registry and factory creation. Factories register by
 * construction (the IPlugFactoryImpl statics) or by an explicit RegisterIPlugFactory call, and
 * both the lookup by unique ID and the descriptor list then see them. FlakyEffect's constructor
 * throws a different exception kind for each of its first sFailures constructions, which lets one
 * test check that Create turns every failure into a null answer and that later calls still
 * succeed. Because the registry outlives each test, the IDs chosen here are not used elsewhere.
 */
#include <gtest/gtest.h>

#include "plug/IPlugFactory.h"
#include "PlugTestFakes.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The registry is process-wide: every ID here is used by this file only.
const uint32_t kFirstID = 0x7A7A0001, kSecondID = 0x7A7A0002, kFlakyID = 0x7A7A0003, kLocatedID = 0x7A7A0004,
               kMissingID = 0x7A7A00FF;

// A factory that only carries an ID and a name; it exists to be looked up, and its Create builds
// nothing.
class NamedFactory : public IPlugFactory
{
public:
  NamedFactory(uint32_t id, const char* name) : IPlugFactory(id, name) {}
  IPlugBase* Create(IPlugInstanceInfo) override { return nullptr; }
};

// An effect whose constructions fail while sFailures is above 0, each with the next kind of exception.
class FlakyEffect : public FakePlug
{
public:
  // Count of constructions still to fail; it is decremented by each failing one.
  static int sFailures;

  FlakyEffect(IPlugInstanceInfo info, const IPlugResources* pResources)
    : FakePlug("1-1+0 2-2+0", 2, 1, pResources), mInfo(info)
  {
    if (sFailures <= 0) return;
    // Post-decrement switches on the old value: from 3 the throws come as 42, then bad_alloc, then
    // runtime_error.
    switch (sFailures--)
    {
    case 1: throw std::runtime_error("There was an error loading a resource, please re-install this software");
    case 2: throw std::bad_alloc();
    default: throw 42;
    }
  }

  IPlugInstanceInfo mInfo;
};
int FlakyEffect::sFailures = 0;

IPlugFactoryImpl<FlakyEffect, kFlakyID> sFlakyFactory("Flaky Effect", "org.example.vst.flaky", "Flaky_View", "",
                                                       "", nullptr);

// Named with a location and a bundle name, which the resources lookup joins into a resources path.
IPlugFactoryImpl<FlakyEffect, kLocatedID> sLocatedFactory("Located Effect", "org.example.vst.located",
                                                          "Located_View", "/opt/orvanne/", "Suite.component",
                                                          nullptr);

// Returns the nth (from 0) descriptor with this ID in list order; nth only decreases on a matching
// ID, thanks to the short-circuit.
const IPlugDescriptor* FindDescriptor(uint32_t id, int nth)
{
  for (const IPlugDescriptor& d : GetIPlugDescriptorList())
    if (d.mUniqueID == id && nth-- == 0) return &d;
  return nullptr;
}

TEST(PlugFactoryRegistry, LaterFactoryWinsLookupAndEveryRegistrationIsListed)
{
  // Static so the objects outlive the test while the registry keeps pointers to them; b shares a's
  // ID, and c's 200-character name comes from a temporary string.
  static NamedFactory a(kFirstID, "A"), b(kFirstID, "B"), c(kSecondID, std::string(200, 'c').c_str());
  for (IPlugFactory* f : {(IPlugFactory*)&a, (IPlugFactory*)&b, (IPlugFactory*)&c}) RegisterIPlugFactory(f);

  // For a repeated ID the later registration wins the lookup.
  EXPECT_EQ(FindIPlugFactory(kFirstID), &b);
  EXPECT_EQ(FindIPlugFactory(kSecondID), &c);
  EXPECT_EQ(FindIPlugFactory(kFlakyID), &sFlakyFactory); // registered by its static initialiser
  const size_t nFactories = GetIPlugFactoryList().size();
  EXPECT_EQ(FindIPlugFactory(kMissingID), nullptr);
  // A failed lookup adds nothing to the list.
  EXPECT_EQ(GetIPlugFactoryList().size(), nFactories);

  ASSERT_NE(FindDescriptor(kFirstID, 0), nullptr);
  ASSERT_NE(FindDescriptor(kFirstID, 1), nullptr);
  EXPECT_STREQ(FindDescriptor(kFirstID, 0)->mName, "A");
  EXPECT_STREQ(FindDescriptor(kFirstID, 1)->mName, "B");
  EXPECT_LT(FindDescriptor(kFirstID, 0), FindDescriptor(kSecondID, 0)); // registration order
  // The descriptor holds its own copy of the name, cut to 127 characters, since the temporary it
  // came from is gone.
  EXPECT_EQ(std::string(FindDescriptor(kSecondID, 0)->mName), std::string(127, 'c'));
  EXPECT_STREQ(FindDescriptor(kFlakyID, 0)->mName, "Flaky Effect");
}

TEST(PlugFactoryRegistry, ABundleIdentifierFindsTheResourcesOfTheFactoryThatNamedIt)
{
  char location[IPlugResources::kPathSize] = {};
  // The bundle identifier alone selects sLocatedFactory, whose location and bundle name form the
  // path.
  IPlugResources("org.example.vst.located", "", nullptr).GetResourcesLocation(location);
  EXPECT_STREQ("/opt/orvanne/Suite.component/Contents/Resources", location);
}

TEST(PlugFactoryCreate, AnyExceptionAnswersNullAndALaterCallStartsAfresh)
{
  IPlugFactory* pFactory = FindIPlugFactory(kFlakyID);
  ASSERT_NE(pFactory, nullptr);
  IPlugInstanceInfo info;
  // A marker value, checked below to see that the info reaches the constructor unchanged.
  info.mHostCallback = -1;
  FlakyEffect::sFailures = 3; // an int, then bad_alloc, then runtime_error; LeakSanitizer checks the resources
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pFactory->Create(info), nullptr) << i;

  // Once sFailures reaches 0 construction succeeds, and each call builds a separate instance with
  // its own resources.
  std::unique_ptr<IPlugBase> first(pFactory->Create(info)), second(pFactory->Create(info));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  ASSERT_NE(first->GetResources(), nullptr);
  EXPECT_NE(first->GetResources(), second->GetResources());
  EXPECT_EQ(first->GetResources()->GetXML(), nullptr); // no XML file named
  EXPECT_EQ(static_cast<FlakyEffect*>(first.get())->mInfo.mHostCallback, -1);
  EXPECT_EQ(pFactory->GetRTASCreator(), nullptr);
  EXPECT_EQ(pFactory->GetRTASCreatorMono(), nullptr);
}

} // namespace
