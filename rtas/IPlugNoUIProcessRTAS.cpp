/*
 * Makes and drives the plug of one RTAS insert. The constructor finds the factory by ID, or ID - 1
 * for mono types, and keeps the plug only as an IPlugRTAS. It then hands itself to the plug, which
 * takes the block size settled here. RenderBlock delivers MIDI, then copies, silences or runs the
 * block through ProcessBlock. The chunk calls put the plug's serialised state after a fixed-size
 * header, and transport queries read the MIDI node that SetupControls may register.
 */
#include "IPlugNoUIProcessRTAS.h"

#include "IPlugRTAS.h"
#include "vst/ScopedFlushToZero.h"
#include "plug/ByteChunk.h"
#include "plug/IPlugFactory.h"

#include "CDAEError.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr int kHeaderSize = SFicPlugInChunk::kHeaderSize;
} // namespace

IPlugNoUIProcessRTAS::IPlugNoUIProcessRTAS(uint32_t id) : mUniqueID(id)
{
  bool available = false;
  const int blockSize = GetBlockSizeQuery(&available);
  // A block size that is unavailable or not positive falls back to kFallbackBlockSize.
  mBlockSize = available && blockSize > 0 ? blockSize : kFallbackBlockSize;

  IPlugFactory* pFactory = FindIPlugFactory(id);
  if (!pFactory) pFactory = FindIPlugFactory(id - 1);
  if (!pFactory) return;
  IPlugInstanceInfo info;
  info.mHostCallback = -1;
  // Held in a unique_ptr so an instance that is not an IPlugRTAS is deleted on return.
  std::unique_ptr<IPlugBase> plug(pFactory->Create(info));
  mPlug = dynamic_cast<IPlugRTAS*>(plug.get());
  if (!mPlug) return;
  // From here the process owns the plug; the base destructor deletes it.
  plug.release();
  if (mPlug->DoesStateChunks()) DeclareChunk(id, kChunkName, kChunkExtra);
  mPlug->SetConnectedInputs(NumInputs());
  mPlug->SetConnectedOutputs(NumOutputs());
  // SetProcess reads GetBlockSize, so mBlockSize must already be set above.
  mPlug->SetProcess(this);
}

IPlugNoUIProcessRTAS::~IPlugNoUIProcessRTAS() {}

void IPlugNoUIProcessRTAS::RenderBlock(float** inputs, float** outputs, int nFrames)
{
  if (nFrames <= 0) return;
  // The flush-to-zero scope covers MIDI delivery as well as rendering.
  ScopedFlushToZero ftz;
  DeliverMidiEvents();
  const int nIn = NumInputs(), nOut = NumOutputs();
  if (IsBypassed())
  {
    // The host may hand the same buffers in and out.
    for (int c = 0; c < std::min({nIn, nOut, 2}); ++c)
      if (inputs && outputs && inputs[c] && outputs[c] && inputs[c] != outputs[c])
        memmove(outputs[c], inputs[c], sizeof(float) * (size_t)nFrames);
    return;
  }
  if (!mPlug)
  {
    // Without a plug every output channel is zeroed for the whole block.
    for (int c = 0; c < nOut; ++c)
      if (outputs && outputs[c]) memset(outputs[c], 0, sizeof(float) * (size_t)nFrames);
    return;
  }
  // The plug converts the side chain into its own buffers, so the host's channel is handed on as it is.
  const int sc = SideChainInputChannel();
  float** sideChain = nullptr;
  // The side chain is passed only when its channel index lies within the inputs and has a buffer.
  if (sc != kNoSideChain && sc >= 0 && sc < nIn && inputs && inputs[sc])
  {
    mSideChain[0] = inputs[sc];
    sideChain = mSideChain;
  }
  IPlugBase::IMutexLock lock(mPlug);
  // Channel counts are refreshed every block under the lock, so ProcessBlock slices only the
  // channels the host currently connects.
  mPlug->SetConnectedInputs(nIn);
  mPlug->SetConnectedOutputs(nOut);
  mPlug->ProcessBlock(inputs, outputs, sideChain, nFrames);
}

