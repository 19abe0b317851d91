#include "IPlugVST.h"

#include "plug/HostLookup.h"
#include "editor/IGraphics.h"
#include "ScopedFlushToZero.h"
#include "plug/Trace.h"
#include "VstOpcodes.h"
#include "WDL_Mutex.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {
// Host buffers have a size the interface fixes but nobody checks; text never runs past it.
void CopyText(void* pDest, const char* src, int size)
{
  if (!pDest || size <= 0) return;
  char* dest = static_cast<char*>(pDest);
  size_t n = src ? strnlen(src, (size_t)size - 1) : 0;
  memcpy(dest, src ? src : "", n);
  dest[n] = 0;
}

IPlugVST* PlugOf(AEffect* pEffect)
{
  return pEffect ? static_cast<IPlugVST*>(pEffect->object) : nullptr;
}

// Host values outside an int are no index and no chunk size.
bool FitsInt(VstIntPtr value)
{
  return value >= INT_MIN && value <= INT_MAX;
}

bool IsIn(const char* what, std::initializer_list<const char*> words)
{
  for (const char* w : words)
    if (!strcmp(what, w)) return true;
  return false;
}
}

IPlugVST::IPlugVST(IPlugInstanceInfo instanceInfo, const IPlugResources* pResources, int nParams,
                   const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
                   const char* mfrName, const char* webAddress, const char* emailAddress, int vendorVersion,
                   int uniqueID, int mfrID, IPlugGUID guid, int latency, bool plugDoesMidi, bool plugDoesChunks,
                   const char* plugType)
  : IPlugBase(pResources, nParams, channelIOStr, nPresets, effectName, productName, mfrName, webAddress,
              emailAddress, vendorVersion, uniqueID, mfrID, guid, latency, plugDoesMidi, plugDoesChunks, plugType)
  , mHostCallback(reinterpret_cast<audioMasterCallback>(instanceInfo.mHostCallback))
  , mDoesMidi(plugDoesMidi)
{
  const int nInputs = NInChannels(), nOutputs = NOutChannels();

  memset(&mAEffect, 0, sizeof(mAEffect));
  mAEffect.magic = kEffectMagic;
  mAEffect.dispatcher = VSTDispatcher;
  mAEffect.process = VSTProcess;
  mAEffect.setParameter = VSTSetParameter;
  mAEffect.getParameter = VSTGetParameter;
  mAEffect.numPrograms = NPresets();
  mAEffect.numParams = NParams();
  mAEffect.numInputs = nInputs;
  mAEffect.numOutputs = nOutputs;
  mAEffect.initialDelay = GetLatency();
  mAEffect.ioRatio = 1.0f;
  mAEffect.object = this;
  mAEffect.uniqueID = uniqueID;
  mAEffect.version = GetEffectVersion(true);
  mAEffect.processReplacing = VSTProcessReplacing;
  mAEffect.processDoubleReplacing = VSTProcessDoubleReplacing;
  mAEffect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (plugDoesChunks) mAEffect.flags |= effFlagsProgramChunks;
  if (LegalIO(1, -1, -1)) mAEffect.flags |= effFlagsCanMono;
  if (GetPlugType() == kPlugTypeInstrument) mAEffect.flags |= effFlagsIsSynth;

  memset(&mInputSpkrArr, 0, sizeof(mInputSpkrArr));
  memset(&mOutputSpkrArr, 0, sizeof(mOutputSpkrArr));
  mInputSpkrArr.numChannels = nInputs;
  mOutputSpkrArr.numChannels = nOutputs;

  SetInputChannelConnections(0, nInputs, true);
  SetOutputChannelConnections(0, nOutputs, true);
  SetSideChainChannelConnections(0, NSideChainChannels(), false);

  mFloatSlices.Resize(nInputs, nOutputs);
  mDoubleSlices.Resize(nInputs, nOutputs);

  SetBlockSize(1024);
}

IPlugVST::~IPlugVST() {}

// ---- Host callback and the plug's host-side operations ----

