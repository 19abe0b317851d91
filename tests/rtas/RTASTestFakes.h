// Stand-ins for the RTAS binding's tests: a plug on the RTAS host interface with three parameters and a log, an
// editor that counts what the adapter asks of its window layer, a control that counts the values reaching it off
// the editor's owner thread, and a host that inserts processes the way the library does. Header-only.
#pragma once

#include "HeadlessGraphics.h"
#include "HostControlValue.h"
#include "IPlugNoUIProcessRTAS.h"
#include "IPlugNoUIView.h"
#include "IPlugRTAS.h"
#include "editor/IControl.h"
#include "plug/ByteChunk.h"
#include "plug/FourCharCode.h"
#include "plug/IPlugFactory.h"

#include "CEffectGroup.h"
#include "CEffectTypeRTAS.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

typedef std::vector<std::string> CallLog;

// Counts what the adapter asks of the window layer; draws nothing.
class SpyGraphics : public HeadlessGraphics
{
public:
  SpyGraphics(IPlugBase* pPlug, int width, int height) : HeadlessGraphics(pPlug, width, height) {}
  void AttachSubWindow(void* pParent) override
  {
    ++mAttaches;
    mParent = pParent;
  }
  void RemoveSubWindow() override
  {
    ++mRemoves;
    if (mRemovesOut) ++*mRemovesOut;
  }
  void OnHostIdle() override { ++mHostIdles; }
  int mAttaches = 0, mRemoves = 0, mHostIdles = 0;
  void* mParent = nullptr;
  // Also counts here, for a test that outlives the editor.
  int* mRemovesOut = nullptr;
};

// Counts its idle calls and the values that reach it off the thread the test names as the editor's owner.
class CountingControl : public IControl
{
public:
  CountingControl(IPlugBase* pPlug, IRECT r, int paramIdx) : IControl(pPlug, r, paramIdx) {}
  bool Draw(IGraphics*) override { return true; }
  void SetValueFromPlug(double value, int entry) override
  {
    if (std::this_thread::get_id() != mOwner.load()) ++mForeignValues;
    IControl::SetValueFromPlug(value, entry);
  }
  void OnGUIIdle() override { ++mIdle; }
  double Value() const { return mBinding.GetValue(0); }

  std::atomic<std::thread::id> mOwner{std::this_thread::get_id()};
  std::atomic<int> mForeignValues{0};
  int mIdle = 0;
};

// Parameters: 0 "Power" bool on; 1 "Frequency" log 20..20000 Hz, default 1000; 2 "Trim" -1..1, default 0, not
// automatable. The effect passes audio through the base; what it saw is logged.
class FakeRTASPlug : public IPlugRTAS
{
public:
  static constexpr uint32_t kID = FourCharCode('q', 'k', 'f', 's');

  FakeRTASPlug(IPlugInstanceInfo info, const IPlugResources* pResources, const char* channelIO = "1-1+0 2-2+0",
               const char* category = "effect", uint32_t id = kID, const char* name = "Fake RTAS Effect")
    : IPlugRTAS(info, pResources, 3, channelIO, 1, name, "Fake Product", "Halvenor",
                "https://example.invalid", "fake@example.invalid", 0x0107, (int)id,
                (int)FourCharCode('Q', 'V', 'R', 'M'), IPlugGUID{{1, 2, 3, 4}}, 0, false, true, category)
  {
    GetParam(0)->InitBool("Power", true, true, false, "", "");
    GetParam(1)->InitDouble("Frequency", 1000.0, 20.0, 20000.0, 1.0, true, false, "Hz", "");
    GetParam(1)->SetParamLaw(kLawLog);
    GetParam(2)->InitDouble("Trim", 0.0, -1.0, 1.0, 0.01, false, false, "", "");
  }

  CallLog mLog;
  int mSampleRateHooks = 0, mBlocks = 0, mGUIOpens = 0;
  std::vector<int> mBlockFrames;
  bool mThrowInProcess = false;
  // A helper thread's count of plug-mutex entries, read at the start and end of every block.
  std::atomic<int>* mProbe = nullptr;
  bool mProbeMoved = false;

