// The four effects on the RTAS binding, compiled for it as the bundle compiles them: the eight published types,
// and for every effect an insert that renders (longer than the block size, bypassed, in place, mono and stereo),
// is automated from another thread while it renders, and comes back whole from its two chunks.
#include "RTASTestFakes.h"

#include "HostBuffers.h"
#include "IPlugNoUIGroup.h"
#include "RTASEntry.h"

#include "HeadlessSystem.h"

#include "CPluginControl_OnOff.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One published effect: its stereo type id, its category, its parameter count and the output
// tolerance between inserts.
struct Effect
{
  const char* name;
  uint32_t id;
  int category, params;
  // The equaliser adds its noise floor from a process-wide starting point, so no two of its inserts match bit
  // for bit; it is compared within a measured fraction of the block's peak.
  double tolerance;
};

// The group test reads row i / 2 for type i, so this order must match the registration order, each
// effect giving a mono then a stereo type.
const Effect kEffects[] = {
  {"Orvanne Compressor", FourCharCode('q', 'k', 'c', 'p'), 2, 8, 0.0},
  {"Orvanne Equaliser", FourCharCode('q', 'k', 'e', 'q'), 1, 17, 1e-5},
  {"Orvanne Reverb", FourCharCode('q', 'k', 'v', 'b'), 8, 5, 0.0},
  {"Orvanne Gate", FourCharCode('q', 'k', 'g', 't'), 2, 7, 0.0},
};

// Two sines per channel, the first shifted in phase by the channel index so channels differ; the
// sum never exceeds 0.7 in magnitude.
HostBuffers<float> Signal(int channels, int frames)
{
  HostBuffers<float> buffers(channels, frames);
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i)
      buffers[c][(size_t)i] = (float)(0.5 * std::sin(0.0627 * i + c) + 0.2 * std::sin(0.71 * i));
  return buffers;
}

// A zero tolerance demands bit-identical channels; otherwise the largest absolute difference must
// stay within tolerance times a's peak, e.g. a peak of 0.7 with 1e-5 allows 7e-6.
void ExpectSame(const HostBuffers<float>& a, const HostBuffers<float>& b, double tolerance)
{
  ASSERT_EQ(a.Channels(), b.Channels());
  for (int c = 0; c < a.Channels(); ++c)
  {
    if (tolerance == 0.0)
    {
      EXPECT_EQ(a[c], b[c]) << "channel " << c;
      continue;
    }
    float peak = 0.0f, worst = 0.0f;
    for (size_t i = 0; i < a[c].size(); ++i)
    {
      peak = std::max(peak, std::fabs(a[c][i]));
      worst = std::max(worst, std::fabs(a[c][i] - b[c][i]));
    }
    EXPECT_LE(worst, tolerance * peak) << "channel " << c;
  }
}

// True only when every sample of every channel is exactly zero; buffers with no channels count as
// silent.
bool Silent(const HostBuffers<float>& buffers)
{
  for (int c = 0; c < buffers.Channels(); ++c)
    for (float v : buffers[c])
      if (v != 0.0f) return false;
  return true;
}

// Asks for the size first, then fills a zeroed buffer of that size; a failed size query leaves an
// empty record.
std::vector<uint8_t> SaveChunk(CProcess& process, uint32_t id)
{
  int size = 0;
  EXPECT_EQ(process.GetStateChunkSize(id, &size), 0);
  std::vector<uint8_t> bytes((size_t)size, 0);
  EXPECT_EQ(process.GetStateChunk(id, reinterpret_cast<SFicPlugInChunk*>(bytes.data())), 0);
  return bytes;
}

// Plain values rather than normalised ones, so restored and original are compared exactly.
std::vector<double> ParamValues(IPlugBase* pPlug)
{
  std::vector<double> values;
  for (int i = 0; i < pPlug->NParams(); ++i) values.push_back(pPlug->GetParam(i)->mValue);
  return values;
}

// A value for every parameter control but the power switch, all different.
void SetControls(CProcess& process, int nParams, double base)
{
  // Parameter p is host control p + 2; p starts at 1, leaving parameter 0 alone. fmod wraps past
  // 1, e.g. base 0.99 and p 1 give 0.127.
  for (int p = 1; p < nParams; ++p) process.SetHostControlValue(p + 2, HostValue(std::fmod(base + 0.137 * p, 1.0)));
}

class RTASEffect : public ::testing::TestWithParam<Effect>
{
};
} // namespace