VstIntPtr IPlugVST::HostCallback(VstInt32 opCode, VstInt32 idx, VstIntPtr value, void* ptr, float opt)
{
  return mHostCallback ? mHostCallback(&mAEffect, opCode, idx, value, ptr, opt) : 0;
}

void IPlugVST::BeginInformHostOfParamChange(int paramIdx)
{
  IParam* pParam = GetParam(paramIdx);
  if (pParam && pParam->mAutomatable) HostCallback(audioMasterBeginEdit, paramIdx);
}

void IPlugVST::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  IParam* pParam = GetParam(paramIdx);
  if (pParam && pParam->mAutomatable) HostCallback(audioMasterAutomate, paramIdx, 0, nullptr, (float)normalizedValue);
}

void IPlugVST::EndInformHostOfParamChange(int paramIdx)
{
  IParam* pParam = GetParam(paramIdx);
  if (pParam && pParam->mAutomatable) HostCallback(audioMasterEndEdit, paramIdx);
}

void IPlugVST::InformHostOfProgramChange()
{
  HostCallback(audioMasterUpdateDisplay);
}

VstTimeInfo* IPlugVST::GetTime(VstInt32 flags)
{
  return reinterpret_cast<VstTimeInfo*>(HostCallback(audioMasterGetTime, 0, flags));
}

int IPlugVST::GetSamplePos()
{
  VstTimeInfo* pTI = GetTime(0);
  if (!pTI || !(pTI->samplePos >= 0.0)) return 0;
  // A position past an int (13 hours at 44.1 kHz) would not convert; it saturates.
  return pTI->samplePos < (double)INT_MAX ? (int)pTI->samplePos : INT_MAX;
}

double IPlugVST::GetTempo()
{
  VstTimeInfo* pTI = GetTime(kVstTempoValid);
  return pTI && (pTI->flags & kVstTempoValid) && pTI->tempo >= 0.0 ? pTI->tempo : 0.0;
}

double IPlugVST::GetCurrentBeat()
{
  VstTimeInfo* pTI = GetTime(0);
  return pTI && pTI->ppqPos >= 0.0 ? pTI->ppqPos : 0.0;
}

bool IPlugVST::IsPlaying()
{
  VstTimeInfo* pTI = GetTime(0);
  return pTI && (pTI->flags & kVstTransportPlaying);
}

void IPlugVST::GetTimeSig(int* pNum, int* pDenom)
{
  if (pNum) *pNum = 0;
  if (pDenom) *pDenom = 0;
  VstTimeInfo* pTI = GetTime(kVstTimeSigValid);
  if (pTI && (pTI->flags & kVstTimeSigValid) && pTI->timeSigNumerator >= 0 && pTI->timeSigDenominator >= 0)
  {
    if (pNum) *pNum = pTI->timeSigNumerator;
    if (pDenom) *pDenom = pTI->timeSigDenominator;
  }
}

int IPlugVST::GetHost()
{
  if (IPlugBase::GetHost() == kHostUninit)
  {
    char productStr[256] = {};
    HostCallback(audioMasterGetProductString, 0, 0, productStr);
    productStr[sizeof(productStr) - 1] = 0;
    // The host's decimal version (2.4.1 as 20401) becomes the framework's version word. An answer no version
    // has (negative, or a major number past 16 bits) is limited first, so that the arithmetic cannot overflow.
    const long long v = std::clamp<long long>(HostCallback(audioMasterGetVendorVersion), 0, 32767LL * 10000 + 9999);
    int version = (int)((v / 10000) * 65536 + ((v % 10000) / 100) * 256 + v % 100);
    SetHost(productStr, version);
  }
  return IPlugBase::GetHost();
}

void IPlugVST::HostSpecificInit()
{
  if (mHostSpecificInitDone) return;
  mHostSpecificInitDone = true;
  switch (GetHost())
  {
    case kHostForte:
    case kHostAudition:
    case kHostOrion:
    case kHostSawStudio: LimitToStereoIO(); break;
    default: break;
  }
  mInputSpkrArr.numChannels = mAEffect.numInputs = NInChannels();
  mOutputSpkrArr.numChannels = mAEffect.numOutputs = NOutChannels();
}

