// The VST 2 host interface in-process, through the record's entry points as a host calls them: the record's
// fields, the dispatcher's answers, state chunks, the host callback's traffic and which of it the plug mutex
// is held across, parameter and process entries, and the life cycle of instances.
#include <gtest/gtest.h>

#include "HostBuffers.h"
#include "HeadlessGraphics.h"
#include "PlugTestFakes.h"
#include "editor/IControl.h"
#include "plug/FourCharCode.h"
#include "plug/IPlugFactory.h"
#include "vst/IPlugVST.h"
#include "vst/ScopedFlushToZero.h"
#include "suite/PresetMenu.h"
#include "TestHost.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t kStereoID = 0x76747331;   // one ID per fixture, used by no other test
constexpr uint32_t kMidiID = 0x76747332;
constexpr uint32_t kQuadID = 0x76747333;
constexpr uint32_t kThrowingID = 0x76747334;
constexpr uint32_t kUnknownID = 0x76747339;

int sDestroyed = 0;

// Three parameters: an automatable bool, an automatable log-law frequency, an int the host may not automate.
class FixturePlug : public IPlugVST
{
public:
  // The default gives two layouts, and the record test reads 2 inputs and 2 outputs from it; the
  // three parameters, one program and the ID end up as numParams, numPrograms and uniqueID on the
  // record.
  FixturePlug(IPlugInstanceInfo info, const IPlugResources* pResources, const char* channelIO = "1-1+0 2-2+0",
              bool doesMidi = false, uint32_t id = kStereoID)
    : IPlugVST(info, pResources, 3, channelIO, 1, "Fixture Effect", "Fixture Product", "Fixture Maker",
               "https://example.invalid", "fixture@example.invalid", 0x0107, (int)id, 0x5156524D,
               IPlugGUID{{1, 2, 3, 4}}, 0, doesMidi, true, "Effect")
  {
    // Power starts on, so a chunk taken before any change holds 1.0 in its first double.
    GetParam(0)->InitBool("Power", true, true, false, "", "");
    // The range is 20..20000 in steps of 1; under the log law set on the next line, normalized 0.5
    // gives sqrt(20 * 20000) = sqrt(400000) ≈ 632.5, which displays as "632".
    GetParam(1)->InitDouble("Frequency", 1000.0, 20.0, 20000.0, 1.0, true, false, "Hz", "");
    GetParam(1)->SetParamLaw(kLawLog);
    // Count runs 0..10 from 3 and is not automatable, so effCanBeAutomated answers 0 for it and
    // GUI gestures on it reach no host callback.
    GetParam(2)->InitInt("Count", 3, 0, 10, false, false, "", "");
  }
  // Subclasses run this destructor too, so the count covers every fixture class.
  ~FixturePlug() override { ++sDestroyed; }

  // Counted so the chunk tests can tell which loads mark the current preset as modified; the base
  // call still runs.
  void ModifyCurrentPreset(const char* name = nullptr) override
  {
    ++mModified;
    IPlugVST::ModifyCurrentPreset(name);
  }
  // Notes the floating-point control word and the frame count of each call before passing the
  // audio through unchanged; slicing tests compare mSeenFrames against the block sizes they
  // expect.
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    mSeenCsr = ScopedFlushToZero::Current();
    mSeenFrames.push_back(nFrames);
    IPlugVST::ProcessDoubleReplacing(inputs, outputs, nFrames);
  }
  // Only note 60 gets a 100-character name, so effGetMidiKeyName has to cut it to its field; other
  // notes keep the base answer.
  bool MidiNoteName(int noteNumber, char* name) override
  {
    if (noteNumber != 60) return IPlugVST::MidiNoteName(noteNumber, name);
    memset(name, 'C', 100);
    name[100] = 0;
    return true;
  }

  int mModified = 0;
  // Holds whatever ScopedFlushToZero::Current() returns, in its own type, so the test can mask it
  // with kFlags.
  decltype(ScopedFlushToZero::Current()) mSeenCsr = 0;
  std::vector<int> mSeenFrames;
};

// The same plug with MIDI in and out under its own ID, which changes the effCanDo answers and adds
// an audioMasterWantMidi call.
class MidiPlug : public FixturePlug
{
public:
  MidiPlug(IPlugInstanceInfo info, const IPlugResources* r) : FixturePlug(info, r, "1-1+0 2-2+0", true, kMidiID) {}
};

// Four inputs and four outputs, used by the test of hosts that get only a stereo input.
class QuadPlug : public FixturePlug
{
public:
  QuadPlug(IPlugInstanceInfo info, const IPlugResources* r) : FixturePlug(info, r, "4-4+0", false, kQuadID) {}
};

// The base is fully built before the throw, so Create must fail and still tear down what was made.
class ThrowingPlug : public FixturePlug
{
public:
  ThrowingPlug(IPlugInstanceInfo info, const IPlugResources* r) : FixturePlug(info, r)
  {
    throw std::runtime_error("There was an error loading a resource, please re-install this software");
  }
};

// Each factory pairs a plug class with the ID that one of the entry points below asks for.
IPlugFactoryImpl<FixturePlug, kStereoID> sStereoFactory("Fixture", "", "", "", "", "");
IPlugFactoryImpl<MidiPlug, kMidiID> sMidiFactory("Fixture MIDI", "", "", "", "", "");
IPlugFactoryImpl<QuadPlug, kQuadID> sQuadFactory("Fixture Quad", "", "", "", "", "");
IPlugFactoryImpl<ThrowingPlug, kThrowingID> sThrowingFactory("Fixture Throwing", "", "", "", "", "");

// Entry points with the signature a host calls, each fixed to one ID so that TestHost::Create can
// take any of them.
AEffect* StereoMain(audioMasterCallback cb) { return VSTPluginMainForEffect(cb, kStereoID); }
AEffect* MidiMain(audioMasterCallback cb) { return VSTPluginMainForEffect(cb, kMidiID); }
AEffect* QuadMain(audioMasterCallback cb) { return VSTPluginMainForEffect(cb, kQuadID); }
AEffect* ThrowingMain(audioMasterCallback cb) { return VSTPluginMainForEffect(cb, kThrowingID); }
// No factory is registered for kUnknownID, so creation through this entry point is expected to
// fail.
AEffect* UnknownMain(audioMasterCallback cb) { return VSTPluginMainForEffect(cb, kUnknownID); }

// What the host made the editor do; kept outside the editor, which the plug deletes.
struct EditorLog
{
  // Counts are kept here because the plug deletes the editor, and the tests read them after that.
  int opened = 0, closed = 0, queueRemoved = 0;
  void* parent = nullptr;
};

