// The host side of one VST 2 plug-in instance, for tests, benchmarks and the command-line host: creates the
// instance through an entry point, answers its host callback (version 2400, product string, time info,
// sample rate and block size) and records every call the plug-in makes, automation and edit gestures
// included. One TestHost drives one instance; its calls are made on whatever thread calls it.
#pragma once

#include "AEffect.h"
#include "VstOpcodes.h"
#include "VstStructures.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// One call of the host callback, as the plug-in made it.
struct HostCall
{
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
  std::string text;  // the request text of audioMasterCanDo, else empty
};

class TestHost
{
public:
  TestHost();
  ~TestHost();  // closes the instance if it is still open
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // Asks the entry point for an instance; false (with Error()) when it answers null or a record without
  // the interface's magic.
  bool Create(VstPluginMainProc entry);
  const std::string& Error() const { return mError; }
  AEffect* Effect() const { return mEffect; }

  // What the host tells about itself; set before Create or Open, where plug-ins usually ask.
  void SetProductString(const std::string& product) { mProduct = product; }
  void SetVendorVersion(VstIntPtr version) { mVendorVersion = version; }
  // When off, audioMasterGetTime answers null as a host without a transport does.
  void SetTimeInfoAvailable(bool available) { mTimeAvailable = available; }
  VstTimeInfo& TimeInfo() { return mTime; }
  // Runs on the calling thread for every call the plug-in makes, once it is recorded and before it is answered:
  // the work a host does inside its callback. Set it before the calls it should see.
  void SetOnCall(std::function<void(const HostCall&)> onCall) { mOnCall = std::move(onCall); }

  // effOpen, then sample rate, block size and resume, as hosts do before the first block.
  void Open(double sampleRate, int blockSize);
  // effSetSampleRate; before Create it sets only the rate the host callback reports.
  void SetSampleRate(double sampleRate);
  void SetBlockSize(int blockSize);
  void Resume();
  void Suspend();
  // effClose; the record is gone afterwards.
  void Close();

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.f);

  void ProcessReplacing(float** inputs, float** outputs, int frames);
  void ProcessAccumulating(float** inputs, float** outputs, int frames);
  void ProcessDouble(double** inputs, double** outputs, int frames);

  int NumParams() const { return mEffect ? mEffect->numParams : 0; }
  int NumInputs() const { return mEffect ? mEffect->numInputs : 0; }
  int NumOutputs() const { return mEffect ? mEffect->numOutputs : 0; }
  float GetParameter(int index);
  void SetParameter(int index, float value);
  std::string ParamName(int index);
  std::string ParamLabel(int index);
  std::string ParamDisplay(int index);
  std::string EffectName();
  std::string VendorString();

  // The state the plug-in hands out (program or bank chunk), copied; empty when it answers 0.
  std::vector<uint8_t> GetChunk(bool program);
  VstIntPtr SetChunk(const void* data, VstIntPtr size, bool program);

  std::vector<HostCall> Calls() const;
  int CountCalls(VstInt32 opcode) const;
  void ClearCalls();
  // MIDI events the plug-in sent through audioMasterProcessEvents, copied.
  std::vector<VstMidiEvent> SentMidi() const;

private:
  static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                            float opt);
  VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  std::string ReadText(VstInt32 opcode, VstInt32 index);
  void Advance(int frames);

  AEffect* mEffect = nullptr;
  std::string mError;
  std::string mProduct = "Orvanne Test Host";
  VstIntPtr mVendorVersion = 10000;
  bool mTimeAvailable = true;
  VstTimeInfo mTime{};
  std::function<void(const HostCall&)> mOnCall;
  double mSampleRate = 44100.0;
  int mBlockSize = 1024;

  mutable std::mutex mCallsMutex;
  std::vector<HostCall> mCalls;
  std::vector<VstMidiEvent> mMidi;
};