void IPlugVST::ResizeGraphics(int width, int height)
{
  // The editor has already taken its new size; the rectangle follows the editor, not the arguments.
  (void)width;
  (void)height;
  UpdateEditRect();
}

void IPlugVST::AttachGraphics(IGraphics* pGraphics)
{
  if (!pGraphics) return;
  IPlugBase::AttachGraphics(pGraphics);
  mAEffect.flags |= effFlagsHasEditor;
  UpdateEditRect();
}

void IPlugVST::UpdateEditRect()
{
  IGraphics* pGraphics = GetGUI();
  if (!pGraphics) return;
  mEditRect.top = mEditRect.left = 0;
  mEditRect.bottom = (int16_t)std::clamp(pGraphics->Height(), 0, (int)INT16_MAX);
  mEditRect.right = (int16_t)std::clamp(pGraphics->Width(), 0, (int)INT16_MAX);
}

void IPlugVST::SetLatency(int samples)
{
  mAEffect.initialDelay = samples;
  IPlugBase::SetLatency(samples);
}

bool IPlugVST::SendMidiMsg(IMidiMsg* pMsg)
{
  if (!pMsg) return false;
  VstMidiEvent midiEvent;
  memset(&midiEvent, 0, sizeof(midiEvent));
  midiEvent.type = kVstMidiType;
  midiEvent.byteSize = sizeof(VstMidiEvent);
  midiEvent.deltaFrames = pMsg->mOffset;
  midiEvent.midiData[0] = (char)pMsg->mStatus;
  midiEvent.midiData[1] = (char)pMsg->mData1;
  midiEvent.midiData[2] = (char)pMsg->mData2;
  VstEvents events;
  memset(&events, 0, sizeof(events));
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&midiEvent);
  return HostCallback(audioMasterProcessEvents, 0, 0, &events) == 1;
}

bool IPlugVST::SendMidiMsgs(WDL_TypedBuf<IMidiMsg>* pMsgs)
{
  bool rc = true;
  int n = pMsgs ? pMsgs->GetSize() : 0;
  IMidiMsg* pMsg = n ? pMsgs->Get() : nullptr;
  for (int i = 0; i < n; ++i) rc &= SendMidiMsg(pMsg + i);
  return rc;
}

// ---- State chunks ----

void IPlugVST::InitializeVSTChunk(ByteChunk* pChunk)
{
  pChunk->Clear();
  pChunk->Put(&kChunkMagic);
  pChunk->Put(&kChunkVersion);
}

int IPlugVST::GetIPlugVerFromChunk(ByteChunk* pChunk, int* pPos)
{
  int32_t magic = 0, ver = 0;
  int pos = pChunk->Get(&magic, *pPos);
  if (pos < 0 || magic != kChunkMagic) return 0;
  *pPos = pChunk->Get(&ver, pos);
  return *pPos < 0 ? 0 : ver;
}

VstIntPtr IPlugVST::GetChunk(VstInt32 idx, void* ptr)
{
  if (!ptr) return 0;
  const bool isBank = idx == 0;
  ByteChunk* pChunk = isBank ? &mBankState : &mState;
  InitializeVSTChunk(pChunk);
  if (isBank) ModifyCurrentPreset();
  if (SerializeState(pChunk, true) && pChunk->Size() > 0)
  {
    *static_cast<void**>(ptr) = pChunk->GetBytes();
    return pChunk->Size();
  }
  return 0;
}

VstIntPtr IPlugVST::SetChunk(VstInt32 idx, VstIntPtr size, const void* ptr)
{
  if (!ptr || size < 0 || !FitsInt(size)) return 0;
  const bool isBank = idx == 0;
  // The host's bytes are copied before the plug mutex is taken, and freed after it is left: a session can hand
  // over any size, and the audio thread must not wait for that copy.
  ByteChunk chunk;
  try
  {
    chunk.Resize((int)size);
  }
  catch (const std::bad_alloc&)
  {
    return 0;
  }
  if (chunk.Size() != size) return 0;
  if (size > 0) memcpy(chunk.GetBytes(), ptr, (size_t)size);
  IMutexLock lock(this);
  int pos = 0;
  int version = GetIPlugVerFromChunk(&chunk, &pos);
  pos = UnserializeState(&chunk, pos, true);
  if (!isBank || version < kChunkVersion) ModifyCurrentPreset();
  // Values read before a short read are set too; the editor shows them either way.
  RedrawParamControls();
  return pos >= 0 ? 1 : 0;
}