class RecordingEditor : public HeadlessGraphics
{
public:
  // The 300 by 200 size is what effEditGetRect reports as right and bottom.
  RecordingEditor(IPlugBase* pPlug, EditorLog* pLog) : HeadlessGraphics(pPlug, 300, 200), mLog(pLog) {}
  using HeadlessGraphics::OpenWindow;
  void* OpenWindow(void* pParent) override
  {
    ++mLog->opened;
    mLog->parent = pParent;
    // With a null parent this answers null, and effEditOpen answers 0.
    return pParent;  // a view exists when the host gave a parent
  }
  void CloseWindow() override { ++mLog->closed; }
  // Counted so the editor test can see that closing the host removes the editor's parameter event
  // handler.
  void RemoveExternalParameterEventHandler() override { ++mLog->queueRemoved; }

private:
  EditorLog* mLog;
};

// A control that notes every value the plug tells it.
class RecordingControl : public IControl
{
public:
  RecordingControl(IPlugBase* pPlug, int paramIdx, std::vector<double>* pSeen)
    : IControl(pPlug, IRECT(0, 0, 10, 10), paramIdx), mSeen(pSeen)
  {
  }
  bool Draw(IGraphics*) override { return true; }
  // Each value is recorded before the base class handles it, so the vector shows every value in
  // the order the plug sent it.
  void SetValueFromPlug(double value, int entry) override
  {
    mSeen->push_back(value);
    IControl::SetValueFromPlug(value, entry);
  }

private:
  std::vector<double>* mSeen;
};

// The record's object holds an IPlugVST pointer, as the record test checks, so the void pointer is
// turned back into that type before casting down to the fixture.
FixturePlug* PlugOf(TestHost& host)
{
  return static_cast<FixturePlug*>(static_cast<IPlugVST*>(host.Effect()->object));
}

class VstDispatcher : public ::testing::Test
{
protected:
  // A fatal failure here stops the test body from running, so mPlug is never used while null.
  void SetUp() override
  {
    ASSERT_TRUE(mHost.Create(StereoMain)) << mHost.Error();
    mPlug = PlugOf(mHost);
  }
  // Defaults match an opcode with no arguments, so most tests pass only what the opcode reads.
  VstIntPtr Call(VstInt32 op, VstInt32 idx = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.f)
  {
    return mHost.Dispatch(op, idx, value, ptr, opt);
  }

  // Outlives the host, whose close deletes an attached editor that writes into it.
  EditorLog mEditorLog;
  TestHost mHost;
  FixturePlug* mPlug = nullptr;
};

// The reverb's preset rows (its ID picks them) on five plain parameters 0..1 starting at 0.3; each block notes
// parameters 1 to 4 as it saw them.
class PresetPlug : public IPlugVST
{
public:
  // PresetMenu picks the preset rows by this ID.
  static constexpr uint32_t kID = FourCharCode('q', 'k', 'v', 'b');
  PresetPlug(IPlugInstanceInfo info, const IPlugResources* pResources)
    : IPlugVST(info, pResources, 5, "2-2+0", 1, "Preset Fixture", "", "", "", "", 0x0100, (int)kID, 0x5156524D,
               IPlugGUID{{1, 2, 3, 4}}, 0, false, true, "Effect")
  {
    // With a range of 0..1 each real value equals its normalized value, so the 0.3 start is in the
    // same units as the preset values the test compares.
    for (int i = 0; i < NParams(); ++i) GetParam(i)->InitDouble("p", 0.3, 0.0, 1.0, 0.0, true, false, "", "");
  }
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    std::vector<double> seen;
    // Parameter 0 is left out, so each entry holds the four values the preset menu sends,
    // parameters 1 to 4.
    for (int i = 1; i < NParams(); ++i) seen.push_back(GetParam(i)->GetNormalized());
    mBlocks.push_back(seen);
    IPlugVST::ProcessDoubleReplacing(inputs, outputs, nFrames);
  }
  std::vector<std::vector<double>> mBlocks;
};

IPlugFactoryImpl<PresetPlug, PresetPlug::kID> sPresetFactory("Preset Fixture", "", "", "", "", "");
// Gives TestHost an entry point that builds PresetPlug.
AEffect* PresetMain(audioMasterCallback cb) { return VSTPluginMainForEffect(cb, PresetPlug::kID); }

// A host's engine thread, to which its callback hands work and waits for it, as a host that applies automation
// on its engine does. A wait gives up after 10 s, so that a plug-in holding its lock across the callback fails
// the test instead of hanging it; while work handed over is still pending, a new hand-over fails at once.
class EngineThread
{
public:
  // mThread is declared last, so the lambda starts Run only after the work, mutex, condition
  // variable and counters are initialised.
  explicit EngineThread(std::function<void()> work) : mWork(std::move(work)), mThread([this] { Run(); }) {}
  ~EngineThread() { Join(); }
  // True when the work was done within the deadline.
  bool HandOver()
  {
    std::unique_lock<std::mutex> lock(mMutex);
    // mDone lagging mAsked means the earlier work is still running; this answers false straight
    // away instead of queueing a second request.
    if (mDone != mAsked) return false;
    ++mAsked;
    mChanged.notify_all();
    // After one finished hand-over both counters are 1; this one makes mAsked 2 and waits until
    // Run brings mDone to 2, or answers false after 10 s.
    return mChanged.wait_for(lock, std::chrono::seconds(10), [this] { return mDone == mAsked; });
  }
  // Ends the thread once the work handed over is done.
  void Join()
  {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStop = true;
    }
    mChanged.notify_all();
    if (mThread.joinable()) mThread.join();
  }

private:
  void Run()
  {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;)
    {
      // Wakes on a stop request or on pending work; the lock is held while waiting, so the
      // counters are read consistently.
      mChanged.wait(lock, [this] { return mStop || mDone != mAsked; });
      // Nothing pending after the wait means a stop was asked for. Work handed over before the
      // stop still runs first.
      if (mDone == mAsked) return;
      // The lock is released around the work, so the work can take the plug's own lock, and a
      // HandOver that times out can still return while the work is blocked.
      lock.unlock();
      mWork();
      lock.lock();
      ++mDone;
      mChanged.notify_all();
    }
  }

  std::function<void()> mWork;
  std::mutex mMutex;
  std::condition_variable mChanged;
  int mAsked = 0, mDone = 0;
  bool mStop = false;
  std::thread mThread; // last, so that it starts with everything above in place
};
} // namespace

