/*
 * Carries the shared side of a plug instance: the constructor parses the layout string, sizes the
 * channel records and points each one at a fixed slot of the in, out and side-chain pointer arrays
 * that ProcessDoubleReplacing receives. Per block, a host interface attaches its buffers to those
 * slots (float data goes through each channel's scratch buffer, double data is used in place),
 * then calls ProcessBuffers, which runs the effect and copies float results back. SetBlockSize
 * must run before float audio, because the scratch buffers hold one block and longer calls are
 * refused. Parameter state is a run of doubles in index order; presets store that run per slot,
 * and most state operations hold the instance's recursive mutex.
 */
#include "IPlugBase.h"

#include "HostLookup.h"
#include "editor/IGraphics.h"
#include "IPlugResources.h"
#include "Trace.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <cstring>
#include <strings.h>

namespace {

// Matches the category case-insensitively, so "Compressor" gives kPlugTypeDynamics; a null or
// unknown string gives kPlugTypeEffect.
int PlugTypeFromCategory(const char* category)
{
  struct Category
  {
    const char* mName;
    int mType;
  };
  // Order matters only for the first match; keep it as hosts have always seen it.
  static const Category kCategories[] = {
    {"effect", IPlugBase::kPlugTypeEffect},     {"instrument", IPlugBase::kPlugTypeInstrument},
    {"eq", IPlugBase::kPlugTypeEQ},             {"reverb", IPlugBase::kPlugTypeReverb},
    {"dynamics", IPlugBase::kPlugTypeDynamics}, {"compressor", IPlugBase::kPlugTypeDynamics},
  };
  if (!category) return IPlugBase::kPlugTypeEffect;
  for (const Category& c : kCategories)
    if (!strcasecmp(category, c.mName)) return c.mType;
  return IPlugBase::kPlugTypeEffect;
}

// One "%d" field as sscanf reads it, but saturating instead of overflowing; a field that does not parse
// leaves *pValue alone and stops the scan.
bool ScanInt(const char*& p, int* pValue)
{
  char* end = nullptr;
  // strtol skips leading whitespace and clamps at the limits of long; the clamp below then brings
  // the value into int range, so "99999999999" reads as INT_MAX.
  const long v = strtol(p, &end, 10);
  if (end == p) return false;
  *pValue = (int)std::max<long>(INT_MIN, std::min<long>(INT_MAX, v));
  p = end;
  return true;
}

// "in-out+sidechain"; fields after the first one that does not parse stay 0.
IPlugBase::ChannelIO ParseChannelIO(const char* p)
{
  IPlugBase::ChannelIO io = {0, 0, 0};
  // Each field is read only if the one before parsed and its separator follows: "2-2+1" gives {2,
  // 2, 1}, "2-2" gives {2, 2, 0}, "x" gives {0, 0, 0}.
  if (ScanInt(p, &io.mIn) && *p == '-' && ScanInt(++p, &io.mOut) && *p == '+') ScanInt(++p, &io.mSideChain);
  return io;
}

void CopyName(char* dest, const char* src)
{
  // Truncates to kStringSize - 1 characters plus the terminator; null becomes an empty name.
  snprintf(dest, IPlugBase::kStringSize, "%s", src ? src : "");
}


// Calls fn on channels idx .. min(idx + n, count) - 1, idx taken as 0 when negative.
// A new element appended to an owning list; if the list cannot grow, the element is deleted, not leaked.
template <class T, class... Args>
T* AddNew(WDL_PtrList<T>& list, Args&&... args)
{
  auto item = std::make_unique<T>(std::forward<Args>(args)...);
  list.Add(item.get());
  // Ownership passes to the list only after Add has run; from then on the list's Empty(true) or
  // Delete(i, true) deletes it.
  return item.release();
}

template <class Channel, class Fn>
void ForChannels(WDL_PtrList<Channel>& channels, int idx, int n, Fn fn)
{
  // The sum is taken in 64 bits so that a huge n (for example INT_MAX with idx 2) cannot overflow;
  // the range is cut at the channel count, and a negative idx starts at channel 0.
  const int64_t end = std::min<int64_t>((int64_t)idx + n, channels.GetSize());
  for (int64_t i = std::max(idx, 0); i < end; ++i) fn(channels.Get((int)i));
}

// A channel that stops being connected reads (or writes) its own scratch buffer, cleared so that it carries
// silence rather than the last block the host delivered.
template <class Channel>
void SetConnected(Channel* pCh, double** ppEntry, bool connected)
{
  pCh->mConnected = connected;
  // Connecting leaves the data entry as it is; the next Attach call gives it a buffer.
  if (connected) return;
  std::fill_n(pCh->mScratchBuf.Get(), pCh->mScratchBuf.GetSize(), 0.0);
  *ppEntry = pCh->mScratchBuf.Get();
}

bool FramesFit(int nFrames, int blockSize)
{
  // Before the first SetBlockSize the block size is 0, so only a 0-frame call fits.
  return nFrames >= 0 && nFrames <= blockSize;
}

} // namespace