// ---- Dispatcher ----

VstIntPtr IPlugVST::VSTDispatcher(AEffect* pEffect, VstInt32 opCode, VstInt32 idx, VstIntPtr value, void* ptr,
                                  float opt)
{
  IPlugVST* pPlug = PlugOf(pEffect);
  if (!pPlug) return 0;
  try
  {
    if (opCode != effEditIdle && opCode != effIdle)
      Trace(__FUNCTION__, __LINE__, "%d(%s):%d:%d", opCode, VSTOpcodeStr(opCode), idx, (int)value);
    if (opCode == effEditOpen) return pPlug->OpenEditor(ptr);
    if (opCode == effEditClose) return pPlug->CloseEditor();
    if (opCode == effSetChunk) return pPlug->SetChunk(idx, value, ptr);
    // The host is asked who it is before the mutex is taken; effOpen's set-up then finds the answer stored.
    if (opCode == effOpen) pPlug->GetHost();
    if (opCode == effClose)
    {
      // The plug takes its mutex with it: delete with the mutex left, and touch nothing after. A host that
      // closes from inside another entry of the same plug (or from a callback that entry raised, as the
      // editor's pump does) breaks the interface's contract: what that entry still runs on is freed.
      {
        IMutexLock lock(pPlug);
        if (pPlug->GetGUI()) pPlug->GetGUI()->RemoveExternalParameterEventHandler();
      }
      // The view closes while the whole effect still stands (its controls point at the effect's members, and a
      // held control's gesture ends through it), and outside the mutex, as every close does.
      if (pPlug->GetGUI()) pPlug->GetGUI()->CloseWindow();
      delete pPlug;
      return 0;
    }
    VstIntPtr answer;
    {
      IMutexLock lock(pPlug);
      answer = pPlug->Dispatch(opCode, idx, value, ptr, opt);
    }
    // The editor's pump runs without the plug mutex: a menu or panel it opens must not stall the audio.
    if (opCode == effEditIdle && pPlug->GetGUI()) pPlug->GetGUI()->OnHostIdle();
    return answer;
  }
  catch (...)
  {
    return 0;
  }
}

VstIntPtr IPlugVST::OpenEditor(void* pParent)
{
  IGraphics* pGraphics = GetGUI();
  // The view opens (and takes the changes made while none was open) outside the plug mutex.
  if (!pGraphics || !pGraphics->OpenWindow(pParent)) return 0;
  IMutexLock lock(this);
  OnGUIOpen();
  return 1;
}

VstIntPtr IPlugVST::CloseEditor()
{
  IGraphics* pGraphics = GetGUI();
  if (!pGraphics) return 0;
  {
    IMutexLock lock(this);
    OnGUIClose();
  }
  // Hosts destroy the parent window next; a view left drawing into it would outlive it.
  pGraphics->CloseWindow();
  return 1;
}