TEST_F(VstDispatcher, RecordFieldsAsHostsReadThem)
{
  AEffect* e = mHost.Effect();
  EXPECT_EQ(e->magic, 0x56737450);
  EXPECT_EQ(e->numPrograms, 1);
  EXPECT_EQ(e->numParams, 3);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->flags, 0x1038);
  EXPECT_EQ(e->ioRatio, 1.0f);
  // The ID and the version passed to the constructor arrive on the record as uniqueID and version.
  EXPECT_EQ(e->version, 1700);
  EXPECT_EQ(e->uniqueID, (VstInt32)kStereoID);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_EQ(e->object, static_cast<void*>(static_cast<IPlugVST*>(mPlug)));
  EXPECT_EQ(e->user, nullptr);
  EXPECT_TRUE(e->dispatcher && e->process && e->processReplacing && e->processDoubleReplacing &&
              e->setParameter && e->getParameter);
  // FourCC puts the first character in the top byte: 'q' is 0x71, and it leads 0x716B6571.
  EXPECT_EQ(FourCC('q', 'k', 'e', 'q'), 0x716B6571);

  // The latency change shows in initialDelay at once, without any dispatcher call.
  mPlug->SetLatency(64);
  EXPECT_EQ(e->initialDelay, 64);
  // A null editor leaves the flags as they were. A real editor sets bit 0, so 0x1038 becomes
  // 0x1039.
  mPlug->AttachGraphics(nullptr);
  EXPECT_EQ(e->flags, 0x1038);
  mPlug->AttachGraphics(new RecordingEditor(mPlug, &mEditorLog));
  EXPECT_EQ(e->flags, 0x1039);
}

TEST_F(VstDispatcher, EditorOpensInTheHostsWindowAndClosesWithIt)
{
  EditorLog& log = mEditorLog;
  ERect* rect = nullptr;
  // With no editor attached, the rect request answers 0.
  EXPECT_EQ(Call(effEditGetRect, 0, 0, &rect), 0);
  mPlug->AttachGraphics(new RecordingEditor(mPlug, &log));
  // Even with an editor, a null pointer for the rect gets 0 and nothing is written.
  EXPECT_EQ(Call(effEditGetRect, 0, 0, nullptr), 0);
  ASSERT_EQ(Call(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 200);
  EXPECT_EQ(rect->right, 300);

  EXPECT_EQ(Call(effEditOpen, 0, 0, nullptr), 0);  // no parent window, no view
  int parent = 0;  // stands for the host's window
  EXPECT_EQ(Call(effEditOpen, 0, 0, &parent), 1);
  EXPECT_EQ(log.parent, &parent);
  // Close answers 1 once a window was opened.
  EXPECT_EQ(Call(effEditClose), 1);
  EXPECT_EQ(log.closed, 1);
  // Closing the host deletes the attached editor; that teardown, not effEditClose, removes the
  // parameter event handler.
  mHost.Close();
  EXPECT_EQ(log.queueRemoved, 1);
}

// Each opcode is sent with no index, value or pointer and with no editor attached, so opcodes that
// need a buffer answer 0. The unknown opcodes 1000 and -1 also answer 0 rather than failing.
TEST_F(VstDispatcher, ConstantAnswers)
{
  struct Case
  {
    VstInt32 op;
    VstIntPtr expected;
  } cases[] = {
    {effIdentify, 0x4E764566}, {effGetPlugCategory, 1}, {effGetTailSize, 1024}, {effGetVstVersion, 2400},
    {effGetVendorVersion, 1700}, {effGetProgram, 0}, {effGetVu, 0}, {effEditDraw, 0},
    {effShellGetNextPlugin, 0}, {effGetNumMidiOutputChannels, 0}, {effEditGetRect, 0}, {effEditOpen, 0},
    {effEditClose, 0}, {effSetSpeakerArrangement, 1}, {effGetSpeakerArrangement, 1}, {effProcessEvents, 0},
    {effVendorSpecific, 0}, {effCanDo, 0}, {effGetEffectName, 0}, {effGetChunk, 0}, {effSetChunk, 0},
    {1000, 0}, {-1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.op), c.expected) << "opcode " << c.op;
}

TEST_F(VstDispatcher, CanDoAnswers)
{
  // A second instance built as MidiPlug lets each capability string be asked of both kinds side by
  // side.
  TestHost midiHost;
  ASSERT_TRUE(midiHost.Create(MidiMain));
  struct Case
  {
    const char* what;
    VstIntPtr plain, midi;
  } cases[] = {
    {"receiveVstTimeInfo", 1, 1}, {"receiveVstMidiEvent", 0, 1}, {"receiveVstEvents", 0, 1},
    {"sendVstEvents", 0, 1}, {"sendVstMidiEvent", 0, 1}, {"hasCockosExtensions", 0xBEEF0000, 0xBEEF0000},
    {"hasCockosViewAsConfig", 0xBEEF0000, 0xBEEF0000}, {"", 0, 0}, {"bypass", 0, 0},
  };
  // The MIDI capabilities are answered only by the plug built with doesMidi. The empty string and
  // an unknown string answer 0 for both. Time info and the two extension queries answer the same
  // for both.
  for (const Case& c : cases)
  {
    EXPECT_EQ(Call(effCanDo, 0, 0, const_cast<char*>(c.what)), c.plain) << c.what;
    EXPECT_EQ(midiHost.Dispatch(effCanDo, 0, 0, const_cast<char*>(c.what)), c.midi) << c.what;
  }
}

// For each pin of the pair, the first reports flags 3 and the second flags 1. Indexes 2 and -1 are
// past the two pins, so they answer 0 and leave the zeroed struct as it was.
TEST_F(VstDispatcher, PinProperties)
{
  struct Case
  {
    VstInt32 op, idx;
    VstIntPtr answer;
    VstInt32 flags;
    const char* label;
  } cases[] = {
    {effGetInputProperties, 0, 1, 3, "Input 1"},  {effGetInputProperties, 1, 1, 1, "Input 2"},
    {effGetInputProperties, 2, 0, 0, ""},         {effGetInputProperties, -1, 0, 0, ""},
    {effGetOutputProperties, 0, 1, 3, "Output 1"}, {effGetOutputProperties, 1, 1, 1, "Output 2"},
    {effGetOutputProperties, 2, 0, 0, ""},
  };
  for (const Case& c : cases)
  {
    VstPinProperties props{};
    EXPECT_EQ(Call(c.op, c.idx, 0, &props), c.answer) << c.op << " " << c.idx;
    EXPECT_EQ(props.flags, c.flags);
    EXPECT_STREQ(props.label, c.label);
  }
  // A null properties pointer answers 0.
  EXPECT_EQ(Call(effGetInputProperties, 0), 0);
}

TEST_F(VstDispatcher, TextsStayInsideHostBuffers)
{
  // A name longer than any host field, as a host might hand one over.
  std::string longName(300, 'n');
  // 300 characters are handed over, so every later read of the program name tests that the copy
  // stops inside the 24-byte field.
  Call(effSetProgramName, 0, 0, longName.data());
  struct Case
  {
    VstInt32 op, idx;
    size_t size;
    const char* expected;  // null: only the bound is checked
  } cases[] = {
    {effGetProgramName, 0, 24, nullptr},     {effGetProgramNameIndexed, 0, 24, nullptr},
    {effGetProgramNameIndexed, 1, 24, ""},   {effGetEffectName, 0, 32, "Fixture Effect"},
    {effGetVendorString, 0, 64, "Fixture Maker"}, {effGetProductString, 0, 64, "Fixture Product"},
    {effGetParamName, 1, 33, "Frequency"},   {effGetParamLabel, 1, 33, "Hz"},
    {effGetParamDisplay, 1, 33, "1000"},     {effGetParamDisplay, 0, 33, "On"},
    {effGetParamName, 3, 33, ""},            {effGetParamName, -1, 33, ""},
  };
  for (const Case& c : cases)
  {
    char buffer[512];
    // Bytes set to 0x7F mark what the plug must not touch. Byte 0 is zeroed so that an op writing
    // nothing reads as an empty string.
    memset(buffer, 0x7F, sizeof(buffer));
    buffer[0] = 0;
    Call(c.op, c.idx, 0, buffer);
    size_t length = strnlen(buffer, sizeof(buffer));
    EXPECT_LT(length, c.size) << c.op;
    // Every byte from the field size onward must still hold 0x7F. For the program name, that is
    // byte 24 up to byte 511.
    for (size_t i = c.size; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], 0x7F) << c.op << " wrote byte " << i;
    if (c.expected)
    {
      EXPECT_STREQ(buffer, c.expected) << c.op;
    }
  }

  MidiKeyName key{};
  key.thisKeyNumber = 60;
  // The fixture's 100-character name for note 60 comes back cut to 63 characters, so the string
  // fits keyName with its terminator.
  EXPECT_EQ(Call(effGetMidiKeyName, 0, 0, &key), 1);
  EXPECT_EQ(strnlen(key.keyName, sizeof(key.keyName)), 63u);
  key.thisKeyNumber = 61;
  // Note 61 gets the base answer, 0, with the name left empty.
  EXPECT_EQ(Call(effGetMidiKeyName, 0, 0, &key), 0);
  EXPECT_STREQ(key.keyName, "");
}