void IPlugNoUIProcessRTAS::DeliverMidiEvents()
{
  if (!mMidiNode || !mPlug) return;
  const MidiNodeBufferList* pList = mMidiNode->BufferList();
  if (!pList || !pList->buffers) return;
  // One lock covers the whole event list, so a block never starts between events.
  IPlugBase::IMutexLock lock(mPlug);
  for (uint32_t b = 0; b < pList->count; ++b)
  {
    const MidiNodeBuffer* pBuffer = pList->buffers[b];
    if (!pBuffer || !pBuffer->events) continue;
    for (uint32_t e = 0; e < pBuffer->count; ++e)
    {
      const uint8_t* bytes = pBuffer->events[e].bytes;
      // Every event is given offset 0, so all of them land at the start of the block.
      IMidiMsg msg(0, bytes[8], bytes[9], bytes[10]);
      mPlug->ProcessMidiMsg(&msg);
    }
  }
}

int IPlugNoUIProcessRTAS::GetStateChunkSize(uint32_t chunkID, int* size)
{
  if (chunkID != mUniqueID) return CProcess::GetStateChunkSize(chunkID, size);
  if (!size) return 0;
  *size = kHeaderSize;
  if (!mPlug) return 0;
  ByteChunk state;
  // If serialisation fails the size stays header-only; otherwise, for example, 100 state bytes
  // give kHeaderSize + 100.
  if (mPlug->SerializeState(&state, false)) *size = kHeaderSize + state.Size();
  return 0;
}

int IPlugNoUIProcessRTAS::GetStateChunk(uint32_t chunkID, SFicPlugInChunk* chunk)
{
  if (chunkID != mUniqueID) return CProcess::GetStateChunk(chunkID, chunk);
  if (!chunk) return 0;
  if (!mPlug)
  {
    chunk->fSize = kHeaderSize;
    return 0;
  }
  ByteChunk state;
  // A failing serialisation answers 1 and leaves the chunk untouched.
  if (!mPlug->SerializeState(&state, false)) return 1;
  chunk->fSize = kHeaderSize + state.Size();
  if (state.Size() > 0) memcpy(chunk->data, state.GetBytes(), (size_t)state.Size());
  return 0;
}

int IPlugNoUIProcessRTAS::SetStateChunk(uint32_t chunkID, SFicPlugInChunk* chunk)
{
  if (chunkID != mUniqueID) return CProcess::SetStateChunk(chunkID, chunk);
  // A size below the header's is a damaged record: it reads as an empty state.
  if (!chunk || !mPlug || chunk->fSize <= kHeaderSize) return 0;
  ByteChunk state;
  // A negative PutBytes result drops the restore silently.
  if (state.PutBytes(chunk->data, chunk->fSize - kHeaderSize) < 0) return 0;
  // The state is read from position 0.
  mPlug->UnserializeState(&state, 0, false);
  return 0;
}

void IPlugNoUIProcessRTAS::GetOutputMeters(int* levels, char* clips)
{
  for (int c = 0; c < NumOutputs(); ++c)
  {
    if (levels) levels[c] = 0;
    if (clips) clips[c] = 0;
  }
}

int IPlugNoUIProcessRTAS::IsControlAutomatable(int index, short* automatable)
{
  if (!automatable) return 0;
  *automatable = 0;
  if (!mPlug) return 0;
  // Index 1 is the master bypass; index 2 and up maps to parameter index - 2, so index 5 is
  // parameter 3.
  if (index == 1)
    *automatable = 1;
  else if (IParam* pParam = index >= 2 ? mPlug->GetParam(index - 2) : nullptr)
    *automatable = pParam->mAutomatable ? 1 : 0;
  return 0;
}

double IPlugNoUIProcessRTAS::GetTempo()
{
  return mMidiNode ? mMidiNode->Tempo() : 0.0;
}

bool IPlugNoUIProcessRTAS::IsTransportPlaying()
{
  return mMidiNode && mMidiNode->IsPlaying() != 0;
}

double IPlugNoUIProcessRTAS::GetTransportPosition()
{
  return mMidiNode ? (double)mMidiNode->Position() : 0.0;
}