VstIntPtr IPlugVST::Dispatch(VstInt32 opCode, VstInt32 idx, VstIntPtr value, void* ptr, float opt)
{
  IParam* pParam = GetParam(idx);
  switch (opCode)
  {
    case effOpen:
      HostSpecificInit();
      OnParamReset();
      return 0;

    case effSetProgram:
      if (!DoesStateChunks()) ModifyCurrentPreset();
      RestorePreset(FitsInt(value) ? (int)value : -1);
      return 0;

    case effGetProgram: return GetCurrentPresetIdx();

    case effSetProgramName:
      if (ptr) ModifyCurrentPreset(static_cast<const char*>(ptr));
      return 0;

    case effGetProgramName:
      if (ptr) CopyText(ptr, GetPresetName(GetCurrentPresetIdx()), kProgramNameSize);
      return 0;

    case effGetParamLabel:
      if (pParam && ptr) CopyText(ptr, pParam->GetLabelForHost(), kParamTextSize);
      return 0;

    case effGetParamDisplay:
      if (pParam && ptr) pParam->GetDisplayForHost(pParam->mValue, false, static_cast<char*>(ptr), kParamTextSize);
      return 0;

    case effGetParamName:
      if (pParam && ptr) CopyText(ptr, pParam->GetNameForHost(), kParamTextSize);
      return 0;

    case effSetSampleRate:
      if (std::isfinite(opt) && opt > 0.f)
      {
        SetSampleRate(opt);
        Reset();
      }
      return 0;

    case effSetBlockSize:
      if (value > 0)
      {
        SetBlockSize((int)std::min<VstIntPtr>(value, kMaxBlockSize));
        Reset();
      }
      return 0;

    case effMainsChanged:
      if (value)
        OnActivate(true);
      else
      {
        OnActivate(false);
        Reset();
      }
      return 0;

    case effEditGetRect:
      if (!ptr || !GetGUI()) return 0;
      *static_cast<ERect**>(ptr) = &mEditRect;
      return 1;

    case effEditIdle:
    case effIdle:
      OnIdle();
      return 0;

    case effIdentify: return kIdentify;

    case effGetChunk: return GetChunk(idx, ptr);

    case effProcessEvents: return ProcessEvents(static_cast<const VstEvents*>(ptr));

    case effCanBeAutomated: return pParam && pParam->mAutomatable ? 1 : 0;

    case effGetProgramNameIndexed:
      if (!ptr) return 0;
      CopyText(ptr, GetPresetName(idx), kProgramNameSize);
      return *static_cast<const char*>(ptr) ? 1 : 0;

    case effGetInputProperties:
      return PinProperties(static_cast<VstPinProperties*>(ptr), idx, NInChannels(), "Input %d");

    case effGetOutputProperties:
      return PinProperties(static_cast<VstPinProperties*>(ptr), idx, NOutChannels(), "Output %d");

    case effGetPlugCategory: return kPlugCategEffect;

    case effSetSpeakerArrangement:
    {
      // Any arrangement is taken: its channels are connected, the rest of that side is not. The host's count
      // is limited to the side's channels first, so that no count it sends makes the rest's count overflow.
      auto* pIn = reinterpret_cast<const VstSpeakerArrangement*>(value);
      auto* pOut = static_cast<const VstSpeakerArrangement*>(ptr);
      if (pIn)
      {
        const int n = std::clamp((int)pIn->numChannels, 0, NInChannels());
        SetInputChannelConnections(0, n, true);
        SetInputChannelConnections(n, NInChannels() - n, false);
      }
      if (pOut)
      {
        const int n = std::clamp((int)pOut->numChannels, 0, NOutChannels());
        SetOutputChannelConnections(0, n, true);
        SetOutputChannelConnections(n, NOutChannels() - n, false);
      }
      return 1;
    }

    case effGetEffectName:
      if (!ptr) return 0;
      CopyText(ptr, GetEffectName(), kEffectNameSize);
      return 1;

    case effGetVendorString:
      if (!ptr) return 0;
      CopyText(ptr, GetMfrName(), kVendorTextSize);
      return 1;

    case effGetProductString:
      if (!ptr) return 0;
      CopyText(ptr, GetProductName(), kVendorTextSize);
      return 1;

    case effGetVendorVersion: return GetEffectVersion(true);

    case effVendorSpecific: return VendorSpecific(idx, value, ptr, opt);

    case effCanDo: return ptr ? CanDo(static_cast<const char*>(ptr)) : 0;

    case effGetTailSize: return GetTailSize();

    case effGetVstVersion: return kVstVersion;

    case effGetMidiKeyName:
    {
      if (!ptr) return 0;
      auto* pKey = static_cast<MidiKeyName*>(ptr);
      // The plug's own name may be longer than the host's field.
      char name[256] = {};
      bool named = MidiNoteName(pKey->thisKeyNumber, name);
      name[sizeof(name) - 1] = 0;
      CopyText(pKey->keyName, name, kMidiKeyNameSize);
      return named ? 1 : 0;
    }

    case effGetSpeakerArrangement:
      if (value) *reinterpret_cast<VstSpeakerArrangement**>(value) = &mInputSpkrArr;
      if (ptr) *static_cast<VstSpeakerArrangement**>(ptr) = &mOutputSpkrArr;
      return 1;

    default: return 0;
  }
}