TEST_F(VstDispatcher, VendorSpecificShowsTheValueTheLawGives)
{
  struct Case
  {
    VstIntPtr param;
    float normalized;
    const char* expected;  // null: whatever setting the value shows
  } cases[] = {
    {1, 0.5f, "632"},  // log law: the geometric middle of 20..20000
    {1, 1.5f, nullptr}, {0, 0.7f, "On"}, {0, 0.3f, "Off"}, {2, 0.5f, "5"},
  };
  for (const Case& c : cases)
  {
    char buffer[64] = {};
    // Index 7 with the parameter in value and a normalized number in opt writes the display text
    // that value would give; the call answers 0xBEEF without changing the parameter.
    EXPECT_EQ(Call(effVendorSpecific, 7, c.param, buffer, c.normalized), 0xBEEF);
    if (c.expected)
    {
      EXPECT_STREQ(buffer, c.expected) << c.param << " at " << c.normalized;
    }
    // The host shows what setting the value gives.
    mHost.SetParameter((int)c.param, c.normalized);
    EXPECT_EQ(mHost.ParamDisplay((int)c.param), buffer) << c.param << " at " << c.normalized;
  }
  // Out-of-range parameters still answer 0xBEEF but write nothing. The low 32 bits of 1 << 40 are
  // 0, so a value cut to an int would wrongly name parameter 0.
  for (VstIntPtr bad : {VstIntPtr(-1), VstIntPtr(3), VstIntPtr(1) << 40})
  {
    char buffer[8];
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(Call(effVendorSpecific, 7, bad, buffer, 0.5f), 0xBEEF);
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), "xxxxxxxx");
  }
  char buffer[8] = "xxxxxxx";
  // A NaN value writes nothing, though the answer is still 0xBEEF.
  EXPECT_EQ(Call(effVendorSpecific, 7, 1, buffer, std::nanf("")), 0xBEEF);
  EXPECT_STREQ(buffer, "xxxxxxx");
  // Only index 7 is answered. Index 6 and a null buffer both get 0.
  EXPECT_EQ(Call(effVendorSpecific, 6, 1, buffer, 0.5f), 0);
  EXPECT_EQ(Call(effVendorSpecific, 7, 1, nullptr, 0.5f), 0);
}

TEST_F(VstDispatcher, ChunkLayout)
{
  // Normalized 1 puts Frequency at its real maximum, 20000.
  mHost.SetParameter(1, 1.f);
  std::vector<uint8_t> chunk = mHost.GetChunk(true);
  // The 8-byte header is followed by one double per parameter in real units: 8 + 3 * 8 = 32 bytes.
  ASSERT_EQ(chunk.size(), 8u + 3 * 8);
  EXPECT_EQ(0, memcmp(chunk.data(), "tffp\x00\x00\x01\x00", 8));
  double values[3];
  memcpy(values, chunk.data() + 8, sizeof(values));
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(values[1], (double)mPlug->GetParam(1)->mValue);
  EXPECT_NEAR(values[1], 20000.0, 1e-6);
  EXPECT_EQ(values[2], 3.0);
  // A bank chunk holds the same bytes as a program chunk.
  EXPECT_EQ(mHost.GetChunk(false), chunk);
}

TEST_F(VstDispatcher, SetChunkAnswers)
{
  struct Case
  {
    const char* name;
    std::vector<uint8_t> bytes;
    VstIntPtr size;  // -2: the bytes' own size
    VstInt32 idx;
    VstIntPtr answer;
    double p0, p1;  // real values afterwards
    int modified;   // ModifyCurrentPreset calls
  };
  // Builds raw doubles in this machine's byte order, with the 8-byte header in front when asked.
  auto doubles = [](std::vector<double> v, bool header) {
    std::vector<uint8_t> bytes;
    if (header) bytes = {'t', 'f', 'f', 'p', 0, 0, 1, 0};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(v.data());
    bytes.insert(bytes.end(), p, p + v.size() * sizeof(double));
    return bytes;
  };
  // The header followed by 4 stray bytes, which is not even one whole double.
  std::vector<uint8_t> headerAnd4 = doubles({}, true);
  headerAnd4.insert(headerAnd4.end(), {0, 0, 0, 0});
  std::vector<uint8_t> oldVersion = doubles({0.0, 50.0, 2.0}, true);
  oldVersion[6] = 0;  // version 0
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Case cases[] = {
    {"bare doubles", doubles({0.0, 100.0}, false), -2, 1, 0, 0.0, 100.0, 1},
    {"bare doubles for all", doubles({0.0, 100.0, 4.0}, false), -2, 1, 1, 0.0, 100.0, 1},
    {"header and all values, program", doubles({0.0, 200.0, 5.0}, true), -2, 1, 1, 0.0, 200.0, 1},
    {"header and all values, bank", doubles({0.0, 300.0, 6.0}, true), -2, 0, 1, 0.0, 300.0, 0},
    {"older chunk version, bank", oldVersion, -2, 0, 1, 0.0, 50.0, 1},
    {"header and 4 bytes", headerAnd4, -2, 1, 0, 1.0, 1000.0, 1},
    {"magic without version", {'t', 'f', 'f', 'p', 0, 0}, -2, 1, 0, 1.0, 1000.0, 1},
    {"empty", {}, 0, 1, 0, 1.0, 1000.0, 1},
    {"NaN values", doubles({nan, nan, nan}, true), -2, 1, 1, 1.0, 1000.0, 1},
    {"infinities clamp", doubles({inf, -inf, inf}, true), -2, 1, 1, 1.0, 20.0, 1},
    {"negative size", doubles({0.0, 100.0, 4.0}, true), -1, 1, 0, 1.0, 1000.0, 0},
    {"size past an int", doubles({0.0, 100.0, 4.0}, true), VstIntPtr(1) << 40, 1, 0, 1.0, 1000.0, 0},
  };
  for (const Case& c : cases)
  {
    // Each case starts from Power 1, Frequency 1000 and Count 3, loaded as a full 32-byte program
    // chunk.
    ASSERT_EQ(mHost.SetChunk(doubles({1.0, 1000.0, 3.0}, true).data(), 32, 1), 1);
    mPlug->mModified = 0;
    // -2 means the size of the bytes themselves. Any other size is passed as it stands, including
    // -1 and one past an int's range.
    VstIntPtr size = c.size == -2 ? (VstIntPtr)c.bytes.size() : c.size;
    // An empty vector's data() can be null, so a non-null empty string is passed to keep the empty
    // case about size 0. The null pointer case is at the end.
    EXPECT_EQ(mHost.SetChunk(c.bytes.empty() ? "" : (const void*)c.bytes.data(), size, c.idx == 1), c.answer)
      << c.name;
    EXPECT_EQ(mPlug->GetParam(0)->mValue, c.p0) << c.name;
    EXPECT_EQ(mPlug->GetParam(1)->mValue, c.p1) << c.name;
    EXPECT_EQ(mPlug->mModified, c.modified) << c.name;
  }
  // A null chunk answers 0 even with a nonzero size.
  EXPECT_EQ(Call(effSetChunk, 1, 8, nullptr), 0);
}

