// The RTAS process: host controls built from the plug's parameters and exchanged both ways, gestures from the
// editor, the plug made from the registry, rendering (bypassed, in place, mono and stereo, without a plug),
// automation from another thread while rendering, and the two state chunks saved and restored.
#include "RTASTestFakes.h"

#include "HostBuffers.h"
#include "HostControlValue.h"
#include "PlugTestFakes.h"
#include "TestPassThrough.h"

#include "CDAEError.h"
#include "CPluginControl_Linear.h"
#include "CPluginControl_OnOff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <future>

namespace
{
// The pass-through test effect, whose parameters come from a description file that must sit beside
// the test binary, as the assert message below says.
constexpr uint32_t kTestPlugID = FourCharCode('q', 'k', 't', 'p');

// Fails to construct: its factory answers null.
class ThrowingPlug : public FakeRTASPlug
{
public:
  static constexpr uint32_t kID = FourCharCode('q', 'k', 't', 'h');
  ThrowingPlug(IPlugInstanceInfo info, const IPlugResources* pResources)
    : FakeRTASPlug(info, pResources, "1-1+0 2-2+0", "effect", kID)
  {
    throw std::runtime_error("no description");
  }
};

// A plug on another host interface than RTAS.
class NotRTASPlug : public FakePlug
{
public:
  static constexpr uint32_t kID = FourCharCode('q', 'k', 'n', 'r');
  // Built from FakePlug rather than FakeRTASPlug; a process made for this ID ends up with no plug,
  // as the plugless test checks.
  NotRTASPlug(IPlugInstanceInfo, const IPlugResources* pResources) : FakePlug("1-1+0 2-2+0", 3, 1, pResources) {}
};

typedef FakeRTASPlugWithEditor<600, 300> EditorPlug;

// An instrument: the only kind of plug that gets a MIDI node.
class InstrumentPlug : public FakeRTASPlug
{
public:
  static constexpr uint32_t kID = FourCharCode('q', 'k', 'i', 'n');
  InstrumentPlug(IPlugInstanceInfo info, const IPlugResources* pResources)
    : FakeRTASPlug(info, pResources, "1-1+0 2-2+0", "instrument", kID, "Instrument")
  {
  }
  // Resets and MIDI events are logged so the instrument test can count resets and read each
  // event's offset, status and data bytes.
  void Reset() override { mLog.push_back("reset"); }
  void ProcessMidiMsg(IMidiMsg* pMsg) override
  {
    mLog.push_back("midi " + std::to_string(pMsg->mOffset) + " " + std::to_string(pMsg->mStatus) + " " +
                   std::to_string(pMsg->mData1) + " " + std::to_string(pMsg->mData2));
  }
};

IPlugFactoryImpl<FakeRTASPlug, FakeRTASPlug::kID> sFakeFactory("Fake RTAS Effect", "", "", "", "", "");
IPlugFactoryImpl<EditorPlug, EditorPlug::ID()> sEditorFactory("Fake RTAS Editor", "", "", "", "", "");
IPlugFactoryImpl<InstrumentPlug, InstrumentPlug::kID> sInstrumentFactory("Instrument", "", "", "", "", "");
IPlugFactoryImpl<ThrowingPlug, ThrowingPlug::kID> sThrowingFactory("Throwing", "", "", "", "", "");
IPlugFactoryImpl<NotRTASPlug, NotRTASPlug::kID> sNotRTASFactory("Not RTAS", "", "", "", "", "");

template <class T = FakeRTASPlug>
T* PlugOf(IPlugNoUIProcessRTAS* pProcess)
{
  // The cast is unchecked: T must be the type the factory for the process's ID made.
  return static_cast<T*>(pProcess->GetPlug());
}

int ValueOf(CProcess& process, int index)
{
  // 12345 comes back if the process writes no value.
  int value = 12345;
  process.GetHostControlValue(index, &value);
  return value;
}

// A chunk record of the size the process asks for, pre-filled with a pattern.
std::vector<uint8_t> SaveChunk(CProcess& process, uint32_t id)
{
  int size = 0;
  EXPECT_EQ(process.GetStateChunkSize(id, &size), 0);
  // At least the header plus one byte is allocated even when the process reports less, and 0xA5
  // fills it so a test can see which bytes the process left untouched.
  std::vector<uint8_t> bytes((size_t)std::max(size, SFicPlugInChunk::kHeaderSize + 1), 0xA5);
  EXPECT_EQ(process.GetStateChunk(id, reinterpret_cast<SFicPlugInChunk*>(bytes.data())), 0);
  return bytes;
}

SFicPlugInChunk* AsChunk(std::vector<uint8_t>& bytes)
{
  return reinterpret_cast<SFicPlugInChunk*>(bytes.data());
}

std::vector<double> ParamValues(IPlugBase* pPlug)
{
  std::vector<double> values;
  // Plain values, so two plugs or two moments can be compared with one equality check.
  for (int i = 0; i < pPlug->NParams(); ++i) values.push_back(pPlug->GetParam(i)->mValue);
  return values;
}

int Count(const CallLog& log, const std::string& entry)
{
  return (int)std::count(log.begin(), log.end(), entry);
}
} // namespace

