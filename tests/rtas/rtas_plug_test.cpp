// The plug's RTAS host interface: the int32 a host control carries, gestures and automation through the process,
// host identity, channel connections, and the audio block under the plug mutex in pieces of the block size.
#include "RTASTestFakes.h"

#include "HostBuffers.h"
#include "HostControlValue.h"
#include "plug/HostLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <random>

namespace
{
// Only the side chain's input differs from the fake's.
class SideChainPlug : public FakeRTASPlug
{
public:
  static constexpr uint32_t kID = FourCharCode('q', 'k', 's', 'c');
  // Both layouts carry a side-chain input, unlike the fake's default.
  SideChainPlug(IPlugInstanceInfo info, const IPlugResources* pResources)
    : FakeRTASPlug(info, pResources, "1-1+1 2-2+1", "effect", kID)
  {
  }
};

IPlugFactoryImpl<FakeRTASPlug, FakeRTASPlug::kID> sFakeFactory("Fake RTAS Effect", "", "", "", "", "");
IPlugFactoryImpl<SideChainPlug, SideChainPlug::kID> sSideChainFactory("Side Chain Effect", "", "", "", "", "");

FakeRTASPlug* PlugOf(IPlugNoUIProcessRTAS* pProcess)
{
  // The cast is unchecked: the factory registered for the process's ID must have made a
  // FakeRTASPlug.
  return static_cast<FakeRTASPlug*>(pProcess->GetPlug());
}

std::unique_ptr<FakeRTASPlug> LonePlug(const char* channelIO = "1-1+0 2-2+0")
{
  // Instance info of -1 and no resources give a plug with no process behind it; the default layout
  // offers both mono and stereo.
  return std::make_unique<FakeRTASPlug>(IPlugInstanceInfo{-1}, nullptr, channelIO);
}
} // namespace

