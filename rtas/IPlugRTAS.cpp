/*
 * Adapts the plug to its RTAS process. Parameter gestures become touch, set and release calls on
 * host control parameter index + 2, and normalised values are converted to the host's integer.
 * Tempo, beat and play state are read through the process. SetProcess runs host-specific setup and
 * takes the process's block size. ProcessBlock then cuts each host block into pieces of that size,
 * pointing the plug's buffers at each piece under the plug mutex.
 */
#include "IPlugRTAS.h"

#include "HostControlValue.h"
#include "IPlugNoUIProcessRTAS.h"
#include "editor/IGraphics.h"
#include "plug/HostLookup.h"

#include "CPluginControl.h"

#include <algorithm>
#include <climits>

namespace
{
// Host control index of a parameter, or 0 (no control) when it would not fit an int.
int ControlIndex(int paramIdx)
{
  // Example: parameter 0 gives index 2; INT_MAX - 2 is the highest that fits, and negative indices
  // give 0.
  return paramIdx >= 0 && paramIdx <= INT_MAX - 2 ? paramIdx + 2 : 0;
}

// Offsets every pointer by `done` frames; false when a channel has no buffer.
bool Slice(float** channels, int n, int done, std::vector<float*>& slices)
{
  for (int c = 0; c < n; ++c)
  {
    if (!channels || !channels[c]) return false;
    // The slice vectors are sized to the plug's channel counts at construction, and n never
    // exceeds those counts.
    slices[(size_t)c] = channels[c] + done;
  }
  return true;
}
} // namespace

IPlugRTAS::IPlugRTAS(IPlugInstanceInfo instanceInfo, const IPlugResources* pResources, int nParams,
                     const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
                     const char* mfrName, const char* webAddress, const char* emailAddress, int vendorVersion,
                     int uniqueID, int mfrID, IPlugGUID guid, int latency, bool plugDoesMidi, bool plugDoesChunks,
                     const char* plugType)
  : IPlugBase(pResources, nParams, channelIOStr, nPresets, effectName, productName, mfrName, webAddress,
              emailAddress, vendorVersion, uniqueID, mfrID, guid, latency, plugDoesMidi, plugDoesChunks, plugType),
    mDoesMidi(plugDoesMidi), mInSlices((size_t)NInChannels()), mOutSlices((size_t)NOutChannels()),
    mSideChainSlices((size_t)NSideChainChannels())
{
  (void)instanceInfo;
  // Nothing counts as connected until the process reports its channels.
  SetConnectedInputs(0);
  SetConnectedOutputs(0);
  SetConnectedSideChainInputs(0);
  // 1024 holds only until SetProcess supplies the host's block size.
  SetBlockSize(1024);
}

IPlugRTAS::~IPlugRTAS()
{
  // The editor stops routing parameter events to this plug before it is destroyed.
  if (GetGUI()) GetGUI()->RemoveExternalParameterEventHandler();
}

void IPlugRTAS::BeginInformHostOfParamChange(int paramIdx)
{
  const int index = ControlIndex(paramIdx);
  if (mProcess && mProcess->HasControl(index)) static_cast<ITemplateProcess*>(mProcess)->TouchHostControl(index);
}

void IPlugRTAS::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  const int index = ControlIndex(paramIdx);
  if (!mProcess || !mProcess->HasControl(index)) return;
  const CPluginControl* pControl = mProcess->GetControl(index);
  // Non-continuous controls are always sent 0.
  const int32_t value = pControl->IsContinuous() ? HostValueFromNormalized(normalizedValue) : 0;
  static_cast<ITemplateProcess*>(mProcess)->SetHostControlValue(index, value);
}

void IPlugRTAS::EndInformHostOfParamChange(int paramIdx)
{
  const int index = ControlIndex(paramIdx);
  if (mProcess && mProcess->HasControl(index)) static_cast<ITemplateProcess*>(mProcess)->ReleaseHostControl(index);
}

double IPlugRTAS::GetTempo()
{
  return mProcess ? mProcess->GetTempo() : 0.0;
}

double IPlugRTAS::GetCurrentBeat()
{
  return mProcess ? mProcess->GetTransportPosition() : 0.0;
}

