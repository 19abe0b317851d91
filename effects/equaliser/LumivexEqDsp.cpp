#include "LumivexEqDsp.h"

#include "StereoBiquadChain.h"

LumivexEqDsp::LumivexEqDsp() : MiniDsp(KERNEL_INFO_SENSOR_ONLY) {}

bool LumivexEqDsp::init()
{
  mSensor.Reset();
  if (mInfo)
  {
    mSensor.SetTargets(&mInfo->word1, &mInfo->word0);
    mInfo->word0 = 0;
    mInfo->word1 = 0;
  }
  else
  {
    mSensor.SetTargets(nullptr, nullptr);
  }
  return true;
}

void LumivexEqDsp::Process(float** inputs, long, float** outputs, long, unsigned long frames)
{
  if (frames == 0) return;
  float* inL = inputs[0];
  float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];

  mSensor.processInputBlock(inL, inR, frames);  // before the filters, which may overwrite the inputs
  // A handed-over meter runs in a pass of its own here: the chain's loop keeps the processor's arithmetic units
  // busy, and the meter's recurrence inside it cost more than its own pass (measured).
  MeterPass(MeterTap::kInput, inL, inR, frames);

  // While a ramp moves, each filter walks those frames on its own, every value advancing once per frame; the
  // rest of the block, with every ramp landed, runs through the chain in one loop.
  auto oneByOne = [&](unsigned long from, unsigned long count) {
    biquads[3].Process(inL + from, inR + from, outL + from, outR + from, count);
    for (int b = 2; b >= 0; --b) biquads[b].Process(outL + from, outR + from, outL + from, outR + from, count);
  };
  int ramping = 0;
  for (const StereoBiquad& b : biquads) ramping = b.RampingSamples() > ramping ? b.RampingSamples() : ramping;
  const unsigned long gliding = frames < (unsigned long)ramping ? frames : (unsigned long)ramping;
  if (gliding != 0) oneByOne(0, gliding);
  if (gliding < frames)
  {
    if (StereoBiquadChain::CanRun(biquads))
      StereoBiquadChain::Process(biquads, inL + gliding, inR + gliding, outL + gliding, outR + gliding,
                                 frames - gliding);
    else
      oneByOne(gliding, frames - gliding);
  }

  MeterPass(MeterTap::kOutput, outL, outR, frames);
  mSensor.processOutputBlock(outL, outR, frames);
}

void LumivexEqDsp::SetCoefficient(short id, float value)
{
  SetCoefficientDouble(id, (double)value);
}

void LumivexEqDsp::SetCoefficientDouble(short id, double value)
{
  const unsigned short uid = (unsigned short)id;
  if (uid == kInputGainId)
    biquads[0].inGain.restart(value);
  else if (uid == kOutputGainId)
    biquads[kBiquads - 1].outGain.restart(value);
  else if (uid <= kLastId)
    biquads[(uid - kFirstCoefficientId) / 5].coef[(uid - kFirstCoefficientId) % 5].restart(value);
}

void LumivexEqDsp::SetCoefficients(unsigned long count, Coefficient* list)
{
  ApplyList(count, list);
}

void LumivexEqDsp::SetCoefficientsDouble(unsigned long count, const EqCoefficient* list)
{
  ApplyList(count, list);
}

template <typename Record>
void LumivexEqDsp::ApplyList(unsigned long count, const Record* list)
{
  // Per filter, so that a list naming only some of a filter's ids changes only those.
  double gathered[kBiquads][5];
  bool started[kBiquads] = {false, false, false, false};
  for (unsigned long k = 0; k < count; ++k)
  {
    const unsigned short uid = (unsigned short)list[k].id;
    const double value = (double)list[k].value;
    if (uid == kInputGainId || uid == kOutputGainId)
    {
      SetCoefficientDouble((short)uid, value);
      continue;
    }
    if (uid > kLastId) continue;
    const int b = (uid - kFirstCoefficientId) / 5;
    const int slot = (uid - kFirstCoefficientId) % 5;
    if (!started[b])
    {
      for (int c = 0; c < 5; ++c) gathered[b][c] = biquads[b].coef[c].target();
      started[b] = true;
    }
    gathered[b][slot] = value;
    if (slot == 4) biquads[b].updateCoefs(gathered[b]);
  }
}
