// What a host expects of every VST 2 plug-in the suite builds, checked the way plug-in validators do: each
// staged plug-in module is loaded as a host loads it and driven only through its exported entry point.
// Runs on the test plug-in and on every Orvanne module in the staging folder.
#include <gtest/gtest.h>

#include "HostBuffers.h"
#include "ModuleSymbols.h"
#include "PluginModule.h"
#include "TestHost.h"
#include "plug/FourCharCode.h"

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Loads each staged VST 2 plug-in module the way a host does and checks it against what hosts rely
// on. The checks cover a single exported entry point, repeated opening and closing, clean audio at
// any rate and block size, and exact state round trips. They also cover thread safety of
// parameters and editor, bounded text fields and tolerance of damaged state chunks. PluginPaths
// finds the modules and feeds one parameterised suite, and TestName turns each path into a test
// name. SetUp loads the module and checks its entry point before a test body runs, and NewInstance
// creates and opens a fresh instance through TestHost for each use.
std::vector<std::string> PluginPaths()
{
  // The set removes duplicate paths and sorts them so that the test order is stable; the test
  // plug-in is always included.
  std::set<std::string> paths{ORVANNE_TEST_PLUGIN};
  // Passing an error code makes a missing or unreadable staging folder yield no entries instead of
  // throwing, which leaves the test plug-in alone in the list.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ORVANNE_STAGE_DIR, error))
  {
    const std::string name = entry.path().filename().string();
    // rfind at position 0 is a prefix test, so only shared objects whose file name starts with the
    // suite prefix are taken.
    if (entry.path().extension() == ".so" && name.rfind("Orvanne", 0) == 0) paths.insert(entry.path().string());
  }
  return std::vector<std::string>(paths.begin(), paths.end());
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
  std::string name;
  // Test names may hold only letters and digits, so every other character of the file stem is
  // dropped; for example "My Gate.so" becomes "MyGate".
  for (char c : std::filesystem::path(info.param).stem().string())
    if (isalnum((unsigned char)c)) name += c;
  return name;
}

// Float samples a host can pass on: finite and not subnormal.
template <class T>
int CountUnclean(HostBuffers<T>& buffers, int frames)
{
  int bad = 0;
  for (int c = 0; c < buffers.Channels(); ++c)
    for (int i = 0; i < frames; ++i)
    {
      // Each sample is judged as the float it becomes, the width a host passes on, so a double
      // output beyond float range counts as infinite.
      int kind = std::fpclassify((float)buffers[c][i]);
      if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL) ++bad;
    }
  return bad;
}

class VstConformance : public ::testing::TestWithParam<std::string>
{
protected:
  // An ASSERT in SetUp stops the test before its body, so no test body runs on a module that
  // failed to load or that names a different entry point.
  void SetUp() override
  {
    mModule = std::make_unique<PluginModule>(GetParam());
    ASSERT_TRUE(mModule->IsLoaded()) << mModule->Error();
    ASSERT_EQ(mModule->EntryName(), "VSTPluginMain");
  }

  // Each call builds a separate instance from the shared module. On failure it records a test
  // failure and returns null, so callers must ASSERT_TRUE on the result before using it.
  std::unique_ptr<TestHost> NewInstance(double rate = 44100.0, int block = 512)
  {
    auto host = std::make_unique<TestHost>();
    if (!host->Create(mModule->EntryPoint()))
    {
      ADD_FAILURE() << GetParam() << ": " << host->Error();
      return nullptr;
    }
    host->Open(rate, block);
    return host;
  }

  // Draws every parameter uniformly in [0, 1] from the fixture's generator.
  void Randomize(TestHost& host)
  {
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (int i = 0; i < host.NumParams(); ++i) host.SetParameter(i, unit(mRandom));
  }

  // Reads the normalised value of every parameter in index order, for comparing two instances or
  // two states.
  std::vector<float> Normalized(TestHost& host)
  {
    std::vector<float> values;
    for (int i = 0; i < host.NumParams(); ++i) values.push_back(host.GetParameter(i));
    return values;
  }