TEST_F(VstDispatcher, EditorFollowsAChunkEvenWhenItIsShort)
{
  // The editor is built on this thread, so the plug's values reach its controls at once.
  std::vector<double> seen;
  RecordingEditor* editor = new RecordingEditor(mPlug, &mEditorLog);
  editor->AttachControl(new RecordingControl(mPlug, 0, &seen));
  mPlug->AttachGraphics(editor);
  // Attaching the editor sent the current value to the control. That is cleared, so only what the
  // chunk sends is compared.
  seen.clear();
  // The header and the first value of three: the power switch turns off, the rest is cut off.
  const uint8_t shortChunk[16] = {'t', 'f', 'f', 'p', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The chunk answers 0 because it is short, yet the one value it holds is applied and reaches the
  // control.
  EXPECT_EQ(mHost.SetChunk(shortChunk, sizeof(shortChunk), true), 0);
  EXPECT_EQ(mPlug->GetParam(0)->mValue, 0.0);
  EXPECT_EQ(seen, std::vector<double>{0.0});
}

TEST_F(VstDispatcher, HostIsAskedOnceAndGesturesReachIt)
{
  // Opening twice must not ask the host twice for its product string and vendor version.
  mHost.Dispatch(effOpen);
  mHost.Dispatch(effOpen);
  EXPECT_EQ(mHost.CountCalls(audioMasterGetProductString), 1);
  EXPECT_EQ(mHost.CountCalls(audioMasterGetVendorVersion), 1);

  mHost.ClearCalls();
  mPlug->BeginInformHostOfParamChange(1);
  mPlug->SetParameterFromGUI(1, 0.25, "");
  mPlug->EndInformHostOfParamChange(1);
  // Not automatable: the host hears nothing.
  mPlug->BeginInformHostOfParamChange(2);
  mPlug->SetParameterFromGUI(2, 0.5, "");
  mPlug->EndInformHostOfParamChange(2);
  // Index 7 is past the three parameters and must produce no host call.
  mPlug->BeginInformHostOfParamChange(7);
  // A host's own change is not echoed.
  mHost.SetParameter(1, 0.75f);
  std::vector<HostCall> calls = mHost.Calls();
  // Only the gesture on parameter 1 reaches the host: begin, the automated 0.25, and end, in that
  // order.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
  EXPECT_EQ(calls[0].index, 1);
  EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
  EXPECT_EQ(calls[1].index, 1);
  EXPECT_EQ(calls[1].opt, 0.25f);
  EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
  EXPECT_EQ(calls[2].index, 1);
}

// ---- Host calls and the plug mutex ----

TEST(VstHostCalls, UnderThePlugMutexTheHostHearsOnlyOfTheEventsItHandedIn)
{
  TestHost host;
  IPlugBase* plug = nullptr;
  std::set<VstInt32> underTheMutex;
  // For every host call, this records the opcode if PlugMutexFreeElsewhere reports false. plug
  // stays null until Create returns, so calls made inside Create are not checked.
  host.SetOnCall([&](const HostCall& c) {
    if (plug && !PlugMutexFreeElsewhere(plug)) underTheMutex.insert(c.opcode);
  });
  ASSERT_TRUE(host.Create(MidiMain));
  plug = PlugOf(host);
  host.Open(44100.0, 32);
  HostBuffers<float> in(2, 32), out(2, 32);
  host.ProcessReplacing(in.Get(), out.Get(), 32);
  plug->BeginInformHostOfParamChange(1);
  plug->SetParameterFromGUI(1, 0.25, "");
  plug->EndInformHostOfParamChange(1);
  VstMidiEvent note{};
  note.type = kVstMidiType;
  note.midiData[0] = (char)0x90;
  VstEvents events{};
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&note);
  // The MIDI plug echoes the note back to the host, which is the one audioMasterProcessEvents call
  // expected below.
  host.Dispatch(effProcessEvents, 0, 0, &events);

  // Each of these callbacks must come exactly once across creation, processing, the gesture and
  // the event.
  for (VstInt32 op : {audioMasterGetProductString, audioMasterGetVendorVersion, audioMasterWantMidi,
                      audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit, audioMasterProcessEvents})
    EXPECT_EQ(host.CountCalls(op), 1) << op;
  EXPECT_EQ(underTheMutex, std::set<VstInt32>{audioMasterProcessEvents})
    << "only the echo of the events handed in belongs to the call that holds the mutex";
  host.SetOnCall(nullptr);
}