void GetVersionParts(int version, int* pVer, int* pMaj, int* pMin)
{
  *pVer = (version & 0xFFFF0000) >> 16;
  *pMaj = (version & 0x0000FF00) >> 8;
  *pMin = version & 0x000000FF;
}

int GetDecimalVersion(int version)
{
  int ver, rmaj, rmin;
  GetVersionParts(version, &ver, &rmaj, &rmin);
  // Only the major and minor bytes count; the top 16 bits are ignored here.
  return 1000 * rmaj + 100 * rmin;
}

void GetVersionStr(int version, char* str, int size)
{
  int ver, rmaj, rmin;
  GetVersionParts(version, &ver, &rmaj, &rmin);
  // A size of zero or less writes nothing, not even a terminator.
  if (size > 0) snprintf(str, (size_t)size, "%d.%d", rmaj, rmin);
}

IPlugBase::IPlugBase(const IPlugResources* pResources, int nParams, const char* channelIOStr, int nPresets,
                     const char* effectName, const char* productName, const char* mfrName, const char* webAddress,
                     const char* emailAddress, int vendorVersion, int uniqueID, int mfrID, IPlugGUID guid,
                     int latency, bool plugDoesMidi, bool plugDoesChunks, const char* plugType)
  : mResources(pResources), mPlugType(PlugTypeFromCategory(plugType)), mUniqueID(uniqueID), mMfrID(mfrID),
    mVersion(vendorVersion), mGUID(guid), mStateChunks(plugDoesChunks), mLatency(latency)
{
  (void)plugDoesMidi; // the host interfaces keep it
  Trace(__FUNCTION__, __LINE__, "%s:%s", effectName ? effectName : "", CurrentTime());

  try
  {
    // Each preset is built from its slot index; parameters are built with defaults.
    for (int i = 0; i < nPresets; ++i) AddNew(mPresets, i);
    for (int i = 0; i < nParams; ++i) AddNew(mParams);

    CopyName(mEffectName, effectName);
    CopyName(mProductName, productName);
    CopyName(mMfrName, mfrName);
    CopyName(mWebAddress, webAddress);
    CopyName(mEmailAddress, emailAddress);

    int nInputs = 0, nOutputs = 0, nSideChains = 0;
    // A null or empty string gives no layouts, and so no channels at all. Layouts are separated by
    // spaces: "1-1 2-2+1" yields two layouts, and the channel counts become the maxima, 2 in, 2
    // out, 1 side-chain.
    for (const char* p = (channelIOStr && *channelIOStr) ? channelIOStr : nullptr; p;)
    {
      ChannelIO* pIO = AddNew(mChannelIO, ParseChannelIO(p));
      nInputs = std::max(nInputs, pIO->mIn);
      nOutputs = std::max(nOutputs, pIO->mOut);
      nSideChains = std::max(nSideChains, pIO->mSideChain);
      p = strchr(p, ' ');
      // Step past the space so that the next layout's parse starts at its first digit.
      if (p) ++p;
    }
    mHasSideChain = nSideChains > 0;

    // The data arrays never change size after this, so the channels may keep pointers into them.
    mInData.Resize(nInputs);
    mOutData.Resize(nOutputs);
    mSideChainData.Resize(nSideChains);
    // Each channel's entry is the address of its slot in the array passed to
    // ProcessDoubleReplacing, so rewriting *mSrc or *mDest changes what the effect sees for that
    // channel.
    for (int i = 0; i < nInputs; ++i) AddNew(mInChannels)->mSrc = mInData.Get() + i;
    for (int i = 0; i < nOutputs; ++i) AddNew(mOutChannels)->mDest = mOutData.Get() + i;
    for (int i = 0; i < nSideChains; ++i) AddNew(mSideChainChannels)->mSrc = mSideChainData.Get() + i;
  }
  catch (...)
  {
    // A throwing constructor runs no destructor, so the owned lists are emptied here; mResources,
    // already a constructed member, is freed automatically.
    ReleaseOwned();
    throw;
  }
}

