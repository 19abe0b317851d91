#include "LumivexEqDsp.h"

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

  biquads[3].Process(inL, inR, outL, outR, frames);
  for (int b = 2; b >= 0; --b) biquads[b].Process(outL, outR, outL, outR, frames);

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
