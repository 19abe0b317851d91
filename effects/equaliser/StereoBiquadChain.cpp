#include "StereoBiquadChain.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

bool StereoBiquadChain::CanRun(const StereoBiquad (&filters)[kFilters])
{
  for (const StereoBiquad& f : filters)
  {
    if (f.inGain.isRamping() || f.outGain.isRamping() || (f.noise.index & 1u) != 0) return false;
    for (const LinearRampD& c : f.coef)
      if (c.isRamping()) return false;
  }
  return true;
}

#if defined(__SSE2__)
namespace
{
// Two adjacent floats into the low half, from any float address (the load makes no alignment demand).
inline __m128i loadPair(const float* p) { return _mm_loadl_epi64((const __m128i*)p); }

// One filter of the chain with both channels as the two lanes of SSE2 doubles: lane 0 left, lane 1 right.
struct Lanes
{
  __m128d c0, c1, c2, c3, c4, gi, go;
  __m128d x1, x2, y1, y2;
  const float* table;
  uint32_t index;

  void load(const StereoBiquad& f)
  {
    c0 = _mm_set1_pd(f.coef[0].target());
    c1 = _mm_set1_pd(f.coef[1].target());
    c2 = _mm_set1_pd(f.coef[2].target());
    c3 = _mm_set1_pd(f.coef[3].target());
    c4 = _mm_set1_pd(f.coef[4].target());
    gi = _mm_set1_pd(f.inGain.target());
    go = _mm_set1_pd(f.outGain.target());
    x1 = _mm_set_pd(f.xr1, f.xl1);
    x2 = _mm_set_pd(f.xr2, f.xl2);
    y1 = _mm_set_pd(f.yr1, f.yl1);
    y2 = _mm_set_pd(f.yr2, f.yl2);
    table = f.noise.table;
    index = f.noise.index;
  }

  void store(StereoBiquad& f) const
  {
    f.xl1 = _mm_cvtsd_f64(x1);
    f.xr1 = _mm_cvtsd_f64(_mm_unpackhi_pd(x1, x1));
    f.xl2 = _mm_cvtsd_f64(x2);
    f.xr2 = _mm_cvtsd_f64(_mm_unpackhi_pd(x2, x2));
    f.yl1 = _mm_cvtsd_f64(y1);
    f.yr1 = _mm_cvtsd_f64(_mm_unpackhi_pd(y1, y1));
    f.yl2 = _mm_cvtsd_f64(y2);
    f.yr2 = _mm_cvtsd_f64(_mm_unpackhi_pd(y2, y2));
    f.noise.index = index;
  }

  // The left sample takes the noise entry at the position, the right one the next; the position is even.
  __m128 noisePair()
  {
    const __m128 pair = _mm_castsi128_ps(loadPair(table + (index & EqNoiseGen::kTableMask)));
    index += 2;
    return pair;
  }

  // One frame: the float pair in, the float pair out (in the low two lanes), as StereoBiquad's frame computes
  // it for each channel: (in * gain + noise), direct form I in its fixed order, times the output gain.
  __m128 tick(__m128 in)
  {
    const __m128d x = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(in), gi), _mm_cvtps_pd(noisePair()));
    __m128d y = _mm_add_pd(_mm_mul_pd(x1, c1), _mm_mul_pd(x, c0));
    y = _mm_add_pd(y, _mm_mul_pd(x2, c2));
    y = _mm_sub_pd(y, _mm_mul_pd(y1, c3));
    y = _mm_sub_pd(y, _mm_mul_pd(y2, c4));
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return _mm_cvtpd_ps(_mm_mul_pd(y, go));
  }
};