// Even positions are mono types with the stereo id plus one, odd positions the stereo types; both
// share the stereo id as product id.
TEST(RTASEffects, TheBundlesGroupPublishesEightTypesInRegistrationOrder)
{
  CEffectGroup* group = nullptr;
  ASSERT_EQ(NewMachOPlugIn(&group), 0);
  group->BuildEffectTypes();
  ASSERT_EQ(group->NumEffectTypes(), 8);
  for (int i = 0; i < 8; ++i)
  {
    const Effect& effect = kEffects[i / 2];
    const bool mono = i % 2 == 0;
    CEffectTypeRTAS* type = group->GetEffectType(i);
    SCOPED_TRACE(effect.name);
    EXPECT_EQ(type->TypeID(), mono ? effect.id + 1 : effect.id);
    EXPECT_EQ(type->ProductID(), effect.id);
    EXPECT_EQ(type->Category(), effect.category);
    EXPECT_STREQ(type->Names(), effect.name);
    EXPECT_EQ(type->InputFormat(), mono ? 0 : 1);
    EXPECT_EQ(type->OutputFormat(), mono ? 0 : 1);
    EXPECT_EQ(type->ThirdFormat(), 0);
    EXPECT_EQ(type->Style(), 6);
    EXPECT_EQ(type->TypeValues(), (std::vector<int>{8, 48}));

    std::unique_ptr<CProcess> process(type->Create());
    auto* rtas = dynamic_cast<IPlugNoUIProcessRTAS*>(process.get());
    ASSERT_NE(rtas, nullptr);
    // A null plug means the effect could not be built, which the message ties to the staged
    // descriptions.
    ASSERT_NE(rtas->GetPlug(), nullptr) << "the descriptions are staged beside the test";
    EXPECT_EQ(rtas->GetUniqueID(), type->TypeID());
    process->Initialize();
    EXPECT_EQ(process->NumControls(), effect.params + 1);
  }
  CloseMachOPlugIn(group);
}

// Stereo, then mono. Control 1 set to on must make the output equal the input bit for bit.
TEST_P(RTASEffect, AFreshInsertRendersAndBypassCopies)
{
  for (bool mono : {false, true})
  {
    RTASHost host;
    auto process = host.Insert(GetParam().id, mono);
    ASSERT_NE(process->GetPlug(), nullptr);
    const int channels = mono ? 1 : 2;
    HostBuffers<float> in = Signal(channels, 512), out(channels, 512);
    process->RenderBlock(in.Get(), out.Get(), 512);
    EXPECT_FALSE(Silent(out)) << "every parameter reached the effect at insert";

    process->SetHostControlValue(1, CPluginControl_OnOff::kOn);
    process->RenderBlock(in.Get(), out.Get(), 512);
    ExpectSame(out, in, 0.0);
  }
}

TEST_P(RTASEffect, RendersLongBlocksInPiecesAndInPlace)
{
  RTASHost host;
  auto sliced = host.Insert(GetParam().id);
  auto pieces = host.Insert(GetParam().id);
  auto inPlace = host.Insert(GetParam().id);
  // The block size is 32, so the single 1024-frame call must match 32 consecutive 32-frame calls
  // and a call whose input and output buffers are the same.
  ASSERT_EQ(sliced->GetBlockSize(), 32);
  for (auto* p : {sliced.get(), pieces.get(), inPlace.get()}) SetControls(*p, GetParam().params, 0.4);
  const int n = 1024;
  HostBuffers<float> in = Signal(2, n), outSliced(2, n), outPieces(2, n), buffers = Signal(2, n);
  sliced->RenderBlock(in.Get(), outSliced.Get(), n);
  // Get(done) offsets every channel pointer by done frames, so each call renders the next 32-frame
  // slice.
  for (int done = 0; done < n; done += 32) pieces->RenderBlock(in.Get(done), outPieces.Get(done), 32);
  inPlace->RenderBlock(buffers.Get(), buffers.Get(), n);
  ExpectSame(outSliced, outPieces, GetParam().tolerance);
  ExpectSame(buffers, outSliced, GetParam().tolerance);
}