IPlugBase::~IPlugBase()
{
  // The editor goes first, before the resources and parameter records are released.
  delete mGraphics;
  mGraphics = nullptr;
  mResources.reset();
  ReleaseOwned();
}

void IPlugBase::ReleaseOwned()
{
  mParams.Empty(true);
  mPresets.Empty(true);
  mInChannels.Empty(true);
  mOutChannels.Empty(true);
  mSideChainChannels.Empty(true);
  mChannelIO.Empty(true);
}

void IPlugBase::Reset()
{
  // The base only takes and releases the mutex, so the call waits for any other thread's hold to
  // end.
  IMutexLock lock(this);
}

void IPlugBase::OnParamChange(int paramIdx)
{
  (void)paramIdx;
  IMutexLock lock(this);
}

void IPlugBase::OnActivate(bool active)
{
  (void)active;
  IMutexLock lock(this);
}

void IPlugBase::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  // Outputs pair with inputs by index: with 1 input and 2 outputs, output 0 takes input 0 and
  // output 1 is zeroed; inputs beyond the output count are ignored.
  const int nIn = NInChannels(), nOut = NOutChannels();
  // A negative frame count becomes zero bytes, so nothing is copied or cleared.
  const size_t bytes = sizeof(double) * (size_t)std::max(nFrames, 0);
  int i = 0;
  // A host may hand the same buffer in and out; memmove copes with that and with partial overlap.
  for (; i < nIn && i < nOut; ++i)
    if (inputs[i] != outputs[i] && bytes) memmove(outputs[i], inputs[i], bytes);
  for (; i < nOut; ++i)
    if (bytes) memset(outputs[i], 0, bytes);
}

void IPlugBase::ProcessDoubleReplacing(double** inputs, double** outputs, double** sideChainInputs, int nFrames)
{
  (void)sideChainInputs;
  // The base ignores the side chain and runs the plain overload.
  ProcessDoubleReplacing(inputs, outputs, nFrames);
}

void IPlugBase::ProcessMidiMsg(IMidiMsg* pMsg)
{
  // MIDI passes straight through to the host interface's output.
  SendMidiMsg(pMsg);
}

bool IPlugBase::MidiNoteName(int noteNumber, char* name)
{
  (void)noteNumber;
  if (name) *name = '\0';
  return false;
}

bool IPlugBase::LegalIO(int nIn, int nOut, int nSideChain) const
{
  for (int i = 0; i < mChannelIO.GetSize(); ++i)
  {
    const ChannelIO* pIO = mChannelIO.Get(i);
    // A negative count is a wildcard: LegalIO(2, -1) holds when any layout has exactly two inputs.
    if ((nIn < 0 || nIn == pIO->mIn) && (nOut < 0 || nOut == pIO->mOut) &&
        (nSideChain < 0 || nSideChain == pIO->mSideChain))
      return true;
  }
  Trace(__FUNCTION__, __LINE__, "%d:%d:%d:illegal", nIn, nOut, nSideChain);
  return false;
}

