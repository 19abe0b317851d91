// Recording stand-ins for the plug tests: a plug whose host side answers nothing and whose effect is the
// base pass-through, an editor and a resources object that note their deletion. Header-only.
#pragma once

#include "HeadlessGraphics.h"
#include "editor/IControl.h"
#include "plug/FourCharCode.h"
#include "plug/IPlugBase.h"
#include "plug/IPlugResources.h"

#include <string>
#include <thread>
#include <vector>

typedef std::vector<std::string> CallLog;

// Whether a thread other than the caller could take the plug mutex now, as the audio thread would.
inline bool PlugMutexFreeElsewhere(IPlugBase* pPlug)
{
  bool free = false;
  std::thread([&] {
    free = pPlug->TryEnterMutex();
    if (free) pPlug->LeaveMutex();
  }).join();
  return free;
}

class FakePlug : public IPlugBase
{
public:
  explicit FakePlug(const char* channelIO = "1-1+0 2-2+0", int nParams = 3, int nPresets = 1,
                    const IPlugResources* pResources = nullptr, const char* category = "effect",
                    uint32_t uniqueID = FourCharCode('q', 'k', 't', 'p'))
    : IPlugBase(pResources, nParams, channelIO, nPresets, "Fake Effect", "Fake Product", "Fake Maker",
                "https://example.invalid", "fake@example.invalid", 0x0107, (int)uniqueID, 0x5156524D,
                IPlugGUID{{1, 2, 3, 4}}, 0, false, true, category)
  {
  }

  // What the effect saw of its last block, and what the plug told its effect and host.
  std::vector<std::vector<double>> mSeenInputs;
  std::vector<double*> mSeenInputPtrs, mSeenOutputPtrs;
  int mSampleRateHooks = 0, mBlockSizeHooks = 0;
  CallLog mLog;

  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    mSeenInputs.assign((size_t)NInChannels(), {});
    mSeenInputPtrs.assign(inputs, inputs + NInChannels());
    mSeenOutputPtrs.assign(outputs, outputs + NOutChannels());
    for (int c = 0; c < NInChannels(); ++c) mSeenInputs[(size_t)c].assign(inputs[c], inputs[c] + nFrames);
    IPlugBase::ProcessDoubleReplacing(inputs, outputs, nFrames);
  }
  void OnParamChange(int paramIdx) override
  {
    IPlugBase::OnParamChange(paramIdx);
    mLog.push_back("change " + std::to_string(paramIdx) + " " + ValueText(paramIdx));
  }
  void Reset() override { mLog.push_back("reset"); }
  void OnSampleRateChanged() override { ++mSampleRateHooks; }
  void OnBlockSizeChanged() override { ++mBlockSizeHooks; }

  void InformHostOfParamChange(int paramIdx, double normalizedValue) override
  {
    mLog.push_back("inform " + std::to_string(paramIdx) + " " + std::to_string(normalizedValue) + " " +
                   ValueText(paramIdx));
  }
  void BeginInformHostOfParamChange(int) override {}
  void EndInformHostOfParamChange(int) override {}
  void InformHostOfProgramChange() override {}
  int GetSamplePos() override { return 0; }
  double GetTempo() override { return 0.0; }
  double GetCurrentBeat() override { return 0.0; }
  bool IsPlaying() override { return false; }
  void GetTimeSig(int* pNum, int* pDenom) override { *pNum = *pDenom = 0; }
  void ResizeGraphics(int, int) override {}
  void HostSpecificInit() override {}
  bool SendMidiMsg(IMidiMsg*) override { return false; }
  bool SendMidiMsgs(WDL_TypedBuf<IMidiMsg>*) override { return false; }

  // The real value as the log shows it.
  std::string ValueText(int paramIdx) const { return std::to_string((double)GetParam(paramIdx)->mValue); }
};

class FakeGraphics : public HeadlessGraphics
{
public:
  FakeGraphics(IPlugBase* pPlug, CallLog* pLog) : HeadlessGraphics(pPlug, 100, 50), mLog(pLog) {}
  ~FakeGraphics() override
  {
    mLog->push_back(std::string("editor deleted, resources ") + (mPlug->GetResources() ? "alive" : "gone"));
  }
  void PrepDraw() override { mLog->push_back("prepdraw"); }

private:
  CallLog* mLog;
};

class FakeResources : public IPlugResources
{
public:
  explicit FakeResources(CallLog* pLog) : IPlugResources(nullptr, nullptr, nullptr), mLog(pLog) {}
  ~FakeResources() override { mLog->push_back("resources deleted"); }

private:
  CallLog* mLog;
};

// A control that notes every value the editor hands it for its parameter.
class PlugValueControl : public IControl
{
public:
  PlugValueControl(IPlugBase* pPlug, int paramIdx, CallLog* pLog)
    : IControl(pPlug, IRECT(0, 0, 10, 10), paramIdx), mLog(pLog)
  {
  }
  bool Draw(IGraphics*) override { return true; }
  void SetValueFromPlug(double value, int entry) override
  {
    mLog->push_back("control " + std::to_string(value));
    IControl::SetValueFromPlug(value, entry);
  }

private:
  CallLog* mLog;
};