// ---- Host controls ----

TEST(RTASControls, OneBypassAndOneLinearControlPerParameterWithTheParametersOwnDefault)
{
  RTASHost host(48000);
  auto process = host.Create(FakeRTASPlug::kID);
  FakeRTASPlug* plug = PlugOf(process.get());
  // The fake records whether its hooks run under the plug mutex; probing is on only for
  // Initialize.
  plug->mProbeLocks = true;
  process->Initialize();
  EXPECT_TRUE(plug->HooksRanUnderTheMutex()) << "the rate is set under the plug mutex";
  plug->mProbeLocks = false;

  // Control 1 is the master bypass and controls 2 to 4 are the three parameters, so parameter i is
  // host control i + 2; every test here uses that offset.
  ASSERT_EQ(process->NumControls(), 4);
  EXPECT_EQ(process->GetMasterBypassIndex(), 1);
  auto* bypass = dynamic_cast<CPluginControl_OnOff*>(process->GetControl(1));
  ASSERT_NE(bypass, nullptr);
  EXPECT_EQ(bypass->GetID(), FourCharCode('b', 'y', 'p', 'a'));
  EXPECT_STREQ(bypass->GetNames(), "Master Bypass\nMastrByp\nMByp\nByp");
  EXPECT_EQ(bypass->GetDefaultValue(), CPluginControl_OnOff::kOff);
  EXPECT_TRUE(bypass->IsAutomatable());
  EXPECT_FALSE(bypass->HasOnText() || bypass->HasOffText());

  const struct
  {
    const char* name;
    double min, max, step;
    bool automatable;
  } expected[] = {{"Power", 0, 1, 1, true}, {"Frequency", 20, 20000, 1, true}, {"Trim", -1, 1, 0.01, false}};
  for (int i = 0; i < 3; ++i)
  {
    auto* c = dynamic_cast<CPluginControl_Linear*>(process->GetControl(i + 2));
    ASSERT_NE(c, nullptr);
    // Parameter controls take consecutive IDs from one fixed base, one per parameter index.
    EXPECT_EQ(c->GetID(), 543974432u + (uint32_t)i);
    EXPECT_STREQ(c->GetNames(), expected[i].name);
    EXPECT_EQ(c->GetMin(), expected[i].min);
    EXPECT_EQ(c->GetMax(), expected[i].max);
    EXPECT_EQ(c->GetStep(), expected[i].step);
    EXPECT_EQ(c->IsAutomatable(), expected[i].automatable);
    std::vector<std::string> prefixes;
    for (const UnitPrefix* p = c->PrefixBegin(); p != c->PrefixEnd(); ++p) prefixes.push_back(p->name);
    // Each linear control offers the same six unit prefixes, from none up to P.
    EXPECT_EQ(prefixes, (std::vector<std::string>{"", "k", "M", "G", "T", "P"}));
    // The host's default, read back through the parameter's law, is the parameter's default.
    IParam* param = plug->GetParam(i);
    EXPECT_NEAR(param->FromNormalized(NormalizedFromHostValue(c->GetDefaultValue())), param->mDefault,
                1e-6 * (expected[i].max - expected[i].min));
  }

  EXPECT_TRUE(plug->IsInChannelConnected(1));
  EXPECT_EQ(plug->GetSampleRate(), 48000.0);
  // The rate hook runs exactly once during Initialize.
  EXPECT_EQ(plug->mSampleRateHooks, 1);
  // The rate reaches the effect before any parameter does, and every parameter is delivered at insert.
  ASSERT_FALSE(plug->mLog.empty());
  EXPECT_EQ(plug->mLog.front(), "rate 48000");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Count(plug->mLog, "change " + std::to_string(i)), 1);
}