void IPlugBase::SetChannelConnections(WDL_PtrList<InChannel>& channels, int idx, int n, bool connected)
{
  // The lambda receives the channel's slot so that a disconnected channel can be pointed at its
  // scratch buffer.
  ForChannels(channels, idx, n, [connected](InChannel* pCh) { SetConnected(pCh, pCh->mSrc, connected); });
}

void IPlugBase::SetInputChannelConnections(int idx, int n, bool connected)
{
  SetChannelConnections(mInChannels, idx, n, connected);
}

void IPlugBase::SetSideChainChannelConnections(int idx, int n, bool connected)
{
  // Without a side-chain layout the calls are ignored.
  if (mHasSideChain) SetChannelConnections(mSideChainChannels, idx, n, connected);
}

void IPlugBase::SetOutputChannelConnections(int idx, int n, bool connected)
{
  ForChannels(mOutChannels, idx, n, [connected](OutChannel* pCh) { SetConnected(pCh, pCh->mDest, connected); });
}

bool IPlugBase::IsInChannelConnected(int chIdx) const
{
  const InChannel* pCh = mInChannels.Get(chIdx);
  return pCh && pCh->mConnected;
}

bool IPlugBase::IsOutChannelConnected(int chIdx) const
{
  const OutChannel* pCh = mOutChannels.Get(chIdx);
  return pCh && pCh->mConnected;
}

bool IPlugBase::IsSideChainChannelConnected(int chIdx) const
{
  const InChannel* pCh = mSideChainChannels.Get(chIdx);
  // A plug without a side chain reports every side-chain channel as unconnected.
  return mHasSideChain && pCh && pCh->mConnected;
}

void IPlugBase::LimitToStereoIO()
{
  // The arguments cover all channels from index 2 on; for example 6 channels give idx 2, n 4.
  if (NInChannels() > 2) SetInputChannelConnections(2, NInChannels() - 2, false);
  if (NOutChannels() > 2) SetOutputChannelConnections(2, NOutChannels() - 2, true);
}

void IPlugBase::AttachInputBuffers(WDL_PtrList<InChannel>& channels, int idx, int n, float** ppData, int nFrames)
{
  ForChannels(channels, idx, n, [&](InChannel* pCh) {
    // Host buffers are consumed only by connected channels, so with channel 1 unconnected, host
    // buffer 1 goes to channel 2.
    if (!pCh->mConnected) return;
    const float* pSrc = *(ppData++);
    double* pScratch = pCh->mScratchBuf.Get();
    // Conversion writes nFrames samples into the scratch buffer, which is only as long as the
    // block size; the public overloads check that bound first.
    for (int j = 0; j < nFrames; ++j) pScratch[j] = (double)pSrc[j];
    *pCh->mSrc = pScratch;
  });
}

void IPlugBase::AttachInputBuffers(WDL_PtrList<InChannel>& channels, int idx, int n, double** ppData)
{
  ForChannels(channels, idx, n, [&](InChannel* pCh) {
    // The host's double buffer becomes the channel's entry directly; no copy is made.
    if (pCh->mConnected) *pCh->mSrc = *(ppData++);
  });
}

bool IPlugBase::AttachInputBuffers(int idx, int n, float** ppData, int nFrames)
{
  // Reject the block before any sample is converted, so an oversized call leaves every buffer as
  // it was.
  if (!FramesFit(nFrames, mBlockSize)) return false;
  AttachInputBuffers(mInChannels, idx, n, ppData, nFrames);
  return true;
}

void IPlugBase::AttachInputBuffers(int idx, int n, double** ppData, int nFrames)
{
  (void)nFrames; // the host's buffers are used in place
  // The frame count is unused because nothing is copied.
  AttachInputBuffers(mInChannels, idx, n, ppData);
}