TEST_F(VstDispatcher, AHostThatWaitsInItsAutomationForItsEngineGetsItsAnswer)
{
  mHost.Open(44100.0, 32);
  HostBuffers<float> in(2, 32), out(2, 32);
  float read = -1.f;
  // Each hand-over reads parameter 1 and runs a 32-frame block on the engine thread. Both need the
  // plug, so if the plug held its lock across the callback, HandOver would time out and answer
  // false.
  EngineThread engine([&] {
    read = mHost.GetParameter(1);
    mHost.ProcessReplacing(in.Get(), out.Get(), 32);
  });
  std::vector<bool> answered;
  mHost.SetOnCall([&](const HostCall& c) {
    // Only the automate callback hands work over; the sole gesture here makes exactly one.
    if (c.opcode == audioMasterAutomate) answered.push_back(engine.HandOver());
  });
  mPlug->SetParameterFromGUI(1, 0.25, "");
  mHost.SetOnCall(nullptr);
  // Joining first ensures the work has finished before read and mSeenFrames are checked.
  engine.Join();
  EXPECT_EQ(answered, std::vector<bool>{true}) << "the engine waited for the plug mutex";
  EXPECT_FLOAT_EQ(read, 0.25f) << "the host reads the value it is told of";
  EXPECT_EQ(mPlug->mSeenFrames, std::vector<int>{32});
}

TEST_F(VstDispatcher, AHostThatTakesItsTimeOverAutomationHoldsUpNoBlock)
{
  mHost.Open(44100.0, 32);
  std::atomic<int> blocks{0};
  std::atomic<bool> stop{false};
  // The audio thread runs blocks without pause and counts each one finished, until stop is set.
  std::thread audio([&] {
    HostBuffers<float> in(2, 32), out(2, 32);
    while (!stop.load())
    {
      mHost.ProcessReplacing(in.Get(), out.Get(), 32);
      ++blocks;
    }
  });
  int during = -1;
  mHost.SetOnCall([&](const HostCall& c) {
    if (c.opcode != audioMasterAutomate) return;
    // Taken before the sleep, so any block counted later finished while the host was still inside
    // its automate callback.
    const int before = blocks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A machine too busy to run the audio thread within 50 ms gets longer; a block held up by the call never
    // finishes before it returns.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (blocks.load() - before < 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stays -1 if the callback never ran, which fails the check below.
    during = blocks.load() - before;
  });
  mPlug->SetParameterFromGUI(1, 0.25, "");
  stop = true;
  audio.join();
  mHost.SetOnCall(nullptr);
  // Two, so that one of them started after the call had begun: the first may have been counted late.
  EXPECT_GE(during, 2) << "the audio waited on the plug mutex while the host took its time";
}

TEST(VstPresetMenu, APickReachesTheHostValueByValueAndNoBlockSeesHalfOfIt)
{
  TestHost host;
  ASSERT_TRUE(host.Create(PresetMain));
  host.Open(44100.0, 16);
  auto* plug = static_cast<PresetPlug*>(static_cast<IPlugVST*>(host.Effect()->object));
  HostBuffers<float> in(2, 16), out(2, 16);
  // Each hand-over runs one 16-frame block, so mBlocks gets one entry per automated value.
  EngineThread engine([&] { host.ProcessReplacing(in.Get(), out.Get(), 16); });
  std::vector<HostCall> automated;
  std::vector<bool> answered;
  host.SetOnCall([&](const HostCall& c) {
    if (c.opcode != audioMasterAutomate) return;
    automated.push_back(c);
    answered.push_back(engine.HandOver());
  });
  PresetMenu menu(plug, IRECT(0, 0, 10, 10), ParamBinding(plug, -1, 0, 1, -1, 1, false, {}, false));
  int metalRoom = -1;
  for (int k = 0; k < menu.NEntries(); ++k)
    if (std::string(menu.GetEntryName(k)) == "Metal Room") metalRoom = k;
  ASSERT_GE(metalRoom, 0);
  menu.LoadPreset(metalRoom);
  host.SetOnCall(nullptr);
  engine.Join();

  // The table holds the floats nearest to the designed values.
  const std::vector<double> preset = {0.5, (double)0.62f, 0.0, (double)0.78f};
  ASSERT_EQ(automated.size(), preset.size());
  for (size_t i = 0; i < preset.size(); ++i)
  {
    // Parameters 1 to 4 are automated in order; parameter 0 is not part of the preset.
    EXPECT_EQ(automated[i].index, (int)i + 1);
    EXPECT_EQ(automated[i].opt, (float)preset[i]);
  }
  EXPECT_EQ(answered, std::vector<bool>(preset.size(), true)) << "the engine waited for the plug mutex";
  // One block per automate call, as each hand-over was answered.
  ASSERT_EQ(plug->mBlocks.size(), preset.size());
  // Every block, even the one run during the first automate call, sees all four new values. So the
  // whole preset is in place before the host hears of any part of it.
  for (const std::vector<double>& seen : plug->mBlocks) EXPECT_EQ(seen, preset);
}

TEST(VstHostIdentification, VendorVersionsBecomeVersionWords)
{
  const struct
  {
    VstIntPtr answer;
    int word;
  } cases[] = {{20401, 0x020401}, {0, 0}, {-20401, 0}, {VstIntPtr(1) << 62, (32767 << 16) | (99 << 8) | 99}};
  for (const auto& c : cases)
  {
    TestHost host;
    host.SetVendorVersion(c.answer);
    ASSERT_TRUE(host.Create(StereoMain));
    // effOpen asks the host for its identification, and the version word is read afterwards.
    host.Dispatch(effOpen);
    EXPECT_EQ(PlugOf(host)->GetHostVersionRaw(), c.word) << c.answer;
  }
}

TEST(VstHostIdentification, StereoLimitForTheHostsThatNeedIt)
{
  struct Case
  {
    const char* product;
    int host;
    bool thirdInputConnected;
  } cases[] = {{"FoRtE 4", 14, false}, {"Audition", 16, false}, {"Orvanne Test Host", 0, true}, {"", 0, true}};
  for (const Case& c : cases)
  {
    TestHost host;
    host.SetProductString(c.product);
    host.SetVendorVersion(20401);
    ASSERT_TRUE(host.Create(QuadMain));
    host.Dispatch(effOpen);
    FixturePlug* plug = PlugOf(host);
    EXPECT_EQ(plug->GetHost(), c.host) << c.product;
    EXPECT_EQ(plug->GetHostVersionRaw(), 0x020401) << c.product;
    EXPECT_EQ(plug->IsInChannelConnected(2), c.thirdInputConnected) << c.product;
    // The limit affects inputs only; output 3 stays connected for every host.
    EXPECT_TRUE(plug->IsOutChannelConnected(3));
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    // value carries the address where the input arrangement pointer goes, and ptr receives the
    // output one. Four channels are reported even where only two inputs are connected.
    EXPECT_EQ(host.Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
    ASSERT_TRUE(in && out);
    EXPECT_EQ(in->numChannels, 4);
    EXPECT_EQ(out->numChannels, 4);
    EXPECT_EQ(in->type, 0);
  }
}

TEST_F(VstDispatcher, SpeakerArrangementConnectsItsChannels)
{
  VstSpeakerArrangement mono{}, stereo{};
  mono.numChannels = 1;
  stereo.numChannels = 2;
  // A mono input connects only input 0, while a stereo output connects both outputs.
  EXPECT_EQ(Call(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &stereo), 1);
  EXPECT_TRUE(mPlug->IsInChannelConnected(0));
  EXPECT_FALSE(mPlug->IsInChannelConnected(1));
  EXPECT_TRUE(mPlug->IsOutChannelConnected(1));
  // A null output arrangement is still answered with 1, and the stereo input connects input 1
  // again.
  EXPECT_EQ(Call(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereo), nullptr), 1);
  EXPECT_TRUE(mPlug->IsInChannelConnected(1));

  // Counts no layout has: a negative one connects nothing, a larger one everything (UBSan watches the
  // arithmetic on the extremes).
  const struct
  {
    VstInt32 count;
    bool connected;
  } kCounts[] = {{-1, false}, {INT32_MIN, false}, {3, true}, {INT32_MAX, true}};
  // INT32_MIN is the count whose negation overflows; INT32_MAX is far above the two channels.
  for (const auto& c : kCounts)
  {
    VstSpeakerArrangement odd{};
    odd.numChannels = c.count;
    EXPECT_EQ(Call(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&odd), &odd), 1);
    for (int ch = 0; ch < 2; ++ch)
    {
      EXPECT_EQ(mPlug->IsInChannelConnected(ch), c.connected) << c.count;
      EXPECT_EQ(mPlug->IsOutChannelConnected(ch), c.connected) << c.count;
    }
  }
}

