/*
 * Manages one insert's controls. Host values enter through SetHostControlValue, are either stored
 * at once or queued until FlushDeferredControls, and every store runs StoreControlValue before
 * OnHostControlChange. Gestures are appended under their own mutex and then passed to an optional
 * reaction. The control-state chunk writes every control's ID and value, restores them by ID and
 * then delivers all controls again. Initialize runs the set-up hook first, so the controls it adds
 * are delivered before the view is made.
 */
#include "CProcess.h"

#include "CDAEError.h"
#include "CEffectGroup.h"
#include "CEffectTypeRTAS.h"

#include <cstring>
#include <memory>

namespace
{
// The control-state chunk's data: int32 count, then count pairs of (uint32 ID, int32 value).
constexpr int kCountSize = 4, kEntrySize = 8;
} // namespace

// The type and group come from the thread's creating type, so a process built outside
// CEffectTypeRTAS::Create has neither and falls back to stereo at 44100.
CProcess::CProcess()
  : mType(CEffectTypeRTAS::CreatingType()), mGroup(mType ? mType->Group() : nullptr),
    mNumInputs(mType ? CEffectTypeRTAS::ChannelsOfFormat(mType->InputFormat()) : 2),
    mNumOutputs(mType ? CEffectTypeRTAS::ChannelsOfFormat(mType->OutputFormat()) : 2),
    mSampleRate(mGroup ? mGroup->SampleRate() : 44100)
{
}

CProcess::~CProcess() {}

// Controls exist only after EffectInit, and the view is asked for once their values have been
// delivered.
int CProcess::Initialize()
{
  EffectInit();
  DeliverAllControls();
  mView.reset(CreateEditorView());
  return kRTASNoErr;
}

int CProcess::AddControl(CPluginControl* pControl)
{
  // The control is wrapped first so it is deleted even if push_back throws; a null control answers
  // 0, which is never a valid index.
  std::unique_ptr<CPluginControl> owned(pControl);
  if (!owned) return 0;
  mControls.push_back(std::move(owned));
  return NumControls();
}

void CProcess::StoreControlValue(int index, int32_t value)
{
  CPluginControl* pControl = GetControl(index);
  if (!pControl) return;
  pControl->SetValue(value);
  // With the default bypass index 0 nothing matches here, because indices start at 1.
  if (index == mBypassIndex) mBypassed.store(value > 0);
}

void CProcess::DeliverAllControls()
{
  // Each value is stored back as itself, which refreshes the bypass state before the hook sees the
  // control.
  for (int i = 1; i <= NumControls(); ++i)
  {
    StoreControlValue(i, GetControl(i)->GetValue());
    OnHostControlChange(i);
  }
}

void CProcess::Record(GestureRecord::EKind kind, int index, int32_t value)
{
  {
    // The lock covers only the append, so the reaction can call back into the process, such as
    // GestureRecords, without deadlocking.
    std::lock_guard<std::mutex> lock(mRecordMutex);
    mRecords.push_back({kind, index, value});
  }
  if (mGestureReaction) mGestureReaction({kind, index, value});
}

std::vector<CProcess::GestureRecord> CProcess::GestureRecords() const
{
  std::lock_guard<std::mutex> lock(mRecordMutex);
  // Answers a copy taken under the lock, so the caller can read it while gestures keep arriving.
  return mRecords;
}

int CProcess::SetHostControlValue(int index, int value)
{
  // An unknown index is neither recorded nor queued.
  if (!HasControl(index)) return kRTASNoControlErr;
  // The set is recorded before it is applied or queued, in both modes.
  Record(GestureRecord::kSet, index, value);
  // The mode is read once per call; switching to immediate mode leaves values already queued until
  // the next flush.
  if (mControlMode.load() == kDefer)
  {
    std::lock_guard<std::mutex> lock(mQueueMutex);
    mQueue.emplace_back(index, value);
    return kRTASNoErr;
  }
  StoreControlValue(index, value);
  OnHostControlChange(index);
  return kRTASNoErr;
}

int CProcess::FlushDeferredControls()
{
  int applied = 0;
  // One entry is taken at a time under the lock, so values queued during the flush are applied in
  // this same call.
  for (;;)
  {
    std::pair<int, int32_t> next;
    {
      std::lock_guard<std::mutex> lock(mQueueMutex);
      if (mQueue.empty()) break;
      next = mQueue.front();
      mQueue.pop_front();
    }
    // The hook may take the plug mutex, which a thread queueing a value can hold: never under the queue's lock.
    StoreControlValue(next.first, next.second);
    OnHostControlChange(next.first);
    ++applied;
  }
  return applied;
}

int CProcess::GetHostControlValue(int index, int* value)
{
  // A null output pointer answers the same error as an unknown index.
  CPluginControl* pControl = GetControl(index);
  if (!pControl || !value) return kRTASNoControlErr;
  *value = pControl->GetValue();
  return kRTASNoErr;
}

int CProcess::GetHostControlDefault(int index, int* value)
{
  CPluginControl* pControl = GetControl(index);
  if (!pControl || !value) return kRTASNoControlErr;
  *value = pControl->GetDefaultValue();
  return kRTASNoErr;
}