bool IPlugRTAS::IsPlaying()
{
  return mProcess && mProcess->IsTransportPlaying();
}

void IPlugRTAS::GetTimeSig(int* pNum, int* pDenom)
{
  // No time signature is available here, so both outputs read 0.
  if (pNum) *pNum = 0;
  if (pDenom) *pDenom = 0;
}

int IPlugRTAS::GetHost()
{
  // The host is fixed on the first query that finds it uninitialised.
  if (IPlugBase::GetHost() == kHostUninit) SetHost("Pro Tools", 0);
  return IPlugBase::GetHost();
}

void IPlugRTAS::AttachGraphics(IGraphics* pGraphics)
{
  // A null editor never reaches the base, so an attached one stays.
  if (pGraphics) IPlugBase::AttachGraphics(pGraphics);
}

void IPlugRTAS::SetProcess(IPlugNoUIProcessRTAS* pProcess)
{
  mProcess = pProcess;
  // Host setup and preset pruning run even when the process is null.
  HostSpecificInit();
  PruneUninitializedPresets();
  if (!pProcess) return;
  // The block size changes under the mutex, so a running ProcessBlock never sees it change
  // mid-block.
  IMutexLock lock(this);
  SetBlockSize(pProcess->GetBlockSize());
}

void IPlugRTAS::SetConnectedInputs(int k)
{
  // Negative counts become 0; channels [0, k) are connected and the rest are not, so k = 1 on two
  // inputs connects only channel 0.
  mConnectedInputs = std::max(k, 0);
  SetInputChannelConnections(0, mConnectedInputs, true);
  SetInputChannelConnections(mConnectedInputs, NInChannels() - mConnectedInputs, false);
}

void IPlugRTAS::SetConnectedOutputs(int k)
{
  mConnectedOutputs = std::max(k, 0);
  SetOutputChannelConnections(0, mConnectedOutputs, true);
  SetOutputChannelConnections(mConnectedOutputs, NOutChannels() - mConnectedOutputs, false);
}

void IPlugRTAS::SetConnectedSideChainInputs(int k)
{
  mConnectedSideChainInputs = std::max(k, 0);
  SetSideChainChannelConnections(0, mConnectedSideChainInputs, true);
  SetSideChainChannelConnections(mConnectedSideChainInputs, NSideChainChannels() - mConnectedSideChainInputs, false);
}

void IPlugRTAS::ProcessBlock(float** inputs, float** outputs, float** sideChainInputs, int nFrames)
{
  if (nFrames <= 0) return;
  IMutexLock lock(this);
  const int block = GetBlockSize();
  // A non-positive block size processes nothing and leaves the outputs as they were.
  if (block <= 0) return;
  // A count above the plug's channels names channels it has not got; only the ones it has are fed.
  const int nIn = std::min(mConnectedInputs, NInChannels());
  const int nOut = std::min(mConnectedOutputs, NOutChannels());
  // Side-chain channels count only when the host passed side-chain buffers.
  const int nSideChain = sideChainInputs ? std::min(mConnectedSideChainInputs, NSideChainChannels()) : 0;
  // Advancing by the piece just done keeps the count at most nFrames, so it cannot overflow near INT_MAX.
  for (int done = 0, n = 0; done < nFrames; done += n)
  {
    // Example: block 1024 and nFrames 2500 give pieces of 1024, 1024 and 452 at offsets 0, 1024
    // and 2048.
    n = std::min(block, nFrames - done);
    // A missing channel buffer stops the loop; pieces already processed stay written.
    if (!Slice(sideChainInputs, nSideChain, done, mSideChainSlices) || !Slice(inputs, nIn, done, mInSlices) ||
        !Slice(outputs, nOut, done, mOutSlices))
      return;
    if (nSideChain > 0) AttachSideChainBuffers(0, nSideChain, mSideChainSlices.data(), n);
    AttachInputBuffers(0, nIn, mInSlices.data(), n);
    // Output buffers are attached without a frame count; the count reaches the plug through
    // ProcessBuffers.
    AttachOutputBuffers(0, nOut, mOutSlices.data());
    ProcessBuffers(FloatTag(), n);
  }
}