bool IPlugBase::AttachSideChainBuffers(int idx, int n, float** ppData, int nFrames)
{
  if (!FramesFit(nFrames, mBlockSize)) return false;
  // Without a side chain the block still counts as accepted, and the buffers are ignored.
  if (mHasSideChain) AttachInputBuffers(mSideChainChannels, idx, n, ppData, nFrames);
  return true;
}

void IPlugBase::AttachSideChainBuffers(int idx, int n, double** ppData, int nFrames)
{
  (void)nFrames;
  if (mHasSideChain) AttachInputBuffers(mSideChainChannels, idx, n, ppData);
}

void IPlugBase::AttachOutputBuffers(int idx, int n, float** ppData)
{
  ForChannels(mOutChannels, idx, n, [&](OutChannel* pCh) {
    if (!pCh->mConnected) return;
    *pCh->mDest = pCh->mScratchBuf.Get();
    pCh->mFDest = *(ppData++);
  });
}

void IPlugBase::AttachOutputBuffers(int idx, int n, double** ppData)
{
  ForChannels(mOutChannels, idx, n, [&](OutChannel* pCh) {
    if (pCh->mConnected) *pCh->mDest = *(ppData++);
  });
}

bool IPlugBase::RunEffect(int nFrames)
{
  // Scratch buffers hold one block; a longer call would run past them.
  if (!FramesFit(nFrames, mBlockSize)) return false;
  // These arrays hold the entries the Attach calls and connection changes set, one per channel.
  double** in = mInData.Get();
  double** out = mOutData.Get();
  // The side-chain overload runs only for plugs whose layouts declare a side chain.
  if (mHasSideChain)
    ProcessDoubleReplacing(in, out, mSideChainData.Get(), nFrames);
  else
    ProcessDoubleReplacing(in, out, nFrames);
  return true;
}

void IPlugBase::ProcessFloatBuffers(int nFrames, bool accumulate)
{
  // A refused block writes nothing to the host's outputs.
  if (!RunEffect(nFrames)) return;
  for (int i = 0; i < NOutChannels(); ++i)
  {
    OutChannel* pCh = mOutChannels.Get(i);
    // An output never given a float buffer has nothing to write back.
    if (!pCh->mConnected || !pCh->mFDest) continue;
    const double* pSrc = *pCh->mDest;
    float* pDest = pCh->mFDest;
    // Accumulating adds to what the host buffer already holds, for hosts that sum plug output into
    // their buffers; otherwise the buffer is overwritten.
    if (accumulate)
      for (int j = 0; j < nFrames; ++j) pDest[j] += (float)pSrc[j];
    else
      for (int j = 0; j < nFrames; ++j) pDest[j] = (float)pSrc[j];
  }
}

void IPlugBase::ProcessBuffers(FloatTag, int nFrames)
{
  ProcessFloatBuffers(nFrames, false);
}

void IPlugBase::ProcessBuffers(DoubleTag, int nFrames)
{
  // Double outputs were written in place, so nothing is copied back.
  RunEffect(nFrames);
}

void IPlugBase::ProcessBuffersAccumulating(FloatTag, int nFrames)
{
  ProcessFloatBuffers(nFrames, true);
}

void IPlugBase::SetSampleRate(double sampleRate)
{
  // The test is exact equality, so only a changed value triggers OnSampleRateChanged.
  if (sampleRate == mSampleRate) return;
  mSampleRate = sampleRate;
  OnSampleRateChanged();
}