int CProcess::TouchHostControl(int index)
{
  if (!HasControl(index)) return kRTASNoControlErr;
  Record(GestureRecord::kTouch, index, 0);
  return kRTASNoErr;
}

int CProcess::ReleaseHostControl(int index)
{
  if (!HasControl(index)) return kRTASNoControlErr;
  Record(GestureRecord::kRelease, index, 0);
  return kRTASNoErr;
}

int CProcess::IsControlAutomatable(int index, short* automatable)
{
  CPluginControl* pControl = GetControl(index);
  // A missing control reports not automatable, yet the call still answers success.
  if (automatable) *automatable = pControl && pControl->IsAutomatable() ? 1 : 0;
  return kRTASNoErr;
}

int CProcess::GetStateChunkSize(uint32_t chunkID, int* size)
{
  if (chunkID != kControlStateChunkID) return kRTASUnknownChunkErr;
  if (!size) return kRTASBadChunkErr;
  *size = SFicPlugInChunk::kHeaderSize + kCountSize + kEntrySize * NumControls();
  return kRTASNoErr;
}

int CProcess::GetStateChunk(uint32_t chunkID, SFicPlugInChunk* chunk)
{
  if (chunkID != kControlStateChunkID) return kRTASUnknownChunkErr;
  if (!chunk) return kRTASBadChunkErr;
  int size = 0;
  // Reusing the size query keeps fSize equal to what the host was told to allocate.
  GetStateChunkSize(chunkID, &size);
  chunk->fSize = size;
  uint8_t* p = chunk->data;
  const int32_t count = NumControls();
  // The count, the IDs and the values are all written in native byte order.
  memcpy(p, &count, kCountSize);
  p += kCountSize;
  for (int i = 1; i <= count; ++i)
  {
    const uint32_t id = GetControl(i)->GetID();
    const int32_t value = GetControl(i)->GetValue();
    memcpy(p, &id, 4);
    memcpy(p + 4, &value, 4);
    p += kEntrySize;
  }
  return kRTASNoErr;
}

int CProcess::SetStateChunk(uint32_t chunkID, SFicPlugInChunk* chunk)
{
  if (chunkID != kControlStateChunkID) return kRTASUnknownChunkErr;
  // A record shorter than header plus count is malformed.
  if (!chunk || chunk->fSize < SFicPlugInChunk::kHeaderSize + kCountSize) return kRTASBadChunkErr;
  int32_t count = 0;
  // memcpy reads the count without assuming the data is aligned for int32.
  memcpy(&count, chunk->data, kCountSize);
  // available is the byte count after header and count; the multiplication in long long cannot
  // overflow for any int32 count. A negative count, or one needing more bytes than available,
  // rejects the chunk before any value is stored, so fSize = kHeaderSize + 4 + 16 allows a count
  // up to 2.
  const long long available = (long long)chunk->fSize - SFicPlugInChunk::kHeaderSize - kCountSize;
  if (count < 0 || (long long)count * kEntrySize > available) return kRTASBadChunkErr;
  const uint8_t* p = chunk->data + kCountSize;
  for (int32_t e = 0; e < count; ++e, p += kEntrySize)
  {
    uint32_t id = 0;
    int32_t value = 0;
    memcpy(&id, p, 4);
    memcpy(&value, p + 4, 4);
    // Every control with the entry's ID receives its value, and an ID that no control has is
    // skipped. Among duplicate entries the last one wins.
    for (int i = 1; i <= NumControls(); ++i)
      if (GetControl(i)->GetID() == id)
      {
        StoreControlValue(i, value);
        OnHostControlChange(i);
      }
  }
  // As the control-update path does after a restore: every control once more, in index order.
  DeliverAllControls();
  return kRTASNoErr;
}

void CProcess::DeclareChunk(uint32_t chunkID, const char* name, int extra)
{
  mDeclaredChunks.push_back({chunkID, name ? name : "", extra});
}

short CProcess::UseResourceFile()
{
  // Answers the previously current file for RestoreResourceFile; the two counters let a host check
  // that switches and restores pair up.
  const short previous = mResourceFile;
  mResourceFile = kBundleResourceFile;
  ++mResourceSwitches;
  return previous;
}

void CProcess::RestoreResourceFile(short file)
{
  mResourceFile = file;
  ++mResourceRestores;
}

int CProcess::RegisterMidiNodeClient(int n, MidiNodeInterface** pInterface)
{
  if (!pInterface) return kRTASMidiNodeErr;
  // Only slots 0..31 can fail by mask; any other slot always passes.
  if (n >= 0 && n < 32 && (mMidiFailMask >> n) & 1u) return kRTASMidiNodeErr;
  // Only successful registrations are recorded, in order and with duplicates.
  mMidiRegistrations.push_back(n);
  // A single node is made on first need and handed to every later registration.
  if (mMidiGivesInterface && !mMidiNode) mMidiNode.reset(new CMidiNode);
  *pInterface = mMidiGivesInterface ? mMidiNode.get() : nullptr;
  return kRTASNoErr;
}

void CProcess::UnregisterMidiNodeClient(MidiNodeInterface* pInterface)
{
  (void)pInterface;
  // This only counts the call; the node stays alive until the process is destroyed.
  ++mMidiUnregistrations;
}
