// Signal helpers for the DSP tests and benchmarks: test signals, tone measurement by Goertzel, levels, and
// checks for non-finite and denormal values. Header-only; append new helpers at the end.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace dsptest
{
constexpr double PI = 3.14159265358979323846;

inline double toDb(double linear) { return 20.0 * std::log10(linear); }
inline double fromDb(double db) { return std::pow(10.0, db / 20.0); }

// amplitude * sin(2 pi f n / fs + phase), n = 0..frames-1, computed in double then rounded.
inline std::vector<float> sine(double freq, double sampleRate, size_t frames, double amplitude = 1.0,
                               double phase = 0.0)
{
  std::vector<float> out(frames);
  for (size_t n = 0; n < frames; ++n)
    out[n] = (float)(amplitude * std::sin(2.0 * PI * freq * (double)n / sampleRate + phase));
  return out;
}

// A square wave of the given amplitude, starting with the positive half-period.
inline std::vector<float> square(double freq, double sampleRate, size_t frames, double amplitude = 1.0)
{
  std::vector<float> out(frames);
  for (size_t n = 0; n < frames; ++n)
  {
    const double cycles = freq * (double)n / sampleRate;
    out[n] = (float)((cycles - std::floor(cycles) < 0.5) ? amplitude : -amplitude);
  }
  return out;
}

// Deterministic uniform white noise in [-amplitude, amplitude) from a 32-bit LCG; the same seed gives the same
// sequence on every machine.
class Noise
{
public:
  explicit Noise(uint32_t seed = 12345u) : mState(seed) {}
  float next(float amplitude = 1.0f)
  {
    mState = mState * 1664525u + 1013904223u;
    return amplitude * ((float)(mState >> 8) * (1.0f / 8388608.0f) - 1.0f);
  }
  std::vector<float> block(size_t frames, float amplitude = 1.0f)
  {
    std::vector<float> out(frames);
    for (auto& v : out) v = next(amplitude);
    return out;
  }

private:
  uint32_t mState;
};

// The complex amplitude of the component at freq in x (Goertzel), scaled so that a sine of amplitude A
// spanning a whole number of cycles gives magnitude A. Phase is that of a cosine at sample 0 (a sine reads
// -pi/2). Use a length holding a whole number of cycles, or a long one, for a clean reading.
inline std::complex<double> goertzel(const float* x, size_t n, double freq, double sampleRate)
{
  const double w = 2.0 * PI * freq / sampleRate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = 0; i < n; ++i)
  {
    const double s0 = (double)x[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // X(w) = e^{jw(n-1)} (s1 - e^{-jw} s2), referred to sample 0.
  const std::complex<double> y = s1 - std::exp(std::complex<double>(0.0, -w)) * s2;
  const std::complex<double> x0 = y * std::exp(std::complex<double>(0.0, -w * (double)(n - 1)));
  return x0 * (2.0 / (double)n);
}
inline std::complex<double> goertzel(const std::vector<float>& x, double freq, double sampleRate)
{
  return goertzel(x.data(), x.size(), freq, sampleRate);
}
inline double goertzelMagnitude(const std::vector<float>& x, double freq, double sampleRate)
{
  return std::abs(goertzel(x, freq, sampleRate));
}
inline double goertzelPhase(const std::vector<float>& x, double freq, double sampleRate)
{
  return std::arg(goertzel(x, freq, sampleRate));
}

inline double rms(const float* x, size_t n)
{
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += (double)x[i] * (double)x[i];
  return n ? std::sqrt(sum / (double)n) : 0.0;
}
inline double rms(const std::vector<float>& x) { return rms(x.data(), x.size()); }

inline float peak(const float* x, size_t n)
{
  float p = 0.0f;
  for (size_t i = 0; i < n; ++i) p = std::fabs(x[i]) > p ? std::fabs(x[i]) : p;
  return p;
}
inline float peak(const std::vector<float>& x) { return peak(x.data(), x.size()); }

inline bool allFinite(const float* x, size_t n)
{
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) return false;
  return true;
}
inline bool allFinite(const std::vector<float>& x) { return allFinite(x.data(), x.size()); }

inline bool isDenormal(float v) { return std::fpclassify(v) == FP_SUBNORMAL; }
inline bool isDenormal(double v) { return std::fpclassify(v) == FP_SUBNORMAL; }

inline size_t countDenormals(const float* x, size_t n)
{
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) count += isDenormal(x[i]) ? 1 : 0;
  return count;
}
inline size_t countDenormals(const std::vector<float>& x) { return countDenormals(x.data(), x.size()); }

// Runs a two-in/two-out block processor over whole signals in blocks of blockSize frames, the way a host
// would. process(float** in, float** out, frames) is any callable; left and right are replaced by the output.
template <typename Process>
void runStereo(Process&& process, std::vector<float>& left, std::vector<float>& right, size_t blockSize = 256)
{
  const size_t frames = left.size() < right.size() ? left.size() : right.size();
  for (size_t start = 0; start < frames; start += blockSize)
  {
    const size_t n = (frames - start) < blockSize ? (frames - start) : blockSize;
    float* io[2] = {left.data() + start, right.data() + start};
    process(io, io, n);
  }
}
} // namespace dsptest

namespace dsptest
{
// Runs a two-in/two-out block processor over whole signals in blocks of blockSize frames, with separate output
// buffers: outL and outR are resized to the input length, the inputs are left as they are.
// process(float** in, float** out, frames) is any callable.
template <typename Process>
void runStereoInto(Process&& process, const std::vector<float>& left, const std::vector<float>& right,
                   std::vector<float>& outL, std::vector<float>& outR, size_t blockSize = 256)
{
  const size_t frames = left.size() < right.size() ? left.size() : right.size();
  outL.assign(frames, 0.0f);
  outR.assign(frames, 0.0f);
  for (size_t start = 0; start < frames; start += blockSize)
  {
    const size_t n = (frames - start) < blockSize ? (frames - start) : blockSize;
    float* in[2] = {const_cast<float*>(left.data()) + start, const_cast<float*>(right.data()) + start};
    float* out[2] = {outL.data() + start, outR.data() + start};
    process(in, out, n);
  }
}
} // namespace dsptest
