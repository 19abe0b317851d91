// The library's process: one insert of an effect type. It owns the insert's host controls and their values,
// applies host changes to them (at once, or deferred to the host's automation), keeps the control-state chunk,
// switches the resource file, registers MIDI-node clients and owns the view it asked the suite for. The suite
// overrides the hooks; the host-side operations are virtual, or defined here over virtual ones, so that a host
// holding only the entry points can drive everything.
#pragma once

#include "CarbonTypes.h"
#include "CCustomView.h"
#include "CDAEError.h"
#include "CMidiNode.h"
#include "CPluginControl.h"
#include "SFicPlugInChunk.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CEffectGroup;
class CEffectProcess;
class CEffectProcessRTAS;
class CEffectTypeRTAS;

class CProcess
{
public:
  // The chunk in which the library keeps every control's value under the control's ID ("*ctl"). No effect's
  // unique ID has a '*'.
  static constexpr uint32_t kControlStateChunkID = 0x2A63746Cu;

  enum EControlMode
  {
    kApplyImmediately, // set-control-value stores and calls the hook before it returns
    kDefer             // set-control-value queues; FlushDeferredControls applies
  };

  // What the host heard of control gestures, in order.
  struct GestureRecord
  {
    enum EKind
    {
      kTouch,
      kSet,
      kRelease
    } kind;
    int index;
    int32_t value;
  };

  struct DeclaredChunk
  {
    uint32_t id;
    std::string name;
    int extra;
  };

  // Reaches the type (and through it the group) whose Create() is running on this thread, if any.
  CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;
  // Deletes the controls, the view made at Initialize and the MIDI node, after the suite's destructors.
  virtual ~CProcess();

  // ---- Host side ----
  // The effect-init hook, then every control's value delivered through OnHostControlChange, then the process's
  // view. Host thread; exceptions pass on.
  virtual int Initialize();
  virtual void SetSampleRate(int rate) { mSampleRate = rate; }
  virtual void SetControlMode(EControlMode mode) { mControlMode.store(mode); }
  // Applies the queued values in order, each stored and its hook called outside the queue's lock; answers how
  // many. Any thread.
  virtual int FlushDeferredControls();
  // The process as the library's RTAS or effect process, or null (no type information crosses the bundle).
  virtual CEffectProcessRTAS* AsRTASProcess() { return nullptr; }
  virtual CEffectProcess* AsEffectProcess() { return nullptr; }

  // ---- Controls ----
  // Takes ownership (also when it throws); answers the new control's index: 1, 2, 3 ... in order of adding.
  int AddControl(CPluginControl* pControl);
  void SetMasterBypassIndex(int index) { mBypassIndex = index; }
  int GetMasterBypassIndex() const { return mBypassIndex; }
  int NumControls() const { return (int)mControls.size(); }
  bool HasControl(int index) const { return index >= 1 && index <= NumControls(); }
  CPluginControl* GetControl(int index) const
  {
    return HasControl(index) ? mControls[(size_t)index - 1].get() : nullptr;
  }
  // Immediate mode: stores and calls OnHostControlChange on this thread. Defer mode: queues. Never waits for
  // another thread. Any thread.
  virtual int SetHostControlValue(int index, int value);
  virtual int GetHostControlValue(int index, int* value);
  virtual int GetHostControlDefault(int index, int* value);
  // The start and end of a gesture on the control, recorded. Main thread.
  virtual int TouchHostControl(int index);
  virtual int ReleaseHostControl(int index);
  std::vector<GestureRecord> GestureRecords() const;
  // Runs after each gesture record, on the thread that made it and outside the record's lock, as a host that
  // acts on what it hears (closing the editor, say) does. Set it while no gesture can arrive; null removes it.
  void SetGestureReaction(std::function<void(const GestureRecord&)> reaction) { mGestureReaction = std::move(reaction); }

  // ---- Hooks the suite overrides ----
  // A new value was stored in the control. Whatever thread stored it.
  virtual void OnHostControlChange(int index) { (void)index; }
  // The control under a point of the view. Main thread.
  virtual int GetControlIndexAtPoint(Point point, int* index)
  {
    (void)point;
    (void)index;
    return 0;
  }
  // The base answers the control's own flag (0 for no control). Any thread.
  virtual int IsControlAutomatable(int index, short* automatable);
  // The process's view (the caller owns it), its rectangle, the host window's port (null: closed), idle time
  // and the two display requests. Main thread.
  virtual CCustomView* CreateEditorView() { return nullptr; }
  virtual void GetViewRect(Rect* r) { (void)r; }
  virtual void SetEditorPort(GrafPtr port) { mPort = port; }
  virtual void Idle() { ++mIdleCount; }
  virtual int ShowControlValue(int index, int value)
  {
    (void)index;
    (void)value;
    return 0;
  }
  virtual int SetControlIndication(int index, bool on, int value)
  {
    (void)index;
    (void)on;
    (void)value;
    return 0;
  }