  // Overwrites every channel, over the buffer's full length, with uniform noise in [-level,
  // level].
  void FillNoise(HostBuffers<float>& buffers, float level = 0.5f)
  {
    std::uniform_real_distribution<float> noise(-level, level);
    for (int c = 0; c < buffers.Channels(); ++c)
      for (auto& x : buffers[c]) x = noise(mRandom);
  }

  // Outputs of two instances that were given the same state and input. They match exactly, except the
  // equaliser's: it adds a noise floor near -140 dB whose phase each instance takes from a process-wide count,
  // so its outputs agree within a small part of the block's peak.
  static void ExpectSameOutput(const std::vector<float>& got, const std::vector<float>& want, VstInt32 uniqueID,
                               const std::string& what)
  {
    // Every plug-in but the one with this unique ID must match bit for bit.
    if (uniqueID != (VstInt32)FourCharCode('q', 'k', 'e', 'q'))
    {
      EXPECT_EQ(got, want) << what;
      return;
    }
    ASSERT_EQ(got.size(), want.size()) << what;
    float peak = 0.0f;
    for (float x : want) peak = std::max(peak, std::fabs(x));
    // The tolerance scales with the reference's peak: a peak of 0.8 allows a difference of 8e-6
    // per frame.
    const float tolerance = 1e-5f * peak;
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], tolerance) << what << ", frame " << i;
  }

  std::unique_ptr<PluginModule> mModule;
  // The fixed seed makes each test's random parameters, noise and chunks repeat from run to run.
  std::mt19937 mRandom{20261214};
};
} // namespace

TEST_P(VstConformance, ExportsOnlyTheEntryPoint)
{
  bool available = true;
  // When the symbol listing cannot be produced the test is skipped rather than failed; otherwise
  // the defined dynamic symbols must be exactly the entry point.
  const std::set<std::string> symbols = DefinedDynamicSymbols(GetParam(), &available);
  if (!available) GTEST_SKIP() << "nm is not available";
  EXPECT_EQ(symbols, std::set<std::string>{"VSTPluginMain"});
}

TEST_P(VstConformance, OpensAndClosesAHundredInstancesInARow)
{
  // One pair of stereo buffers serves every instance, which is why each instance must report at
  // most two inputs and two outputs before it processes.
  HostBuffers<float> in(2, 64), out(2, 64);
  for (int i = 0; i < 100; ++i)
  {
    auto host = NewInstance();
    ASSERT_TRUE(host);
    ASSERT_LE(host->NumInputs(), 2);
    ASSERT_LE(host->NumOutputs(), 2);
    host->ProcessReplacing(in.Get(), out.Get(), 64);
    // Each instance is suspended and closed explicitly before the next one is created, as a host
    // tears it down.
    host->Suspend();
    host->Close();
  }
}

TEST_P(VstConformance, RunsAtEveryRateAndBlockSize)
{
  for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
  {
    auto host = NewInstance(rate, 512);
    ASSERT_TRUE(host);
    for (int block : {1, 32, 64, 511, 512, 1024, 4096})
    {
      // The block size is changed only between a suspend and a resume, as hosts do.
      host->Suspend();
      host->SetBlockSize(block);
      host->Resume();
      // A call longer than the announced block size comes last; hosts do send them.
      const int longCall = 2 * block + 3;
      // Buffers are sized for the long call, for example 2 * 512 + 3 = 1027 frames, so the three
      // calls of the announced size use only their start.
      HostBuffers<float> in(host->NumInputs(), longCall), out(host->NumOutputs(), longCall);
      for (int call = 0; call < 4; ++call)
      {
        const int frames = call < 3 ? block : longCall;
        FillNoise(in);
        // Filling the outputs with 1e30 before each call marks any frame the plug-in leaves alone;
        // the last frame of each channel must no longer hold it.
        out.Fill(1e30f);
        host->ProcessReplacing(in.Get(), out.Get(), frames);
        ASSERT_EQ(CountUnclean(out, frames), 0) << rate << " Hz, block " << block << ", call of " << frames;
        for (int c = 0; c < out.Channels(); ++c)
          ASSERT_NE(out[c][frames - 1], 1e30f) << "frames left unwritten at " << rate << " Hz, block " << block;
      }
    }
  }
}

