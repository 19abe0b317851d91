#include "LumivexVerbKernel.h"

#include <cmath>
#include <new>

namespace
{
constexpr float INPUT_SCALE = 0.015f;
constexpr float ALLPASS_FEEDBACK = 0.5f;
constexpr float START_FEEDBACK = 0.84f;
constexpr float START_DAMP = 0.2f;
constexpr float ROOM_SCALE = 0.28f;
constexpr float ROOM_OFFSET = 0.7f;
constexpr float DAMP_SCALE = 0.4f;
constexpr float FORM_LIMIT = 1073741824.0f;  // 2^30: keeps the truncation to int defined

// buffers[]: comb 0 left, comb 0 right, ..., comb 7 right, then all-pass 0 left, ..., all-pass 3 right.
int bufferLength(int i)
{
  const int spread = (i & 1) ? LumivexVerbKernel::STEREO_SPREAD : 0;
  const int combBuffers = 2 * LumivexVerbKernel::NUM_COMBS;
  return (i < combBuffers ? LumivexVerbKernel::COMB_LENGTHS[i / 2]
                          : LumivexVerbKernel::ALLPASS_LENGTHS[(i - combBuffers) / 2]) +
         spread;
}
} // namespace

LumivexVerbKernel::LumivexVerbKernel()
  : MiniDsp(KERNEL_INFO_SENSOR_ONLY),
    wetL(0.0f), wetR(0.0f), dryL(0.0f), dryR(0.0f), accL(0.0f), accR(0.0f), buffers{}
{
}

LumivexVerbKernel::~LumivexVerbKernel() { LumivexVerbKernel::free(); }

bool LumivexVerbKernel::init()
{
  try
  {
    for (int i = 0; i < NUM_BUFFERS; ++i)
      if (!buffers[i]) buffers[i] = allocFloats((unsigned long)bufferLength(i));
  }
  catch (const std::bad_alloc&)
  {
    free();
    return false;
  }
  for (int k = 0; k < NUM_COMBS; ++k)
  {
    combL[k].setbuffer(buffers[2 * k], bufferLength(2 * k));
    combR[k].setbuffer(buffers[2 * k + 1], bufferLength(2 * k + 1));
  }
  for (int k = 0; k < NUM_ALLPASSES; ++k)
  {
    const int i = 2 * (NUM_COMBS + k);
    allpassL[k].setbuffer(buffers[i], bufferLength(i));
    allpassR[k].setbuffer(buffers[i + 1], bufferLength(i + 1));
    allpassL[k].setfeedback(ALLPASS_FEEDBACK);
    allpassR[k].setfeedback(ALLPASS_FEEDBACK);
  }

  wetL = 1.0f;
  for (comb& c : combL) c.setfeedback(START_FEEDBACK);
  dryL = 0.0f;
  for (comb& c : combL) c.setdamp(START_DAMP);
  wetR = 1.0f;
  for (comb& c : combR) c.setfeedback(START_FEEDBACK);
  dryR = 0.0f;
  for (comb& c : combR) c.setdamp(START_DAMP);

  mute();

  if (mInfo)
    mSensor.SetTargets(&mInfo->word0, &mInfo->word1);
  else
    mSensor.SetTargets(nullptr, nullptr);
  mSensor.Reset();
  return true;
}

void LumivexVerbKernel::free()
{
  for (int k = 0; k < NUM_COMBS; ++k)
  {
    combL[k].setbuffer(nullptr, 0);
    combR[k].setbuffer(nullptr, 0);
  }
  for (int k = 0; k < NUM_ALLPASSES; ++k)
  {
    allpassL[k].setbuffer(nullptr, 0);
    allpassR[k].setbuffer(nullptr, 0);
  }
  for (float*& b : buffers)
  {
    freeFloats(b);
    b = nullptr;
  }
}

void LumivexVerbKernel::mute()
{
  for (int k = 0; k < NUM_COMBS; ++k)
  {
    combL[k].mute();
    combR[k].mute();
  }
  for (int k = 0; k < NUM_ALLPASSES; ++k)
  {
    allpassL[k].mute();
    allpassR[k].mute();
  }
}

void LumivexVerbKernel::clearFilterStates()
{
  toneL.state = 0.0f;
  toneR.state = 0.0f;
  for (int k = 0; k < NUM_COMBS; ++k)
  {
    combL[k].filterState = 0.0f;
    combR[k].filterState = 0.0f;
  }
}