TEST_F(VstDispatcher, TimeQueries)
{
  VstTimeInfo& time = mHost.TimeInfo();
  // Only the whole sample is given: 4410.7 reads as 4410.
  time.samplePos = 4410.7;
  time.tempo = 98.5;
  time.ppqPos = 3.25;
  time.timeSigNumerator = 7;
  time.timeSigDenominator = 8;
  time.flags = kVstTempoValid | kVstTimeSigValid | kVstTransportPlaying;
  int num = -1, denom = -1;
  EXPECT_EQ(mPlug->GetSamplePos(), 4410);
  EXPECT_EQ(mPlug->GetTempo(), 98.5);
  EXPECT_EQ(mPlug->GetCurrentBeat(), 3.25);
  EXPECT_TRUE(mPlug->IsPlaying());
  mPlug->GetTimeSig(&num, &denom);
  EXPECT_EQ(num, 7);
  EXPECT_EQ(denom, 8);

  // With no valid flags, tempo and time signature read 0 and the transport reads as stopped. The
  // negative position reads as 0.
  time.flags = 0;
  time.samplePos = -5.0;
  EXPECT_EQ(mPlug->GetSamplePos(), 0);
  EXPECT_EQ(mPlug->GetTempo(), 0.0);
  EXPECT_FALSE(mPlug->IsPlaying());
  mPlug->GetTimeSig(&num, &denom);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(denom, 0);

  // With no time info from the host, position and beat both read 0.
  mHost.SetTimeInfoAvailable(false);
  EXPECT_EQ(mPlug->GetSamplePos(), 0);
  EXPECT_EQ(mPlug->GetCurrentBeat(), 0.0);
}

TEST_F(VstDispatcher, EventsGoThroughAndBackToTheHost)
{
  VstMidiEvent note{};
  note.type = kVstMidiType;
  note.byteSize = sizeof(VstMidiEvent);
  note.deltaFrames = 17;
  note.midiData[0] = (char)0x91;
  note.midiData[1] = 60;
  note.midiData[2] = 100;
  VstEvent sysex{};
  sysex.type = kVstSysExType;
  VstEvents events{};
  events.numEvents = 2;
  events.events[0] = reinterpret_cast<VstEvent*>(&note);
  events.events[1] = &sysex;
  // The note and the sysex event are both accepted in one call, which answers 1.
  EXPECT_EQ(Call(effProcessEvents, 0, 0, &events), 1);

  std::vector<VstMidiEvent> sent = mHost.SentMidi();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].deltaFrames, 17);
  EXPECT_EQ((uint8_t)sent[0].midiData[0], 0x91);
  EXPECT_EQ(sent[0].midiData[1], 60);
  EXPECT_EQ(sent[0].midiData[2], 100);
  // The echoed note carries byteSize 32.
  EXPECT_EQ(sent[0].byteSize, 32);
  // The sysex event is forwarded on its own, separately from the echoed note.
  EXPECT_EQ(mHost.CountCalls(audioMasterProcessEvents), 2);  // the MIDI echo and the foreign event

  WDL_TypedBuf<IMidiMsg> none;
  // An empty list of messages still reports success.
  EXPECT_TRUE(mPlug->SendMidiMsgs(&none));
}

TEST_F(VstDispatcher, ParameterEntriesLimitHostValues)
{
  struct Case
  {
    VstInt32 idx;
    float set, expected;
  } cases[] = {
    {1, 0.5f, 0.5f}, {1, 1.2f, 1.f}, {1, -0.5f, 0.f}, {1, std::nanf(""), 0.f},  // NaN keeps the last value
    {2, 1.2f, 1.f}, {0, 0.7f, 1.f}, {-1, 0.5f, 0.f}, {3, 0.5f, 0.f},
  };
  // The bool snaps 0.7 to 1. Indexes -1 and 3 are outside the three parameters and read 0.
  for (const Case& c : cases)
  {
    mHost.SetParameter(c.idx, c.set);
    EXPECT_EQ(mHost.GetParameter(c.idx), c.expected) << c.idx << " " << c.set;
  }
  // Normalized 1.2 is clamped to 1 before conversion, so Count lands on 10 rather than the 12 the
  // raw value would map to.
  EXPECT_EQ(mPlug->GetParam(2)->mValue, 10.0);  // the int's maximum, not 12
  EXPECT_EQ(mHost.Dispatch(effCanBeAutomated, 1), 1);
  EXPECT_EQ(mHost.Dispatch(effCanBeAutomated, 2), 0);
  EXPECT_EQ(mHost.Dispatch(effCanBeAutomated, 3), 0);
  EXPECT_EQ(mHost.Dispatch(effCanBeAutomated, -1), 0);
}

TEST_F(VstDispatcher, RatesAndBlockSizesFromTheHostAreChecked)
{
  mHost.Open(48000.0, 256);
  // Zero, negative, NaN and infinite rates are all ignored, so the rate from Open, 48000, stays.
  for (float bad : {0.f, -44100.f, std::nanf(""), std::numeric_limits<float>::infinity()})
    mHost.Dispatch(effSetSampleRate, 0, 0, nullptr, bad);
  EXPECT_EQ(mPlug->GetSampleRate(), 48000.0);
  // The last is negative, though its low 32 bits read as 1024.
  for (VstIntPtr bad : {VstIntPtr(0), VstIntPtr(-5), 1024 - (VstIntPtr(1) << 40)})
    mHost.Dispatch(effSetBlockSize, 0, bad);
  EXPECT_EQ(mPlug->GetBlockSize(), 256);
}

