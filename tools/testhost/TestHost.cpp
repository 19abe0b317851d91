/*
 * Wraps one plug-in record. Create calls the entry point with the static Callback and registers
 * the record in a process-wide map; Dispatch and the Process methods then call into it, and each
 * processed block advances the transport position. The plug-in's callbacks reach Callback, which
 * finds the owning TestHost through the map, or through the thread-local tCreating while the entry
 * point still runs. Callback passes each call to Answer, which records it under mCallsMutex before
 * replying. Close sends effClose and removes the record from the map.
 */
#include "TestHost.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {
// The callback gets only the record, so instances are found through it; while an entry point runs, the
// record is not known yet and the instance being created answers.
std::mutex sRegistryMutex;
// The map is a function-local static, so it exists on first use whatever order other files'
// statics start in.
std::unordered_map<AEffect*, TestHost*>& Registry()
{
  static std::unordered_map<AEffect*, TestHost*> registry;
  return registry;
}
// Set only while the entry point runs on the creating thread, so a plug-in calling back from
// inside its entry point is answered by that host.
thread_local TestHost* tCreating = nullptr;
// True while a process call runs on this thread; Answer then reports process level 2, and 1
// otherwise.
thread_local bool tInProcess = false;

struct ProcessScope
{
  ProcessScope() { tInProcess = true; }
  ~ProcessScope() { tInProcess = false; }
};

// Copies at most size - 1 characters and always terminates, so a longer product string is cut.
void CopyText(void* ptr, const std::string& text, size_t size)
{
  if (!ptr || size == 0) return;
  size_t n = std::min(text.size(), size - 1);
  memcpy(ptr, text.data(), n);
  static_cast<char*>(ptr)[n] = 0;
}

// Big enough for any text a plug-in writes into a host buffer, and then some.
constexpr size_t kTextBuffer = 512;
}

TestHost::TestHost()
{
  mTime.sampleRate = mSampleRate;
  mTime.tempo = 120.0;
  mTime.timeSigNumerator = 4;
  mTime.timeSigDenominator = 4;
  // samplePos and ppqPos start at zero in the value-initialised record; Advance moves them.
  mTime.flags = kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid;
}

TestHost::~TestHost()
{
  Close();
}

bool TestHost::Create(VstPluginMainProc entry)
{
  // Any earlier instance is closed first, so one TestHost never holds two records.
  Close();
  mError.clear();
  if (!entry)
  {
    mError = "no entry point";
    return false;
  }
  tCreating = this;
  AEffect* effect = entry(&TestHost::Callback);
  tCreating = nullptr;
  if (!effect)
  {
    mError = "the entry point answered null";
    return false;
  }
  if (effect->magic != kEffectMagic)
  {
    mError = "the record has no VST magic";
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(sRegistryMutex);
    // Registration follows the magic check, so Callback only ever finds a record that passed it.
    Registry()[effect] = this;
  }
  mEffect = effect;
  return true;
}

void TestHost::Open(double sampleRate, int blockSize)
{
  Dispatch(effOpen);
  SetSampleRate(sampleRate);
  SetBlockSize(blockSize);
  Resume();
}

void TestHost::SetSampleRate(double sampleRate)
{
  mSampleRate = sampleRate;
  mTime.sampleRate = sampleRate;
  Dispatch(effSetSampleRate, 0, 0, nullptr, (float)sampleRate);
}

void TestHost::SetBlockSize(int blockSize)
{
  mBlockSize = blockSize;
  Dispatch(effSetBlockSize, 0, blockSize);
}

void TestHost::Resume()
{
  Dispatch(effMainsChanged, 0, 1);
  Dispatch(effStartProcess);
}

void TestHost::Suspend()
{
  Dispatch(effStopProcess);
  Dispatch(effMainsChanged, 0, 0);
}

void TestHost::Close()
{
  if (!mEffect) return;
  AEffect* effect = mEffect;
  // Calls the dispatcher directly, because Dispatch routes effClose back here. The registry entry
  // is erased only after effClose, so callbacks made while closing still reach this host.
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.f);
  mEffect = nullptr;
  std::lock_guard<std::mutex> lock(sRegistryMutex);
  Registry().erase(effect);
}

VstIntPtr TestHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  if (!mEffect) return 0;
  // effClose sent through Dispatch goes to Close, so the record is also unregistered and mEffect
  // cleared.
  if (opcode == effClose)
  {
    Close();
    return 0;
  }
  return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void TestHost::ProcessReplacing(float** inputs, float** outputs, int frames)
{
  if (!mEffect || !mEffect->processReplacing) return;
  // Sets tInProcess for this call only; the guard clears it on return.
  ProcessScope scope;
  mEffect->processReplacing(mEffect, inputs, outputs, frames);
  Advance(frames);
}

void TestHost::ProcessAccumulating(float** inputs, float** outputs, int frames)
{
  if (!mEffect || !mEffect->process) return;
  ProcessScope scope;
  mEffect->process(mEffect, inputs, outputs, frames);
  Advance(frames);
}

void TestHost::ProcessDouble(double** inputs, double** outputs, int frames)
{
  if (!mEffect || !mEffect->processDoubleReplacing) return;
  ProcessScope scope;
  mEffect->processDoubleReplacing(mEffect, inputs, outputs, frames);
  Advance(frames);
}