TEST(RTASControls, ResetToDefaultGivesEveryParameterItsDefault)
{
  RTASHost host;
  auto process = host.Insert(kTestPlugID);
  IPlugBase* plug = process->GetPlug();
  ASSERT_NE(plug, nullptr) << "testplug.xml is staged beside the test";
  ASSERT_EQ(plug->NParams(), Orvanne::TestPassThrough::kNumParams);
  for (int i = 0; i < plug->NParams(); ++i)
  {
    IParam* param = plug->GetParam(i);
    // Each parameter is first moved off its default, so the check below shows that the host's
    // default, set back as a value, restores it.
    param->SetNormalized(0.9);
    int def = 0;
    ASSERT_EQ(process->GetHostControlDefault(i + 2, &def), 0);
    process->SetHostControlValue(i + 2, def);
    double min, max;
    param->GetBounds(&min, &max);
    EXPECT_NEAR(param->mValue, param->mDefault, 1e-6 * (max - min)) << param->GetNameForHost();
  }
  // The frequency's default is also checked as an absolute 1000, which comparing the parameter
  // with its own mDefault in the loop cannot show.
  EXPECT_NEAR(plug->GetParam(Orvanne::TestPassThrough::kFrequency)->mValue, 1000.0, 1e-3);
}

TEST(RTASControls, HostValuesSetTheParameterAndTheEditorShowsItAfterTheLaw)
{
  RTASHost host;
  auto process = host.Insert(EditorPlug::ID());
  EditorPlug* plug = PlugOf<EditorPlug>(process.get());
  // Host values at both ends and 0: the parameter's normalised value follows
  // NormalizedFromHostValue, and editor control 2, which shows parameter 1, holds the same value.
  const struct
  {
    int value;
    double normalized;
  } cases[] = {{INT32_MIN, 0.0}, {INT32_MAX, 1.0}, {0, 0.5000000001164153}};
  for (const auto& c : cases)
  {
    process->SetHostControlValue(3, c.value); // the log-law frequency
    EXPECT_DOUBLE_EQ(plug->GetParam(1)->GetNormalized(), c.normalized);
    EXPECT_DOUBLE_EQ(plug->Control(2)->Value(), plug->GetParam(1)->GetNormalized());
  }
  // The bool power switch: the control shows the law's 1, not the host's 0.75.
  process->SetHostControlValue(2, HostValue(0.75));
  EXPECT_EQ(plug->Control(1)->Value(), 1.0);
  process->SetHostControlValue(2, HostValue(0.25));
  EXPECT_EQ(plug->Control(1)->Value(), 0.0);

  // The bypass and indices without a parameter change no parameter.
  const std::vector<double> before = ParamValues(plug);
  const size_t logged = plug->mLog.size();
  // Index 1 is the bypass, and 0, -1, 5 and 99 belong to no parameter of this three-parameter
  // plug; none may change a parameter value or log a change.
  for (int index : {1, 0, -1, 5, 99}) process->SetHostControlValue(index, INT32_MAX);
  process->OnHostControlChange(0);
  process->OnHostControlChange(99);
  EXPECT_EQ(ParamValues(plug), before);
  EXPECT_EQ(plug->mLog.size(), logged);
}

TEST(RTASControls, AutomationQueryAnswersForBypassAndParametersOnly)
{
  RTASHost host;
  auto process = host.Insert(kTestPlugID);
  // The answer is the parameter's flag as it is now, which the control's own, copied when it was built, is not.
  process->GetPlug()->GetParam(0)->mAutomatable = false;
  process->GetPlug()->GetParam(5)->mAutomatable = true;
  // Bypass answers 1 while there is a plug; 2 follows parameter 0, now false; 7 is parameter 5,
  // now true; 6 is parameter 4 with its flag as loaded; 0, -1 and 8 are no parameter controls.
  const struct
  {
    int index;
    short automatable;
  } cases[] = {{1, 1}, {2, 0}, {7, 1}, {6, 1}, {0, 0}, {-1, 0}, {8, 0}};
  for (const auto& c : cases)
  {
    short automatable = 9;
    EXPECT_EQ(process->IsControlAutomatable(c.index, &automatable), 0);
    EXPECT_EQ(automatable, c.automatable) << c.index;
  }
  // A null out-pointer still answers 0.
  EXPECT_EQ(process->IsControlAutomatable(1, nullptr), 0);

  // Without a plug nothing is automatable, whatever controls the library holds.
  IPlugNoUIProcessRTAS plugless(FourCharCode('n', 'o', 'n', 'e'));
  // The plugless process gets a bypass control by hand, yet still answers 0 for it.
  plugless.AddControl(
    new CPluginControl_OnOff(IPlugNoUIProcess::kBypassControlID, "Byp", false, true, nullptr, nullptr));
  short automatable = 9;
  EXPECT_EQ(plugless.IsControlAutomatable(1, &automatable), 0);
  EXPECT_EQ(automatable, 0);
}

