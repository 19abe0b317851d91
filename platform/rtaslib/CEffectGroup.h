// The bundle's process group: maker and product, the group's value set, the view types the suite registered
// and the effect types it published. It owns the types, and holds what the host configures for every process
// made from them (sample rate, the DAE block-size answer).
#pragma once

#include "CCustomView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CEffectTypeRTAS;

class CEffectGroup
{
public:
  CEffectGroup();
  CEffectGroup(const CEffectGroup&) = delete;
  CEffectGroup& operator=(const CEffectGroup&) = delete;
  // Deletes the effect types. Host thread.
  virtual ~CEffectGroup();

  // Called once by the bundle entry right after the group is made; the base marks the group initialised.
  // Host thread; may throw.
  virtual void Initialize();
  // Host side: asks the suite for its effect types once (later calls do nothing). Host thread; may throw.
  virtual void BuildEffectTypes();
  // The suite's hook behind BuildEffectTypes. Host thread.
  virtual void AddEffectTypes() {}

  // Host thread, while the group is built.
  void SetMaker(const char* name, uint32_t code);
  void SetProduct(const char* name, uint32_t code);
  void AddGroupValue(int value);
  void RegisterViewType(const char* name, CustomViewCreator creator);
  // Takes ownership (also when it throws) and records itself in the type.
  void AddEffectType(CEffectTypeRTAS* pType);

  // The creator registered under the name, or null. Any thread.
  CustomViewCreator FindViewType(const char* name) const;

  bool IsInitialized() const { return mInitialized; }
  const char* MakerName() const { return mMakerName.c_str(); }
  uint32_t MakerCode() const { return mMakerCode; }
  const char* ProductName() const { return mProductName.c_str(); }
  uint32_t ProductCode() const { return mProductCode; }
  const std::vector<int>& GroupValues() const { return mGroupValues; }
  int NumViewTypes() const { return (int)mViewTypes.size(); }
  const char* ViewTypeName(int idx) const { return mViewTypes[(size_t)idx].first.c_str(); }
  int NumEffectTypes() const { return (int)mTypes.size(); }
  CEffectTypeRTAS* GetEffectType(int idx) const
  {
    return idx >= 0 && idx < NumEffectTypes() ? mTypes[(size_t)idx].get() : nullptr;
  }

  // Host side: what every process made afterwards reports. Host thread, before the inserts.
  void SetSampleRate(int rate) { mSampleRate = rate; }
  int SampleRate() const { return mSampleRate; }
  // The DAE's block-size answer; unavailable until set.
  void SetDAEBlockSize(bool available, int blockSize)
  {
    mBlockSizeAvailable = available;
    mBlockSize = blockSize;
  }
  bool DAEBlockSizeAvailable() const { return mBlockSizeAvailable; }
  int DAEBlockSize() const { return mBlockSize; }

private:
  bool mInitialized = false, mTypesBuilt = false;
  std::string mMakerName, mProductName;
  uint32_t mMakerCode = 0, mProductCode = 0;
  std::vector<int> mGroupValues;
  std::vector<std::pair<std::string, CustomViewCreator>> mViewTypes;
  std::vector<std::unique_ptr<CEffectTypeRTAS>> mTypes;
  int mSampleRate = 44100;
  bool mBlockSizeAvailable = false;
  int mBlockSize = 0;
};