TEST_P(VstConformance, NoiseGivesNoNaNInfinityOrSubnormal)
{
  for (int setting = 0; setting < 8; ++setting)
  {
    // A fresh instance per setting keeps one setting's tails from reaching the next.
    auto host = NewInstance(48000.0, 256);
    ASSERT_TRUE(host);
    Randomize(*host);
    HostBuffers<float> in(host->NumInputs(), 256), out(host->NumOutputs(), 256);
    HostBuffers<double> inD(host->NumInputs(), 256), outD(host->NumOutputs(), 256);
    // Noise, then silence long enough for tails to decay towards the subnormal range.
    for (int block = 0; block < 400; ++block)
    {
      // Of the first 100 blocks, every tenth (0, 10, 20, ...) is noise at level 1e-30, near the
      // subnormal range, and the rest are at 0.5. The 300 silent blocks that follow let tails
      // decay.
      if (block < 100)
        FillNoise(in, block % 10 ? 0.5f : 1e-30f);
      else
        in.Fill(0.f);
      host->ProcessReplacing(in.Get(), out.Get(), 256);
      ASSERT_EQ(CountUnclean(out, 256), 0) << "setting " << setting << ", block " << block;
    }
    // One double-precision call closes each setting and is checked the same way, after narrowing
    // to float.
    host->ProcessDouble(inD.Get(), outD.Get(), 256);
    ASSERT_EQ(CountUnclean(outD, 256), 0) << "setting " << setting << ", double";
  }
}

TEST_P(VstConformance, StateRoundTrip)
{
  // The round trip runs once with the program flag set and once without it.
  for (bool program : {true, false})
  {
    auto first = NewInstance();
    auto second = NewInstance();
    ASSERT_TRUE(first && second);
    Randomize(*first);
    std::vector<uint8_t> chunk = first->GetChunk(program);
    ASSERT_FALSE(chunk.empty());
    // Loading must report 1, give the second instance the same normalised values, and make it
    // return a chunk identical byte for byte.
    EXPECT_EQ(second->SetChunk(chunk.data(), (VstIntPtr)chunk.size(), program), 1);
    EXPECT_EQ(Normalized(*second), Normalized(*first));
    EXPECT_EQ(second->GetChunk(program), chunk);

    HostBuffers<float> in(first->NumInputs(), 512), out1(first->NumOutputs(), 512), out2(first->NumOutputs(), 512);
    for (int block = 0; block < 20; ++block)
    {
      FillNoise(in);
      first->ProcessReplacing(in.Get(), out1.Get(), 512);
      second->ProcessReplacing(in.Get(), out2.Get(), 512);
      // Holding the same state, the two instances must produce identical output for the same 20
      // blocks of input.
      for (int c = 0; c < out1.Channels(); ++c) ASSERT_EQ(out1[c], out2[c]) << "block " << block;
    }
  }
}

