#include "LumivexVerbKernel.h"

#include <algorithm>
#include <cmath>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace
{
// The most frames one stretch runs: the channels' sums wait on the stack between the combs and the diffusers.
constexpr unsigned long STRETCH = 256;

// Frames [0, n) of one channel up to the diffusers' input: the tone filter, then the eight combs summed in order
// into acc. No line wraps within the n frames and n is at most any line's length, so every position is read
// once and then written once; each comb's position is its pointer plus the frame, with no index to advance.
// The tone filter and the combs' one-sample recursions all run in the same loop, where they overlap.
void combStretch(const float* x, OnePole& tone, comb (&combs)[LumivexVerbKernel::NUM_COMBS], float* acc,
                 unsigned long n)
{
  constexpr int C = LumivexVerbKernel::NUM_COMBS;
  float* line[C];
  float state[C], damp[C], pass[C], feedback[C];
  for (int k = 0; k < C; ++k)
  {
    line[k] = combs[k].buffer + combs[k].index;
    state[k] = combs[k].filterState;
    damp[k] = combs[k].damp;
    pass[k] = combs[k].pass;
    feedback[k] = combs[k].feedback;
  }
  const float a0 = tone.a0, a1 = tone.a1, b1 = tone.b1;
  float toneState = tone.state;
  for (unsigned long i = 0; i < n; ++i)
  {
    // OnePole::process and comb::process, operation for operation.
    const float u = x[i] * INPUT_SCALE;
    const float y = u * a0 + toneState;
    toneState = verbFlush(b1 * y + a1 * u);
    float a = 0.0f;
    for (int k = 0; k < C; ++k)
    {
      const float out = verbFlush(line[k][i]);
      state[k] = verbFlush(state[k] * damp[k] + out * pass[k]);
      line[k][i] = state[k] * feedback[k] + y;
      a += out;
    }
    acc[i] = a;
  }
  tone.state = toneState;
  for (int k = 0; k < C; ++k) combs[k].filterState = state[k];
}

// The four diffusers in turn over frames [0, n) of one channel, in place on acc (allpass::process for each frame;
// no line wraps within the stretch).
void diffuseStretch(allpass (&diffusers)[LumivexVerbKernel::NUM_ALLPASSES], float* acc, unsigned long n)
{
  for (allpass& d : diffusers)
  {
    float* line = d.buffer + d.index;
    const float feedback = d.feedback;
    unsigned long i = 0;
#if defined(__SSE2__)
    // Four frames at a time: no frame of the stretch depends on another within one diffuser. verbFlush per lane:
    // the sum for every lane, then 0 where |v| < VERB_SILENCE (NaN compares false and keeps its sum).
    const __m128 fb = _mm_set1_ps(feedback), tiny = _mm_set1_ps(1e-18f), minusTiny = _mm_set1_ps(-1e-18f);
    const __m128 silence = _mm_set1_ps(VERB_SILENCE), sign = _mm_set1_ps(-0.0f);
    for (; i + 4 <= n; i += 4)
    {
      const __m128 v = _mm_loadu_ps(line + i);
      const __m128 quiet = _mm_cmplt_ps(_mm_andnot_ps(sign, v), silence);
      const __m128 delayed = _mm_andnot_ps(quiet, _mm_add_ps(_mm_add_ps(v, tiny), minusTiny));
      const __m128 a = _mm_loadu_ps(acc + i);
      _mm_storeu_ps(line + i, _mm_add_ps(_mm_mul_ps(delayed, fb), a));
      _mm_storeu_ps(acc + i, _mm_sub_ps(delayed, a));
    }
#endif
    for (; i < n; ++i)
    {
      const float delayed = verbFlush(line[i]);
      line[i] = delayed * feedback + acc[i];
      acc[i] = delayed - acc[i];
    }
  }
}

// n frames on from a line's position; the stretch never passes its end.
void advance(VerbLine& line, unsigned long n)
{
  line.index += (int)n;
  if (line.index >= line.size) line.index = 0;
}
} // namespace

void LumivexVerbKernel::Process(float** inputs, long, float** outputs, long, unsigned long frames)
{
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];

  if (!buffers[0])  // released: nothing to run the reverberators on
  {
    MeterPass(MeterTap::kInput, inL, inR, frames);
    for (unsigned long i = 0; i < frames; ++i)
    {
      outL[i] = 0.0f;
      outR[i] = 0.0f;
    }
    MeterPass(MeterTap::kOutput, outL, outR, frames);
    return;
  }

  // The sensor and a handed-over meter on the input before the outputs may overwrite it.
  mSensor.processInputBlock(inL, inR, frames);
  MeterPass(MeterTap::kInput, inL, inR, frames);

  // The block runs in stretches that end wherever any line wraps, so that within one the lines are plain arrays.
  // Each frame still sees exactly the operations of the per-sample filters, in their order.
  float accLeft[STRETCH], accRight[STRETCH];
  unsigned long done = 0;
  while (done < frames)
  {
    unsigned long n = frames - done < STRETCH ? frames - done : STRETCH;
    for (int k = 0; k < NUM_COMBS; ++k)
    {
      n = std::min(n, (unsigned long)(combL[k].size - combL[k].index));
      n = std::min(n, (unsigned long)(combR[k].size - combR[k].index));
    }
    for (int k = 0; k < NUM_ALLPASSES; ++k)
    {
      n = std::min(n, (unsigned long)(allpassL[k].size - allpassL[k].index));
      n = std::min(n, (unsigned long)(allpassR[k].size - allpassR[k].index));
    }

    combStretch(inL + done, toneL, combL, accLeft, n);
    combStretch(inR + done, toneR, combR, accRight, n);
    diffuseStretch(allpassL, accLeft, n);
    diffuseStretch(allpassR, accRight, n);
    for (unsigned long i = 0; i < n; ++i)
    {
      const float xl = inL[done + i], xr = inR[done + i];
      outL[done + i] = xl * dryL + accLeft[i] * wetL;
      outR[done + i] = accRight[i] * wetR + xr * dryR;
    }
    accL = accLeft[n - 1];
    accR = accRight[n - 1];

    for (int k = 0; k < NUM_COMBS; ++k)
    {
      advance(combL[k], n);
      advance(combR[k], n);
    }
    for (int k = 0; k < NUM_ALLPASSES; ++k)
    {
      advance(allpassL[k], n);
      advance(allpassR[k], n);
    }
    done += n;
  }

  MeterPass(MeterTap::kOutput, outL, outR, frames);
  mSensor.processOutputBlock(outL, outR, frames);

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