void IPlugBase::SetBlockSize(int blockSize)
{
  if (blockSize <= 0) return;
  // For example, 10000 becomes 8192 and, if the block size already is 8192, nothing else happens.
  blockSize = std::min(blockSize, kMaxBlockSize);
  if (blockSize == mBlockSize) return;
  // The lambda is generic so that one body handles both InChannel and OutChannel; entryOf gives
  // the slot that the channel's data entry lives in.
  auto resize = [blockSize](auto& channels, auto entryOf) {
    for (int i = 0; i < channels.GetSize(); ++i)
    {
      auto* pCh = channels.Get(i);
      double** ppEntry = entryOf(pCh);
      const double* pOld = pCh->mScratchBuf.Get();
      pCh->mScratchBuf.Resize(blockSize);
      std::fill_n(pCh->mScratchBuf.Get(), blockSize, 0.0);
      // An entry still on the old scratch buffer would dangle after the reallocation.
      if (!pCh->mConnected || *ppEntry == pOld) *ppEntry = pCh->mScratchBuf.Get();
    }
  };
  auto srcOf = [](InChannel* pCh) { return pCh->mSrc; };
  resize(mInChannels, srcOf);
  resize(mOutChannels, [](OutChannel* pCh) { return pCh->mDest; });
  if (mHasSideChain) resize(mSideChainChannels, srcOf);
  // With previous 512 and a new size of 1024, a throw from OnBlockSizeChanged puts mBlockSize back
  // to 512 while the scratch buffers stay at 1024 frames.
  const int previous = mBlockSize;
  mBlockSize = blockSize;
  try
  {
    OnBlockSizeChanged();
  }
  catch (...)
  {
    // The plug could not grow its own buffers: blocks stay at the size it still holds (the scratch buffers above
    // hold at least that), or every later block would run past them, and a retry of the same size would be
    // taken as no change.
    if (blockSize > previous) mBlockSize = previous;
    throw;
  }
}

void IPlugBase::SetHost(const char* productName, int version)
{
  // A null name is looked up as an empty one; mHost is whatever LookUpHost answers.
  mHost = LookUpHost(productName ? productName : "");
  mHostVersion = version;
  char vStr[32];
  GetVersionStr(version, vStr, sizeof(vStr));
  // The trace reads "host_known" or "host_unknown", followed by the name and the version string.
  Trace(__FUNCTION__, __LINE__, "host_%sknown:%s:%s", (mHost ? "" : "un"), productName ? productName : "", vStr);
}

int IPlugBase::GetEffectVersion(bool decimal) const
{
  return decimal ? GetDecimalVersion(mVersion) : mVersion;
}

void IPlugBase::GetEffectVersionStr(char* str, int size) const
{
  GetVersionStr(mVersion, str, size);
}

int IPlugBase::GetHostVersion(bool decimal)
{
  // GetHost runs first so that a host interface that identifies the host on first use has done so
  // before the version is read.
  GetHost();
  return decimal ? GetDecimalVersion(mHostVersion) : mHostVersion;
}

void IPlugBase::GetHostVersionStr(char* str, int size)
{
  GetHost();
  GetVersionStr(mHostVersion, str, size);
}

double IPlugBase::GetSamplesPerBeat()
{
  const double tempo = GetTempo();
  // For example, 48000 Hz at 120 BPM gives 24000 samples per beat; a tempo of zero or less gives 0
  // and avoids a division by zero.
  return tempo > 0.0 ? mSampleRate * 60.0 / tempo : 0.0;
}

void IPlugBase::OnParamReset()
{
  for (int i = 0; i < NParams(); ++i) OnParamChange(i);
  Reset();
}

void IPlugBase::AttachGraphics(IGraphics* pGraphics)
{
  if (!pGraphics) return;
  // The editor is stored before the lock is taken, and it is told the values only under the lock.
  mGraphics = pGraphics;
  IMutexLock lock(this);
  // Every parameter is sent as its normalized value before PrepDraw runs.
  for (int i = 0; i < NParams(); ++i) mGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  mGraphics->PrepDraw();
}

bool IPlugBase::SerializeParams(ByteChunk* pChunk)
{
  IMutexLock lock(this);
  for (int i = 0; i < NParams(); ++i)
  {
    const double v = GetParam(i)->mValue;
    // A failed append stops at once, leaving the values appended so far in the chunk.
    if (pChunk->Put(&v) < 0) return false;
  }
  return true;
}