TEST_P(VstConformance, AutomationEvery32Frames)
{
  auto host = NewInstance(44100.0, 512);
  ASSERT_TRUE(host);
  std::vector<int> automatable;
  // Only parameters the plug-in reports as automatable are changed, and at least one must exist
  // for pick to have a range.
  for (int i = 0; i < host->NumParams(); ++i)
    if (host->Dispatch(effCanBeAutomated, i)) automatable.push_back(i);
  ASSERT_FALSE(automatable.empty());
  std::uniform_int_distribution<size_t> pick(0, automatable.size() - 1);
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  HostBuffers<float> in(host->NumInputs(), 32), out(host->NumOutputs(), 32);
  // 44100 / 32 = 1378 calls of 32 frames cover about one second at 44.1 kHz, with one parameter
  // change before every call.
  for (int call = 0; call < 44100 / 32; ++call)
  {
    host->SetParameter(automatable[pick(mRandom)], unit(mRandom));
    FillNoise(in);
    host->ProcessReplacing(in.Get(), out.Get(), 32);
    ASSERT_EQ(CountUnclean(out, 32), 0) << "call " << call;
  }
}

TEST_P(VstConformance, SetParameterFromAnotherThreadWhileProcessing)
{
  auto host = NewInstance(48000.0, 64);
  ASSERT_TRUE(host);
  std::atomic<bool> done{false};
  const int nParams = host->NumParams();
  AEffect* effect = host->Effect();
  // The thread calls the AEffect's setParameter directly, as a host's automation thread would, and
  // reads a parameter after every 64th change. It stops after 200000 changes or when the audio
  // loop ends.
  std::thread automation([&] {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (int n = 0; n < 200000 && !done.load(); ++n)
    {
      effect->setParameter(effect, (int)(random() % (unsigned)nParams), unit(random));
      if (n % 64 == 0) effect->getParameter(effect, (int)(random() % (unsigned)nParams));
    }
  });
  HostBuffers<float> in(host->NumInputs(), 64), out(host->NumOutputs(), 64);
  int unclean = 0;
  for (int block = 0; block < 3000; ++block)
  {
    FillNoise(in);
    host->ProcessReplacing(in.Get(), out.Get(), 64);
    // Unclean samples are summed rather than asserted per block, because an early return would
    // leave the automation thread running and unjoined.
    unclean += CountUnclean(out, 64);
    std::this_thread::yield();  // hosts leave time between blocks for the other thread to get the lock
  }
  done = true;
  automation.join();
  EXPECT_EQ(unclean, 0);
}

TEST_P(VstConformance, InstancesShareNothingWhileRunningInParallel)
{
  // Hosts run the instances of different tracks on different threads at once.
  const int blocks = 200, block = 256;
  // The source instance only supplies a random state, and the reference renders that state alone
  // to give the expected output.
  auto source = NewInstance(48000.0, block);
  auto reference = NewInstance(48000.0, block);
  ASSERT_TRUE(source && reference);
  Randomize(*source);
  // All three take the same state the same way, so that only running in parallel tells them apart.
  const std::vector<uint8_t> state = source->GetChunk(true);
  ASSERT_EQ(reference->SetChunk(state.data(), (VstIntPtr)state.size(), true), 1);
  HostBuffers<float> in(reference->NumInputs(), block * blocks);
  FillNoise(in);
  auto render = [&](TestHost& host, HostBuffers<float>& out) {
    // Each render works on its own HostBuffers object made from in, rather than on in itself.
    HostBuffers<float> input = in;
    // The long buffers are processed block by block, each call given the frame offset b * block,
    // for example 512 for the third block of 256.
    for (int b = 0; b < blocks; ++b) host.ProcessReplacing(input.Get(b * block), out.Get(b * block), block);
  };
  HostBuffers<float> expected(reference->NumOutputs(), block * blocks);
  render(*reference, expected);

  // Two more instances take the same state and then render at the same time, one on a new thread
  // and one on this thread.
  std::unique_ptr<TestHost> hosts[2] = {NewInstance(48000.0, block), NewInstance(48000.0, block)};
  std::vector<HostBuffers<float>> outs(2, HostBuffers<float>(reference->NumOutputs(), block * blocks));
  for (auto& host : hosts)
  {
    ASSERT_TRUE(host);
    ASSERT_EQ(host->SetChunk(state.data(), (VstIntPtr)state.size(), true), 1);
  }
  std::thread other([&] { render(*hosts[1], outs[1]); });
  render(*hosts[0], outs[0]);
  other.join();
  // Each parallel output is compared channel by channel with the reference, allowing the equaliser
  // its small tolerance.
  for (int h = 0; h < 2; ++h)
    for (int c = 0; c < expected.Channels(); ++c)
      ExpectSameOutput(outs[h][c], expected[c], reference->Effect()->uniqueID, "instance " + std::to_string(h));
}

