/*
 * Unit tests for the plug base class: parsing of category words and channel-layout strings,
 * legal-layout queries, per-channel connection flags, the float and double buffer paths,
 * block-size and sample-rate changes, teardown order and the recursive plug mutex. Most tests
 * build a FakePlug from a layout string such as "1-1+0 2-2+0" and check the getters that parsing
 * fills. The PlugBuffers fixture attaches host buffers first and then processes, the order every
 * buffer test keeps, and fills outputs with a sentinel so that any sample the plug did not write
 * stays visible.
 */
#include <gtest/gtest.h>

#include "PlugTestFakes.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// One table row: the category word handed to the plug and the type number it must map to.
struct CategoryRow
{
  const char* mCategory;
  int mType;
};

std::ostream& operator<<(std::ostream& os, const CategoryRow& r) { return os << '"' << r.mCategory << '"'; }

class PlugCategory : public testing::TestWithParam<CategoryRow> {};

TEST_P(PlugCategory, MapsCaseInsensitively)
{
  FakePlug plug("1-1+0", 0, 0, nullptr, GetParam().mCategory);
  EXPECT_EQ(plug.GetPlugType(), GetParam().mType);
}

// Case is ignored, but only whole words match: "equaliser" and "synth" fall to 0, the same as
// "effect" and the empty word, while "Eq" maps to 4.
INSTANTIATE_TEST_SUITE_P(Table, PlugCategory,
                         testing::Values(CategoryRow{"effect", 0}, CategoryRow{"INSTRUMENT", 1}, CategoryRow{"Eq", 4},
                                         CategoryRow{"reverb", 2}, CategoryRow{"Dynamics", 3},
                                         CategoryRow{"COMPRESSOR", 3}, CategoryRow{"", 0}, CategoryRow{"synth", 0},
                                         CategoryRow{"equaliser", 0}));

// Expected layout count, maximum input, output and side-chain channels for one layout string.
struct ChannelIORow
{
  const char* mIO;
  int mEntries, mIn, mOut, mSideChain;
};

std::ostream& operator<<(std::ostream& os, const ChannelIORow& r) { return os << '"' << r.mIO << '"'; }

class PlugChannelIO : public testing::TestWithParam<ChannelIORow> {};

TEST_P(PlugChannelIO, ParsesLayoutsAndMaxima)
{
  const ChannelIORow& r = GetParam();
  FakePlug plug(r.mIO, 0, 0);
  EXPECT_EQ(plug.NChannelIO(), r.mEntries);
  EXPECT_EQ(plug.NInChannels(), r.mIn);
  EXPECT_EQ(plug.NOutChannels(), r.mOut);
  EXPECT_EQ(plug.NSideChainChannels(), r.mSideChain);
  EXPECT_EQ(plug.HasSideChain(), r.mSideChain > 0);
}

// "2-x" still counts as one entry: the input count 2 is kept and the unreadable output count gives
// 0.
INSTANTIATE_TEST_SUITE_P(Table, PlugChannelIO,
                         testing::Values(ChannelIORow{"1-1+0 2-2+0", 2, 2, 2, 0},
                                         ChannelIORow{"1-1+0 2-2+0 ", 3, 2, 2, 0}, // trailing blank: one zero entry
                                         ChannelIORow{"2-2+1", 1, 2, 2, 1}, ChannelIORow{"", 0, 0, 0, 0},
                                         ChannelIORow{"2-x", 1, 2, 0, 0}));

// A negative argument is a wildcard; the other arguments must still match one entry, so (2, 1,
// any) fails because no layout pairs 2 inputs with 1 output.
TEST(PlugChannelIOLegal, NegativeArgumentsMatchAnything)
{
  FakePlug plug("1-1+0 2-2+0", 0, 0);
  EXPECT_TRUE(plug.LegalIO(1, -1, -1));
  EXPECT_TRUE(plug.LegalIO(2, 2, 0));
  EXPECT_FALSE(plug.LegalIO(2, 1, -1));
  EXPECT_TRUE(plug.LegalIO(-1, -1, -1));
  EXPECT_FALSE(plug.LegalIO(1, 1, 1));
}

