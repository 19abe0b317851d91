// The base of every plug instance: identity, legal channel layouts, channel records and audio buffers,
// parameters and presets, state chunks, the editor and resources it owns, the host's identity, and the
// instance's recursive lock. Host interfaces and effects specialise it through its virtual operations.
#pragma once

#include "ByteChunk.h"
#include "IMidiMsg.h"
#include "IParam.h"
#include "IPreset.h"
#include "WDL_Mutex.h"
#include "WDL_PtrList.h"
#include "WDL_TypedBuf.h"

#include <cstdint>
#include <memory>

class IGraphics;
class IPlugResources;
struct IRECT;
struct IMouseMod;

// Four 32-bit words that identify an effect; stored for the host interfaces, not read by the framework.
struct IPlugGUID
{
  uint32_t mWords[4];
};

// Version words hold the major number in the second-lowest byte and the minor in the lowest (0x0107 is 1.7).
void GetVersionParts(int version, int* pVer, int* pMaj, int* pMin);
// major * 1000 + minor * 100 (0x0107 gives 1700).
int GetDecimalVersion(int version);
// "%d.%d" with major and minor, at most size bytes with the terminator.
void GetVersionStr(int version, char* str, int size);

class IPlugBase
{
public:
  // Plug types derived from the category string.
  enum EPlugType
  {
    kPlugTypeEffect = 0,
    kPlugTypeInstrument = 1,
    kPlugTypeReverb = 2,
    kPlugTypeDynamics = 3,
    kPlugTypeEQ = 4
  };

  static const int kStringSize = 128;
  // The largest block the plug keeps buffers for: a host asking for more gets this, and its longer blocks run in
  // slices of it, as any block longer than the block size does. 8192 frames is the largest buffer hosts offer
  // for playback and use for offline renders, so their blocks still run in one call; its buffers are small
  // enough to be allocated and cleared under the plug mutex in well under a block's time, where a size taken
  // from the host unchecked could stall the audio thread for seconds or exhaust memory.
  static constexpr int kMaxBlockSize = 8192;
  // The tail every effect reports unless it rings longer.
  static const int kDefaultTailSize = 1024;

  // Selects the host buffer format of the processing entries; the value is never read.
  struct FloatTag {};
  struct DoubleTag {};

  // One legal channel layout.
  struct ChannelIO
  {
    int mIn, mOut, mSideChain;
  };

  // An input or side-chain input. Not connected, its data entry points at its own scratch buffer.
  struct InChannel
  {
    bool mConnected = false;
    double** mSrc = nullptr;
    WDL_TypedBuf<double> mScratchBuf;
  };

  struct OutChannel
  {
    bool mConnected = false;
    double** mDest = nullptr;
    float* mFDest = nullptr;
    WDL_TypedBuf<double> mScratchBuf;
  };

  // Holds the plug mutex for a scope. Destroy() leaves early, for the host's close path, which must release
  // its level before the plug (and with it the mutex) is deleted.
  class IMutexLock
  {
  public:
    explicit IMutexLock(IPlugBase* pPlug) : mMutex(&pPlug->mMutex) { mMutex->Enter(); }
    ~IMutexLock() { Destroy(); }
    void Destroy()
    {
      if (mMutex) mMutex->Leave();
      mMutex = nullptr;
    }
    IMutexLock(const IMutexLock&) = delete;
    IMutexLock& operator=(const IMutexLock&) = delete;

  private:
    WDL_Mutex* mMutex;
  };

  // Takes ownership of pResources at once, so that a throwing constructor (this one or a derived one) still
  // deletes it. Host thread (instance creation).
  IPlugBase(const IPlugResources* pResources, int nParams, const char* channelIOStr, int nPresets,
            const char* effectName, const char* productName, const char* mfrName, const char* webAddress,
            const char* emailAddress, int vendorVersion, int uniqueID, int mfrID, IPlugGUID guid, int latency,
            bool plugDoesMidi, bool plugDoesChunks, const char* plugType);
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // Deletes the editor, then the resources, parameters, presets and channel records. Host thread.
  virtual ~IPlugBase();

