// Command-line VST 2 host: loads a plug-in module as a host does, lists its parameters, renders a WAV file
// through it, times its processing, or takes a picture of its editor.
#include "HostBuffers.h"
#include "PluginModule.h"
#include "ProcessTimer.h"
#include "TestHost.h"
#include "WavFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {
// Settings read after the command word, with their defaults; positional collects every argument
// that is not an option.
struct Options
{
  std::vector<std::string> positional;
  int block = 512;
  double rate = 48000.0;
  double seconds = 10.0;
  int runs = 5;
  bool doublePrecision = false;
  bool gated = false;
  std::vector<std::pair<int, float>> settings;  // --set INDEX=VALUE, normalised values
};

int Usage()
{
  fprintf(stderr,
          "usage: orvanne-testhost info   PLUGIN.so\n"
          "       orvanne-testhost params PLUGIN.so\n"
          "       orvanne-testhost render PLUGIN.so IN.wav OUT.wav [--block N] [--double] [--set I=V]...\n"
          "       orvanne-testhost time   PLUGIN.so [--rate HZ] [--block N] [--seconds S] [--runs K] [--double]\n"
          "                               [--gated] [--set I=V]...\n"
          "       orvanne-testhost screenshot PLUGIN.so OUT.png\n"
          "--set gives parameter I the normalised value V (0..1) before rendering or timing.\n"
          "--gated times noise gated 250 ms on and 250 ms at -34 dB instead of steady noise.\n");
  return 2;
}