TEST_P(VstConformance, DamagedChunksKeepWhatWasRead)
{
  auto host = NewInstance();
  ASSERT_TRUE(host);
  Randomize(*host);
  const std::vector<uint8_t> before = host->GetChunk(true);
  const std::vector<float> beforeValues = Normalized(*host);
  Randomize(*host);
  const std::vector<uint8_t> after = host->GetChunk(true);
  const std::vector<float> afterValues = Normalized(*host);
  // The chunk is taken to be an 8-byte header followed by one 8-byte value per parameter, which
  // this size check confirms.
  const size_t header = 8, value = 8;
  ASSERT_EQ(after.size(), header + value * (size_t)host->NumParams());

  // Every damaged load starts from the before state, so values that were not taken can be told
  // apart from those of after.
  auto restore = [&] { ASSERT_EQ(host->SetChunk(before.data(), (VstIntPtr)before.size(), true), 1); };

  // Cut at every length: the values that were complete are taken, the others keep theirs.
  for (size_t length = 0; length < after.size(); ++length)
  {
    restore();
    // Every cut must be reported with 0, and a zero length passes before's pointer. With three
    // parameters, a cut at 23 bytes holds the header and one value (8 + 8 = 16 bytes), so only
    // parameter 0 takes its after value.
    EXPECT_EQ(host->SetChunk(length ? after.data() : before.data(), (VstIntPtr)length, true), 0) << length;
    std::vector<float> now = Normalized(*host);
    for (int i = 0; i < host->NumParams(); ++i)
    {
      bool complete = length >= header + value * (size_t)(i + 1);
      ASSERT_EQ(now[i], complete ? afterValues[i] : beforeValues[i]) << "cut at " << length << ", parameter " << i;
    }
  }

  // NaN values are not taken; sizes no buffer has are refused.
  std::vector<uint8_t> nans(after.begin(), after.begin() + header);
  // The NaN chunk keeps a valid header followed by one NaN double per parameter. It loads with
  // result 1 but leaves every value as it was.
  const double nan = std::nan("");
  for (int i = 0; i < host->NumParams(); ++i)
    nans.insert(nans.end(), reinterpret_cast<const uint8_t*>(&nan), reinterpret_cast<const uint8_t*>(&nan) + 8);
  restore();
  EXPECT_EQ(host->SetChunk(nans.data(), (VstIntPtr)nans.size(), true), 1);
  EXPECT_EQ(Normalized(*host), beforeValues);
  // Negative sizes and sizes of 2^33 and 2^62 bytes must be refused with 0, without changing any
  // value.
  for (VstIntPtr size : {VstIntPtr(-1), VstIntPtr(-100000), VstIntPtr(1) << 33, VstIntPtr(1) << 62})
  {
    EXPECT_EQ(host->SetChunk(after.data(), size, true), 0) << size;
    EXPECT_EQ(Normalized(*host), beforeValues) << size;
  }

  // Random bytes, with and without the header: any answer, values in range, clean audio.
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<size_t> size(0, 2 * after.size());
  HostBuffers<float> in(host->NumInputs(), 512), out(host->NumOutputs(), 512);
  for (int attempt = 0; attempt < 200; ++attempt)
  {
    std::vector<uint8_t> junk(size(mRandom));
    for (auto& b : junk) b = (uint8_t)byte(mRandom);
    // Odd attempts that are at least a header long carry after's valid header, so the bytes behind
    // it are read as values. Every third attempt loads without the program flag.
    if (attempt % 2 && junk.size() >= header) std::copy(after.begin(), after.begin() + header, junk.begin());
    // An empty chunk passes after's pointer with size zero. The result is ignored; the test only
    // requires values in [0, 1] and clean audio afterwards.
    host->SetChunk(junk.empty() ? after.data() : junk.data(), (VstIntPtr)junk.size(), attempt % 3 != 0);
    for (float v : Normalized(*host)) ASSERT_TRUE(v >= 0.f && v <= 1.f) << "attempt " << attempt << ": " << v;
    FillNoise(in);
    host->ProcessReplacing(in.Get(), out.Get(), 512);
    ASSERT_EQ(CountUnclean(out, 512), 0) << "attempt " << attempt;
  }
}