TEST(RTASHostValue, MapsNormalisedValuesOntoTheWholeInt32RangeAndClampsTheRest)
{
  // 0 maps to INT32_MIN and 1 to INT32_MAX, linear between, so 0.5 lands on 0 and 0.25 on -2^30;
  // values past either end clamp, infinity to the top and NaN to the bottom.
  const struct
  {
    double x;
    int32_t value;
  } cases[] = {{0.0, INT32_MIN},
               {0.25, -1073741824},
               {0.5, 0},
               {0.75, 1073741823},
               {1.0, INT32_MAX},
               {1.0 + 1e-9, INT32_MAX},
               {-1e-9, INT32_MIN},
               {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
               {std::numeric_limits<double>::infinity(), INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(HostValueFromNormalized(c.x), c.value) << c.x;

  EXPECT_EQ(NormalizedFromHostValue(INT32_MIN), 0.0);
  EXPECT_EQ(NormalizedFromHostValue(INT32_MAX), 1.0);
  // The reverse spreads the int32 range over 2^32 - 1 steps, so 0 sits slightly above the middle:
  // 2147483648 / 4294967295 = 0.5 + about 1.164e-10.
  EXPECT_DOUBLE_EQ(NormalizedFromHostValue(0), 0.5000000001164153);

  // A fixed seed keeps the round trip reproducible; the bound 1.2e-10 is about half of one int32
  // step on the unit range (1 / 2^32 is about 2.3e-10).
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  double worst = 0.0;
  for (int i = 0; i < 10000; ++i)
  {
    const double x = dist(rng);
    worst = std::max(worst, std::fabs(NormalizedFromHostValue(HostValueFromNormalized(x)) - x));
  }
  EXPECT_LE(worst, 1.2e-10);
}

TEST(RTASPlug, StartsWithoutProcessAnsweringNothingAndIdentifiesTheHostOnce)
{
  auto plug = LonePlug();
  // Before any process the plug reports a 1024-frame block and no connected channels of any kind.
  EXPECT_EQ(plug->GetBlockSize(), 1024);
  EXPECT_EQ(plug->NConnectedInputs(), 0);
  EXPECT_EQ(plug->NConnectedOutputs(), 0);
  EXPECT_EQ(plug->NConnectedSideChainInputs(), 0);
  EXPECT_FALSE(plug->IsInChannelConnected(0));

  // Without a process the notifications go nowhere and the transport is still.
  plug->BeginInformHostOfParamChange(0);
  plug->InformHostOfParamChange(0, 0.5);
  plug->EndInformHostOfParamChange(0);
  EXPECT_EQ(plug->GetTempo(), 0.0);
  EXPECT_EQ(plug->GetCurrentBeat(), 0.0);
  EXPECT_FALSE(plug->IsPlaying());
  int num = 7, denom = 7;
  plug->GetTimeSig(&num, &denom);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(denom, 0);
  // Null out-pointers must be accepted without writing through them.
  plug->GetTimeSig(nullptr, nullptr);

  EXPECT_EQ(plug->GetHost(), 0);
  EXPECT_EQ(plug->GetHostVersionRaw(), 0);
  // Identified once: a host set afterwards is not overwritten by another identification.
  plug->SetHost("Reaper", 0x0500);
  EXPECT_EQ(plug->GetHost(), kHostReaper);

  plug->SetLatency(128);
  // A latency set without a process is not kept: it reads back 0.
  EXPECT_EQ(plug->GetLatency(), 0);
  plug->AttachGraphics(nullptr);
  EXPECT_EQ(plug->GetGUI(), nullptr);
  EXPECT_FALSE(plug->SendMidiMsg(nullptr));
}

TEST(RTASPlug, ConnectsTheFirstChannelsAndLeavesTheRestOnScratch)
{
  auto plug = LonePlug();
  // SetConnectedInputs(n) connects channels 0 to n - 1; asking for 3 also connects channel 1, and
  // a negative count below connects none.
  plug->SetConnectedInputs(1);
  EXPECT_TRUE(plug->IsInChannelConnected(0));
  EXPECT_FALSE(plug->IsInChannelConnected(1));
  plug->SetConnectedInputs(3);
  EXPECT_TRUE(plug->IsInChannelConnected(1));
  plug->SetConnectedOutputs(-2);
  EXPECT_FALSE(plug->IsOutChannelConnected(0));
}

TEST(RTASPlug, GesturesAndAutomationReachTheParameterControlsOnly)
{
  RTASHost host;
  auto process = host.Insert(FakeRTASPlug::kID);
  FakeRTASPlug* plug = PlugOf(process.get());
  ASSERT_NE(plug, nullptr);
  EXPECT_EQ(plug->GetProcess(), process.get());
  EXPECT_EQ(plug->NPresets(), 0); // the uninitialised preset went with SetProcess

  plug->BeginInformHostOfParamChange(1);
  plug->InformHostOfParamChange(1, 0.75);
  plug->EndInformHostOfParamChange(1);
  // No control for these: nothing reaches the host.
  for (int idx : {-1, -2, 3, std::numeric_limits<int>::max()})
  {
    plug->BeginInformHostOfParamChange(idx);
    plug->InformHostOfParamChange(idx, 0.5);
    plug->EndInformHostOfParamChange(idx);
  }
  // Only index 1 produced records, reported as host control 3 because control 1 is the bypass and
  // the parameters start at 2; 0.75 arrives as 1073741823.
  const auto records = process->GestureRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, CProcess::GestureRecord::kTouch);
  EXPECT_EQ(records[0].index, 3);
  EXPECT_EQ(records[1].kind, CProcess::GestureRecord::kSet);
  EXPECT_EQ(records[1].index, 3);
  EXPECT_EQ(records[1].value, 1073741823);
  EXPECT_EQ(records[2].kind, CProcess::GestureRecord::kRelease);
  EXPECT_EQ(records[2].index, 3);
}

TEST(RTASPlug, TakesTheBlockSizeTheDAEGivesOrThirtyTwo)
{
  constexpr int kLargest = IPlugBase::kMaxBlockSize;
  // When the DAE gives no answer, or answers 0 or a negative size, both process and plug fall back
  // to 32.
  const struct
  {
    bool available;
    int answer, expected, plugExpected;
  } cases[] = {{false, 0, 32, 32}, {true, 0, 32, 32}, {true, -5, 32, 32}, {true, 64, 64, 64}, {true, 1024, 1024, 1024},
               // Above its largest block the plug holds that one, and slices the DAE's blocks.
               {true, 16 * kLargest, 16 * kLargest, kLargest}};
  for (const auto& c : cases)
  {
    RTASHost host;
    host.mGroup.SetDAEBlockSize(c.available, c.answer);
    auto process = host.Create(FakeRTASPlug::kID);
    EXPECT_EQ(process->GetBlockSize(), c.expected);
    EXPECT_EQ(process->GetPlug()->GetBlockSize(), c.plugExpected) << c.answer;
  }
}

TEST(RTASPlug, ABlockLongerThanTheBlockSizeRunsInPiecesAsShortCallsWould)
{
  RTASHost host;
  auto sliced = host.Insert(FakeRTASPlug::kID);
  auto pieces = host.Insert(FakeRTASPlug::kID);
  // The fake host's DAE block is 32 here, so one 1024-frame render must reach the plug as 32 calls
  // of 32 frames each.
  ASSERT_EQ(sliced->GetBlockSize(), 32);
  const int n = 1024;
  HostBuffers<float> in(2, n), outSliced(2, n), outPieces(2, n);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < n; ++i) in[c][(size_t)i] = (float)std::sin(0.01 * i + c);
  sliced->RenderBlock(in.Get(), outSliced.Get(), n);
  for (int done = 0; done < n; done += 32) pieces->RenderBlock(in.Get(done), outPieces.Get(done), 32);
  // The fake passes audio through, so the sliced render must equal both its input and the render
  // made of short calls.
  EXPECT_EQ(outSliced[0], in[0]);
  EXPECT_EQ(outSliced[1], in[1]);
  EXPECT_EQ(outSliced[0], outPieces[0]);
  EXPECT_EQ(PlugOf(sliced.get())->mBlockFrames, std::vector<int>(32, 32));
}

TEST(RTASPlug, ABlockMissingAChannelPointerOrFramesDoesNothing)
{
  RTASHost host;
  auto process = host.Insert(FakeRTASPlug::kID);
  FakeRTASPlug* plug = PlugOf(process.get());
  HostBuffers<float> in(2, 16), out(2, 16);
  float* missing[2] = {in[0].data(), nullptr};
  // Each call lacks something: an input channel pointer, the outputs, or a positive frame count;
  // none may reach the effect, so mBlocks stays 0.
  plug->ProcessBlock(missing, out.Get(), nullptr, 16);
  plug->ProcessBlock(in.Get(), nullptr, nullptr, 16);
  plug->ProcessBlock(in.Get(), out.Get(), nullptr, 0);
  plug->ProcessBlock(in.Get(), out.Get(), nullptr, -5);
  EXPECT_EQ(plug->mBlocks, 0);
}

TEST(RTASPlug, AttachesTheSideChainOnlyWhileConnectedAndGiven)
{
  RTASHost host;
  auto process = host.Insert(SideChainPlug::kID);
  FakeRTASPlug* plug = PlugOf(process.get());
  HostBuffers<float> in(2, 8), out(2, 8), sc(1, 8);
  in.Fill(0.25f);
  sc.Fill(0.5f);

  plug->ProcessBlock(in.Get(), out.Get(), sc.Get(), 8);
  EXPECT_EQ(plug->mSideChainSample, 0.0); // not connected

  // The host names input channel 1 as the side chain before connecting it; the render further down
  // takes the side chain from that input.
  process->SetSideChainChannel(1);
  process->ConnectSideChain();
  EXPECT_EQ(plug->NConnectedSideChainInputs(), 1);
  plug->ProcessBlock(in.Get(), out.Get(), nullptr, 8);
  EXPECT_EQ(plug->mSideChainSample, 0.0); // not given
  plug->ProcessBlock(in.Get(), out.Get(), sc.Get(), 8);
  EXPECT_EQ(plug->mSideChainSample, 0.5);
  // Through the render, the host's side-chain channel is the input it names.
  in[1].assign(8, 0.125f);
  process->RenderBlock(in.Get(), out.Get(), 8);
  EXPECT_EQ(plug->mSideChainSample, 0.125);

  process->DisconnectSideChain();
  // Disconnecting also resets the chosen channel to kNoSideChain.
  EXPECT_EQ(process->SideChainInputChannel(), CEffectProcessRTAS::kNoSideChain);
  EXPECT_EQ(plug->NConnectedSideChainInputs(), 0);
}

TEST(RTASPlug, NoOtherThreadTakesThePlugMutexInsideABlock)
{
  RTASHost host;
  auto process = host.Insert(FakeRTASPlug::kID);
  FakeRTASPlug* plug = PlugOf(process.get());
  std::atomic<int> entries{0};
  std::atomic<bool> stop{false};
  // The helper thread takes the plug mutex in a tight loop and counts each entry; the plug is
  // handed that counter, and the test expects mProbeMoved to stay false across all 50 blocks.
  plug->mProbe = &entries;
  std::thread helper([&] {
    while (!stop)
    {
      IPlugBase::IMutexLock lock(plug);
      ++entries;
    }
  });
  HostBuffers<float> in(2, 256), out(2, 256);
  for (int i = 0; i < 50; ++i) process->RenderBlock(in.Get(), out.Get(), 256);
  stop = true;
  helper.join();
  EXPECT_FALSE(plug->mProbeMoved);
  // A count above 0 shows the helper did get the mutex between blocks, so the check above is not
  // vacuous.
  EXPECT_GT(entries.load(), 0);
}

TEST(RTASPlug, TheMutexIsFreeAfterTheEffectThrows)
{
  RTASHost host;
  auto process = host.Insert(FakeRTASPlug::kID);
  FakeRTASPlug* plug = PlugOf(process.get());
  plug->mThrowInProcess = true;
  HostBuffers<float> in(2, 16), out(2, 16);
  EXPECT_THROW(process->RenderBlock(in.Get(), out.Get(), 16), std::runtime_error);
  // The lock is taken on another thread, so a mutex the exception left held would show as a
  // timed-out wait.
  auto other = std::async(std::launch::async, [plug] { IPlugBase::IMutexLock lock(plug); });
  EXPECT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(RTASPlug, SubnormalInputsComeOutFlushed)
{
  RTASHost host;
  auto process = host.Insert(FakeRTASPlug::kID);
  HostBuffers<float> in(2, 16), out(2, 16);
  // Eight times the smallest subnormal float is still subnormal, and the outputs start at 1.0, so
  // each zero read back was written by the render.
  in.Fill(std::numeric_limits<float>::denorm_min() * 8);
  out.Fill(1.0f);
  process->RenderBlock(in.Get(), out.Get(), 16);
  for (int c = 0; c < 2; ++c)
    for (float v : out[c]) EXPECT_EQ(std::fpclassify(v), FP_ZERO);
}
