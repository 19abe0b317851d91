// The test host loads another vendor's Linux VST 2 plug-in the way it loads ours, entry-point fallback to
// `main` included, and runs it. Skipped when no such plug-in is installed (scripts/bench-setup installs
// some) and under the sanitizers, which would report the foreign code's own habits.
#include <gtest/gtest.h>

#include "HostBuffers.h"
#include "PluginModule.h"
#include "TestHost.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> PeerPlugins()
{
  std::vector<std::string> found;
  std::error_code error;
  for (const char* folder : {"/usr/lib/vst", "/usr/local/lib/vst", "/usr/lib/lxvst", "/usr/local/lib/lxvst"})
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".so" && name.rfind("Orvanne", 0) != 0) found.push_back(entry.path().string());
    }
  std::sort(found.begin(), found.end());
  return found;
}

bool Sanitized()
{
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}
} // namespace

TEST(VstPeer, LoadsAndRunsAnotherVendorsPlugin)
{
  if (Sanitized()) GTEST_SKIP() << "foreign plug-ins are not built for the sanitizers";
  std::vector<std::string> peers = PeerPlugins();
  if (peers.empty()) GTEST_SKIP() << "no other vendor's VST 2 plug-in is installed";

  // A few are enough; a folder may hold dozens.
  int ran = 0;
  for (size_t i = 0; i < peers.size() && ran < 3; ++i)
  {
    PluginModule module(peers[i]);
    if (!module.IsLoaded()) continue;
    TestHost host;
    host.SetSampleRate(48000.0);
    if (!host.Create(module.EntryPoint())) continue;
    SCOPED_TRACE(peers[i] + " (entry " + module.EntryName() + ")");
    host.Open(48000.0, 512);
    EXPECT_FALSE(host.EffectName().empty());
    ASSERT_TRUE(host.Effect()->flags & effFlagsCanReplacing);
    for (int p = 0; p < host.NumParams(); ++p) EXPECT_FALSE(host.ParamName(p).empty()) << "parameter " << p;

    HostBuffers<float> in(host.NumInputs(), 512), out(host.NumOutputs(), 512);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
    for (int block = 0; block < 94; ++block)
    {
      for (int c = 0; c < in.Channels(); ++c)
        for (auto& x : in[c]) x = noise(random);
      host.ProcessReplacing(in.Get(), out.Get(), 512);
      for (int c = 0; c < out.Channels(); ++c)
        for (float x : out[c]) ASSERT_TRUE(std::isfinite(x)) << "block " << block;
    }
    host.Suspend();
    host.Close();
    ++ran;
  }
  EXPECT_GT(ran, 0) << "none of the installed plug-ins could be created";
}
