// The VST 2.4 host interface of a plug: embeds the AEffect record a host talks to, implements its entry points
// (dispatcher, get and set parameter, three process entries) and the plug's host-side operations (edit
// gestures, automation, time queries, MIDI out, host identification) through the host callback.
#pragma once

#include "AEffect.h"
#include "plug/ByteChunk.h"
#include "plug/IPlugBase.h"
#include "plug/IPlugFactory.h"
#include "VstStructures.h"

#include <cstdint>
#include <vector>

class IPlugVST : public IPlugBase
{
public:
  // First word of every state chunk ("tffp" in memory) and the chunk version that follows it.
  static constexpr int32_t kChunkMagic = 0x70666674;
  static constexpr int32_t kChunkVersion = 0x00010000;
  // Sizes of the host buffers the dispatcher writes text into, terminating zero included.
  static constexpr int kParamTextSize = 33;
  static constexpr int kProgramNameSize = 24;
  static constexpr int kEffectNameSize = 32;
  static constexpr int kVendorTextSize = 64;
  static constexpr int kPinLabelSize = 64;
  static constexpr int kMidiKeyNameSize = 64;
  // Constant answers hosts identify the plug-in by.
  static constexpr VstInt32 kIdentify = FourCC('N', 'v', 'E', 'f');
  static constexpr VstIntPtr kVendorSpecificAnswer = 0xBEEF;
  static constexpr VstIntPtr kCockosCanDoAnswer = 0xBEEF0000;

  // The IPlugBase arguments, preceded by the instance info that carries the host callback (may be 0: a plug
  // without a host then never calls one). Host thread (instance creation); may throw.
  IPlugVST(IPlugInstanceInfo instanceInfo, const IPlugResources* pResources, int nParams,
           const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
           const char* mfrName, const char* webAddress, const char* emailAddress, int vendorVersion, int uniqueID,
           int mfrID, IPlugGUID guid, int latency, bool plugDoesMidi, bool plugDoesChunks, const char* plugType);
  ~IPlugVST() override;

  // The record handed to the host.
  AEffect* GetAEffect() { return &mAEffect; }
  bool DoesMidi() const { return mDoesMidi; }

  // Gesture begin and end, and automation, for automatable parameters. Editor thread, never under the plug
  // mutex; calls into the host.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfProgramChange() override;

  // One audioMasterGetTime call each; 0 when the host gives no time. Audio or host thread.
  int GetSamplePos() override;
  double GetTempo() override;
  double GetCurrentBeat() override;
  bool IsPlaying() override;
  void GetTimeSig(int* pNum, int* pDenom) override;

  // Asks the host for its product string and version once, then answers the stored host ID. Host thread; the
  // dispatcher asks at effOpen before it takes the plug mutex.
  int GetHost() override;
  // Editor thread; the rectangle follows the editor's size, the host is not told.
  void ResizeGraphics(int width, int height) override;
  // Once per plug, at effOpen: host identification, stereo limits for hosts that need them, channel counts
  // written into the record and speaker arrangements. Host thread.
  void HostSpecificInit() override;
  // Also marks the record as having an editor and sizes the editor rectangle. Host thread (instance creation).
  void AttachGraphics(IGraphics* pGraphics) override;
  // Host thread.
  void SetLatency(int samples) override;
  // MIDI out through audioMasterProcessEvents; true when the host took the event. Audio thread.
  bool SendMidiMsg(IMidiMsg* pMsg) override;
  bool SendMidiMsgs(WDL_TypedBuf<IMidiMsg>* pMsgs) override;
  // Host thread; nothing to tell a VST 2 host.
  virtual void UpdateHostAutomatableParameters() {}

  // The chunk header: emptied, then the magic and the chunk version.
  static void InitializeVSTChunk(ByteChunk* pChunk);
  // The chunk version at *pPos, advancing past the header; 0 with *pPos unchanged for a chunk without the
  // magic (bare values), and 0 with *pPos = -1 when the version word is cut off.
  static int GetIPlugVerFromChunk(ByteChunk* pChunk, int* pPos);

