// The library's effect process: a process with the effect-initialisation hook (where the suite builds its
// controls) and the side-chain hooks.
#pragma once

#include "CProcess.h"

#include <atomic>

class CEffectProcess : virtual public CProcess
{
public:
  CEffectProcess() = default;

  CEffectProcess* AsEffectProcess() override { return this; }

  // Builds the process's controls; runs once inside Initialize, after the stem formats are known. Host thread.
  virtual void SetupControls() {}
  // The host connected or disconnected the side-chain input. Host thread, while audio may run.
  virtual void ConnectSideChain() {}
  virtual void DisconnectSideChain() {}

  void SetSideChainInUse(bool inUse) { mSideChainInUse.store(inUse); }
  bool SideChainInUse() const { return mSideChainInUse.load(); }
  // Host side: the input channel that carries the side chain while it is connected.
  void SetSideChainChannel(int channel) { mSideChainChannel.store(channel); }
  int SideChainChannel() const { return mSideChainChannel.load(); }

protected:
  void EffectInit() override { SetupControls(); }

private:
  std::atomic<bool> mSideChainInUse{false};
  std::atomic<int> mSideChainChannel{0};
};