TEST(RTASControls, ThePointQueryNamesTheParameterControlUnderThePoint)
{
  RTASHost host;
  auto process = host.Insert(EditorPlug::ID());
  IGraphics* editor = process->GetGraphics();
  // Points are (v, h): (15, 5) lies on the control for host index 3, while (150, 300) and (45, 5)
  // lie on none and leave the output at its starting -7.
  const struct
  {
    short v, h;
    int index;
  } cases[] = {{150, 300, -7}, {15, 5, 3}, {45, 5, -7}};
  for (const auto& c : cases)
  {
    int index = -7;
    EXPECT_EQ(process->GetControlIndexAtPoint(Point{c.v, c.h}, &index), 0);
    EXPECT_EQ(index, c.index) << c.v;
  }
  // A control held by the mouse is answered wherever the point lies.
  IMouseMod mod;
  // A press at (5, 25) holds the control for host index 4; until the release, a query at a point
  // far from it still names it.
  editor->OnMouseDown(5, 25, &mod);
  int index = -7;
  process->GetControlIndexAtPoint(Point{150, 300}, &index);
  EXPECT_EQ(index, 4);
  editor->OnMouseUp(5, 25);
}

TEST(RTASControls, AHostChangeWaitsForABlockAndTheParameterKeepsTheControlsLastValue)
{
  RTASHost host;
  auto process = host.Insert(FakeRTASPlug::kID);
  FakeRTASPlug* plug = PlugOf(process.get());
  IParam* trim = plug->GetParam(2);
  const double before = trim->GetNormalized();
  std::thread automation;
  {
    // A block is running: the automation thread's change must wait for it.
    IPlugBase::IMutexLock block(plug);
    // The automation thread's change must block on the plug mutex; the 50 ms sleep gives it time
    // to run and, had it not blocked, to change trim.
    automation = std::thread([&] { process->SetHostControlValue(4, HostValue(0.2)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(trim->GetNormalized(), before) << "a block saw a host change";
    // Meanwhile a later value reaches the same control (an editor gesture, which holds the plug mutex).
    process->SetHostControlValue(4, HostValue(0.9));
  }
  automation.join();
  // The control holds the later 0.9, and the parameter must match it even though the 0.2 call was
  // still waiting when 0.9 arrived.
  EXPECT_EQ(ValueOf(*process, 4), HostValue(0.9));
  EXPECT_DOUBLE_EQ(trim->GetNormalized(), NormalizedFromHostValue(HostValue(0.9)))
    << "the parameter must end at the value the host control holds";
}

TEST(RTASControls, EditorGesturesReachTheHostAndComeBackImmediatelyOrDeferred)
{
  // Both control modes must end with the same records and the same parameter value; they differ
  // only in when the host's echo reaches the plug.
  for (CProcess::EControlMode mode : {CProcess::kApplyImmediately, CProcess::kDefer})
  {
    RTASHost host;
    auto process = host.Insert(EditorPlug::ID());
    EditorPlug* plug = PlugOf<EditorPlug>(process.get());
    process->SetControlMode(mode);
    plug->mLog.clear();

    plug->BeginInformHostOfParamChange(1);
    plug->SetParameterFromGUI(1, 0.3, nullptr);
    plug->EndInformHostOfParamChange(1);
    // Immediately, the host's echo comes back on this thread once the plug mutex is left; deferred, the flush
    // (from another thread, after the queue lock is released) brings it.
    EXPECT_EQ(Count(plug->mLog, "change 1"), mode == CProcess::kApplyImmediately ? 2 : 1);
    // FlushDeferredControls answers whether it had something to apply: true only in the deferred
    // mode here. It runs on another thread, and get() waits for it before the log is read.
    std::async(std::launch::async, [&] { EXPECT_EQ(process->FlushDeferredControls(), mode == CProcess::kDefer); }).get();
    EXPECT_EQ(Count(plug->mLog, "change 1"), 2);

    const auto records = process->GestureRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, CProcess::GestureRecord::kTouch);
    EXPECT_EQ(records[1].kind, CProcess::GestureRecord::kSet);
    EXPECT_EQ(records[1].value, HostValue(0.3));
    EXPECT_EQ(records[2].kind, CProcess::GestureRecord::kRelease);
    // Every record names host control 3, parameter 1 plus the offset of 2.
    for (const auto& r : records) EXPECT_EQ(r.index, 3);
    EXPECT_NEAR(plug->GetParam(1)->GetNormalized(), NormalizedFromHostValue(HostValue(0.3)), 1e-15);
  }
}

// ---- The plug and rendering ----

TEST(RTASProcess, AMonoTypeFindsItsEffectOneIDLowerAndDeclaresItsOwnChunk)
{
  RTASHost host;
  // No factory is registered at ID + 1, so the mono type can find its effect only by taking one
  // off its own ID.
  ASSERT_EQ(FindIPlugFactory(kTestPlugID + 1), nullptr);
  auto process = host.Create(kTestPlugID, true);
  ASSERT_NE(process->GetPlug(), nullptr);
  EXPECT_EQ(process->GetUniqueID(), kTestPlugID + 1);
  // A mono type has a single input.
  EXPECT_EQ(process->NumInputs(), 1);
  ASSERT_EQ(process->DeclaredChunks().size(), 1u);
  EXPECT_EQ(process->DeclaredChunks()[0].id, kTestPlugID + 1);
  EXPECT_EQ(process->DeclaredChunks()[0].name, "Halvenor");
  EXPECT_EQ(process->DeclaredChunks()[0].extra, -152);
  EXPECT_EQ(process->GetPlug()->GetHost(), 0);
}

TEST(RTASProcess, BypassCopiesTheProcessChannelsWithoutThePlugOrItsMutex)
{
  for (bool mono : {false, true})
  {
    RTASHost host;
    auto process = host.Insert(FakeRTASPlug::kID, mono);
    FakeRTASPlug* plug = PlugOf(process.get());
    // Control 1 is the master bypass; kOn engages it.
    process->SetHostControlValue(1, CPluginControl_OnOff::kOn);
    ASSERT_TRUE(process->IsBypassed());

    HostBuffers<float> in(2, 64), out(2, 64);
    in[0].assign(64, 0.5f);
    in[1].assign(64, -0.25f);
    out.Fill(9.0f);
    // Another thread holds the plug mutex through the render and lets go only after it returns, so
    // a bypassed render that tried to take the mutex would never return.
    std::promise<void> held, release;
    std::thread holder([&] {
      IPlugBase::IMutexLock lock(plug);
      held.set_value();
      release.get_future().wait();
    });
    held.get_future().wait();
    process->RenderBlock(in.Get(), out.Get(), 64);
    release.set_value();
    holder.join();

    EXPECT_EQ(out[0], in[0]);
    // A mono bypass copies only the first channel; the second output keeps its 9.0 prefill.
    EXPECT_EQ(out[1], mono ? std::vector<float>(64, 9.0f) : in[1]);
    EXPECT_EQ(plug->mBlocks, 0);
    // In place: the buffers stay as they were.
    process->RenderBlock(in.Get(), in.Get(), 64);
    EXPECT_EQ(in[0], std::vector<float>(64, 0.5f));
  }
}

TEST(RTASProcess, RendersInPlaceMonoAndStereoAndAFreshInsertIsNotSilent)
{
  for (bool mono : {false, true})
  {
    RTASHost host;
    auto process = host.Insert(kTestPlugID, mono);
    const int channels = mono ? 1 : 2;
    HostBuffers<float> buffers(channels, 300), expected(channels, 300);
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < 300; ++i) buffers[c][(size_t)i] = (float)std::cos(0.05 * i * (c + 1));
    for (int c = 0; c < channels; ++c) expected[c] = buffers[c];
    // Input and output are the same buffers, so the effect renders in place.
    process->RenderBlock(buffers.Get(), buffers.Get(), 300);
    for (int c = 0; c < channels; ++c) EXPECT_EQ(buffers[c], expected[c]) << "unity gain, powered";

    // -6.02 dB of gain halves the signal: the parameter reached the effect.
    process->SetHostControlValue(3, HostValue(process->GetPlug()->GetParam(1)->GetNormalized(-20 * std::log10(2.0))));
    process->RenderBlock(buffers.Get(), buffers.Get(), 300);
    EXPECT_NEAR(buffers[0][10], expected[0][10] * 0.5f, 1e-4);
  }
}

TEST(RTASProcess, WithoutAPlugThereAreNoControlsSilenceAndSafeAnswers)
{
  RTASHost host;
  std::vector<std::unique_ptr<IPlugNoUIProcessRTAS>> processes;
  // Three ways to end without a plug: the factory throws, the factory makes a plug that is not an
  // RTAS plug, or no factory here registers the ID (that process is made directly and then
  // initialised).
  processes.push_back(host.Insert(ThrowingPlug::kID));
  processes.push_back(host.Insert(NotRTASPlug::kID));
  processes.emplace_back(new IPlugNoUIProcessRTAS(FourCharCode('n', 'o', 'n', 'e')));
  processes.back()->Initialize();
  for (auto& process : processes)
  {
    EXPECT_EQ(process->GetPlug(), nullptr);
    EXPECT_EQ(process->NumControls(), 0);
    EXPECT_EQ(process->View(), nullptr);
    HostBuffers<float> in(2, 16), out(2, 16);
    in.Fill(1.0f);
    out.Fill(3.0f);
    // A plugless render writes silence over the 3.0 prefill rather than passing the input through.
    process->RenderBlock(in.Get(), out.Get(), 16);
    EXPECT_EQ(out[0], std::vector<float>(16, 0.0f));
    EXPECT_EQ(out[1], std::vector<float>(16, 0.0f));

    const uint32_t id = process->GetUniqueID();
    int size = 0;
    EXPECT_EQ(process->GetStateChunkSize(id, &size), 0);
    // With no plug the own chunk is the 56-byte header alone, and saving it, then restoring it,
    // both answer 0.
    EXPECT_EQ(size, 56);
    std::vector<uint8_t> chunk = SaveChunk(*process, id);
    EXPECT_EQ(AsChunk(chunk)->fSize, 56);
    EXPECT_EQ(process->RestoreStateChunk(id, chunk.data(), chunk.size()), 0);
    // Setting a value on a control that does not exist returns a non-zero code.
    EXPECT_NE(process->SetHostControlValue(2, 0), 0);
    short automatable = 9;
    EXPECT_EQ(process->IsControlAutomatable(1, &automatable), 0);
    EXPECT_EQ(automatable, 0);
    int index = -7;
    EXPECT_EQ(process->GetControlIndexAtPoint(Point{1, 1}, &index), 0);
    EXPECT_EQ(index, -7);
    Rect r{1, 2, 3, 4};
    // Without a view the rect keeps the values it was given.
    process->GetViewRect(&r);
    EXPECT_EQ(r.right, 4);
    // The editor port and idle calls must simply return when there is no plug.
    process->SetEditorPort(nullptr);
    process->Idle();
  }
}

TEST(RTASProcess, AutomationFromAnotherThreadWhileRenderingEndsAtTheLastValues)
{
  for (CProcess::EControlMode mode : {CProcess::kApplyImmediately, CProcess::kDefer})
  {
    RTASHost host;
    auto process = host.Insert(EditorPlug::ID());
    EditorPlug* plug = PlugOf<EditorPlug>(process.get());
    process->SetControlMode(mode);
    std::atomic<bool> done{false};
    std::thread automation([&] {
      for (int step = 0; step <= 200; ++step)
      {
        // Each step sets all three parameters; the last step, 200, sets parameter p to (p + 1) /
        // 3, the value checked after the join.
        for (int p = 0; p < 3; ++p) process->SetHostControlValue(p + 2, HostValue(step / 200.0 * (p + 1) / 3.0));
        // In deferred mode this thread flushes every tenth step, so flushes overlap the blocks the
        // main thread renders.
        if (mode == CProcess::kDefer && step % 10 == 0) process->FlushDeferredControls();
      }
      process->FlushDeferredControls();
      done = true;
    });
    HostBuffers<float> in(2, 128), out(2, 128);
    while (!done) process->RenderBlock(in.Get(), out.Get(), 128);
    automation.join();

    process->Idle();
    for (int p = 0; p < 3; ++p)
    {
      IParam* param = plug->GetParam(p);
      // The expected value is the last host value taken through the parameter's law and back, so a
      // parameter whose law snaps values is compared with the snapped value.
      const double last = param->GetNormalized(param->FromNormalized(NormalizedFromHostValue(HostValue((p + 1) / 3.0))));
      EXPECT_DOUBLE_EQ(param->GetNormalized(), last) << p;
      EXPECT_DOUBLE_EQ(plug->Control(p + 1)->Value(), last) << p;
    }
  }
}

TEST(RTASProcess, AnInstrumentRegistersOneMidiNodeAndHearsItsEventsBeforeEachBlock)
{
  // The cases show registration tried from 7 downward until one succeeds: with 7 and 6 failing it
  // lands on 5, with 7 down to 1 failing none succeeds, and with none failing 7 holds.
  const struct
  {
    uint32_t failMask;
    bool givesInterface;
    std::vector<int> registrations;
  } cases[] = {{(1u << 7) | (1u << 6), true, {5}}, {0xFEu, true, {}}, {0, false, {7}}};
  for (const auto& c : cases)
  {
    RTASHost host;
    auto process = host.Create(InstrumentPlug::kID);
    process->SetMidiNodeRegistration(c.failMask, c.givesInterface);
    process->Initialize();
    auto* plug = PlugOf<InstrumentPlug>(process.get());
    EXPECT_EQ(process->MidiRegistrations(), c.registrations);
    // Reset runs once whether or not a MIDI node was registered.
    EXPECT_EQ(Count(plug->mLog, "reset"), 1);
    CMidiNode* node = process->MidiNode();
    // Without a registration or without the interface, the plug sees no tempo and no transport.
    if (c.registrations.empty() || !c.givesInterface)
    {
      EXPECT_EQ(plug->GetTempo(), 0.0);
      EXPECT_FALSE(plug->IsPlaying());
      continue;
    }
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->mInputNodes.size(), 1u);
    EXPECT_EQ(node->mInputNodes[0].name, "Instrument Midi");
    EXPECT_EQ(node->mInputNodes[0].kind, 0);
    EXPECT_EQ(node->mInputNodes[0].channels, 1);

    MidiNodeEvent events[3] = {};
    for (int e = 0; e < 3; ++e)
    {
      // Bytes 8 to 10 of each event carry the status and two data bytes, which the log below
      // expects at offset 0.
      events[e].bytes[8] = (uint8_t)(0x90 + e);
      events[e].bytes[9] = (uint8_t)(60 + e);
      events[e].bytes[10] = 100;
    }
    const MidiNodeBuffer first{2, events}, empty{0, nullptr}, second{1, events + 2};
    // The list mixes two buffers of events with an empty buffer and a null entry; the three events
    // must reach the plug in order and the other two entries must add nothing.
    const MidiNodeBuffer* buffers[] = {&first, &empty, nullptr, &second};
    const MidiNodeBufferList list{4, buffers};
    node->mBufferList = &list;
    node->mTempo = 98.5;
    node->mPlaying = 1;
    // The position comes back unchanged as the current beat, 123456789012.0.
    node->mPosition = 123456789012LL;
    plug->mLog.clear();
    HostBuffers<float> in(2, 16), out(2, 16);
    process->RenderBlock(in.Get(), out.Get(), 16);
    EXPECT_EQ(plug->mLog, (CallLog{"midi 0 144 60 100", "midi 0 145 61 100", "midi 0 146 62 100"}));
    EXPECT_EQ(plug->GetTempo(), 98.5);
    EXPECT_TRUE(plug->IsPlaying());
    EXPECT_EQ(plug->GetCurrentBeat(), 123456789012.0);
    // The list is detached here because it lives on this loop's stack.
    node->mBufferList = nullptr;

    int levels[2] = {5, 5};
    char clips[2] = {1, 1};
    // After the render the second output's meter reads 0 with no clip, over the 5 and 1 the arrays
    // started with.
    process->GetOutputMeters(levels, clips);
    EXPECT_EQ(levels[1], 0);
    EXPECT_EQ(clips[1], 0);
  }
}

