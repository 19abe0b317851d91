// The stand-in's bundle entry: what becomes of the group factory's outcome, and the group's deletion.
#include "CDAEError.h"
#include "CEffectGroup.h"
#include "RTASEntry.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// Chooses what NewPlugInGroup does on its next call: make a counted group, return null, throw a
// CDAEError, throw another exception, or make a group whose Initialize throws.
enum class Outcome
{
  kGroup,
  kNull,
  kDAEError,
  kOtherError,
  kFailingInitialize
};
Outcome sOutcome = Outcome::kGroup;
// Counts CountedGroup objects alive; every case checks it is back at 0, so a group the entry leaks
// on failure shows up here.
int sLiveGroups = 0;

class CountedGroup : public CEffectGroup
{
public:
  CountedGroup() { ++sLiveGroups; }
  ~CountedGroup() override { --sLiveGroups; }
  void Initialize() override
  {
    CEffectGroup::Initialize();
    // Throws only after the base Initialize has run, so the entry has to delete a group it already
    // made and partly initialised.
    if (sOutcome == Outcome::kFailingInitialize) throw CDAEError{-55};
  }
};
} // namespace

CEffectGroup* NewPlugInGroup()
{
  switch (sOutcome)
  {
    case Outcome::kNull: return nullptr;
    case Outcome::kDAEError: throw CDAEError{-1234};
    case Outcome::kOtherError: throw std::runtime_error("no memory");
    default: return new CountedGroup;
  }
}

TEST(RTASEntry, MapsTheGroupFactorysOutcomeToTheLibrarysResult)
{
  const struct
  {
    Outcome outcome;
    int result;
  } cases[] = {{Outcome::kNull, -7003},
               {Outcome::kDAEError, -1234},
               {Outcome::kOtherError, -7401},
               {Outcome::kFailingInitialize, -55}};
  for (const auto& c : cases)
  {
    sOutcome = c.outcome;
    // Starts as a non-null junk pointer so the next check proves the entry writes null on each
    // failure instead of leaving the argument as it was.
    CEffectGroup* group = reinterpret_cast<CEffectGroup*>(1);
    EXPECT_EQ(NewMachOPlugIn(&group), c.result);
    EXPECT_EQ(group, nullptr);
    EXPECT_EQ(sLiveGroups, 0);
  }

  sOutcome = Outcome::kGroup;
  CEffectGroup* group = nullptr;
  ASSERT_EQ(NewMachOPlugIn(&group), 0);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->IsInitialized());
  EXPECT_EQ(sLiveGroups, 1);
  CloseMachOPlugIn(group);
  EXPECT_EQ(sLiveGroups, 0);
  // Close is also called with null, which must simply return.
  CloseMachOPlugIn(nullptr);
}
