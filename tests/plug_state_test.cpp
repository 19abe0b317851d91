/*
 * Tests byte-chunk serialization and the plug state built on it: bounded reads, length-prefixed
 * strings, parameter state round trips, recovery from damaged data, preset slots and whole banks,
 * and the order of notifications when the GUI sets a parameter. The helpers build three parameters
 * of different kinds, write values straight into mValue and pack plain doubles into a chunk, so
 * each test controls the exact bytes a plug reads. Reads report the position after the data or -1,
 * and the tests check that a failed read leaves its destination and the plug's values as they
 * were.
 */
#include <gtest/gtest.h>

#include "PlugTestFakes.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// Three parameters of different kinds: a switch, a five-way choice and a log-law frequency.
void InitParams(IPlugBase& plug)
{
  plug.GetParam(0)->InitBool("power", true, true, false, "", "pwr");
  plug.GetParam(1)->InitEnum("mode", 2, 4, true, false, "", "mode");
  plug.GetParam(2)->InitDouble("freq", 1000.0, 20.0, 20000.0, 0.1, true, false, "Hz", "freq");
  plug.GetParam(2)->SetParamLaw(kLawLog);
}

// Writes mValue directly, bypassing every notification, so the plug log only records what the code
// under test does.
void SetValues(IPlugBase& plug, const std::vector<double>& values)
{
  for (int i = 0; i < plug.NParams(); ++i) plug.GetParam(i)->mValue = values[(size_t)i];
}

std::vector<double> Values(const IPlugBase& plug)
{
  std::vector<double> v;
  for (int i = 0; i < plug.NParams(); ++i) v.push_back(plug.GetParam(i)->mValue);
  return v;
}

// Each double takes 8 bytes, so three values make 24 bytes.
ByteChunk Doubles(const std::vector<double>& values)
{
  ByteChunk c;
  for (double v : values) c.Put(&v);
  return c;
}

TEST(ByteChunkReads, FailOutsideTheBytesAndLeaveTheDestination)
{
  const ByteChunk c = Doubles({1.5, 2.5}); // 16 bytes
  const struct
  {
    int mPos, mAnswer;
    double mValue;
  } rows[] = {{-1, -1, -7.0}, {9, -1, -7.0}, {8, 16, 2.5}, {0, 8, 1.5}, {INT_MAX - 2, -1, -7.0}, {16, -1, -7.0}};
  for (const auto& r : rows)
  {
    double v = -7.0;
    EXPECT_EQ(c.Get(&v, r.mPos), r.mAnswer) << r.mPos;
    EXPECT_EQ(v, r.mValue) << r.mPos;
  }
}