// ---- State ----

TEST(RTASChunks, TheOwnChunkIsTheBareHeaderAndARestoreReadsNoFurtherThanTheRecord)
{
  RTASHost host;
  auto process = host.Insert(FakeRTASPlug::kID, true);
  const uint32_t id = FakeRTASPlug::kID + 1; // a mono insert's own chunk
  // The size field holds 56, the header alone, since the fake saves no state of its own.
  std::vector<uint8_t> chunk = SaveChunk(*process, id);
  EXPECT_EQ(AsChunk(chunk)->fSize, 56);
  for (size_t i = 4; i < 56; ++i) ASSERT_EQ(chunk[i], 0xA5) << "the library's header bytes are left alone";

  // A record as a host reads it back: its length, the size field it carries, the answer and the state bytes the
  // plug is handed (the record's bytes from 56 on; 0: none).
  const struct
  {
    size_t length;
    int32_t size;
    int answer;
    size_t stateBytes;
  } cases[] = {
    {56, 56, 0, 0},                       // the bare header: an empty state
    {64, 64, 0, 8},                       // data after the header reaches the plug as it is
    {80, 64, 0, 8},                       // the size field, not the record's length, bounds the data
    {64, 56 + 4096, kRTASBadChunkErr, 0}, // claiming more than the record holds: refused unread
    {64, INT32_MAX, kRTASBadChunkErr, 0},
    {56, 57, kRTASBadChunkErr, 0},        // one byte more than it holds
    {40, 40, kRTASBadChunkErr, 0},        // not even the library's header
    {56, 55, 0, 0},                       // a field below the header's size: an empty state
    {56, -1, 0, 0},                       // a negative field is no length beyond the record
    {56, INT32_MIN, 0, 0},                // nor is it once the header's size is taken off
  };
  FakeRTASPlug* plug = PlugOf(process.get());
  for (const auto& c : cases)
  {
    // Each byte gets a pattern from its position so the bytes handed to the plug can be matched to
    // where they came from; the first four bytes then take the size field.
    std::vector<uint8_t> record(c.length);
    for (size_t i = 0; i < c.length; ++i) record[i] = (uint8_t)(i * 7 + 1);
    memcpy(record.data(), &c.size, sizeof c.size);
    plug->mStateBytes.clear();
    EXPECT_EQ(process->RestoreStateChunk(id, record.data(), record.size()), c.answer) << c.length << " " << c.size;
    // stateBytes counts from offset 56; for example size 64 hands over bytes 56 to 63, whatever
    // the record's length.
    EXPECT_EQ(plug->mStateBytes, std::vector<uint8_t>(record.begin() + 56, record.begin() + 56 + (long)c.stateBytes))
      << c.length << " " << c.size;
  }
  // A null record is refused with kRTASBadChunkErr, while SetStateChunk given null answers 0.
  EXPECT_EQ(process->RestoreStateChunk(id, nullptr, 56), kRTASBadChunkErr);
  EXPECT_EQ(process->SetStateChunk(id, nullptr), 0);

  // Another ID goes to the library, whose answer comes back unchanged.
  int size = 0;
  EXPECT_EQ(process->GetStateChunkSize(FourCharCode('z', 'z', 'z', 'z'), &size), kRTASUnknownChunkErr);
  // The mono insert's own ID is kID + 1, so the stereo ID kID is foreign to it and goes to the
  // library.
  EXPECT_EQ(process->RestoreStateChunk(FakeRTASPlug::kID, chunk.data(), chunk.size()), kRTASUnknownChunkErr);
}