int IPlugBase::UnserializeParams(ByteChunk* pChunk, int startPos)
{
  IMutexLock lock(this);
  int pos = startPos;
  // The loop stops once a read fails, so the answer is then negative. For example, with 3
  // parameters and 2 doubles left, the first two are applied and the answer is -1.
  for (int i = 0; i < NParams() && pos >= 0; ++i)
  {
    IParam* pParam = GetParam(i);
    double v = 0.0;
    pos = pChunk->Get(&v, pos);
    // A value cut off by the chunk's end, or one that is not a number, would lose the setting for nothing.
    if (pos < 0 || std::isnan(v)) continue;
    double lo, hi;
    pParam->GetBounds(&lo, &hi);
    // The value is clamped to the parameter's bounds: 1.5 against bounds 0..1 is stored as 1.
    pParam->mValue = std::min(std::max(v, lo), hi);
  }
  Trace(__FUNCTION__, __LINE__, "%d:%d", startPos, pos);
  // OnParamReset runs even after a short read, so the effect applies whatever values were taken.
  OnParamReset();
  return pos;
}

bool IPlugBase::SerializeState(ByteChunk* pChunk, bool includeParams)
{
  IMutexLock lock(this);
  // Since the mutex is recursive, SerializeParams can lock it again under this hold.
  return includeParams ? SerializeParams(pChunk) : true;
}

int IPlugBase::UnserializeState(ByteChunk* pChunk, int startPos, bool includeParams)
{
  IMutexLock lock(this);
  return includeParams ? UnserializeParams(pChunk, startPos) : startPos;
}

void IPlugBase::RedrawParamControls()
{
  if (!mGraphics) return;
  // Unlike AttachGraphics, this passes the real value, with the flag false.
  for (int i = 0; i < NParams(); ++i) mGraphics->SetParameterFromPlug(i, GetParam(i)->mValue, false);
}

void IPlugBase::SetParameterFromGUI(int paramIdx, double normalizedValue, const char* text)
{
  // Outside the mutex: a host that took its time would hold up the audio, and one that answers by waiting for
  // another thread calling the plug would never get its answer.
  if (ApplyParameterFromGUI(paramIdx, normalizedValue, text)) InformHostOfParamChange(paramIdx, normalizedValue);
}

bool IPlugBase::ApplyParameterFromGUI(int paramIdx, double normalizedValue, const char* text)
{
  IMutexLock lock(this);
  IParam* pParam = GetParam(paramIdx);
  if (!pParam) return false;
  Trace(__FUNCTION__, __LINE__, "%d:%f", paramIdx, normalizedValue);
  // The steps run in order: the parameter takes the value, then the text, then the editor's
  // controls follow, then the effect applies it.
  pParam->SetNormalized(normalizedValue);
  pParam->mText.Set(text);
  if (mGraphics) mGraphics->SetParameterFromGUI(paramIdx, normalizedValue);
  OnParamChange(paramIdx);
  return true;
}

void IPlugBase::PruneUninitializedPresets()
{
  // Deleting from the back leaves the indices of the slots not yet visited unchanged.
  for (int i = mPresets.GetSize() - 1; i >= 0; --i)
    if (!mPresets.Get(i)->mInitialized) mPresets.Delete(i, true);
}

bool IPlugBase::RestorePreset(int idx)
{
  IPreset* pPreset = mPresets.Get(idx);
  if (!pPreset) return false;
  bool ok;
  if (pPreset->mInitialized)
  {
    // A used slot loads its stored values from offset 0; success means the read ended at a
    // positive position.
    ok = UnserializeParams(&pPreset->mChunk, 0) > 0;
  }
  else
  {
    pPreset->mInitialized = true;
    // The first selection of an unused slot marks it used, names it and stores the current
    // parameters in it instead of loading anything.
    MakeDefaultUserPresetName(&mPresets, pPreset->mName);
    // The slot may hold a state a host wrote through ModifyCurrentPreset; restores read from its start.
    pPreset->mChunk.Clear();
    ok = SerializeParams(&pPreset->mChunk);
  }
  if (ok)
  {
    // The current index changes only after a successful load or store.
    mCurrentPresetIdx = idx;
    RedrawParamControls();
  }
  return ok;
}