bool LumivexVerbKernel::statesFinite() const
{
  bool finite = std::isfinite(toneL.state) && std::isfinite(toneR.state) && std::isfinite(accL) &&
                std::isfinite(accR);
  for (int k = 0; k < NUM_COMBS; ++k)
    finite = finite && std::isfinite(combL[k].filterState) && std::isfinite(combR[k].filterState);
  return finite;
}

void LumivexVerbKernel::suspend()
{
  // A tail left in the filter states would otherwise come back, DC included, after power on.
  mute();
  clearFilterStates();
  MiniDsp::suspend();
}

void LumivexVerbKernel::setroomsize(float x)
{
  const float feedback = x * ROOM_SCALE + ROOM_OFFSET;
  for (int k = 0; k < NUM_COMBS; ++k)
  {
    combL[k].setfeedback(feedback);
    combR[k].setfeedback(feedback);
  }
}

void LumivexVerbKernel::setdamp(float x)
{
  const float damp = x * DAMP_SCALE;
  for (int k = 0; k < NUM_COMBS; ++k)
  {
    combL[k].setdamp(damp);
    combR[k].setdamp(damp);
  }
}

void LumivexVerbKernel::SetCoefficient(short id, float value)
{
  if (!std::isfinite(value)) return;
  switch ((unsigned short)id)
  {
    case kRoomSize: setroomsize(value); break;
    case kDamping: setdamp(value); break;
    case kWet:
      wetL = value + value;
      wetR = value + value;
      break;
    case kDry:
      dryL = value;
      dryR = value;
      break;
    case kTone:
      toneL.setcoeff(value);
      toneR.setcoeff(value);
      break;
    case kToneForm:
    {
      const float limited = value < -FORM_LIMIT ? -FORM_LIMIT : (value > FORM_LIMIT ? FORM_LIMIT : value);
      const int form = (int)limited;
      // The state of one form means nothing to the other: start the new form from rest.
      if ((form != 0) != (toneL.highPass != 0))
      {
        toneL.state = 0.0f;
        toneR.state = 0.0f;
      }
      toneL.highPass = form;
      toneR.highPass = form;
      break;
    }
    default: break;
  }
}

void LumivexVerbKernel::Process(float** inputs, long, float** outputs, long, unsigned long frames)
{
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];

  if (!buffers[0])  // released: nothing to run the reverberators on
  {
    if (mMeter && mMeterTap == MeterTap::kInput) mMeter->process(inL, inR, frames);
    for (unsigned long i = 0; i < frames; ++i)
    {
      outL[i] = 0.0f;
      outR[i] = 0.0f;
    }
    if (mMeter && mMeterTap == MeterTap::kOutput) mMeter->process(outL, outR, frames);
    return;
  }

  mSensor.processInputBlock(inL, inR, frames);  // before the outputs may overwrite the inputs
  // A handed-over meter runs in this loop, where its recurrence overlaps the reverberators' work.
  const bool meterIn = mMeter && mMeterTap == MeterTap::kInput;
  const bool meterOut = mMeter && mMeterTap == MeterTap::kOutput;
  PPMAnalyser::Run meter = mMeter ? mMeter->Start() : PPMAnalyser::Run{};
  float aL = accL, aR = accR;
  for (unsigned long i = 0; i < frames; ++i)
  {
    const float xl = inL[i];
    const float xr = inR[i];
    if (meterIn) meter.step(xl, xr);
    const float yl = toneL.process(xl * INPUT_SCALE);
    const float yr = toneR.process(xr * INPUT_SCALE);

    aL = 0.0f;
    aR = 0.0f;
    for (int k = 0; k < NUM_COMBS; ++k)
    {
      aL += combL[k].process(yl);
      aR += combR[k].process(yr);
    }
    for (int k = 0; k < NUM_ALLPASSES; ++k)
    {
      aL = allpassL[k].process(aL);
      aR = allpassR[k].process(aR);
    }

    const float oL = xl * dryL + aL * wetL;
    const float oR = aR * wetR + xr * dryR;
    outL[i] = oL;
    outR[i] = oR;
    if (meterOut) meter.step(oL, oR);
  }
  if (mMeter) mMeter->End(meter);
  mSensor.processOutputBlock(outL, outR, frames);
  accL = aL;
  accR = aR;

  // A non-finite input sample reaches the tone states at once and stays there; clear everything it may have
  // touched, so that only this block is spoilt.
  if (!statesFinite())
  {
    mute();
    clearFilterStates();
    accL = 0.0f;
    accR = 0.0f;
  }
}