TEST(PlugConnections, RangesAreClippedToTheChannels)
{
  FakePlug plug("4-4+0", 0, 0);
  // The range is clipped to 0..3 before use: -5 + 6 = 1, so only channel 0 is connected.
  plug.SetInputChannelConnections(-5, 6, true); // from 0 up to 1
  EXPECT_TRUE(plug.IsInChannelConnected(0));
  EXPECT_FALSE(plug.IsInChannelConnected(1));
  // 2 + 2147483647 would overflow an int; the test expects channels 2 and 3 connected all the
  // same.
  plug.SetInputChannelConnections(2, 2147483647, true); // no overflow in first + count
  EXPECT_TRUE(plug.IsInChannelConnected(3));
  // Indexes outside 0..3, and side-chain queries on a layout without one, answer false.
  EXPECT_FALSE(plug.IsInChannelConnected(-1));
  EXPECT_FALSE(plug.IsInChannelConnected(4));
  EXPECT_FALSE(plug.IsOutChannelConnected(-1));
  EXPECT_FALSE(plug.IsSideChainChannelConnected(0));
}

TEST(PlugConnections, LimitToStereoDisconnectsInputsAndConnectsOutputsPastTheSecond)
{
  FakePlug plug("4-4+0", 0, 0);
  plug.SetInputChannelConnections(0, 4, true);
  plug.LimitToStereoIO();
  // Outputs 0 and 1 were never connected here and stay so; only the channels past the second
  // change.
  const bool in[4] = {true, true, false, false}, out[4] = {false, false, true, true};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(plug.IsInChannelConnected(i), in[i]) << i;
    EXPECT_EQ(plug.IsOutChannelConnected(i), out[i]) << i;
  }
}

TEST(PlugVersion, DecimalAndTextForms)
{
  FakePlug plug;
  EXPECT_EQ(plug.GetEffectVersion(false), 0x0107);
  EXPECT_EQ(plug.GetEffectVersion(true), 1700);
  char s[8];
  plug.GetEffectVersionStr(s, sizeof(s));
  EXPECT_STREQ(s, "1.7");
  int ver, maj, min;
  GetVersionParts(0x030A02, &ver, &maj, &min);
  // The decimal form packs the parts as ver * 10000 + maj * 100 + min.
  EXPECT_EQ(ver * 10000 + maj * 100 + min, 31002);
}

// A two-in, two-out pass-through at block size 8, every channel connected, host buffers full of sentinels.
class PlugBuffers : public testing::Test
{
protected:
  static const int kBlock = 8;
  static constexpr float kSentinel = 99.0f;

  void SetUp() override
  {
    mPlug.SetBlockSize(kBlock);
    mPlug.SetInputChannelConnections(0, 2, true);
    mPlug.SetOutputChannelConnections(0, 2, true);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kBlock; ++i)
      {
        // Channel 0 holds 0.1, 0.2 ... 0.8 and channel 1 the same values negated, so each sample
        // and channel is distinct.
        mIn[c][i] = 0.1f * (float)(i + 1) * (float)(c ? -1 : 1);
        mOut[c][i] = kSentinel;
      }
  }

  FakePlug mPlug;
  float mIn[2][kBlock], mOut[2][kBlock];
  float* mInPtrs[2] = {mIn[0], mIn[1]};
  float* mOutPtrs[2] = {mOut[0], mOut[1]};
};

TEST_F(PlugBuffers, FloatPathsReplaceOrAddInSinglePrecision)
{
  for (bool accumulate : {false, true})
  {
    // Called again on each pass because the first pass overwrites the sentinels in the outputs.
    SetUp();
    ASSERT_TRUE(mPlug.AttachInputBuffers(0, 2, mInPtrs, kBlock));
    mPlug.AttachOutputBuffers(0, 2, mOutPtrs);
    if (accumulate)
      mPlug.ProcessBuffersAccumulating(IPlugBase::FloatTag(), kBlock);
    else
      mPlug.ProcessBuffers(IPlugBase::FloatTag(), kBlock);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kBlock; ++i)
        EXPECT_EQ(mOut[c][i], accumulate ? kSentinel + mIn[c][i] : mIn[c][i]) << accumulate << c << i;
  }
}