// Frames [0, n) through the given filters in turn, in one loop.
template <typename... Filter>
void runLanes(const float* inL, const float* inR, float* outL, float* outR, unsigned long n, Filter&... filters)
{
  for (unsigned long i = 0; i < n; ++i)
  {
    __m128 v = _mm_unpacklo_ps(_mm_load_ss(inL + i), _mm_load_ss(inR + i));
    ((v = filters.tick(v)), ...);
    _mm_store_ss(outL + i, v);
    _mm_store_ss(outR + i, _mm_shuffle_ps(v, v, 1));
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define ORVANNE_EQ_WIDE_LANES 1

// Two filters of the chain in one 256-bit vector of doubles: lanes 0-1 the left and right channel of one
// filter, lanes 2-3 those of another, each lane doing what Lanes does for its channel.
struct WideLanes
{
  __m256d c0, c1, c2, c3, c4, gi, go;
  __m256d x1, x2, y1, y2;
  const float* tableLo;
  const float* tableHi;
  uint32_t indexLo, indexHi;

  __attribute__((target("avx"))) static __m256d join(__m128d lo, __m128d hi)
  {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1);
  }

  __attribute__((target("avx"))) void load(const Lanes& lo, const Lanes& hi)
  {
    c0 = join(lo.c0, hi.c0);
    c1 = join(lo.c1, hi.c1);
    c2 = join(lo.c2, hi.c2);
    c3 = join(lo.c3, hi.c3);
    c4 = join(lo.c4, hi.c4);
    gi = join(lo.gi, hi.gi);
    go = join(lo.go, hi.go);
    x1 = join(lo.x1, hi.x1);
    x2 = join(lo.x2, hi.x2);
    y1 = join(lo.y1, hi.y1);
    y2 = join(lo.y2, hi.y2);
    tableLo = lo.table;
    tableHi = hi.table;
    indexLo = lo.index;
    indexHi = hi.index;
  }

  __attribute__((target("avx"))) void store(Lanes& lo, Lanes& hi) const
  {
    lo.x1 = _mm256_castpd256_pd128(x1);
    hi.x1 = _mm256_extractf128_pd(x1, 1);
    lo.x2 = _mm256_castpd256_pd128(x2);
    hi.x2 = _mm256_extractf128_pd(x2, 1);
    lo.y1 = _mm256_castpd256_pd128(y1);
    hi.y1 = _mm256_extractf128_pd(y1, 1);
    lo.y2 = _mm256_castpd256_pd128(y2);
    hi.y2 = _mm256_extractf128_pd(y2, 1);
    lo.index = indexLo;
    hi.index = indexHi;
  }

  // Four floats in (two channels of each filter), four out: Lanes::tick on each half, operation for operation
  // (the two must stay in step; the chain test compares them bit for bit).
  // InGain / OutGain false: that gain is 1 in all four lanes, and x * 1 is x, so the product is left out.
  template <bool InGain = true, bool OutGain = true>
  __attribute__((target("avx"))) __m128 tick(__m128 in)
  {
    const __m128 noise = _mm_castsi128_ps(_mm_unpacklo_epi64(loadPair(tableLo + (indexLo & EqNoiseGen::kTableMask)),
                                                             loadPair(tableHi + (indexHi & EqNoiseGen::kTableMask))));
    indexLo += 2;
    indexHi += 2;
    const __m256d wide = _mm256_cvtps_pd(in);
    const __m256d x = _mm256_add_pd(InGain ? _mm256_mul_pd(wide, gi) : wide, _mm256_cvtps_pd(noise));
    __m256d y = _mm256_add_pd(_mm256_mul_pd(x1, c1), _mm256_mul_pd(x, c0));
    y = _mm256_add_pd(y, _mm256_mul_pd(x2, c2));
    y = _mm256_sub_pd(y, _mm256_mul_pd(y1, c3));
    y = _mm256_sub_pd(y, _mm256_mul_pd(y2, c4));
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return _mm256_cvtpd_ps(OutGain ? _mm256_mul_pd(y, go) : y);
  }

  // Whether every lane's input or output gain is exactly 1.
  __attribute__((target("avx"))) static bool ones(__m256d g)
  {
    return _mm256_movemask_pd(_mm256_cmp_pd(g, _mm256_set1_pd(1.0), _CMP_EQ_OQ)) == 0xF;
  }
};

// How far the second half of the chain runs behind the first. Filters 3 and 1 share a vector, and 2 and 0;
// filter 1 takes filter 2's output of LAG frames ago, so that path, the only one from the second vector back to
// the first, is long enough that the processor never waits on it.
constexpr unsigned long LAG = 8;

// The wavefront: at step t, vector a runs filter 3 on frame t and filter 1 on frame t - LAG, then vector b
// runs filter 2 on frame t and filter 0 on frame t - LAG, taking a's four outputs as they are. Filter 2's
// output of frame t waits in the output buffer until step t + LAG, which then overwrites it with frame t's
// result. Filters 3 and 2 alone run the first LAG frames before it, and 1 and 0 alone the last LAG after it.
// The steps of the wavefront from t = LAG to n. Usually only the effect's two gains differ from 1: filter 0's
// input gain (vector b) and filter 3's output gain (vector a), so a's input and b's output products can go.
template <bool AllGains>
__attribute__((target("avx"))) void runWideSteps(WideLanes& a, WideLanes& b, const float* inL, const float* inR,
                                                 float* outL, float* outR, unsigned long n)
{
  for (unsigned long t = LAG; t < n; ++t)
  {
    const unsigned long d = t - LAG;
    const __m128 in = _mm_unpacklo_ps(_mm_load_ss(inL + t), _mm_load_ss(inR + t));
    const __m128 waiting = _mm_unpacklo_ps(_mm_load_ss(outL + d), _mm_load_ss(outR + d));
    const __m128 v = b.tick<true, AllGains>(a.tick<AllGains, true>(_mm_movelh_ps(in, waiting)));
    _mm_store_ss(outL + t, v);
    _mm_store_ss(outR + t, _mm_shuffle_ps(v, v, 1));
    _mm_store_ss(outL + d, _mm_movehl_ps(v, v));
    _mm_store_ss(outR + d, _mm_shuffle_ps(v, v, 3));
  }
}

__attribute__((target("avx"))) void runWide(Lanes& f3, Lanes& f2, Lanes& f1, Lanes& f0, const float* inL,
                                            const float* inR, float* outL, float* outR, unsigned long n)
{
  runLanes(inL, inR, outL, outR, LAG, f3, f2);
  WideLanes a, b;
  a.load(f3, f1);
  b.load(f2, f0);
  if (WideLanes::ones(a.gi) && WideLanes::ones(b.go))
    runWideSteps<false>(a, b, inL, inR, outL, outR, n);
  else
    runWideSteps<true>(a, b, inL, inR, outL, outR, n);
  a.store(f3, f1);
  b.store(f2, f0);
  runLanes(outL + (n - LAG), outR + (n - LAG), outL + (n - LAG), outR + (n - LAG), LAG, f1, f0);
}

// The check runs from a static initialiser too, possibly before the compiler's own CPU probe has run.
bool cpuHasAvx()
{
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}
#endif
} // namespace
#endif

