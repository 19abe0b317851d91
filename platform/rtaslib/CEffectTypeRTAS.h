// One effect type the host can insert: its IDs, category, names, values, channel (stem) formats and the
// creator of its processes. The group owns it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CEffectGroup;
class CProcess;

class CEffectTypeRTAS
{
public:
  typedef CProcess* (*ProcessCreator)();

  CEffectTypeRTAS(uint32_t typeID, uint32_t productID, int category);
  CEffectTypeRTAS(const CEffectTypeRTAS&) = delete;
  CEffectTypeRTAS& operator=(const CEffectTypeRTAS&) = delete;
  virtual ~CEffectTypeRTAS();

  // Host thread, while the suite publishes the type.
  void SetNames(const char* names) { mNames = names ? names : ""; }
  void SetStyle(int style) { mStyle = style; }
  void AddTypeValue(int value) { mTypeValues.push_back(value); }
  // Format 0 is one channel, 1 two channels.
  void SetStemFormats(int input, int output, int third)
  {
    mInputFormat = input;
    mOutputFormat = output;
    mThirdFormat = third;
  }
  void SetProcessCreator(ProcessCreator creator, int flags)
  {
    mCreator = creator;
    mCreatorFlags = flags;
  }

  // Host side: a new process of this type (owned by the caller), or null without a creator. While the creator
  // runs, the process being built reaches this type through CreatingType(). Host thread; exceptions pass on.
  virtual CProcess* Create();
  // The type whose Create() is running on this thread, or null.
  static CEffectTypeRTAS* CreatingType();

  uint32_t TypeID() const { return mTypeID; }
  uint32_t ProductID() const { return mProductID; }
  int Category() const { return mCategory; }
  const char* Names() const { return mNames.c_str(); }
  int Style() const { return mStyle; }
  const std::vector<int>& TypeValues() const { return mTypeValues; }
  int InputFormat() const { return mInputFormat; }
  int OutputFormat() const { return mOutputFormat; }
  int ThirdFormat() const { return mThirdFormat; }
  ProcessCreator Creator() const { return mCreator; }
  int CreatorFlags() const { return mCreatorFlags; }
  CEffectGroup* Group() const { return mGroup; }
  // Set by the group that takes the type.
  void SetGroup(CEffectGroup* pGroup) { mGroup = pGroup; }

  // Channels of a stem format: 0 is mono, 1 stereo.
  static int ChannelsOfFormat(int format) { return format == 0 ? 1 : 2; }

private:
  uint32_t mTypeID, mProductID;
  int mCategory;
  std::string mNames;
  int mStyle = 0;
  std::vector<int> mTypeValues;
  int mInputFormat = 1, mOutputFormat = 1, mThirdFormat = 0;
  ProcessCreator mCreator = nullptr;
  int mCreatorFlags = 0;
  CEffectGroup* mGroup = nullptr;
};
