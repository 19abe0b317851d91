// Base of the effects' DSP kernels. An effect holds its kernel by value, points it at the effect's info block,
// calls init once, then drives it with coefficient updates (parameter changes) and float blocks (audio).
// The effects make both kinds of call under the plug mutex, so a kernel needs no lock of its own.
#pragma once

#include "Coefficient.h"
#include "KernelInfo.h"
#include "KyrIOSensor.h"
#include "PPMAnalyser.h"

class MiniDsp
{
public:
  // infoSize: the bytes of the info block the kernel uses (KERNEL_INFO_*). Active, not suspended, sensor reset.
  explicit MiniDsp(unsigned long infoSize);
  virtual ~MiniDsp();

  MiniDsp(const MiniDsp&) = delete;
  MiniDsp& operator=(const MiniDsp&) = delete;

  // Wires the sensor to the info block and obtains the kernel's buffers. Answers false when that fails (an
  // allocation failure is caught, never thrown). May be called again; it then starts the kernel afresh.
  // Host thread (effect construction); allocates, may block.
  virtual bool init();

  // Releases the kernel's buffers (never the object: kernels are members of their effects). Idempotent; the
  // kernel must be initialised again before it processes. Host thread; may block.
  virtual void free();

  // Power off / on. The base suspends and resets the sensor, or lets it run again from state 0; kernels add
  // their own steps. Host thread under the plug mutex; never blocks.
  virtual void suspend();
  virtual void resume();

  // Processes frames from the input channel buffers into the output ones (in place allowed). The effects pass
  // two of each. Audio thread; allocates nothing, never blocks.
  virtual void Process(float** inputs, long nInputs, float** outputs, long nOutputs, unsigned long frames) = 0;

  // Stores one coefficient; unknown ids and non-finite values are ignored. Host thread under the plug mutex.
  virtual void SetCoefficient(short id, float value) = 0;

  // SetCoefficient for each record, first to last. Host thread under the plug mutex.
  virtual void SetCoefficients(unsigned long count, Coefficient* list);

  // resume() or suspend() through the virtual slots, then remembers the flag (the effect bypasses while false).
  void SetActive(bool active);
  bool IsActive() const { return mActive; }

  // The effect sets the info block before init.
  void SetInfoBlock(KernelInfo* info) { mInfo = info; }
  KernelInfo* GetInfoBlock() const { return mInfo; }
  unsigned long GetInfoBlockSize() const { return mInfoSize; }

  const KyrIOSensor& GetSensor() const { return mSensor; }

  // Where a handed-over peak meter listens: the kernel's input or its output.
  enum class MeterTap
  {
    kInput,
    kOutput
  };

  // Hands the effect's peak meter to the kernel, which then runs it on every processed block, inside its own
  // per-frame loop where it can, so that the meter's serial recurrence overlaps the kernel's work instead of
  // taking a pass of its own. The effect reads the meter's level after Process as before and keeps running
  // its bypass decay itself. Null hands it back. Host thread under the plug mutex; never blocks.
  void SetMeter(PPMAnalyser* meter, MeterTap tap = MeterTap::kOutput)
  {
    mMeter = meter;
    mMeterTap = tap;
  }

  // Global array helpers; allocation throws std::bad_alloc on failure.
  static float* allocFloats(unsigned long n);          // zero-filled
  static unsigned char* allocBytes(unsigned long n);   // not cleared
  static void freeFloats(float* p);
  static void freeBytes(void* p);
  static void clearFloats(float* p, unsigned long n);
  static void clearBytes(unsigned char* p, unsigned long n);

protected:
  // A pass of the handed-over meter over a block, when it listens at `tap`. Audio thread.
  void MeterPass(MeterTap tap, const float* left, const float* right, unsigned long frames)
  {
    if (mMeter && mMeterTap == tap) mMeter->process(left, right, frames);
  }

  bool mActive;
  KernelInfo* mInfo;
  unsigned long mInfoSize;
  KyrIOSensor mSensor;
  PPMAnalyser* mMeter = nullptr;
  MeterTap mMeterTap = MeterTap::kOutput;
};