bool IPlugBase::RestorePreset(const char* name)
{
  if (!name || !*name) return false;
  for (int i = 0; i < mPresets.GetSize(); ++i)
    if (!strcmp(mPresets.Get(i)->mName, name)) return RestorePreset(i);
  return false;
}

const char* IPlugBase::GetPresetName(int idx) const
{
  const IPreset* pPreset = mPresets.Get(idx);
  return pPreset ? pPreset->mName : "";
}

void IPlugBase::ModifyCurrentPreset(const char* name)
{
  IPreset* pPreset = mPresets.Get(mCurrentPresetIdx);
  if (!pPreset) return;
  // The chunk is cleared first so that the slot holds only the new state.
  pPreset->mChunk.Clear();
  SerializeParams(&pPreset->mChunk);
  if (name && *name) pPreset->SetName(name);
}

bool IPlugBase::SerializePresets(ByteChunk* pChunk)
{
  for (int i = 0; i < mPresets.GetSize(); ++i)
  {
    const IPreset* pPreset = mPresets.Get(i);
    const uint8_t initialized = pPreset->mInitialized ? 1 : 0;
    // Each slot is written as its name, one flag byte, then its parameter chunk when the flag is
    // set.
    if (pChunk->PutStr(pPreset->mName) < 0 || pChunk->Put(&initialized) < 0) return false;
    if (initialized && pChunk->PutChunk(&pPreset->mChunk) < 0) return false;
  }
  return true;
}

int IPlugBase::UnserializePresets(ByteChunk* pChunk, int startPos)
{
  int pos = startPos;
  for (int i = 0; i < mPresets.GetSize() && pos >= 0; ++i)
  {
    IPreset* pPreset = mPresets.Get(i);
    // A fresh string per slot: an empty or unreadable name must not hand a slot the previous slot's name.
    WDL_String name;
    pos = pChunk->GetStr(&name, pos);
    if (pos >= 0) pPreset->SetName(name.Get());
    uint8_t initialized = 0;
    pos = pChunk->Get(&initialized, pos);
    // A bank that ends before the flag leaves the slot's own: a used slot marked unused here would be renamed
    // and overwritten by the restore below.
    if (pos < 0) break;
    pPreset->mInitialized = initialized != 0;
    if (pPreset->mInitialized)
    {
      // The stored values are applied to the live parameters, and the slot's chunk is then rebuilt
      // from them, so it holds the clamped values.
      pos = UnserializeParams(pChunk, pos);
      if (pos > 0)
      {
        pPreset->mChunk.Clear();
        SerializeParams(&pPreset->mChunk);
      }
    }
  }
  // The live parameters have the last loaded slot's values, so the current slot is restored at the
  // end.
  RestorePreset(mCurrentPresetIdx);
  return pos;
}

void IPlugBase::MakeDefaultPreset(const char* name, int nPresets)
{
  // Each pass fills the first unused slot: with slot 0 used and slots 1 and 2 unused, nPresets 2
  // fills slots 1 and 2; with no unused slot a pass does nothing.
  for (int n = 0; n < nPresets; ++n)
  {
    for (int i = 0; i < mPresets.GetSize(); ++i)
    {
      IPreset* pPreset = mPresets.Get(i);
      if (pPreset->mInitialized) continue;
      pPreset->mInitialized = true;
      pPreset->SetName(name && *name ? name : "Default");
      pPreset->mChunk.Clear();
      SerializeParams(&pPreset->mChunk);
      break;
    }
  }
}

void IPlugBase::EnsureDefaultPreset()
{
  if (mPresets.GetSize()) return;
  // The added slot is unused, so MakeDefaultPreset fills it under the name "Default".
  AddNew(mPresets, 0);
  MakeDefaultPreset();
}