// Scans from argv[2], after the command. Returns false on an unknown --option, a --set without
// '=', or a non-positive block, rate, runs or seconds.
bool ParseOptions(int argc, char** argv, Options& options)
{
  for (int i = 2; i < argc; ++i)
  {
    std::string arg = argv[i];
    // Takes the following argument. At the end of argv it prints a message and yields null; the
    // chain then reaches the '--' branch, so parsing fails.
    auto next = [&](const char* name) -> const char* {
      if (i + 1 >= argc)
      {
        fprintf(stderr, "%s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    const char* value = nullptr;
    if (arg == "--double") options.doublePrecision = true;
    else if (arg == "--gated") options.gated = true;
    else if (arg == "--block" && (value = next("--block"))) options.block = atoi(value);
    else if (arg == "--rate" && (value = next("--rate"))) options.rate = atof(value);
    else if (arg == "--seconds" && (value = next("--seconds"))) options.seconds = atof(value);
    else if (arg == "--runs" && (value = next("--runs"))) options.runs = atoi(value);
    else if (arg == "--set" && (value = next("--set")))
    {
      const char* eq = strchr(value, '=');
      if (!eq) return false;
      // atoi stops at '=', so "3=0.5" gives index 3 and value 0.5.
      options.settings.emplace_back(atoi(value), (float)atof(eq + 1));
    }
    else if (arg.rfind("--", 0) == 0) return false;
    else options.positional.push_back(arg);
  }
  // A bad number such as "--block x" becomes 0 through atoi and fails here.
  return options.block > 0 && options.rate > 0.0 && options.runs > 0 && options.seconds > 0.0;
}

std::string FourChars(VstInt32 id)
{
  std::string s;
  // Reads the ID from its top byte down, so 0x41424344 prints as ABCD; bytes outside printable
  // ASCII show as '?'.
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    char c = (char)((id >> shift) & 0xFF);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

// Queries the record straight after Create, without Open.
int Info(TestHost& host, const PluginModule& module)
{
  AEffect* e = host.Effect();
  char product[256] = {};
  host.Dispatch(effGetProductString, 0, 0, product);
  printf("module      %s (entry %s)\n", module.Path().c_str(), module.EntryName().c_str());
  printf("effect      %s\n", host.EffectName().c_str());
  printf("vendor      %s\n", host.VendorString().c_str());
  printf("product     %s\n", product);
  printf("unique ID   '%s' (0x%08X)\n", FourChars(e->uniqueID).c_str(), (unsigned)e->uniqueID);
  printf("version     %d (vendor version %ld, VST %ld)\n", e->version, (long)host.Dispatch(effGetVendorVersion),
         (long)host.Dispatch(effGetVstVersion));
  printf("flags       0x%X\n", (unsigned)e->flags);
  printf("channels    %d in, %d out\n", e->numInputs, e->numOutputs);
  printf("parameters  %d, programs %d\n", e->numParams, e->numPrograms);
  printf("latency     %d frames, tail %ld frames\n", e->initialDelay, (long)host.Dispatch(effGetTailSize));
  return 0;
}

int Params(TestHost& host)
{
  printf("%5s  %-24s %10s  %-16s %s\n", "index", "name", "normalised", "display", "label");
  for (int i = 0; i < host.NumParams(); ++i)
    printf("%5d  %-24s %10.6f  %-16s %s%s\n", i, host.ParamName(i).c_str(), host.GetParameter(i),
           host.ParamDisplay(i).c_str(), host.ParamLabel(i).c_str(),
           host.Dispatch(effCanBeAutomated, i) ? "" : "  (not automatable)");
  return 0;
}

template <class T>
void RenderBlocks(TestHost& host, const WavFile& in, WavFile& out, int block)
{
  const int frames = in.Frames();
  // The buffers hold one block; for a shorter last block only its first n frames are filled and
  // read.
  HostBuffers<T> hostIn(host.NumInputs(), block), hostOut(host.NumOutputs(), block);
  // The output gets one channel per plug-in output and the input file's length.
  out.channels.assign(host.NumOutputs(), std::vector<float>(frames));
  for (int start = 0; start < frames; start += block)
  {
    // n is the block size except in the last block: 1000 frames in blocks of 512 give 512, then
    // 488.
    int n = std::min(block, frames - start);
    for (int c = 0; c < hostIn.Channels(); ++c)
    {
      // A mono file feeds every input; other missing channels stay silent.
      int source = in.channels.size() == 1 ? 0 : c;
      for (int i = 0; i < n; ++i)
        hostIn[c][i] = source < (int)in.channels.size() ? (T)in.channels[source][start + i] : T(0);
    }
    if constexpr (sizeof(T) == sizeof(double))
      host.ProcessDouble(hostIn.Get(), hostOut.Get(), n);
    else
      host.ProcessReplacing(hostIn.Get(), hostOut.Get(), n);
    // Output samples are stored as float whatever precision processing used.
    for (int c = 0; c < hostOut.Channels(); ++c)
      for (int i = 0; i < n; ++i) out.channels[c][start + i] = (float)hostOut[c][i];
  }
}

int Render(TestHost& host, const Options& options, const WavFile& in)
{
  WavFile out;
  std::string error;
  // Opens at the file's rate, then applies the --set values before the first block.
  host.Open(in.sampleRate, options.block);
  for (auto& [index, value] : options.settings) host.SetParameter(index, value);
  out.sampleRate = in.sampleRate;
  if (options.doublePrecision)
    RenderBlocks<double>(host, in, out, options.block);
  else
    RenderBlocks<float>(host, in, out, options.block);
  // positional[2] is the output path; main has already checked for three positional arguments.
  if (!out.Write(options.positional[2], &error))
  {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  printf("rendered %d frames at %d Hz into %s\n", out.Frames(), out.sampleRate, options.positional[2].c_str());
  return 0;
}

int Time(TestHost& host, const Options& options)
{
  host.Open(options.rate, options.block);
  for (auto& [index, value] : options.settings) host.SetParameter(index, value);
  // 10 seconds at 48000 Hz is 480000 frames, which TimeProcessing rounds up to 938 blocks of 512.
  long frames = (long)(options.seconds * options.rate);
  ProcessTiming timing =
    TimeProcessing(host, options.block, frames, options.runs, options.doublePrecision,
                   options.gated ? TimedInput::kGatedNoise : TimedInput::kNoise, options.rate);
  printf("%s: %.2f ns per frame (median of %d runs of %ld frames, block %d, %s, %.0f Hz, %s)\n",
         host.EffectName().c_str(), timing.medianNsPerFrame, options.runs, frames, options.block,
         options.doublePrecision ? "double" : "float", options.rate, options.gated ? "gated noise" : "noise");
  for (double run : timing.runsNsPerFrame) printf("  run %.2f ns per frame\n", run);
  return 0;
}
}

// Opens the editor with no display and writes what its first paint put on the (headless) screen.
int Screenshot(TestHost& host, const std::string& out)
{
  // Uses 44100 Hz and 512 frames, the same rate main set before Create.
  host.Open(44100.0, 512);
  ERect* rect = nullptr;
  // effEditGetRect must answer 1 and give a rectangle with positive width and height; otherwise
  // the plug-in counts as having no editor.
  if (host.Dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect || rect->right <= rect->left ||
      rect->bottom <= rect->top)
  {
    fprintf(stderr, "%s has no editor\n", host.EffectName().c_str());
    return 1;
  }
  // The clock covers effEditOpen and one effEditIdle, and is reported as the time to the first
  // present.
  const auto start = std::chrono::steady_clock::now();
  if (host.Dispatch(effEditOpen, 0, 0, nullptr) != 1)
  {
    fprintf(stderr, "%s: the editor did not open\n", host.EffectName().c_str());
    return 1;
  }
  host.Dispatch(effEditIdle);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  printf("open to first present: %.1f ms\n", ms);
  host.Dispatch(effEditClose); // the closing view writes its picture
  host.Close();
  // Success is judged only by whether the output file exists afterwards; main removed any older
  // one first.
  if (FILE* f = fopen(out.c_str(), "rb"))
  {
    fclose(f);
    return 0;
  }
  fprintf(stderr, "%s: the editor presented nothing, no picture written\n", host.EffectName().c_str());
  return 1;
}

int main(int argc, char** argv)
{
  // Needs at least a command and a module path.
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  Options options;
  const bool known = command == "info" || command == "params" || command == "render" || command == "time" ||
                     command == "screenshot";
  // positional[0] is the module path for every command.
  if (!known || !ParseOptions(argc, argv, options) || options.positional.empty()) return Usage();
  if (command == "render" && options.positional.size() != 3) return Usage();
  if (command == "screenshot")
  {
    if (options.positional.size() != 2) return Usage();
    // The module chooses its window system when its editor first opens: with no display it is the headless
    // one, which writes the picture its view last presented to this file when the view closes.
    unsetenv("DISPLAY");
    setenv("ORVANNE_HEADLESS_CAPTURE", options.positional[1].c_str(), 1);
    // Removes any old picture, so a file found after the run can only come from this run.
    remove(options.positional[1].c_str());
  }

  PluginModule module(options.positional[0]);
  if (!module.IsLoaded())
  {
    fprintf(stderr, "%s\n", module.Error().c_str());
    return 1;
  }
  // Plug-ins ask for the sample rate while they are created; the host knows it by then.
  TestHost host;
  WavFile in;
  std::string error;
  if (command == "render" && !in.Read(options.positional[1], &error))
  {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // render uses the file's rate, screenshot the 44100 that Screenshot opens at, and the other
  // commands --rate.
  host.SetSampleRate(command == "render" ? in.sampleRate : command == "screenshot" ? 44100.0 : options.rate);
  if (!host.Create(module.EntryPoint()))
  {
    fprintf(stderr, "%s: %s\n", module.Path().c_str(), host.Error().c_str());
    return 1;
  }
  // --double is refused unless the record sets effFlagsCanDoubleReplacing, checked before any
  // command runs.
  if (options.doublePrecision && !(host.Effect()->flags & effFlagsCanDoubleReplacing))
  {
    fprintf(stderr, "%s does not process double precision\n", module.Path().c_str());
    return 1;
  }
  // info reads the record without Open; params opens it first at --rate and --block.
  if (command == "info") return Info(host, module);
  if (command == "params")
  {
    host.Open(options.rate, options.block);
    return Params(host);
  }
  if (command == "render") return Render(host, options, in);
  if (command == "time") return Time(host, options);
  if (command == "screenshot") return Screenshot(host, options.positional[1]);
  return Usage();
}