  // Clears the effect's running state. Host thread; takes the plug mutex (may block on it).
  virtual void Reset();
  // A parameter changed; the effect applies it. Host or editor thread; every effect holds the plug mutex
  // throughout, so it may block on it.
  virtual void OnParamChange(int paramIdx);
  // Audio thread, under the plug mutex; must not allocate or block. The base copies input i to output i and
  // zero-fills the outputs without an input.
  virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames);
  virtual void ProcessDoubleReplacing(double** inputs, double** outputs, double** sideChainInputs, int nFrames);
  // The host opened or closed the editor. Main thread, under the plug mutex; must not block.
  virtual void OnGUIOpen() {}
  virtual void OnGUIClose() {}
  // The host's idle calls. Main thread, under the plug mutex; must not block.
  virtual void OnIdle() {}
  // The host switched processing on or off. Host thread; takes the plug mutex (may block on it).
  virtual void OnActivate(bool active);
  // One incoming MIDI message; the base passes it through. Audio or host thread, under the plug mutex; must
  // not block.
  virtual void ProcessMidiMsg(IMidiMsg* pMsg);
  // The base writes an empty name and answers false. Host thread; must not block.
  virtual bool MidiNoteName(int noteNumber, char* name);

  // Appends the parameter state (with includeParams) under the plug mutex. Host thread; may allocate.
  virtual bool SerializeState(ByteChunk* pChunk, bool includeParams);
  // Reads the parameter state (with includeParams) under the plug mutex; answers the position after it, or
  // -1 when the chunk was short. Host thread.
  virtual int UnserializeState(ByteChunk* pChunk, int startPos, bool includeParams);
  // A control changed a parameter: ApplyParameterFromGUI, then the host is told of the value given, after the
  // plug mutex is left. Editor thread; may block on the plug mutex, and in the host.
  virtual void SetParameterFromGUI(int paramIdx, double normalizedValue, const char* text);

  // Edit gestures and automation reported to the host. Editor thread, never under the plug mutex: a host may
  // take its time over them, or wait for another thread's audio or parameter calls (not its editor calls: the
  // rule at the top of IGraphics.h). They call into the host, which may block.
  virtual void BeginInformHostOfParamChange(int paramIdx) = 0;
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) = 0;
  virtual void EndInformHostOfParamChange(int paramIdx) = 0;
  virtual void InformHostOfProgramChange() = 0;

  // Called by SetSampleRate and SetBlockSize when the value changed. Host thread, under the plug mutex; may
  // allocate, must not block.
  virtual void OnSampleRateChanged() {}
  virtual void OnBlockSizeChanged() {}

  // Transport queries answered by the host. Audio or host thread; may call into the host.
  virtual int GetSamplePos() = 0;
  virtual double GetTempo() = 0;
  virtual double GetCurrentBeat() = 0;
  virtual bool IsPlaying() = 0;
  virtual void GetTimeSig(int* pNum, int* pDenom) = 0;

  // The host ID; host interfaces identify the host on first use. Host or editor thread; may call the host.
  virtual int GetHost() { return mHost; }
  // The editor changed its size. Editor thread; must not block.
  virtual void ResizeGraphics(int width, int height) = 0;
  // Editor thread; must not block. OnKeyDown answers whether the plug took the key.
  virtual void UserResizedWindow(IRECT* pR) { (void)pR; }
  virtual void OnDrawScreen(IRECT* pR) { (void)pR; }
  virtual bool OnKeyDown(char c, IMouseMod* pMod)
  {
    (void)c;
    (void)pMod;
    return false;
  }
  // Host-specific set-up, once per plug when the host opens it. Host thread.
  virtual void HostSpecificInit() = 0;
  // Takes ownership of the editor and tells it every parameter's value under the plug mutex; null changes
  // nothing. Host thread (instance creation).
  virtual void AttachGraphics(IGraphics* pGraphics);
  // Host thread; must not block.
  virtual void SetLatency(int samples) { mLatency = samples; }
  // Frames the effect may still output after its input falls silent, for hosts that stop processing then.
  // Host thread, under the plug mutex; must not block.
  virtual int GetTailSize() { return kDefaultTailSize; }
  // MIDI out to the host. Audio thread, under the plug mutex; calls into the host.
  virtual bool SendMidiMsg(IMidiMsg* pMsg) = 0;
  virtual bool SendMidiMsgs(WDL_TypedBuf<IMidiMsg>* pMsgs) = 0;

  // Program slots. Host thread; they hold the plug mutex only through the state operations they call.
  virtual int NPresets() const { return mPresets.GetSize(); }
  virtual int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  virtual void PruneUninitializedPresets();
  virtual bool RestorePreset(int idx);
  virtual bool RestorePreset(const char* name);
  // "" for an index outside the list.
  virtual const char* GetPresetName(int idx) const;
  // The current slot takes the current parameter state, and the name unless it is null or empty.
  virtual void ModifyCurrentPreset(const char* name = nullptr);
  virtual bool SerializePresets(ByteChunk* pChunk);
  virtual int UnserializePresets(ByteChunk* pChunk, int startPos);

  // Non-virtual operations. Unless said otherwise they run on the host thread with the plug mutex held by
  // the caller where the host interface takes it.

  // Takes the plug mutex only if no other thread holds it; answers whether it did (then LeaveMutex releases
  // it). Any thread; never blocks.
  bool TryEnterMutex() { return mMutex.TryEnter(); }
  void LeaveMutex() { mMutex.Leave(); }

  int NParams() const { return mParams.GetSize(); }
  IParam* GetParam(int idx) const { return mParams.Get(idx); }
  IGraphics* GetGUI() const { return mGraphics; }
  const IPlugResources* GetResources() const { return mResources.get(); }

  const char* GetEffectName() const { return mEffectName; }
  const char* GetProductName() const { return mProductName; }
  const char* GetMfrName() const { return mMfrName; }
  const char* GetWebAddress() const { return mWebAddress; }
  const char* GetEmailAddress() const { return mEmailAddress; }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  const IPlugGUID& GetGUID() const { return mGUID; }
  int GetPlugType() const { return mPlugType; }
  bool DoesStateChunks() const { return mStateChunks; }
  bool HasSideChain() const { return mHasSideChain; }
  int GetLatency() const { return mLatency; }
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetHostVersionRaw() const { return mHostVersion; }

  int NInChannels() const { return mInChannels.GetSize(); }
  int NOutChannels() const { return mOutChannels.GetSize(); }
  int NSideChainChannels() const { return mSideChainChannels.GetSize(); }
  int NChannelIO() const { return mChannelIO.GetSize(); }
  const ChannelIO* GetChannelIO(int idx) const { return mChannelIO.Get(idx); }

  // True when some layout matches all three; a negative argument matches anything.
  bool LegalIO(int nIn, int nOut, int nSideChain = -1) const;

  // Channels first .. min(first + count, channel count) - 1 become (not) connected. A channel that becomes
  // not connected points at its scratch buffer, cleared so that it carries silence.
  void SetInputChannelConnections(int idx, int n, bool connected);
  void SetOutputChannelConnections(int idx, int n, bool connected);
  void SetSideChainChannelConnections(int idx, int n, bool connected);
  bool IsInChannelConnected(int chIdx) const;
  bool IsOutChannelConnected(int chIdx) const;
  bool IsSideChainChannelConnected(int chIdx) const;
  // Inputs from the third on are disconnected; outputs from the third on are connected.
  void LimitToStereoIO();

  // Audio thread, under the plug mutex. The k-th connected channel of the range takes host buffer k: float
  // buffers are converted into the channel's scratch buffer (false, nothing done, when nFrames is negative or
  // above the block size); double buffers are used in place.
  bool AttachInputBuffers(int idx, int n, float** ppData, int nFrames);
  void AttachInputBuffers(int idx, int n, double** ppData, int nFrames);
  bool AttachSideChainBuffers(int idx, int n, float** ppData, int nFrames);
  void AttachSideChainBuffers(int idx, int n, double** ppData, int nFrames);
  // Float: the channel processes into its scratch buffer and later writes the host buffer. Double: in place.
  void AttachOutputBuffers(int idx, int n, float** ppData);
  void AttachOutputBuffers(int idx, int n, double** ppData);

  // Audio thread, under the plug mutex; runs the effect on the attached buffers and, for float hosts, writes
  // (or adds to) their outputs. Nothing happens when nFrames is negative or above the block size.
  void ProcessBuffers(FloatTag, int nFrames);
  void ProcessBuffers(DoubleTag, int nFrames);
  void ProcessBuffersAccumulating(FloatTag, int nFrames);

  // A changed rate is stored and OnSampleRateChanged runs.
  void SetSampleRate(double sampleRate);
  // Reallocates the scratch buffers (the only place audio memory is allocated); n <= 0 is ignored, a size above
  // kMaxBlockSize is taken as kMaxBlockSize.
  void SetBlockSize(int blockSize);
  void SetHost(const char* productName, int version);

  int GetEffectVersion(bool decimal) const;
  void GetEffectVersionStr(char* str, int size) const;
  int GetHostVersion(bool decimal);
  void GetHostVersionStr(char* str, int size);
  double GetSamplesPerBeat();

  // SetParameterFromGUI's change without telling the host, for a caller that sets several values under one hold
  // of the plug mutex and tells the host of each after leaving it: under the plug mutex the parameter takes the
  // value and text, every control bound to it follows, and the effect applies it. False, nothing done, for an
  // index the plug has no parameter for. Editor thread; may block on the plug mutex.
  bool ApplyParameterFromGUI(int paramIdx, double normalizedValue, const char* text);
  // OnParamChange for every parameter in index order, then Reset.
  void OnParamReset();

  // State and presets. The parameter state is each parameter's real value as a double, in index order.
  // Both hold the plug mutex. Serialize answers false when an append failed; Unserialize clamps each value
  // to its parameter's range, keeps the current value for a NaN or a value cut off by the chunk's end, then
  // runs OnParamReset; it answers the position after the values, or -1.
  bool SerializeParams(ByteChunk* pChunk);
  int UnserializeParams(ByteChunk* pChunk, int startPos);
  // Tells the editor, if any, every parameter's real value.
  void RedrawParamControls();

