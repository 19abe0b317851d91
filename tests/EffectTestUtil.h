// What the effect tests share: an effect built in-process from the staged description, with every write into its
// kernel recorded, and blocks of audio run through it as the framework runs them.
#pragma once

#include "HostBuffers.h"
#include "plug/IParam.h"
#include "plug/IPlugFactory.h"
#include "plug/IPlugResources.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fxtest
{
// The bundle the build stages beside the plug-ins, holding the descriptions and images.
inline constexpr char kStagedBundle[] = "Orvanne Plug-in Suite.component";

// The resources folder of the bundle beside the plug-ins in `folder`, laid out as the build stages it.
inline std::filesystem::path ResourceFolder(const std::filesystem::path& folder)
{
  return folder / kStagedBundle / "Contents" / "Resources";
}

// The resources folder of the staged bundle.
inline std::filesystem::path StagedResourceFolder() { return ResourceFolder(ORVANNE_STAGE_DIR); }

inline IPlugResources* StagedResources(const char* xmlFile)
{
  return new IPlugResources(ORVANNE_STAGE_DIR, kStagedBundle, xmlFile);
}

// An integer attribute of a description's element; 0 when it is missing.
inline int Int(const TiXmlElement* e, const char* name)
{
  int v = 0;
  e->QueryIntAttribute(name, &v);
  return v;
}

struct Sent
{
  short id;
  float value;
};

// The effect with its kernel writes recorded (and still made).
template <class Effect>
class Recording : public Effect
{
public:
  explicit Recording(const IPlugResources* pResources = StagedResources(Effect::kXMLFile))
    : Effect(IPlugInstanceInfo{}, pResources)
  {
  }

  // A host's change of one parameter (normalised), and what it sent to the kernel.
  std::vector<Sent> Change(int idx, double normalised)
  {
    sent.clear();
    this->GetParam(idx)->SetNormalized(normalised);
    this->OnParamChange(idx);
    return sent;
  }
  // The same with a real value.
  std::vector<Sent> ChangeValue(int idx, double value)
  {
    return Change(idx, this->GetParam(idx)->GetNormalized(value));
  }
  // The value of the last write of `id`; NaN when there was none.
  float Last(short id) const
  {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->id == id) return it->value;
    return NAN;
  }

  std::vector<Sent> sent;

protected:
  void SendCoefficient(short id, float value) override
  {
    sent.push_back({id, value});
    Effect::SendCoefficient(id, value);
  }
};

// Runs the frames of `in` through the plug into `out`, `block` frames at a time (at most the plug's block size).
template <class Plug>
void Run(Plug& plug, HostBuffers<double>& in, HostBuffers<double>& out, int block = 0)
{
  if (block <= 0) block = plug.GetBlockSize();
  for (int start = 0; start < in.Frames(); start += block)
  {
    const int n = std::min(block, in.Frames() - start);
    plug.ProcessDoubleReplacing(in.Get(start), out.Get(start), n);
  }
}

// Two channels of uniform noise in [-amplitude, amplitude] from a fixed seed.
inline HostBuffers<double> Noise(int frames, double amplitude = 0.5, unsigned seed = 1)
{
  HostBuffers<double> buffers(2, frames);
  unsigned s = seed;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i)
    {
      s = s * 1664525u + 1013904223u;
      buffers[c][i] = amplitude * ((double)(s >> 8) / (double)(1u << 24) * 2.0 - 1.0);
    }
  return buffers;
}

// Each sample rounded to float, as the effects' bypass passes it.
inline std::vector<double> AsFloat(const std::vector<double>& x)
{
  std::vector<double> y(x.size());
  std::transform(x.begin(), x.end(), y.begin(), [](double v) { return (double)(float)v; });
  return y;
}
} // namespace fxtest