TEST(RTASChunks, BothChunksRestoreParametersBypassAndOutputIntoANewInsert)
{
  RTASHost host;
  auto original = host.Insert(kTestPlugID);
  original->SetHostControlValue(3, HostValue(0.8));  // gain
  original->SetHostControlValue(5, HostValue(0.3));  // frequency
  original->SetHostControlValue(6, HostValue(0.55)); // steps
  // Two chunks are saved: the control state, holding every host control, and the plug's own chunk
  // under the effect's ID.
  std::vector<uint8_t> controls = SaveChunk(*original, CProcess::kControlStateChunkID);
  std::vector<uint8_t> own = SaveChunk(*original, kTestPlugID);

  auto restored = host.Insert(kTestPlugID);
  EXPECT_EQ(restored->RestoreStateChunk(CProcess::kControlStateChunkID, controls.data(), controls.size()), 0);
  EXPECT_EQ(restored->RestoreStateChunk(kTestPlugID, own.data(), own.size()), 0);
  // Restoring both into a fresh insert must leave every parameter and every host control, the
  // bypass included, as in the original.
  EXPECT_EQ(ParamValues(restored->GetPlug()), ParamValues(original->GetPlug()));
  for (int i = 1; i <= original->NumControls(); ++i) EXPECT_EQ(ValueOf(*restored, i), ValueOf(*original, i));

  HostBuffers<float> in(2, 200), outOriginal(2, 200), outRestored(2, 200);
  for (int i = 0; i < 200; ++i) in[0][(size_t)i] = in[1][(size_t)i] = (float)std::sin(0.1 * i);
  original->RenderBlock(in.Get(), outOriginal.Get(), 200);
  restored->RenderBlock(in.Get(), outRestored.Get(), 200);
  EXPECT_EQ(outRestored[0], outOriginal[0]);
  // The restored output differs from its input, so the equality above is not a pass-through
  // coincidence.
  EXPECT_NE(outRestored[0], in[0]);

  // The bypass state travels with the controls.
  original->SetHostControlValue(1, CPluginControl_OnOff::kOn);
  controls = SaveChunk(*original, CProcess::kControlStateChunkID);
  auto bypassed = host.Insert(kTestPlugID);
  EXPECT_EQ(bypassed->RestoreStateChunk(CProcess::kControlStateChunkID, controls.data(), controls.size()), 0);
  EXPECT_TRUE(bypassed->IsBypassed());

  // A control-state record claiming more entries than it holds is refused whole.
  AsChunk(controls)->fSize = 56 + 4 + 8;
  EXPECT_EQ(bypassed->RestoreStateChunk(CProcess::kControlStateChunkID, controls.data(), controls.size()),
            kRTASBadChunkErr);
}
