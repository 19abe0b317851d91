// The library's RTAS effect process: the render callback the suite implements, the bypass state the master
// bypass control sets, the side-chain channel, the DAE's block-size answer and the meter query.
#pragma once

#include "CEffectProcess.h"

class CEffectProcessRTAS : virtual public CEffectProcess
{
public:
  // SideChainInputChannel's answer while no side chain is connected.
  static constexpr int kNoSideChain = -42;

  CEffectProcessRTAS() = default;

  CEffectProcessRTAS* AsRTASProcess() override { return this; }

  // One block of the host's audio: NumInputs() input and NumOutputs() output channels of nFrames samples.
  // Audio thread; must not allocate or block beyond the plug mutex.
  virtual void RenderBlock(float** inputs, float** outputs, int nFrames) = 0;
  // Levels and clip flags of the outputs, one per output channel. Main thread.
  virtual void GetOutputMeters(int* levels, char* clips)
  {
    (void)levels;
    (void)clips;
  }

  // Whether the master bypass control last received a value above 0. Any thread.
  bool IsBypassed() const { return mBypassed.load(); }
  // The index into the inputs of the side-chain input, or kNoSideChain.
  int SideChainInputChannel() const { return SideChainInUse() ? SideChainChannel() : kNoSideChain; }
  // The DAE's block size as the group answers it; *available false when the DAE gives none.
  int GetBlockSizeQuery(bool* available) const;
};
