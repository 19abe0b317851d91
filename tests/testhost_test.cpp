// The test host's own pieces: WAV files it reads and writes for the command-line host, and the module
// loader's refusal of libraries that are not plug-ins.
#include <gtest/gtest.h>

#include "PluginModule.h"
#include "TempFolder.h"
#include "WavFile.h"

#include <dlfcn.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string TempPath(const char* name)
{
  return TempFolder() + "/" + name;
}

// A canonical PCM file: 44-byte header, then interleaved little-endian samples of `bytes` bytes each.
void WritePcm(const std::string& path, int channels, int bytes, const std::vector<int32_t>& samples)
{
  auto put = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += (char)(v >> (8 * i));
  };
  std::string data;
  for (int32_t v : samples) put(data, (uint32_t)v, bytes);
  std::string file = "RIFF";
  put(file, 36 + (uint32_t)data.size(), 4);
  file += "WAVEfmt ";
  put(file, 16, 4);
  put(file, 1, 2);
  put(file, (uint32_t)channels, 2);
  put(file, 22050, 4);
  put(file, 22050u * channels * bytes, 4);
  put(file, (uint32_t)(channels * bytes), 2);
  put(file, (uint32_t)bytes * 8, 2);
  file += "data";
  put(file, (uint32_t)data.size(), 4);
  file += data;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(file.data(), 1, file.size(), f);
  fclose(f);
}
} // namespace

TEST(WavFile, FloatFilesRoundTrip)
{
  WavFile out;
  out.sampleRate = 96000;
  out.channels = {{0.f, 0.5f, -1.f, 1e-20f}, {0.25f, -0.25f, 3.f, -0.f}};
  const std::string path = TempPath("float.wav");
  std::string error;
  ASSERT_TRUE(out.Write(path, &error)) << error;
  WavFile in;
  ASSERT_TRUE(in.Read(path, &error)) << error;
  EXPECT_EQ(in.sampleRate, 96000);
  EXPECT_EQ(in.channels, out.channels);
  remove(path.c_str());
}

TEST(WavFile, PcmFilesReadAsFullScaleFloats)
{
  struct Case
  {
    int bytes;
    std::vector<int32_t> samples;  // stereo, interleaved
    std::vector<float> left, right;
  } cases[] = {
    {2, {0, -32768, 16384, 32767}, {0.f, 0.5f}, {-1.f, 32767.f / 32768.f}},
    {3, {-8388608, 4194304, 0, 1}, {-1.f, 0.f}, {0.5f, 1.f / 8388608.f}},
    {1, {128, 0, 192, 255}, {0.f, 0.5f}, {-1.f, 127.f / 128.f}},
  };
  for (const Case& c : cases)
  {
    const std::string path = TempPath("pcm.wav");
    WritePcm(path, 2, c.bytes, c.samples);
    WavFile in;
    std::string error;
    ASSERT_TRUE(in.Read(path, &error)) << error;
    EXPECT_EQ(in.sampleRate, 22050);
    ASSERT_EQ(in.channels.size(), 2u);
    EXPECT_EQ(in.channels[0], c.left) << c.bytes << " bytes";
    EXPECT_EQ(in.channels[1], c.right) << c.bytes << " bytes";
    remove(path.c_str());
  }
}

TEST(WavFile, RefusesWhatItCannotRead)
{
  const std::string path = TempPath("junk.wav");
  FILE* f = fopen(path.c_str(), "wb");
  fputs("RIFF\x04\x00\x00\x00WAVE", f);
  fclose(f);
  WavFile in;
  std::string error;
  EXPECT_FALSE(in.Read(path, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(in.Read(TempPath("missing.wav"), &error));
  remove(path.c_str());
}

TEST(PluginModule, RefusesLibrariesThatAreNotPlugins)
{
  PluginModule missing("/nonexistent/plugin.so");
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_FALSE(missing.Error().empty());

  // A real library with neither entry name: its dependencies' symbols (and the program's `main`) are not
  // taken for its own.
  Dl_info info{};
  ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&zlibVersion), &info));
  PluginModule notAPlugin(info.dli_fname);
  EXPECT_FALSE(notAPlugin.IsLoaded());
  EXPECT_EQ(notAPlugin.EntryPoint(), nullptr);
}