TEST(ByteChunkReads, StringsAndGrowth)
{
  ByteChunk c;
  c.PutStr("abc");
  WDL_String s("old");
  // A 4-byte length plus the 3 characters: the next position is 7.
  EXPECT_EQ(c.GetStr(&s, 0), 7);
  EXPECT_STREQ(s.Get(), "abc");

  const int32_t tooLong = 100, negative = -5, huge = INT_MAX;
  for (int32_t len : {tooLong, negative, huge})
  {
    ByteChunk d;
    d.Put(&len);
    d.PutBytes("ab", 2);
    WDL_String t("old");
    const int pos = d.GetStr(&t, 0);
    // Length 100 answers 4 + 100 = 104 though only 2 bytes follow and the string is unchanged;
    // negative and huge lengths answer -1.
    EXPECT_EQ(pos, len == tooLong ? 104 : -1) << len;
    EXPECT_STREQ(t.Get(), "old") << len;
    int32_t next = 0;
    // Reading at 104 in a 6-byte chunk, or at -1, fails.
    EXPECT_EQ(d.Get(&next, pos), -1) << len; // a following read fails
  }

  const int32_t ones = -1;
  c.Clear();
  c.Put(&ones);
  c.Resize(12);
  // Only the first 4 bytes are set; the 8 added by Resize must read as zero.
  const unsigned char expected[12] = {0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(c.Size(), 12);
  EXPECT_EQ(memcmp(c.GetBytes(), expected, 12), 0);
  c.Clear();
  EXPECT_EQ(c.GetBytes(), nullptr);
}

TEST(PlugState, RoundTripsEveryParameterExactly)
{
  FakePlug a;
  InitParams(a);
  // 632.4555320336759 is the square root of 20 * 20000, a value with many digits so any inexact
  // round trip would show.
  SetValues(a, {0.0, 3.0, 632.4555320336759});
  for (int start : {0, 8})
  {
    ByteChunk c;
    // A prefix of 8 bytes checks that writing appends and reading starts at the given offset.
    c.Resize(start);
    ASSERT_TRUE(a.SerializeState(&c, true));
    EXPECT_EQ(c.Size(), start + 24);
    FakePlug b;
    InitParams(b);
    EXPECT_EQ(b.UnserializeState(&c, start, true), start + 24);
    EXPECT_EQ(Values(b), Values(a));
  }
}

TEST(PlugState, WithoutParametersNothingIsWrittenOrRead)
{
  FakePlug plug;
  InitParams(plug);
  ByteChunk c = Doubles({1.0});
  EXPECT_TRUE(plug.SerializeState(&c, false));
  EXPECT_EQ(c.Size(), 8);
  // With the flag false the position comes back unchanged and no change or reset is reported.
  EXPECT_EQ(plug.UnserializeState(&c, 3, false), 3);
  EXPECT_TRUE(plug.mLog.empty());
}

struct DamagedRow
{
  const char* mWhat;
  std::vector<double> mStored;
  int mBytes;
  std::vector<double> mExpected;
  int mAnswer;
};

class PlugDamagedState : public testing::TestWithParam<DamagedRow> {};

// Three parameters on 0..1, currently 0.3, 0.4 and 0.5.
TEST_P(PlugDamagedState, KeepsWhatCannotBeReadClampsTheRestAndStillResets)
{
  const DamagedRow& r = GetParam();
  FakePlug plug;
  for (int i = 0; i < 3; ++i) plug.GetParam(i)->InitDouble("p", 0.0, 0.0, 1.0, 0.01, true, false, "", "");
  SetValues(plug, {0.3, 0.4, 0.5});
  ByteChunk c = Doubles(r.mStored);
  // Resizing cuts the stored doubles short, as with 20 bytes: two whole values and a partial
  // third.
  c.Resize(r.mBytes);
  EXPECT_EQ(plug.UnserializeParams(&c, 0), r.mAnswer);
  EXPECT_EQ(Values(plug), r.mExpected);
  // Even when nothing can be read, four notifications are sent, the first for parameter 0 and the
  // last a reset.
  ASSERT_EQ(plug.mLog.size(), 4u);
  EXPECT_EQ(plug.mLog.front().substr(0, 8), "change 0");
  EXPECT_EQ(plug.mLog.back(), "reset");
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
  Table, PlugDamagedState,
  testing::Values(DamagedRow{"cut inside the third value", {0.1, 0.2, 0.7}, 20, {0.1, 0.2, 0.5}, -1},
                  DamagedRow{"empty", {}, 0, {0.3, 0.4, 0.5}, -1},
                  DamagedRow{"out of range", {10.0, -3.0, 0.7}, 24, {1.0, 0.0, 0.7}, 24},
                  DamagedRow{"not numbers", {kNaN, -kInf, kInf}, 24, {0.3, 0.0, 1.0}, 24}),
  [](const testing::TestParamInfo<DamagedRow>& info) {
    // Test names allow letters, digits and underscores only, so the row descriptions are
    // rewritten.
    std::string name = info.param.mWhat;
    for (char& ch : name)
      if (!isalnum((unsigned char)ch)) ch = '_';
    return name;
  });

class PlugPresets : public testing::Test
{
protected:
  PlugPresets() : mPlug("1-1+0 2-2+0", 3, 2) { InitParams(mPlug); }
  FakePlug mPlug;
};

TEST_F(PlugPresets, NamesOfFreshRestoredAndModifiedSlots)
{
  // A slot never used reads "- N -"; indexes outside the slots give an empty name.
  EXPECT_STREQ(mPlug.GetPresetName(1), "- 1 -");
  EXPECT_STREQ(mPlug.GetPresetName(5), "");
  EXPECT_STREQ(mPlug.GetPresetName(-1), "");
  EXPECT_FALSE(mPlug.RestorePreset(5));
  EXPECT_TRUE(mPlug.RestorePreset(0));
  // Restoring an unused slot puts it to use and names it "user preset" with its index plus 1.
  EXPECT_STREQ(mPlug.GetPresetName(0), "user preset 1");
  EXPECT_TRUE(mPlug.RestorePreset(1));
  EXPECT_STREQ(mPlug.GetPresetName(1), "user preset 2");
  EXPECT_EQ(mPlug.GetCurrentPresetIdx(), 1);

  mPlug.ModifyCurrentPreset("");
  mPlug.ModifyCurrentPreset(nullptr);
  // An empty or null name leaves the current name alone.
  EXPECT_STREQ(mPlug.GetPresetName(1), "user preset 2");
  const std::string longName(300, 'n');
  mPlug.ModifyCurrentPreset(longName.c_str());
  // Longer names are cut to 255 characters.
  EXPECT_EQ(std::string(mPlug.GetPresetName(1)), longName.substr(0, 255));

  EXPECT_FALSE(mPlug.RestorePreset(""));
  EXPECT_FALSE(mPlug.RestorePreset((const char*)nullptr));
  EXPECT_TRUE(mPlug.RestorePreset("user preset 1"));
  EXPECT_EQ(mPlug.GetCurrentPresetIdx(), 0);
}

TEST_F(PlugPresets, RestoreBringsBackTheLatestStoredState)
{
  const std::vector<double> s1 = {1.0, 1.0, 100.0}, s2 = {0.0, 2.0, 200.0}, s3 = {1.0, 3.0, 300.0};
  SetValues(mPlug, s1);
  mPlug.ModifyCurrentPreset(); // a host stores into a slot never restored
  SetValues(mPlug, s2);
  // The slot was stored into but never used, so its first restore stores s2 instead of bringing
  // back s1.
  EXPECT_TRUE(mPlug.RestorePreset(0)); // first use stores the current state
  SetValues(mPlug, s3);
  EXPECT_TRUE(mPlug.RestorePreset(0));
  EXPECT_EQ(Values(mPlug), s2);
}

TEST_F(PlugPresets, PruningKeepsOnlyUsedSlots)
{
  EXPECT_TRUE(mPlug.RestorePreset(1));
  mPlug.PruneUninitializedPresets();
  // Only the slot that was restored remains.
  ASSERT_EQ(mPlug.NPresets(), 1);
  EXPECT_STREQ(mPlug.GetPresetName(0), "user preset 1");
}

TEST_F(PlugPresets, BankRoundTrip)
{
  SetValues(mPlug, {1.0, 4.0, 440.0});
  EXPECT_TRUE(mPlug.RestorePreset(1));
  mPlug.ModifyCurrentPreset("Bright");
  ByteChunk bank;
  ASSERT_TRUE(mPlug.SerializePresets(&bank));

  FakePlug other("1-1+0 2-2+0", 3, 2);
  InitParams(other);
  EXPECT_EQ(other.UnserializePresets(&bank, 0), bank.Size());
  // Reading a bank ends by restoring the current slot, which puts an unused one to use.
  EXPECT_STREQ(other.GetPresetName(0), "user preset 1");
  EXPECT_STREQ(other.GetPresetName(1), "Bright");
  EXPECT_TRUE(other.RestorePreset(1));
  EXPECT_EQ(Values(other), (std::vector<double>{1.0, 4.0, 440.0}));
}

TEST_F(PlugPresets, BankNamesBelongToTheirOwnSlots)
{
  // Slot 0 named "A", slot 1 with an empty name; then the same bank cut after slot 0.
  const uint8_t unused = 0;
  ByteChunk bank, cut;
  // Each slot is a length-prefixed name followed by a one-byte flag, here 0 for unused.
  bank.PutStr("A");
  bank.Put(&unused);
  // cut gets a copy of the bank so far, ending after slot 0.
  cut.PutChunk(&bank);
  bank.PutStr("");
  bank.Put(&unused);

  EXPECT_EQ(mPlug.UnserializePresets(&bank, 0), bank.Size());
  // A stored empty name is kept, not replaced by the "- 1 -" default.
  EXPECT_STREQ(mPlug.GetPresetName(1), "");

  FakePlug other("1-1+0 2-2+0", 3, 2);
  InitParams(other);
  EXPECT_EQ(other.UnserializePresets(&cut, 0), -1);
  // The cut bank answers -1 and leaves slot 1 as it was.
  EXPECT_STREQ(other.GetPresetName(1), "- 1 -");
}

TEST_F(PlugPresets, BankCutBeforeASlotsFlagLeavesTheSlotInUse)
{
  SetValues(mPlug, {1.0, 4.0, 440.0});
  EXPECT_TRUE(mPlug.RestorePreset(0));
  mPlug.ModifyCurrentPreset("Bright");
  SetValues(mPlug, {0.0, 0.0, 0.0});
  ByteChunk cut;
  // Only a name, without the flag that follows it.
  cut.PutStr("Bright");

  EXPECT_EQ(mPlug.UnserializePresets(&cut, 0), -1);
  EXPECT_STREQ(mPlug.GetPresetName(0), "Bright") << "not renamed as a slot put to use";
  EXPECT_EQ(Values(mPlug), (std::vector<double>{1.0, 4.0, 440.0})) << "the slot's stored state comes back";
}

TEST(PlugParameterFromGUI, SetsTheValueThenTellsTheControlsThenTheEffectThenTheHost)
{
  CallLog editorLog; // outlives the plug, which deletes the editor
  FakePlug plug;
  InitParams(plug);
  FakeGraphics* pGraphics = new FakeGraphics(&plug, &editorLog);
  pGraphics->AttachControl(new PlugValueControl(&plug, 1, &plug.mLog));
  plug.AttachGraphics(pGraphics);
  // The control sees the normalized value: 2 on the range 0..4 gives 0.5.
  EXPECT_EQ(plug.mLog, (CallLog{"control 0.500000"})); // attaching hands over the parameter's value
  EXPECT_EQ(editorLog, (CallLog{"prepdraw"}));

  plug.mLog.clear();
  plug.SetParameterFromGUI(1, 0.75, "three");
  // The controls, the effect and the host all see the value already set; the host last, once the plug mutex is
  // left.
  EXPECT_EQ(plug.mLog, (CallLog{"control 0.750000", "change 1 3.000000", "inform 1 0.750000 3.000000"}));
  EXPECT_STREQ(plug.GetParam(1)->mText.Get(), "three");

  plug.mLog.clear();
  plug.SetParameterFromGUI(-1, 0.5, "x");
  // Indexes -1 and 3 lie outside the three parameters and cause nothing.
  plug.SetParameterFromGUI(3, 0.5, "x");
  EXPECT_TRUE(plug.mLog.empty());
}

TEST(PlugParameterFromGUI, RestoringAPresetRedrawsTheControls)
{
  CallLog editorLog;
  FakePlug plug;
  InitParams(plug);
  FakeGraphics* pGraphics = new FakeGraphics(&plug, &editorLog);
  pGraphics->AttachControl(new PlugValueControl(&plug, 1, &plug.mLog));
  plug.AttachGraphics(pGraphics);
  // The first restore stores the current state, 2, into slot 0.
  EXPECT_TRUE(plug.RestorePreset(0));
  plug.GetParam(1)->mValue = 4.0;
  plug.mLog.clear();
  EXPECT_TRUE(plug.RestorePreset(0));
  EXPECT_EQ(plug.mLog.back(), "control 0.500000"); // back to the stored 2 of 0..4
}

} // namespace