namespace
{
#if defined(ORVANNE_EQ_WIDE_LANES)
bool s_wide = cpuHasAvx();
#else
bool s_wide = false;
#endif
} // namespace

bool StereoBiquadChain::WideLanesAvailable()
{
#if defined(ORVANNE_EQ_WIDE_LANES)
  return cpuHasAvx();
#else
  return false;
#endif
}

bool StereoBiquadChain::UseWideLanes(bool wide)
{
  const bool previous = s_wide;
  s_wide = wide && WideLanesAvailable();
  return previous;
}

void StereoBiquadChain::Process(StereoBiquad (&filters)[kFilters], const float* inL, const float* inR,
                                float* outL, float* outR, unsigned long n)
{
#if defined(__SSE2__)
  Lanes f3, f2, f1, f0;
  f3.load(filters[3]);
  f2.load(filters[2]);
  f1.load(filters[1]);
  f0.load(filters[0]);
#if defined(ORVANNE_EQ_WIDE_LANES)
  if (s_wide && n > 2 * LAG)
    runWide(f3, f2, f1, f0, inL, inR, outL, outR, n);
  else
#endif
    runLanes(inL, inR, outL, outR, n, f3, f2, f1, f0);
  f3.store(filters[3]);
  f2.store(filters[2]);
  f1.store(filters[1]);
  f0.store(filters[0]);
#else
  filters[3].Process(inL, inR, outL, outR, n);
  for (int b = 2; b >= 0; --b) filters[b].Process(outL, outR, outL, outR, n);
#endif
  for (StereoBiquad& f : filters)
    if (!f.StatesFinite()) f.ResetStates();
}