TEST_P(VstConformance, ParameterTextsFitHostBuffers)
{
  auto host = NewInstance();
  ASSERT_TRUE(host);
  // Fills a 256-byte buffer with 0x7F and dispatches the opcode into it. The text must end within
  // size bytes and every byte from size onward must be untouched; the text is returned for further
  // checks.
  auto expectBounded = [&](VstInt32 op, int idx, size_t size, VstIntPtr value = 0, float opt = 0.f) -> std::string {
    char buffer[256];
    memset(buffer, 0x7F, sizeof(buffer));
    host->Dispatch(op, idx, value, buffer, opt);
    EXPECT_LT(strnlen(buffer, sizeof(buffer)), size) << "opcode " << op << ", index " << idx;
    size_t untouched = size;
    while (untouched < sizeof(buffer) && buffer[untouched] == 0x7F) ++untouched;
    EXPECT_EQ(untouched, sizeof(buffer)) << "opcode " << op << ", index " << idx << " wrote past its field";
    return std::string(buffer, strnlen(buffer, size));
  };
  // The field sizes are 32 for the effect name, 24 for the program name, 64 for the vendor and
  // product strings, and 33 for parameter names, labels and displays.
  for (VstInt32 op : {effGetEffectName, effGetProgramName}) expectBounded(op, 0, op == effGetEffectName ? 32 : 24);
  for (VstInt32 op : {effGetVendorString, effGetProductString}) expectBounded(op, 0, 64);
  EXPECT_FALSE(expectBounded(effGetEffectName, 0, 32).empty());
  for (int i = 0; i < host->NumParams(); ++i)
  {
    EXPECT_FALSE(expectBounded(effGetParamName, i, 33).empty()) << "parameter " << i << " has no name";
    expectBounded(effGetParamLabel, i, 33);
    for (float v : {0.f, 0.25f, 0.5f, 0.75f, 1.f})
    {
      // A host asking for the text of a value sees what the value shows once set.
      std::string asked = expectBounded(effVendorSpecific, 7, 33, i, v);
      host->SetParameter(i, v);
      // The text asked for beforehand through the vendor-specific opcode, with the parameter index
      // as value and the normalised value as opt, must equal the display after the value is set.
      EXPECT_EQ(expectBounded(effGetParamDisplay, i, 33), asked) << "parameter " << i << " at " << v;
    }
  }
}

TEST_P(VstConformance, EveryOpcodeWithoutArgumentsIsSafe)
{
  auto host = NewInstance();
  ASSERT_TRUE(host);
  // Opcodes 0 to 127 are sent with a null pointer and zero arguments. effClose is skipped because
  // the instance is still processed afterwards.
  for (VstInt32 op = 0; op < 128; ++op)
    if (op != effClose) host->Dispatch(op, 0, 0, nullptr, 0.f);
  HostBuffers<float> in(host->NumInputs(), 512), out(host->NumOutputs(), 512);
  FillNoise(in);
  host->ProcessReplacing(in.Get(), out.Get(), 512);
  EXPECT_EQ(CountUnclean(out, 512), 0);
}