  // ---- Chunks ----
  // The base handles the control-state chunk and answers kRTASUnknownChunkErr for anything else. The host
  // allocates the size the size query answered; a set reads no further than the record's own size says.
  // Host thread.
  virtual int GetStateChunkSize(uint32_t chunkID, int* size);
  virtual int GetStateChunk(uint32_t chunkID, SFicPlugInChunk* chunk);
  virtual int SetStateChunk(uint32_t chunkID, SFicPlugInChunk* chunk);
  // Host side: a chunk restored as a host reads it back from a session, the saved record and its length. The
  // process is handed only a record that holds its header and no less than its size field claims (a field
  // below the header's size is the process's to treat); anything else answers kRTASBadChunkErr unseen. Host
  // thread; allocates a copy of the record, never blocks. Not virtual, as the library's process base offers the
  // suite no such entry to override; defined here, it reaches the suite's SetStateChunk from a host holding only
  // the entry points.
  int RestoreStateChunk(uint32_t chunkID, const void* record, size_t length)
  {
    if (!record || length < (size_t)SFicPlugInChunk::kHeaderSize) return kRTASBadChunkErr;
    int32_t size = 0;
    memcpy(&size, record, sizeof size);
    // The suite cannot see the record's length: a size field claiming more would send it reading past the end.
    if (size > 0 && (size_t)size > length) return kRTASBadChunkErr;
    // A copy of exactly the record's length, aligned as a chunk, as the host's own buffer would be.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length]);
    memcpy(copy.get(), record, length);
    return SetStateChunk(chunkID, reinterpret_cast<SFicPlugInChunk*>(copy.get()));
  }
  void DeclareChunk(uint32_t chunkID, const char* name, int extra);
  const std::vector<DeclaredChunk>& DeclaredChunks() const { return mDeclaredChunks; }

  // ---- Everything else ----
  // Makes the bundle's resource file current; answers the one that was. Main thread.
  virtual short UseResourceFile();
  virtual void RestoreResourceFile(short file);
  short CurrentResourceFile() const { return mResourceFile; }
  int ResourceSwitches() const { return mResourceSwitches; }
  int ResourceRestores() const { return mResourceRestores; }
  static constexpr short kHostResourceFile = 1, kBundleResourceFile = 2;

  // Channels of the type's stem formats (stereo without a type). Any thread.
  int NumInputs() const { return mNumInputs; }
  int NumOutputs() const { return mNumOutputs; }
  int SampleRate() const { return mSampleRate; }
  CEffectTypeRTAS* GetType() const { return mType; }
  CEffectGroup* GetGroup() const { return mGroup; }
  GrafPtr EditorPort() const { return mPort; }
  int IdleCount() const { return mIdleCount; }
  // The view Initialize made.
  CCustomView* View() const { return mView.get(); }

  // Registers the process as a MIDI-node client (n is the host's slot); answers 0 and sets *pInterface (to
  // null when the host gives none) on success. Host thread.
  int RegisterMidiNodeClient(int n, MidiNodeInterface** pInterface);
  // Null allowed. Host thread.
  void UnregisterMidiNodeClient(MidiNodeInterface* pInterface);
  // Host side: registrations for n with bit n of failMask set fail; a success gives an interface or not.
  void SetMidiNodeRegistration(uint32_t failMask, bool givesInterface)
  {
    mMidiFailMask = failMask;
    mMidiGivesInterface = givesInterface;
  }
  CMidiNode* MidiNode() const { return mMidiNode.get(); }
  const std::vector<int>& MidiRegistrations() const { return mMidiRegistrations; }
  int MidiUnregistrations() const { return mMidiUnregistrations; }

  // Host side: makes the next child views of this process's views throw.
  void SetFailChildViews(bool fail) { mFailChildViews = fail; }
  bool FailsChildViews() const { return mFailChildViews; }

protected:
  // The library's effect initialisation; CEffectProcess runs its set-up hook here.
  virtual void EffectInit() {}
  // Stores a value; the master bypass also sets the bypass state (on for any value above 0).
  void StoreControlValue(int index, int32_t value);
  // Every control's current value through OnHostControlChange, in index order.
  void DeliverAllControls();
  void Record(GestureRecord::EKind kind, int index, int32_t value);

  std::atomic<bool> mBypassed{false};

private:
  CEffectTypeRTAS* mType;
  CEffectGroup* mGroup;
  int mNumInputs, mNumOutputs;
  int mSampleRate;
  std::vector<std::unique_ptr<CPluginControl>> mControls;
  int mBypassIndex = 0;
  std::atomic<int> mControlMode{kApplyImmediately};
  std::mutex mQueueMutex;
  std::deque<std::pair<int, int32_t>> mQueue;
  mutable std::mutex mRecordMutex;
  std::vector<GestureRecord> mRecords;
  std::function<void(const GestureRecord&)> mGestureReaction;
  std::vector<DeclaredChunk> mDeclaredChunks;
  short mResourceFile = kHostResourceFile;
  int mResourceSwitches = 0, mResourceRestores = 0;
  GrafPtr mPort = nullptr;
  int mIdleCount = 0;
  std::unique_ptr<CCustomView> mView;
  uint32_t mMidiFailMask = 0;
  bool mMidiGivesInterface = true;
  std::unique_ptr<CMidiNode> mMidiNode;
  std::vector<int> mMidiRegistrations;
  int mMidiUnregistrations = 0;
  bool mFailChildViews = false;
};