VstIntPtr IPlugVST::ProcessEvents(const VstEvents* pEvents)
{
  if (!pEvents) return 0;
  for (int i = 0; i < pEvents->numEvents; ++i)
  {
    VstEvent* pEvent = pEvents->events[i];
    if (!pEvent) continue;
    if (pEvent->type == kVstMidiType)
    {
      auto* pMidi = reinterpret_cast<const VstMidiEvent*>(pEvent);
      IMidiMsg msg(pMidi->deltaFrames, (uint8_t)pMidi->midiData[0], (uint8_t)pMidi->midiData[1],
                   (uint8_t)pMidi->midiData[2]);
      ProcessMidiMsg(&msg);
    }
    else
    {
      VstEvents single;
      memset(&single, 0, sizeof(single));
      single.numEvents = 1;
      single.events[0] = pEvent;
      HostCallback(audioMasterProcessEvents, 0, 0, &single);
    }
  }
  return 1;
}

VstIntPtr IPlugVST::CanDo(const char* what)
{
  Trace(__FUNCTION__, __LINE__, "VST canDo %s", what);
  if (!strcmp(what, "receiveVstTimeInfo")) return 1;
  if (mDoesMidi && IsIn(what, {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent"}))
    return 1;
  if (IsIn(what, {"hasCockosExtensions", "hasCockosViewAsConfig"})) return kCockosCanDoAnswer;
  return 0;
}

VstIntPtr IPlugVST::PinProperties(VstPinProperties* pProps, int idx, int nChannels, const char* labelFormat)
{
  if (!pProps || idx < 0 || idx >= nChannels) return 0;
  pProps->flags = kVstPinIsActive;
  if (idx % 2 == 0) pProps->flags |= kVstPinIsStereo;
  snprintf(pProps->label, kPinLabelSize, labelFormat, idx + 1);
  return 1;
}

VstIntPtr IPlugVST::VendorSpecific(VstInt32 idx, VstIntPtr value, void* ptr, float opt)
{
  // A host asks for the text of a normalised value the parameter does not hold: index 7, the parameter in
  // value, the normalised value in opt.
  if (idx != 7 || !ptr) return 0;
  IParam* pParam = FitsInt(value) ? GetParam((int)value) : nullptr;
  if (pParam && !std::isnan(opt))
  {
    double real = pParam->FromNormalized(std::clamp((double)opt, 0.0, 1.0));
    pParam->GetDisplayForHost(real, false, static_cast<char*>(ptr), kParamTextSize);
  }
  return kVendorSpecificAnswer;
}

// ---- Parameters ----

float IPlugVST::VSTGetParameter(AEffect* pEffect, VstInt32 idx)
{
  try
  {
    IPlugVST* pPlug = PlugOf(pEffect);
    if (!pPlug) return 0.f;
    Trace(__FUNCTION__, __LINE__, "%d", idx);
    IMutexLock lock(pPlug);
    IParam* pParam = pPlug->GetParam(idx);
    return pParam ? (float)pParam->GetNormalized() : 0.f;
  }
  catch (...)
  {
    return 0.f;
  }
}

void IPlugVST::VSTSetParameter(AEffect* pEffect, VstInt32 idx, float value)
{
  try
  {
    IPlugVST* pPlug = PlugOf(pEffect);
    if (!pPlug || std::isnan(value)) return;
    Trace(__FUNCTION__, __LINE__, "%d:%f", idx, value);
    IMutexLock lock(pPlug);
    IParam* pParam = pPlug->GetParam(idx);
    if (!pParam) return;
    pParam->SetNormalized(std::clamp(value, 0.f, 1.f));
    pPlug->OnParamChange(idx);
    if (pPlug->GetGUI()) pPlug->GetGUI()->SetParameterFromPlug(idx, pParam->GetNormalized(), true);
  }
  catch (...)
  {
  }
}

// ---- Processing ----

void IPlugVST::VSTPrepProcess()
{
  if (mDoesMidi) HostCallback(audioMasterWantMidi);
}

template <class T, class Run>
void IPlugVST::ProcessSliced(T** inputs, T** outputs, int nFrames, Run run)
{
  Slices<T>& slices = SlicesFor(inputs);
  const int block = GetBlockSize();
  if (nFrames <= 0 || block <= 0) return;
  // A host that announces channels must give a buffer for each; without them there is nothing to process.
  for (size_t c = 0; c < slices.mIn.size(); ++c)
    if (!inputs || !inputs[c]) return;
  for (size_t c = 0; c < slices.mOut.size(); ++c)
    if (!outputs || !outputs[c]) return;
  // Advancing by the piece just done keeps the count at most nFrames, so it cannot overflow near INT_MAX.
  for (int done = 0, n = 0; done < nFrames; done += n)
  {
    n = std::min(block, nFrames - done);
    for (size_t c = 0; c < slices.mIn.size(); ++c) slices.mIn[c] = inputs[c] + done;
    for (size_t c = 0; c < slices.mOut.size(); ++c) slices.mOut[c] = outputs[c] + done;
    AttachInputBuffers(0, NInChannels(), slices.mIn.data(), n);
    AttachOutputBuffers(0, NOutChannels(), slices.mOut.data());
    run(*this, n);
  }
}

template <class T, class Run>
void IPlugVST::ProcessEntry(AEffect* pEffect, T** inputs, T** outputs, VstInt32 nFrames, Run run)
{
  try
  {
    IPlugVST* pPlug = PlugOf(pEffect);
    if (!pPlug) return;
    ScopedFlushToZero ftz;
    pPlug->VSTPrepProcess();
    IMutexLock lock(pPlug);
    pPlug->ProcessSliced(inputs, outputs, nFrames, run);
  }
  catch (...)
  {
  }
}

void IPlugVST::VSTProcess(AEffect* pEffect, float** inputs, float** outputs, VstInt32 nFrames)
{
  ProcessEntry(pEffect, inputs, outputs, nFrames,
               [](IPlugVST& plug, int n) { plug.ProcessBuffersAccumulating(FloatTag(), n); });
}

void IPlugVST::VSTProcessReplacing(AEffect* pEffect, float** inputs, float** outputs, VstInt32 nFrames)
{
  ProcessEntry(pEffect, inputs, outputs, nFrames, [](IPlugVST& plug, int n) { plug.ProcessBuffers(FloatTag(), n); });
}

void IPlugVST::VSTProcessDoubleReplacing(AEffect* pEffect, double** inputs, double** outputs, VstInt32 nFrames)
{
  ProcessEntry(pEffect, inputs, outputs, nFrames,
               [](IPlugVST& plug, int n) { plug.ProcessBuffers(DoubleTag(), n); });
}

// ---- Entry point ----

AEffect* VSTPluginMainForEffect(audioMasterCallback hostCallback, uint32_t uniqueID)
{
  try
  {
    static WDL_Mutex sMutex;
    WDL_MutexLock lock(&sMutex);
    IPlugFactory* pFactory = FindIPlugFactory(uniqueID);
    if (!pFactory) return nullptr;
    IPlugInstanceInfo info;
    info.mHostCallback = reinterpret_cast<std::intptr_t>(hostCallback);
    IPlugBase* pPlug = pFactory->Create(info);
    IPlugVST* pVST = dynamic_cast<IPlugVST*>(pPlug);
    if (!pVST)
    {
      delete pPlug;
      return nullptr;
    }
    return pVST->GetAEffect();
  }
  catch (...)
  {
    return nullptr;
  }
}