  // The record's entry points. Each answers 0 for a record without a plug, runs under the plug mutex and lets
  // no exception out. Outside the mutex: the editor's window work (effEditOpen, effEditClose, effEditIdle's
  // pump, and the close of a view still open at effClose), effClose's delete, the copy of a chunk, and the
  // questions to the host at effOpen and before each block (see OpenEditor, SetChunk and ProcessEntry). Under
  // the mutex the host hears only of the events it handed in (audioMasterProcessEvents), and answers an
  // effect's transport queries. Host threads (dispatcher and parameters: any; process entries: audio).
  static VstIntPtr VSTDispatcher(AEffect* pEffect, VstInt32 opCode, VstInt32 idx, VstIntPtr value, void* ptr,
                                 float opt);
  static void VSTProcess(AEffect* pEffect, float** inputs, float** outputs, VstInt32 nFrames);
  static void VSTProcessReplacing(AEffect* pEffect, float** inputs, float** outputs, VstInt32 nFrames);
  static void VSTProcessDoubleReplacing(AEffect* pEffect, double** inputs, double** outputs, VstInt32 nFrames);
  static float VSTGetParameter(AEffect* pEffect, VstInt32 idx);
  static void VSTSetParameter(AEffect* pEffect, VstInt32 idx, float value);

protected:
  // The host callback, or 0 without one.
  VstIntPtr HostCallback(VstInt32 opCode, VstInt32 idx = 0, VstIntPtr value = 0, void* ptr = nullptr,
                         float opt = 0.f);

private:
  // effEditOpen and effEditClose. Any host thread (the rule at the top of IGraphics.h); windows are made and
  // destroyed outside the plug mutex, so the audio thread never waits for them. It is taken for a moment
  // inside: around OnGUIOpen and OnGUIClose, and by the editor's claim of the thread and its hand-over of the
  // host's changes.
  VstIntPtr OpenEditor(void* pParent);
  VstIntPtr CloseEditor();
  // Under the plug mutex; every opcode but effClose, effEditOpen, effEditClose and effSetChunk.
  VstIntPtr Dispatch(VstInt32 opCode, VstInt32 idx, VstIntPtr value, void* ptr, float opt);
  VstIntPtr GetChunk(VstInt32 idx, void* ptr);
  // Host thread; copies the host's bytes, then reads them under the plug mutex.
  VstIntPtr SetChunk(VstInt32 idx, VstIntPtr size, const void* ptr);
  VstIntPtr ProcessEvents(const VstEvents* pEvents);
  VstIntPtr CanDo(const char* what);
  VstIntPtr PinProperties(VstPinProperties* pProps, int idx, int nChannels, const char* labelFormat);
  VstIntPtr VendorSpecific(VstInt32 idx, VstIntPtr value, void* ptr, float opt);
  VstTimeInfo* GetTime(VstInt32 flags);
  // The editor rectangle: (0, 0, editor height, editor width).
  void UpdateEditRect();
  // MIDI-capable plugs ask the host for MIDI at every block, before the plug mutex is taken.
  void VSTPrepProcess();
  // Offset host channel pointers for sliced process calls, sized at construction.
  template <class T>
  struct Slices
  {
    std::vector<T*> mIn, mOut;
    void Resize(int nIn, int nOut)
    {
      mIn.resize((size_t)nIn);
      mOut.resize((size_t)nOut);
    }
  };
  Slices<float>& SlicesFor(float**) { return mFloatSlices; }
  Slices<double>& SlicesFor(double**) { return mDoubleSlices; }
  // Runs run(plug, n) on pieces of at most the block size, the host's channel pointers offset for each piece.
  template <class T, class Run>
  void ProcessSliced(T** inputs, T** outputs, int nFrames, Run run);
  // What every process entry does around that: finds the plug, flushes subnormals, asks for MIDI, holds the
  // plug mutex and lets no exception out.
  template <class T, class Run>
  static void ProcessEntry(AEffect* pEffect, T** inputs, T** outputs, VstInt32 nFrames, Run run);

  ERect mEditRect{};
  audioMasterCallback mHostCallback;
  VstSpeakerArrangement mInputSpkrArr, mOutputSpkrArr;
  bool mHostSpecificInitDone = false;
  bool mDoesMidi;
  // The last state handed to or received from the host; their bytes stay valid until the next chunk call of
  // the same kind.
  ByteChunk mState, mBankState;
  Slices<float> mFloatSlices;
  Slices<double> mDoubleSlices;
  AEffect mAEffect;
};

// The work behind a bundle's exported VSTPluginMain: under a process-wide lock, the registered factory of the
// effect with this unique ID creates a plug with the host callback; answers its record, or null when there is
// no such factory, the factory answers null, or anything throws. Host thread.
AEffect* VSTPluginMainForEffect(audioMasterCallback hostCallback, uint32_t uniqueID);