TEST_F(PlugBuffers, UnconnectedOutputIsUntouchedAndTakesNoHostBuffer)
{
  // With output 1 unconnected, the host passes pointers for connected channels only, so the array
  // below has one entry.
  mPlug.SetOutputChannelConnections(1, 1, false);
  // Exactly one host output: a second one taken would be read past the array (ASan).
  std::unique_ptr<float*[]> outs(new float*[1]{mOut[0]});
  ASSERT_TRUE(mPlug.AttachInputBuffers(0, 2, mInPtrs, kBlock));
  mPlug.AttachOutputBuffers(0, 2, outs.get());
  mPlug.ProcessBuffers(IPlugBase::FloatTag(), kBlock);
  for (int i = 0; i < kBlock; ++i)
  {
    EXPECT_EQ(mOut[0][i], mIn[0][i]);
    // The unconnected output keeps the sentinel: the plug writes nothing into a buffer it was not
    // given.
    EXPECT_EQ(mOut[1][i], kSentinel);
  }
}

TEST_F(PlugBuffers, DoublePathWorksInTheHostBuffersAlsoInPlace)
{
  double buf[2][kBlock];
  double* ptrs[2] = {buf[0], buf[1]};
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kBlock; ++i) buf[c][i] = (c + 1) * 0.25 + i;
  mPlug.AttachInputBuffers(0, 2, ptrs, kBlock);
  mPlug.AttachOutputBuffers(0, 2, ptrs); // the same buffers in and out
  mPlug.ProcessBuffers(IPlugBase::DoubleTag(), kBlock);
  // The plug receives the host's own pointers, with no intermediate copy, even though input and
  // output alias.
  EXPECT_EQ(mPlug.mSeenInputPtrs, (std::vector<double*>{buf[0], buf[1]}));
  EXPECT_EQ(mPlug.mSeenOutputPtrs, (std::vector<double*>{buf[0], buf[1]}));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kBlock; ++i) EXPECT_EQ(buf[c][i], (c + 1) * 0.25 + i);
}

TEST_F(PlugBuffers, BlocksLongerThanTheBlockSizeAreRefused)
{
  // A block longer than the block size is refused at attach time.
  EXPECT_FALSE(mPlug.AttachInputBuffers(0, 2, mInPtrs, kBlock + 1));
  mPlug.AttachOutputBuffers(0, 2, mOutPtrs);
  mPlug.ProcessBuffers(IPlugBase::FloatTag(), kBlock + 1);
  // Neither a too-long nor a negative count may process: no input is seen and the last output
  // sample keeps its sentinel.
  mPlug.ProcessBuffersAccumulating(IPlugBase::FloatTag(), -1);
  EXPECT_TRUE(mPlug.mSeenInputs.empty());
  EXPECT_EQ(mOut[0][kBlock - 1], kSentinel);
}

TEST_F(PlugBuffers, DisconnectedInputCarriesSilenceNotTheLastBlock)
{
  ASSERT_TRUE(mPlug.AttachInputBuffers(0, 2, mInPtrs, kBlock));
  mPlug.AttachOutputBuffers(0, 2, mOutPtrs);
  mPlug.ProcessBuffers(IPlugBase::FloatTag(), kBlock);
  mPlug.SetInputChannelConnections(1, 1, false);
  ASSERT_TRUE(mPlug.AttachInputBuffers(0, 2, mInPtrs, kBlock));
  mPlug.ProcessBuffers(IPlugBase::FloatTag(), kBlock);
  // After the disconnect, channel 1 reads zeros, not the -0.1 ... -0.8 left from the first block.
  EXPECT_EQ(mPlug.mSeenInputs[1], std::vector<double>(kBlock, 0.0));
  for (int i = 0; i < kBlock; ++i) EXPECT_EQ(mOut[1][i], 0.0f);
}

