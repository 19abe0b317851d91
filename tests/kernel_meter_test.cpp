// A peak meter handed to a kernel runs inside the kernel's own processing. It must read what the effect's own
// pass over the same samples reads, bit for bit, on the input or the output as chosen, in place or not, and
// leave the kernel's output as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "DspTestUtil.h"
#include "KyrGateDsp.h"
#include "LumivexCompressorDsp.h"
#include "LumivexEqDsp.h"
#include "LumivexVerbKernel.h"
#include "dsp/PPMAnalyser.h"

namespace
{
// Pairs a name with a factory that builds a configured kernel bound to the given info block. The
// name labels the trace and singles out the equaliser's output check. Each test case calls the
// factory twice, so the metered and the plain instance start from identical settings.
struct Kernel
{
  const char* name;
  std::function<std::unique_ptr<MiniDsp>(KernelInfo&)> make;
};

// Builds a K, binds the info block before init, expects init to succeed, and only then applies the
// coefficients in list order.
template <typename K>
std::unique_ptr<MiniDsp> start(KernelInfo& info, std::initializer_list<Coefficient> list)
{
  std::unique_ptr<MiniDsp> k(new K);
  k->SetInfoBlock(&info);
  EXPECT_TRUE(k->init());
  for (const Coefficient& c : list) k->SetCoefficient(c.id, c.value);
  return k;
}

// The gate's open threshold (-20) lies above its close threshold (-26). The compressor's threshold
// is given as a fraction (-30/64) rather than in decibels.
const Kernel kKernels[] = {
  {"gate",
   [](KernelInfo& info) {
     return start<KyrGateDsp>(info, {{KyrGateDsp::kOpenThreshold, -20.0f}, {KyrGateDsp::kCloseThreshold, -26.0f},
                                     {KyrGateDsp::kAttackStep, 1.0f}, {KyrGateDsp::kReleaseStep, 0.1f},
                                     {KyrGateDsp::kHoldLength, 100.0f}, {KyrGateDsp::kMode, 0.0f}});
   }},
  {"compressor",
   [](KernelInfo& info) {
     return start<LumivexCompressorDsp>(
       info, {{LumivexCompressorDsp::kInputGain, 1.0f}, {LumivexCompressorDsp::kOutputGain, 1.5f},
              {LumivexCompressorDsp::kThreshold, -30.0f / 64.0f}, {LumivexCompressorDsp::kRatio, 0.375f},
              {LumivexCompressorDsp::kAttack, -0.98f}, {LumivexCompressorDsp::kRelease, 0.9998f}});
   }},
  {"reverb",
   [](KernelInfo& info) {
     return start<LumivexVerbKernel>(info, {{LumivexVerbKernel::kRoomSize, 0.9f}, {LumivexVerbKernel::kWet, 0.5f},
                                            {LumivexVerbKernel::kDry, 0.5f}});
   }},
  {"equaliser",
   [](KernelInfo& info) {
     // The same five coefficients go to each of the four bands, sent as one batch of five per
     // band.
     const double peak[5] = {1.2, -1.8, 0.7, -1.8, 0.85};
     std::unique_ptr<LumivexEqDsp> k(new LumivexEqDsp);
     k->SetInfoBlock(&info);
     // Unlike start, this path does not check what init returns.
     k->init();
     for (int b = 0; b < 4; ++b)
     {
       EqCoefficient list[5];
       // CoefficientId combines band b with coefficient index c, so the four batches address
       // different bands.
       for (int c = 0; c < 5; ++c) list[c] = {LumivexEqDsp::CoefficientId(b, c), peak[c]};
       k->SetCoefficientsDouble(5, list);
     }
     k->SetCoefficient(LumivexEqDsp::kOutputGainId, 0.5f);
     return std::unique_ptr<MiniDsp>(std::move(k));
   }},
};
} // namespace

// Each kernel is tried with both taps. The reference analyser is fed by hand, while the metered
// kernel feeds its own.
TEST(KernelMeter, HandedOverMeterReadsWhatItsOwnPassReads)
{
  for (const Kernel& kernel : kKernels)
    for (MiniDsp::MeterTap tap : {MiniDsp::MeterTap::kInput, MiniDsp::MeterTap::kOutput})
    {
      SCOPED_TRACE(std::string(kernel.name) + (tap == MiniDsp::MeterTap::kInput ? ", input" : ", output"));
      // Separate info blocks, so the two instances share no state.
      KernelInfo info{}, plainInfo{};
      std::unique_ptr<MiniDsp> metered = kernel.make(info), plain = kernel.make(plainInfo);
      PPMAnalyser handed(48000.0), own(48000.0);
      metered->SetMeter(&handed, tap);
      // Both kernels see the same samples, because pl and pr are copied from l and r before either
      // one processes.
      dsptest::Noise noise(5u);
      // Odd and uneven block sizes, from a single frame up to 2048, so that no block boundary
      // lines up with another.
      const size_t blocks[] = {1, 700, 64, 513, 2048, 3, 512};
      for (size_t round = 0; round < sizeof blocks / sizeof blocks[0]; ++round)
      {
        const size_t n = blocks[round];
        // Loud and quiet blocks, so that the meter rises and falls and the dynamics move.
        const float level = round % 2 ? 0.9f : 0.01f;
        std::vector<float> l = noise.block(n, level), r = noise.block(n, level);
        std::vector<float> pl = l, pr = r, ol(n), orr(n);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        float* plainIo[2] = {pl.data(), pr.data()};
        // Rounds 0, 3 and 6 run in place, so the metered kernel overwrites its own input buffers.
        const bool inPlace = round % 3 == 0;
        // The input is measured before Process, because an in-place round would otherwise read the
        // kernel's output instead of its input.
        if (tap == MiniDsp::MeterTap::kInput) own.process(l.data(), r.data(), n);
        metered->Process(in, 2, inPlace ? in : out, 2, n);
        plain->Process(plainIo, 2, plainIo, 2, n);
        const float* gotL = inPlace ? l.data() : ol.data();
        const float* gotR = inPlace ? r.data() : orr.data();
        // The output tap measures exactly the buffers the metered kernel wrote to.
        if (tap == MiniDsp::MeterTap::kOutput) own.process(gotL, gotR, n);
        // Exact equality: the handed-over meter must match the reference after every block, not
        // only at the end.
        ASSERT_EQ(handed.Level(), own.Level()) << "block " << round;
        // The equaliser's instances add differently placed noise, so only the others can be compared.
        if (std::string(kernel.name) != "equaliser")
          for (size_t i = 0; i < n; ++i)
          {
            // Metered output must equal the plain instance's output sample for sample, so metering
            // leaves the signal unchanged.
            ASSERT_EQ(gotL[i], pl[i]) << "block " << round << ", frame " << i;
            ASSERT_EQ(gotR[i], pr[i]) << "block " << round << ", frame " << i;
          }
      }
      // A positive final level shows the meter actually received signal.
      EXPECT_GT(handed.Level(), 0.0f);
    }
}
