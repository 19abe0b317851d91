// The complete RTAS process of one insert: it makes its plug from the factory registry, renders the host's
// blocks through it (or copies them when bypassed), hands it MIDI, answers transport and meters, and keeps its
// own state chunk, which carries no data (the parameters travel as host control values).
#pragma once

#include "CEffectProcessRTAS.h"
#include "IPlugNoUIProcess.h"

#include <cstdint>

class IPlugNoUIProcessRTAS : public IPlugNoUIProcess, public CEffectProcessRTAS
{
public:
  // The own chunk's name and further value as declared to the library.
  static constexpr const char* kChunkName = "Halvenor";
  static constexpr int kChunkExtra = -152;
  // The block size when the DAE gives none.
  static constexpr int kFallbackBlockSize = 32;

  // The factory of id, else of id - 1 (a mono type's ID is its effect's + 1), makes the plug; without either,
  // or when the factory makes nothing or a plug of another host interface, the process has no plug. Host
  // thread; exceptions pass on.
  explicit IPlugNoUIProcessRTAS(uint32_t id);
  ~IPlugNoUIProcessRTAS() override;

  // MIDI, then a bypass copy without the plug mutex, or silence without a plug, or the block through the plug
  // under its mutex; subnormals are flushed throughout. Audio thread.
  void RenderBlock(float** inputs, float** outputs, int nFrames) override;
  // Every buffered event of the MIDI node reaches the plug under its mutex. Audio thread.
  void DeliverMidiEvents();
  // The own chunk (this process's unique ID): the 56-byte header and the plug's state, which is empty; without
  // a plug, an empty state. Other IDs go to the library. Host thread.
  int GetStateChunkSize(uint32_t chunkID, int* size) override;
  int GetStateChunk(uint32_t chunkID, SFicPlugInChunk* chunk) override;
  int SetStateChunk(uint32_t chunkID, SFicPlugInChunk* chunk) override;
  // Level 0 and no clip for every output. Main thread.
  void GetOutputMeters(int* levels, char* clips) override;
  // 1 for the master bypass, the parameter's flag for its control, 0 otherwise; answers 0. Any thread.
  int IsControlAutomatable(int index, short* automatable) override;

  // Transport from the MIDI node; 0 or false without one. Any thread.
  double GetTempo();
  bool IsTransportPlaying();
  double GetTransportPosition();

  uint32_t GetUniqueID() const { return mUniqueID; }
  int GetBlockSize() const { return mBlockSize; }

private:
  uint32_t mUniqueID;
  int mBlockSize;
  // The side-chain channel list handed to the plug: one pointer, set in the audio path, never allocated there.
  float* mSideChain[1] = {nullptr};
};
