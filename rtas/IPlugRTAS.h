// The RTAS host interface of a plug, the counterpart of IPlugVST: the plug's host-side operations go to its
// RTAS process (gestures and automation on host control index + 2, transport, host identity), and the process
// gets the entry points it needs: attaching itself, the connected channel counts, and one audio block.
#pragma once

#include "plug/IPlugBase.h"
#include "plug/IPlugFactory.h"

#include <vector>

class IPlugNoUIProcessRTAS;

class IPlugRTAS : public IPlugBase
{
public:
  // The IPlugBase arguments after an instance info, which is ignored (the process passes -1): the same list as
  // IPlugVST. Host thread (instance creation); may throw.
  IPlugRTAS(IPlugInstanceInfo instanceInfo, const IPlugResources* pResources, int nParams,
            const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
            const char* mfrName, const char* webAddress, const char* emailAddress, int vendorVersion, int uniqueID,
            int mfrID, IPlugGUID guid, int latency, bool plugDoesMidi, bool plugDoesChunks, const char* plugType);
  // Empties the editor's queue of outside changes first. The thread deleting the process.
  ~IPlugRTAS() override;

  // Touch, set and release of host control paramIdx + 2, when there is a process holding it. Editor thread,
  // never under the plug mutex; they call into the library, which never waits for another thread.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfProgramChange() override {}

  // Transport from the process's MIDI node: 0 or false without one. The beat is the node's raw position. Any
  // thread.
  int GetSamplePos() override { return 0; }
  double GetTempo() override;
  double GetCurrentBeat() override;
  bool IsPlaying() override;
  // No time signature reaches the plug: both 0.
  void GetTimeSig(int* pNum, int* pDenom) override;

  // The host is identified once, as "Pro Tools" without a version. Any thread.
  int GetHost() override;
  void ResizeGraphics(int width, int height) override
  {
    (void)width;
    (void)height;
  }
  void HostSpecificInit() override {}
  // Host thread (instance creation); a null editor is ignored.
  void AttachGraphics(IGraphics* pGraphics) override;
  // The latency is not reported to this host, nor stored.
  void SetLatency(int samples) override { (void)samples; }
  // No MIDI out.
  bool SendMidiMsg(IMidiMsg* pMsg) override
  {
    (void)pMsg;
    return false;
  }
  bool SendMidiMsgs(WDL_TypedBuf<IMidiMsg>* pMsgs) override
  {
    (void)pMsgs;
    return false;
  }

  bool DoesMidi() const { return mDoesMidi; }
  IPlugNoUIProcessRTAS* GetProcess() const { return mProcess; }
  int NConnectedInputs() const { return mConnectedInputs; }
  int NConnectedOutputs() const { return mConnectedOutputs; }
  int NConnectedSideChainInputs() const { return mConnectedSideChainInputs; }

  // The process that owns the plug: the effect's presets are pruned and the plug takes the process's block
  // size under the plug mutex. Host thread.
  void SetProcess(IPlugNoUIProcessRTAS* pProcess);
  // The first k channels of a kind become connected and the rest not. Host or audio thread; callers running
  // while audio may run hold the plug mutex.
  void SetConnectedInputs(int k);
  void SetConnectedOutputs(int k);
  void SetConnectedSideChainInputs(int k);

  // One audio block under the plug mutex, in pieces of at most the block size, the channel pointers offset for
  // each piece. The side chain is attached only while connected and given. Nothing happens for nFrames <= 0 or
  // a missing channel pointer. Audio thread; allocates nothing; exceptions from the effect pass on.
  void ProcessBlock(float** inputs, float** outputs, float** sideChainInputs, int nFrames);

private:
  IPlugNoUIProcessRTAS* mProcess = nullptr;
  int mConnectedInputs = 0, mConnectedOutputs = 0, mConnectedSideChainInputs = 0;
  bool mDoesMidi;
  // Offset channel pointers for the pieces of a block, sized at construction.
  std::vector<float*> mInSlices, mOutSlices, mSideChainSlices;
};