TEST_F(PlugBuffers, BlockSizeChangeReallocatesOnceAndRepointsUnconnectedChannels)
{
  mPlug.SetInputChannelConnections(1, 1, false);
  double in0[4 * kBlock] = {};
  // One host input only, since input 1 is disconnected and gets the plug's own silent buffer.
  double* ins[1] = {in0};
  double out[2][4 * kBlock];
  double* outs[2] = {out[0], out[1]};
  const auto run = [&](int n) {
    mPlug.AttachInputBuffers(0, 2, ins, n);
    mPlug.AttachOutputBuffers(0, 2, outs);
    mPlug.ProcessBuffers(IPlugBase::DoubleTag(), n);
  };
  run(kBlock);
  // The silent buffer handed for the unconnected input, kept to check it is not reallocated.
  double* const scratch = mPlug.mSeenInputPtrs[1];
  // A repeat of the current size and the non-positive sizes 0 and -3 leave the buffers alone and
  // fire no hook.
  for (int n : {kBlock, 0, -3}) mPlug.SetBlockSize(n);
  EXPECT_EQ(mPlug.mBlockSizeHooks, 1); // the fixture's own SetBlockSize
  run(kBlock);
  EXPECT_EQ(mPlug.mSeenInputPtrs[1], scratch);

  mPlug.SetBlockSize(4 * kBlock);
  EXPECT_EQ(mPlug.mBlockSizeHooks, 2);
  // Growing to 32 samples fires the hook once more, and the unconnected input must then point to a
  // buffer at least 32 long.
  run(4 * kBlock); // the whole new length is read from the unconnected input (ASan: no stale pointer)
  EXPECT_EQ(mPlug.mSeenInputs[1], std::vector<double>(4 * kBlock, 0.0));
}

TEST(PlugSampleRate, HookFiresOnlyOnAChange)
{
  FakePlug plug;
  EXPECT_EQ(plug.GetSampleRate(), 44100.0);
  // Only the step from 44100 to 48000 is a change; the two repeats fire nothing.
  for (double rate : {44100.0, 48000.0, 48000.0}) plug.SetSampleRate(rate);
  EXPECT_EQ(plug.mSampleRateHooks, 1);
  EXPECT_EQ(plug.GetSampleRate(), 48000.0);
}

TEST(PlugLifetime, EditorGoesBeforeResourcesAndNoEditorIsDeletedUnlessAttached)
{
  CallLog log;
  {
    FakePlug plug("1-1+0", 2, 1, new FakeResources(&log));
    plug.AttachGraphics(new FakeGraphics(&plug, &log));
    // A null editor neither replaces nor deletes the attached one.
    plug.AttachGraphics(nullptr); // changes nothing
  }
  // Teardown deletes the editor first, while the resources it may still use are alive.
  EXPECT_EQ(log, (CallLog{"prepdraw", "editor deleted, resources alive", "resources deleted"}));

  log.clear();
  { FakePlug plug("1-1+0", 2, 1, new FakeResources(&log)); }
  EXPECT_EQ(log, (CallLog{"resources deleted"}));
}

TEST(PlugLifetime, ResourcesAreDeletedWhenTheConstructionAboveTheBaseThrows)
{
  struct ThrowingPlug : FakePlug
  {
    explicit ThrowingPlug(CallLog* pLog) : FakePlug("1-1+0", 1, 1, new FakeResources(pLog))
    {
      // The base part is already built when this throws, so its destructor runs and frees the
      // resources passed to it.
      throw std::runtime_error("no image");
    }
  };
  CallLog log;
  EXPECT_THROW(ThrowingPlug plug(&log), std::runtime_error);
  EXPECT_EQ(log, (CallLog{"resources deleted"}));
}

TEST(PlugMutex, ReentersOnItsThreadAndBlocksOthersUntilTheLastRelease)
{
  FakePlug plug;
  std::atomic<bool> done(false);
  std::thread other;
  {
    IPlugBase::IMutexLock outer(&plug);
    {
      IPlugBase::IMutexLock inner(&plug); // re-entry does not deadlock
      // The base body locks the same mutex again on this thread, which must not deadlock.
      plug.OnActivate(true);              // nor does the base body taking it again
    }
    other = std::thread([&] {
      // Setting a parameter from the GUI takes the plug mutex, so this thread waits while outer is
      // held.
      plug.SetParameterFromGUI(0, 1.0, "");
      done = true;
    });
    // Gives the other thread time to reach the lock; done must still be false while outer is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
  }
  // Leaving the outer scope releases the last lock, so the thread can finish and the join returns.
  other.join();
  EXPECT_TRUE(done.load());
}

} // namespace