TEST_P(RTASEffect, BothChunksRestoreParametersAndOutputIntoANewInsert)
{
  RTASHost host;
  auto original = host.Insert(GetParam().id);
  SetControls(*original, GetParam().params, 0.25);
  std::vector<uint8_t> controls = SaveChunk(*original, CProcess::kControlStateChunkID);
  std::vector<uint8_t> own = SaveChunk(*original, GetParam().id);
  // The effect's own chunk has the same size for all four effects, whatever their parameter
  // counts.
  EXPECT_EQ(own.size(), 56u);

  auto restored = host.Insert(GetParam().id);
  // Both chunks restore into a fresh insert; the plain values must then match and 2048 rendered
  // frames agree within the tolerance.
  EXPECT_EQ(restored->RestoreStateChunk(CProcess::kControlStateChunkID, controls.data(), controls.size()), 0);
  EXPECT_EQ(restored->RestoreStateChunk(GetParam().id, own.data(), own.size()), 0);
  EXPECT_EQ(ParamValues(restored->GetPlug()), ParamValues(original->GetPlug()));

  HostBuffers<float> in = Signal(2, 2048), outOriginal(2, 2048), outRestored(2, 2048);
  original->RenderBlock(in.Get(), outOriginal.Get(), 2048);
  restored->RenderBlock(in.Get(), outRestored.Get(), 2048);
  ExpectSame(outRestored, outOriginal, GetParam().tolerance);
}

TEST_P(RTASEffect, AutomationWhileRenderingEndsAtTheLastValues)
{
  // Each control mode is tried; the flush after the last step makes deferred values land before
  // the automation reports done.
  for (CProcess::EControlMode mode : {CProcess::kApplyImmediately, CProcess::kDefer})
  {
    RTASHost host;
    auto process = host.Insert(GetParam().id);
    process->SetControlMode(mode);
    std::atomic<bool> done{false};
    std::thread automation([&] {
      for (int step = 0; step < 100; ++step)
      {
        SetControls(*process, GetParam().params, step / 100.0);
        if (step % 10 == 0) process->FlushDeferredControls();
      }
      process->FlushDeferredControls();
      done = true;
    });
    HostBuffers<float> in = Signal(2, 256), out(2, 256);
    while (!done) process->RenderBlock(in.Get(), out.Get(), 256);
    automation.join();
    IPlugBase* plug = process->GetPlug();
    for (int p = 1; p < GetParam().params; ++p)
    {
      IParam* param = plug->GetParam(p);
      // The last step is 99, so base 0.99; the value goes through the int32 host form and back so
      // the expectation matches what the process received exactly.
      const double x = NormalizedFromHostValue(HostValue(std::fmod(0.99 + 0.137 * p, 1.0)));
      EXPECT_EQ(param->mValue, param->FromNormalized(x)) << p;
    }
  }
}

TEST_P(RTASEffect, TheEditorOpensOnAHostWindowFollowsIdleAndDrawAndGoesWithTheInsert)
{
  // The headless window system stands in for the host's windows; its parent's handle becomes the
  // port's window.
  window::HeadlessSystem& system = window::UseHeadless();
  window::HeadlessParent parent(1200, 800);
  CGrafPort port{reinterpret_cast<WindowRef>(parent.Handle())};
  for (bool closeFirst : {true, false})
  {
    RTASHost host;
    auto process = host.Insert(GetParam().id);
    IGraphics* editor = process->GetGraphics();
    ASSERT_NE(editor, nullptr);
    Rect r{};
    process->GetViewRect(&r);
    EXPECT_EQ(r.right, editor->Width());
    EXPECT_EQ(r.bottom, editor->Height());
    EXPECT_GT(r.right, 0);

    process->SetEditorPort(&port);
    // Opening on the port must create exactly one child view.
    ASSERT_EQ(system.Views().size(), 1u);
    window::HeadlessView* view = system.Views().back();
    process->Idle();
    const int presents = view->PresentCount();
    EXPECT_GT(presents, 0);
    process->GetNoUIView()->Draw1(Rect{0, 0, 10, 10});
    // Advancing the clock by 1/24 s lets the next idle present again after the draw.
    system.Advance(1.0 / 24);
    process->Idle();
    EXPECT_GT(view->PresentCount(), presents);

    // The editor is closed by a null port first, or left open for the process's deletion; either
    // way no view or child frame may remain.
    if (closeFirst)
    {
      process->SetEditorPort(nullptr);
      EXPECT_TRUE(system.Views().empty());
    }
    process.reset();
    EXPECT_TRUE(system.Views().empty());
    EXPECT_TRUE(system.LastChildFrame().Empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Effects, RTASEffect, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<Effect>& info) {
                           // Skips the eight-character prefix every name shares, leaving its last
                           // word as the test name suffix.
                           return std::string(info.param.name + 8); // after "Orvanne "
                         });