void TestHost::Advance(int frames)
{
  if (frames <= 0) return;
  mTime.samplePos += frames;
  // Quarter notes advance by seconds times beats per second: 512 frames at 48000 Hz and 120 BPM
  // add 512/48000*2, about 0.0213.
  if (mTime.sampleRate > 0.0) mTime.ppqPos += frames / mTime.sampleRate * mTime.tempo / 60.0;
}

float TestHost::GetParameter(int index)
{
  return mEffect ? mEffect->getParameter(mEffect, index) : 0.f;
}

void TestHost::SetParameter(int index, float value)
{
  if (mEffect) mEffect->setParameter(mEffect, index, value);
}

std::string TestHost::ReadText(VstInt32 opcode, VstInt32 index)
{
  char buffer[kTextBuffer] = {};
  Dispatch(opcode, index, 0, buffer);
  // Forces a terminator even when the plug-in filled the whole buffer.
  buffer[kTextBuffer - 1] = 0;
  return buffer;
}

std::string TestHost::ParamName(int index) { return ReadText(effGetParamName, index); }
std::string TestHost::ParamLabel(int index) { return ReadText(effGetParamLabel, index); }
std::string TestHost::ParamDisplay(int index) { return ReadText(effGetParamDisplay, index); }
std::string TestHost::EffectName() { return ReadText(effGetEffectName, 0); }
std::string TestHost::VendorString() { return ReadText(effGetVendorString, 0); }

std::vector<uint8_t> TestHost::GetChunk(bool program)
{
  void* data = nullptr;
  // The plug-in writes its own data pointer into `data`, and the bytes are copied at once into a
  // vector the caller owns.
  VstIntPtr size = Dispatch(effGetChunk, program ? 1 : 0, 0, &data);
  if (size <= 0 || !data) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr TestHost::SetChunk(const void* data, VstIntPtr size, bool program)
{
  return Dispatch(effSetChunk, program ? 1 : 0, size, const_cast<void*>(data));
}

std::vector<HostCall> TestHost::Calls() const
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  return mCalls;
}

int TestHost::CountCalls(VstInt32 opcode) const
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  return (int)std::count_if(mCalls.begin(), mCalls.end(), [&](const HostCall& c) { return c.opcode == opcode; });
}

void TestHost::ClearCalls()
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  mCalls.clear();
  mMidi.clear();
}

std::vector<VstMidiEvent> TestHost::SentMidi() const
{
  std::lock_guard<std::mutex> lock(mCallsMutex);
  return mMidi;
}

VstIntPtr TestHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt)
{
  TestHost* host = nullptr;
  if (effect)
  {
    std::lock_guard<std::mutex> lock(sRegistryMutex);
    auto found = Registry().find(effect);
    if (found != Registry().end()) host = found->second;
  }
  if (!host) host = tCreating;
  // With neither a registered nor a creating host, only audioMasterVersion gets a non-zero answer.
  if (!host) return opcode == audioMasterVersion ? kVstVersion : 0;
  return host->Answer(opcode, index, value, ptr, opt);
}

VstIntPtr TestHost::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  HostCall call{opcode, index, value, opt, {}};
  // Only audioMasterCanDo has its ptr read as text for the record.
  if (opcode == audioMasterCanDo && ptr) call.text = static_cast<const char*>(ptr);
  {
    std::lock_guard<std::mutex> lock(mCallsMutex);
    mCalls.push_back(call);
    if (opcode == audioMasterProcessEvents && ptr)
    {
      const VstEvents* events = static_cast<const VstEvents*>(ptr);
      // Only MIDI events are kept, each copied by value, so SentMidi does not depend on the
      // plug-in's event buffer.
      for (int i = 0; i < events->numEvents; ++i)
      {
        const VstEvent* event = events->events[i];
        if (event && event->type == kVstMidiType)
          mMidi.push_back(*reinterpret_cast<const VstMidiEvent*>(event));
      }
    }
  }
  // mOnCall runs after the lock is released, so it may call Calls() or CountCalls without
  // deadlocking.
  if (mOnCall) mOnCall(call);
  switch (opcode)
  {
    case audioMasterVersion: return kVstVersion;
    // Hands out the address of the host's own mTime, so the plug-in reads the position that
    // Advance keeps current.
    case audioMasterGetTime: return mTimeAvailable ? reinterpret_cast<VstIntPtr>(&mTime) : 0;
    case audioMasterGetSampleRate: return (VstIntPtr)mSampleRate;
    case audioMasterGetBlockSize: return mBlockSize;
    case audioMasterGetProductString: CopyText(ptr, mProduct, kVstMaxProductStrLen); return 1;
    case audioMasterGetVendorString: CopyText(ptr, "Orvanne", kVstMaxVendorStrLen); return 1;
    case audioMasterGetVendorVersion: return mVendorVersion;
    case audioMasterGetCurrentProcessLevel: return tInProcess ? 2 : 1;
    case audioMasterGetLanguage: return 1;
    case audioMasterProcessEvents: return 1;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterUpdateDisplay: return 1;
    case audioMasterCanDo:
    {
      if (!ptr) return 0;
      const std::string what = static_cast<const char*>(ptr);
      for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                              "receiveVstMidiEvent"})
        if (what == yes) return 1;
      return 0;
    }
    default: return 0;
  }
}