protected:
  // The first slots still unused (count of them) take the current state and the name ("Default" when none).
  void MakeDefaultPreset(const char* name = nullptr, int nPresets = 1);
  // Gives a plug without presets one default preset.
  void EnsureDefaultPreset();

  WDL_PtrList<IParam> mParams;
  WDL_PtrList<IPreset> mPresets;
  int mCurrentPresetIdx = 0;
  IGraphics* mGraphics = nullptr;

private:
  void ReleaseOwned();
  void AttachInputBuffers(WDL_PtrList<InChannel>& channels, int idx, int n, float** ppData, int nFrames);
  void AttachInputBuffers(WDL_PtrList<InChannel>& channels, int idx, int n, double** ppData);
  void SetChannelConnections(WDL_PtrList<InChannel>& channels, int idx, int n, bool connected);
  void ProcessFloatBuffers(int nFrames, bool accumulate);
  bool RunEffect(int nFrames);

  // Declared first so that it is owned before anything else can throw.
  std::unique_ptr<const IPlugResources> mResources;
  WDL_PtrList<ChannelIO> mChannelIO;
  double mSampleRate = 44100.0;
  int mPlugType = kPlugTypeEffect;
  char mEffectName[kStringSize], mProductName[kStringSize], mMfrName[kStringSize], mWebAddress[kStringSize],
    mEmailAddress[kStringSize];
  int mUniqueID, mMfrID, mVersion;
  IPlugGUID mGUID;
  int mHost = -1, mHostVersion = 0;
  bool mStateChunks;
  bool mHasSideChain = false;
  int mBlockSize = 0, mLatency;
  WDL_TypedBuf<double*> mInData, mOutData, mSideChainData;
  WDL_PtrList<InChannel> mInChannels;
  WDL_PtrList<OutChannel> mOutChannels;
  WDL_PtrList<InChannel> mSideChainChannels;
  WDL_Mutex mMutex;
};