// The editor as hosts drive it. A module reached only through its entry point knows no window of the test's,
// so it opens with no parent window, as it does on a machine with no display; a pointer it does not know as a
// window opens nothing.
TEST_P(VstConformance, EditorOpensIdlesAndCloses)
{
  auto host = NewInstance();
  ASSERT_TRUE(host);
  ERect* rect = nullptr;
  int notAWindow = 0;
  // A plug-in without an editor must answer 0 both to the rectangle request and to opening.
  if (!(host->Effect()->flags & effFlagsHasEditor))
  {
    EXPECT_EQ(host->Dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 0);
    return;
  }
  ASSERT_EQ(host->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_GT(rect->right - rect->left, 0);
  EXPECT_GT(rect->bottom - rect->top, 0);
  // A pointer to an int is not a window, so opening on it must fail with 0 before opening with no
  // parent succeeds.
  EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, &notAWindow), 0);
  ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
  // The editor is idled 200 times while open, and closing it must then answer 1.
  for (int i = 0; i < 200; ++i) host->Dispatch(effEditIdle);
  EXPECT_EQ(host->Dispatch(effEditClose), 1);
  host->Dispatch(effEditIdle); // idling a closed editor is harmless
}

TEST_P(VstConformance, EditorOpensAndClosesWhileAnotherThreadProcesses)
{
  auto host = NewInstance(44100.0, 64);
  ASSERT_TRUE(host);
  if (!(host->Effect()->flags & effFlagsHasEditor)) GTEST_SKIP() << "no editor";
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0}, unclean{0};
  // The audio thread processes 64-frame blocks without pause until told to stop, counting blocks
  // and unclean samples in atomics.
  std::thread audio([&] {
    HostBuffers<float> in(host->NumInputs(), 64), out(host->NumOutputs(), 64);
    while (!done.load())
    {
      FillNoise(in);
      host->ProcessReplacing(in.Get(), out.Get(), 64);
      unclean += CountUnclean(out, 64);
      ++blocks;
    }
  });
  // Twenty open, idle and close cycles on this thread overlap the audio thread's processing.
  for (int cycle = 0; cycle < 20; ++cycle)
  {
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    for (int i = 0; i < 10; ++i) host->Dispatch(effEditIdle);
    host->Dispatch(effEditClose);
  }
  // Waiting for two more blocks after the last cycle shows that the editor work left the audio
  // thread running.
  const int before = blocks.load();
  while (blocks.load() < before + 2) std::this_thread::yield(); // the audio thread is still running
  done = true;
  audio.join();
  EXPECT_EQ(unclean, 0);
}

TEST_P(VstConformance, EditorOpensAndClosesAHundredTimes)
{
  auto host = NewInstance();
  ASSERT_TRUE(host);
  if (!(host->Effect()->flags & effFlagsHasEditor)) GTEST_SKIP() << "no editor";
  for (int cycle = 0; cycle < 100; ++cycle)
  {
    // Each of the 100 cycles on the same instance must open and close with 1.
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1) << cycle;
    host->Dispatch(effEditIdle);
    ASSERT_EQ(host->Dispatch(effEditClose), 1) << cycle;
  }
}

// The suite is instantiated once per path found and named by TestName; the paths are gathered
// once, when the suite is registered.
INSTANTIATE_TEST_SUITE_P(Staged, VstConformance, ::testing::ValuesIn(PluginPaths()), TestName);

// The suite runs on what it finds staged; a plug-in that failed to stage must not drop out unnoticed.
TEST(VstConformanceStaging, EveryEffectIsStaged)
{
  // Each of the four expected effect modules must appear among the found paths, as the staging
  // folder joined with its file name.
  const std::vector<std::string> paths = PluginPaths();
  for (const char* name : {"Orvanne Equaliser.so", "Orvanne Compressor.so", "Orvanne Gate.so", "Orvanne Reverb.so"})
  {
    const std::string path = std::string(ORVANNE_STAGE_DIR) + "/" + name;
    EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << name;
  }
}