TEST_F(VstDispatcher, ABlockSizeAboveTheLargestIsHeldAtIt)
{
  mHost.Open(44100.0, 256);
  // Sizes too big for an int as well: the host asked for more than the bound, whatever its word's width.
  for (VstIntPtr large : {VstIntPtr(IPlugBase::kMaxBlockSize) + 1, VstIntPtr(16) * IPlugBase::kMaxBlockSize,
                          VstIntPtr(1) << 40})
  {
    // Each try starts again from 256, so the held size must come from the large request.
    mHost.Dispatch(effSetBlockSize, 0, 256);
    mHost.Dispatch(effSetBlockSize, 0, large);
    EXPECT_EQ(mPlug->GetBlockSize(), IPlugBase::kMaxBlockSize) << large;
  }
  // A host call longer than the held size runs in slices of it, each at its place in the buffers.
  const int frames = IPlugBase::kMaxBlockSize + 100;
  HostBuffers<float> in(2, frames), out(2, frames);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i) in[c][(size_t)i] = (float)(i + 1) / (float)frames * (c ? -1.f : 1.f);
  mHost.ProcessReplacing(in.Get(), out.Get(), frames);
  // kMaxBlockSize + 100 frames run as one full slice and then 100.
  EXPECT_EQ(mPlug->mSeenFrames, (std::vector<int>{IPlugBase::kMaxBlockSize, 100}));
  for (int c = 0; c < 2; ++c) EXPECT_EQ(out[c], in[c]) << c;
}

TEST_F(VstDispatcher, ProcessEntriesSliceLongCallsAndPassThrough)
{
  // 35 frames at a block size of 16 run as 16, 16 and 3.
  const int block = 16, frames = 2 * block + 3;
  mHost.Open(44100.0, block);
  HostBuffers<float> in(2, frames), out(2, frames);
  HostBuffers<double> inD(2, frames), outD(2, frames);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i)
    {
      in[c][i] = 0.01f * (float)(i + 1) * (c ? -1.f : 1.f);
      inD[c][i] = in[c][i];
    }

  mHost.ProcessReplacing(in.Get(), out.Get(), frames);
  EXPECT_EQ(mPlug->mSeenFrames, (std::vector<int>{block, block, 3}));
  for (int c = 0; c < 2; ++c) EXPECT_EQ(out[c], in[c]);

  // out still holds the copy from the replacing call, so accumulating leaves in + in in every
  // sample.
  mHost.ProcessAccumulating(in.Get(), out.Get(), frames);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i) ASSERT_EQ(out[c][i], in[c][i] + in[c][i]);

  mHost.ProcessDouble(inD.Get(), outD.Get(), frames);
  for (int c = 0; c < 2; ++c) EXPECT_EQ(outD[c], inD[c]);

  // Nothing for an empty or negative call, or without buffers.
  mPlug->mSeenFrames.clear();
  out.Fill(7.f);
  mHost.ProcessReplacing(in.Get(), out.Get(), 0);
  mHost.ProcessReplacing(in.Get(), out.Get(), -64);
  // Null input or output buffers, like zero or negative frame counts, run no slice and leave out
  // as it was.
  mHost.ProcessReplacing(nullptr, out.Get(), frames);
  mHost.ProcessReplacing(in.Get(), nullptr, frames);
  EXPECT_TRUE(mPlug->mSeenFrames.empty());
  EXPECT_EQ(out[0][0], 7.f);
}

TEST_F(VstDispatcher, ProcessRunsFlushingSubnormalsAndRestoresTheCaller)
{
  // kFlags is 0 where the processor gives no flush-to-zero control, and there is nothing to check
  // then.
  if (ScopedFlushToZero::kFlags == 0) GTEST_SKIP() << "no flush-to-zero control on this processor";
  mHost.Open(44100.0, 64);
  HostBuffers<float> in(2, 64), out(2, 64);
  const auto before = ScopedFlushToZero::Current();
  ASSERT_EQ(before & ScopedFlushToZero::kFlags, 0u) << "the test runner starts with subnormals on";
  mHost.ProcessReplacing(in.Get(), out.Get(), 64);
  // Inside the call, the plug ran with every flush-to-zero bit in kFlags set.
  EXPECT_EQ(mPlug->mSeenCsr & ScopedFlushToZero::kFlags, ScopedFlushToZero::kFlags);
  // After the call, the caller's control word is back exactly as it was before.
  EXPECT_EQ(ScopedFlushToZero::Current(), before);
}

TEST(VstLifecycle, InstancesComeAndGo)
{
  sDestroyed = 0;
  {
    TestHost a, b;
    ASSERT_TRUE(a.Create(StereoMain));
    ASSERT_TRUE(b.Create(StereoMain));
    // Two instances from one entry point get separate records and separate parameters.
    EXPECT_NE(a.Effect(), b.Effect());
    a.SetParameter(1, 1.f);
    EXPECT_NE(a.GetParameter(1), b.GetParameter(1));
    a.Close();
    // Closing a destroys only its own plug; b is destroyed when the scope ends.
    EXPECT_EQ(sDestroyed, 1);
  }
  EXPECT_EQ(sDestroyed, 2);

  TestHost host;
  EXPECT_FALSE(host.Create(ThrowingMain));
  EXPECT_FALSE(host.Create(UnknownMain));
  // After the two failed attempts, the same host still creates an instance.
  EXPECT_TRUE(host.Create(StereoMain));  // a failure leaves nothing behind

  // A record without its plug, and a plug without a host callback.
  AEffect orphan{};
  // A record with a null object, or no record at all, answers 0 and does nothing, at each entry
  // point tried.
  EXPECT_EQ(IPlugVST::VSTDispatcher(&orphan, effIdentify, 0, 0, nullptr, 0.f), 0);
  EXPECT_EQ(IPlugVST::VSTDispatcher(nullptr, effIdentify, 0, 0, nullptr, 0.f), 0);
  EXPECT_EQ(IPlugVST::VSTGetParameter(&orphan, 0), 0.f);
  IPlugVST::VSTSetParameter(nullptr, 0, 0.5f);
  IPlugVST::VSTProcessReplacing(&orphan, nullptr, nullptr, 64);
  // With no host callback, an instance is still built. effOpen answers 0 and the host is reported
  // as 0.
  AEffect* alone = VSTPluginMainForEffect(nullptr, kMidiID);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->dispatcher(alone, effOpen, 0, 0, nullptr, 0.f), 0);
  EXPECT_EQ(static_cast<IPlugVST*>(alone->object)->GetHost(), 0);
  float in0[8] = {}, in1[8] = {}, out0[8], out1[8];
  float* ins[] = {in0, in1};
  float* outs[] = {out0, out1};
  alone->processReplacing(alone, ins, outs, 8);  // asks for MIDI through a callback it does not have
  // Close still answers 0 for an instance that never had a host callback.
  EXPECT_EQ(alone->dispatcher(alone, effClose, 0, 0, nullptr, 0.f), 0);
}