  void OnParamChange(int paramIdx) override
  {
    IMutexLock lock(this);
    mLog.push_back("change " + std::to_string(paramIdx));
  }
  // Every state handed over for restoring, its bytes appended here.
  std::vector<uint8_t> mStateBytes;
  int UnserializeState(ByteChunk* pChunk, int startPos, bool includeParams) override
  {
    if (pChunk) mStateBytes.insert(mStateBytes.end(), pChunk->GetBytes(), pChunk->GetBytes() + pChunk->Size());
    return IPlugRTAS::UnserializeState(pChunk, startPos, includeParams);
  }
  void OnGUIOpen() override
  {
    ++mGUIOpens;
    ProbeLock();
  }
  void OnSampleRateChanged() override
  {
    ++mSampleRateHooks;
    ProbeLock();
    mLog.push_back("rate " + std::to_string((int)GetSampleRate()));
  }
  // With mProbeLocks, the hooks above find out whether their caller holds the plug mutex: a helper thread asks
  // for it while the hook waits 20 ms. Held, the helper gets in only after the hook has returned.
  bool mProbeLocks = false;
  struct LockProbe
  {
    std::thread thread;
    std::chrono::steady_clock::time_point hookEnd, acquired;
  };
  std::vector<std::unique_ptr<LockProbe>> mLockProbes;
  void ProbeLock()
  {
    if (!mProbeLocks) return;
    mLockProbes.push_back(std::make_unique<LockProbe>());
    LockProbe* probe = mLockProbes.back().get();
    probe->thread = std::thread([this, probe] {
      IMutexLock lock(this);
      probe->acquired = std::chrono::steady_clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    probe->hookEnd = std::chrono::steady_clock::now();
  }
  // Joins the helpers (call once the hooks' callers have returned); true when every hook ran under the mutex.
  bool HooksRanUnderTheMutex()
  {
    bool held = !mLockProbes.empty();
    for (auto& probe : mLockProbes)
    {
      probe->thread.join();
      held = held && probe->acquired >= probe->hookEnd;
    }
    mLockProbes.clear();
    return held;
  }

  // The first side-chain sample of the last block, when one was attached.
  double mSideChainSample = 0.0;
  void ProcessDoubleReplacing(double** inputs, double** outputs, double** sideChain, int nFrames) override
  {
    mSideChainSample = IsSideChainChannelConnected(0) && nFrames > 0 ? sideChain[0][0] : 0.0;
    ProcessDoubleReplacing(inputs, outputs, nFrames);
  }
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    const int before = mProbe ? mProbe->load() : 0;
    ++mBlocks;
    mBlockFrames.push_back(nFrames);
    if (mThrowInProcess) throw std::runtime_error("effect failure");
    IPlugBase::ProcessDoubleReplacing(inputs, outputs, nFrames);
    if (mProbe)
    {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (mProbe->load() != before) mProbeMoved = true;
    }
  }
};

// The fake with an editor of the given size holding one CountingControl per parameter (control i + 1 bound to
// parameter i, 10 pixels high, stacked), so that control 0 is the background.
template <int W, int H>
class FakeRTASPlugWithEditor : public FakeRTASPlug
{
public:
  FakeRTASPlugWithEditor(IPlugInstanceInfo info, const IPlugResources* pResources)
    : FakeRTASPlug(info, pResources, "1-1+0 2-2+0", "effect", ID())
  {
    SpyGraphics* pGraphics = new SpyGraphics(this, W, H);
    pGraphics->AttachControl(new CountingControl(this, IRECT(0, 0, W, H), -1));
    for (int i = 0; i < NParams(); ++i)
      pGraphics->AttachControl(new CountingControl(this, IRECT(0, 10 * i, 10, 10 * i + 10), i));
    // A binding whose parameter does not exist.
    pGraphics->AttachControl(new CountingControl(this, IRECT(0, 40, 10, 50), 99));
    AttachGraphics(pGraphics);
  }
  static constexpr uint32_t ID() { return FourCharCode('q', 'k', 'f', 'e'); }
  SpyGraphics* Spy() { return static_cast<SpyGraphics*>(GetGUI()); }
  CountingControl* Control(int idx) { return static_cast<CountingControl*>(GetGUI()->GetControl(idx)); }
};

// The host side of the library: one group holding the types it inserts, every process made by its type's
// creator and initialised as the library does, its registry making the embedded views with `noUIView`.
// Processes must go before the host.
class RTASHost
{
public:
  explicit RTASHost(int sampleRate = 44100, CustomViewCreator noUIView = &IPlugNoUIView::Create)
  {
    mGroup.SetSampleRate(sampleRate);
    mGroup.RegisterViewType("NoUIView", noUIView);
  }

  // A process of the effect registered under id (its mono type with mono), made by the factory's creator, not
  // initialised. Null when there is no such factory.
  std::unique_ptr<IPlugNoUIProcessRTAS> Create(uint32_t id, bool mono = false)
  {
    IPlugFactory* pFactory = FindIPlugFactory(id);
    if (!pFactory) return nullptr;
    CEffectTypeRTAS* pType = new CEffectTypeRTAS(mono ? id + 1 : id, id, 0);
    pType->SetStemFormats(mono ? 0 : 1, mono ? 0 : 1, 0);
    pType->SetProcessCreator(mono ? pFactory->GetRTASCreatorMono() : pFactory->GetRTASCreator(), 0);
    mGroup.AddEffectType(pType);
    return std::unique_ptr<IPlugNoUIProcessRTAS>(dynamic_cast<IPlugNoUIProcessRTAS*>(pType->Create()));
  }

  // Created, initialised (controls, starting values, view) and asked for its view rectangle.
  std::unique_ptr<IPlugNoUIProcessRTAS> Insert(uint32_t id, bool mono = false)
  {
    std::unique_ptr<IPlugNoUIProcessRTAS> process = Create(id, mono);
    if (!process) return process;
    process->Initialize();
    Rect r{0, 0, 0, 0};
    process->GetViewRect(&r);
    return process;
  }

  CEffectGroup mGroup;
};

// A control's int32 for a normalised value, as the plug sends it.
inline int HostValue(double x)
{
  return (int)HostValueFromNormalized(x);
}
