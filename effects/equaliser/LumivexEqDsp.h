// The equaliser's DSP kernel: four cascaded stereo biquads with ramped coefficients and gains, fed by the
// effect with finished section coefficients and linear gains by coefficient id.
#pragma once

#include "EqCoefficient.h"
#include "dsp/MiniDsp.h"
#include "StereoBiquad.h"

// Coefficient ids:
//   0      input gain of biquad 0 (the effect's input gain)
//   1      output gain of biquad 3 (the effect's output gain)
//   2-6    b0, b1, b2, a1, a2 of biquad 0 (low section)
//   7-11   biquad 1 (low-mid), 12-16 biquad 2 (high-mid), 17-21 biquad 3 (high)
// The other six gains have no id; they ramp to 1 after construction and stay there.
class LumivexEqDsp : public MiniDsp
{
public:
  static constexpr int kBiquads = 4;
  static constexpr int kInputGainId = 0;
  static constexpr int kOutputGainId = 1;
  static constexpr int kFirstCoefficientId = 2;
  static constexpr int kLastId = 21;

  // The id of coefficient k (0-4) of biquad b.
  static constexpr short CoefficientId(int biquad, int k) { return (short)(kFirstCoefficientId + 5 * biquad + k); }

  LumivexEqDsp();

  // Wires the sensor's input side to info word 1 and its output side to word 0, and zeroes both words; the
  // filters are not touched. Host thread (effect construction); never fails, allocates nothing.
  bool init() override;

  // Biquad 3 from the inputs into the outputs, then biquads 2, 1, 0 in place, with the sensor around them
  // while not suspended. Reads and writes channels 0 and 1 whatever the counts say. Audio thread; allocates
  // nothing, never blocks.
  void Process(float** inputs, long nInputs, float** outputs, long nOutputs, unsigned long frames) override;

  // Restarts one ramp; unknown ids (compared unsigned) and non-finite values are ignored. Host thread under
  // the plug mutex.
  void SetCoefficient(short id, float value) override;
  void SetCoefficientDouble(short id, double value);

  // Applies a list in order: gains one by one; a filter's coefficients are gathered and its five ramps restart
  // together when its last id (6, 11, 16, 21) arrives. Ids of that filter missing from the list keep their
  // current targets. Host thread under the plug mutex.
  void SetCoefficients(unsigned long count, Coefficient* list) override;
  // The same at full precision: what the effect uses for its section coefficients.
  void SetCoefficientsDouble(unsigned long count, const EqCoefficient* list);

  StereoBiquad biquads[kBiquads];

private:
  template <typename Record>
  void ApplyList(unsigned long count, const Record* list);
};
