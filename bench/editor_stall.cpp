// Does the audio thread wait while the editor opens, is used and closes? A host-like check: each plug-in is loaded
// with dlopen, an audio thread runs blocks of 64 frames paced in real time (48 kHz, one block every 1.333 ms,
// noise into every input) and times every processReplacing call, while the host's GUI thread opens the editor,
// idles it at 40 Hz, lets a pointer click and drag across it, and closes and reopens it. Printed per plug-in: the
// longest call with no editor yet, during the cold (first) open up to its first idle, and over the whole run.
//
//   editor_stall [--x11 | --headless] [--quiet S] [--reopens N] [--hold S] [PLUGIN.so...]
//
// --x11 (the default when DISPLAY is set) gives the editor a real X parent window and moves the real pointer
// (XTest) over it, so that menus the editor opens get their clicks as from a user. --headless unsets DISPLAY; the
// module then chooses its headless back end, and the clicks go through the entries that only the benchmark's
// copies of our plug-ins (bench/vst) export; a module without them is opened, idled and closed, never clicked.
// With no plug-in named it runs our four: the staged ones (build/vst) under X, the benchmark's copies headless.
#include "DspTestUtil.h"
#include "HostBuffers.h"
#include "PluginModule.h"
#include "TestHost.h"
#include "X11TestDisplay.h"

#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr double kIdleHz = 40.0;
// A block longer than this is a dropout for a host at 64 frames and 48 kHz (1.333 ms a block, less its own work).
constexpr double kDropoutMs = 1.0;

struct Options
{
  bool x11 = std::getenv("DISPLAY") != nullptr;
  double quietSeconds = 2.0;
  int reopens = 10;
  double holdSeconds = 1.0;
  std::vector<std::string> plugins;
};

// What the GUI thread is doing. A call is counted in the cold open when it overlaps it at all (a call that waited
// for the open may return only after it), else in the phase that holds when it returns; phases only advance.
enum Phase
{
  kNoEditor,
  kColdOpen,
  kEditorRun,
  kPhases
};

struct Report
{
  std::string name;
  double longestMs[kPhases] = {};
  double longestOverallMs = 0;
  long blocks = 0, overDropout = 0;
  long automations = 0; // the gestures that reached the plug-in's parameters
  double openToFirstIdleMs = 0;
  bool clicked = false, editorOpened = false, realtime = false;
};

double Ms(Clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

// Runs the audio thread's blocks until `stop`, paced by the clock, and records how long each call took.
void RunAudio(TestHost& host, const std::atomic<int>& phase, const std::atomic<bool>& stop, Report& report)
{
  sched_param param{};
  param.sched_priority = 10;
  report.realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;

  // One second of noise at -6 dBFS, cycled, into every input the plug-in has (a side chain too); a buffer for
  // every output.
  const int cycle = (int)kRate / kBlock * kBlock;
  const int nIn = std::max(host.NumInputs(), 1), nOut = std::max(host.NumOutputs(), 1);
  dsptest::Noise noise(7u);
  HostBuffers<float> source(nIn, cycle), in(nIn, kBlock), out(nOut, kBlock);
  for (int c = 0; c < nIn; ++c) source[c] = noise.block((size_t)cycle, 0.5f);

  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBlock / kRate));
  auto next = Clock::now();
  for (int offset = 0; !stop.load(std::memory_order_relaxed); offset = (offset + kBlock) % cycle)
  {
    for (int c = 0; c < nIn; ++c) std::copy_n(source[c].data() + offset, kBlock, in[c].data());
    const int startPhase = phase.load(std::memory_order_acquire);
    const auto start = Clock::now();
    host.ProcessReplacing(in.Get(), out.Get(), kBlock);
    const double ms = Ms(Clock::now() - start);
    const int endPhase = phase.load(std::memory_order_acquire);
    const int p = startPhase <= kColdOpen && endPhase >= kColdOpen ? kColdOpen : endPhase;
    report.longestMs[p] = std::max(report.longestMs[p], ms);
    report.longestOverallMs = std::max(report.longestOverallMs, ms);
    ++report.blocks;
    if (ms > kDropoutMs) ++report.overDropout;
    // A late block is not made up for: a host that overran simply goes on with the next.
    next = std::max(next + period, Clock::now());
    std::this_thread::sleep_until(next);
  }
}

// One pointer event in editor coordinates: 0 presses the left button, 1 drags with it held, 2 releases it.
using Pointer = std::function<void(int kind, int x, int y)>;

// Clicks and drags across a grid over the editor until `stop`: each gesture presses, drags 30 pixels up in six
// steps and releases; every third is a plain click, which toggles switches and opens menus (the next press
// dismisses a menu that opened).
void RunPointer(const Pointer& pointer, int w, int h, const std::atomic<bool>& stop)
{
  const double xs[] = {0.15, 0.38, 0.62, 0.85}, ys[] = {0.3, 0.55, 0.8};
  for (int g = 0; !stop.load(); ++g)
  {
    const int x = (int)(xs[g % 4] * w), y = (int)(ys[(g / 4) % 3] * h);
    pointer(0, x, y);
    if (g % 3 != 2)
      for (int step = 1; step <= 6; ++step)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        pointer(1, x, y - 5 * step);
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pointer(2, x, g % 3 != 2 ? y - 30 : y);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
}

// The real pointer over the X window the editor lives in, through its own connection (a menu grabs the pointer,
// and only real pointer events reach a grab).
// The connection is used by the pointer's thread alone.
Pointer XTestPointer(int originX, int originY)
{
  std::shared_ptr<Display> display(XOpenDisplay(nullptr), [](Display* d) {
    if (d) XCloseDisplay(d);
  });
  if (!display) return nullptr;
  return [display, originX, originY](int kind, int x, int y) {
    XTestFakeMotionEvent(display.get(), -1, originX + x, originY + y, CurrentTime);
    if (kind != 1) XTestFakeButtonEvent(display.get(), 1, kind == 0 ? True : False, CurrentTime);
    XFlush(display.get());
  };
}

Report Measure(const std::string& path, const Options& options)
{
  Report report;
  report.name = path.substr(path.rfind('/') + 1);
  PluginModule module(path);
  if (!module.IsLoaded())
  {
    fprintf(stderr, "%s\n", module.Error().c_str());
    return report;
  }
  TestHost host;
  host.SetSampleRate(kRate);
  if (!host.Create(module.EntryPoint()))
  {
    fprintf(stderr, "%s: %s\n", path.c_str(), host.Error().c_str());
    return report;
  }
  report.name = host.EffectName();
  host.Open(kRate, kBlock);

  ERect* rect = nullptr;
  host.Dispatch(effEditGetRect, 0, 0, &rect);
  const int w = rect ? rect->right - rect->left : 0, h = rect ? rect->bottom - rect->top : 0;

  // The host's parent window (X), or none (headless, as a host with no display would open it).
  std::unique_ptr<TestDisplay> display;
  void* parent = nullptr;
  Pointer pointer;
  void (*advance)(double) = nullptr;
  if (options.x11)
  {
    display = std::make_unique<TestDisplay>();
    if (!display->Get())
    {
      fprintf(stderr, "no X display\n");
      return report;
    }
    const Window top = display->TopLevel(std::max(w, 1), std::max(h, 1));
    parent = reinterpret_cast<void*>((uintptr_t)top);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display->Get(), top, DefaultRootWindow(display->Get()), 0, 0, &x, &y, &child);
    pointer = XTestPointer(x, y);
  }
  else
  {
    // Found only in the module itself: RTLD_NOLOAD hands back the handle PluginModule already holds.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
    {
      if (auto mouse = reinterpret_cast<void (*)(int, int, int)>(dlsym(handle, "OrvanneBenchMouse")))
        pointer = mouse;
      advance = reinterpret_cast<void (*)(double)>(dlsym(handle, "OrvanneBenchAdvance"));
      dlclose(handle);
    }
  }
  report.clicked = (bool)pointer;

  std::atomic<int> phase{kNoEditor};
  std::atomic<bool> stopAudio{false}, stopPointer{false};
  std::thread audio([&] { RunAudio(host, phase, stopAudio, report); });

  auto lastIdle = Clock::now();
  auto idle = [&] {
    const auto now = Clock::now();
    if (advance) advance(std::chrono::duration<double>(now - lastIdle).count());
    lastIdle = now;
    host.Dispatch(effEditIdle);
    if (display) XSync(display->Get(), False);
    report.automations += host.CountCalls(audioMasterAutomate);
    host.ClearCalls(); // the host's record of calls stays small, so that recording one never reallocates much
  };
  auto idleFor = [&](double seconds) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end)
    {
      idle();
      std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / kIdleHz));
    }
  };

  std::this_thread::sleep_for(std::chrono::duration<double>(options.quietSeconds));
  std::thread pointerThread;
  if (w > 0 && h > 0)
  {
    phase.store(kColdOpen, std::memory_order_release);
    const auto start = Clock::now();
    report.editorOpened = host.Dispatch(effEditOpen, 0, 0, parent) != 0;
    idle();
    report.openToFirstIdleMs = Ms(Clock::now() - start);
    phase.store(kEditorRun, std::memory_order_release);
    if (report.editorOpened && pointer) pointerThread = std::thread([&] { RunPointer(pointer, w, h, stopPointer); });
    for (int r = 0; report.editorOpened && r <= options.reopens; ++r)
    {
      idleFor(options.holdSeconds);
      host.Dispatch(effEditClose);
      if (display) XSync(display->Get(), False);
      if (r == options.reopens) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      host.Dispatch(effEditOpen, 0, 0, parent);
      idle();
    }
  }
  stopPointer = true;
  if (pointerThread.joinable()) pointerThread.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  stopAudio = true;
  audio.join();
  host.Close();
  return report;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
  for (int i = 1; i < argc; ++i)
  {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--x11")
      options.x11 = true;
    else if (a == "--headless")
      options.x11 = false;
    else if (a == "--quiet" && hasValue)
      options.quietSeconds = atof(argv[++i]);
    else if (a == "--reopens" && hasValue)
      options.reopens = atoi(argv[++i]);
    else if (a == "--hold" && hasValue)
      options.holdSeconds = atof(argv[++i]);
    else if (a.rfind("--", 0) == 0)
      return false;
    else
      options.plugins.push_back(a);
  }
  return options.quietSeconds >= 0 && options.reopens >= 0 && options.holdSeconds >= 0;
}

// build/bench/editor_stall: the build folder, from which build/vst and build/bench/vst are found.
std::string BuildFolder()
{
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string path = n > 0 ? std::string(exe, (size_t)n) : std::string();
  path = path.substr(0, path.rfind('/'));
  return path.substr(0, path.rfind('/'));
}
} // namespace

int main(int argc, char** argv)
{
  Options options;
  if (!ParseOptions(argc, argv, options))
  {
    fprintf(stderr, "usage: editor_stall [--x11 | --headless] [--quiet S] [--reopens N] [--hold S] [PLUGIN.so...]\n");
    return 2;
  }
  if (!options.x11) unsetenv("DISPLAY");
  if (options.x11 && !getenv("DISPLAY"))
  {
    fprintf(stderr, "--x11 needs a display (try xvfb-run -a)\n");
    return 2;
  }
  if (options.plugins.empty())
  {
    const std::string folder = BuildFolder() + (options.x11 ? "/vst/" : "/bench/vst/");
    for (const char* name : {"Orvanne Compressor", "Orvanne Equaliser", "Orvanne Gate", "Orvanne Reverb"})
      options.plugins.push_back(folder + name + ".so");
  }

  printf("%s, %d-frame blocks at %.0f Hz paced in real time, %d reopens, %.1f s each, longest processReplacing call:\n",
         options.x11 ? "X11" : "headless", kBlock, kRate, options.reopens, options.holdSeconds);
  printf("| plug-in | no editor yet | during the cold open | whole run | open to first idle | blocks over %.0f ms | "
         "automations |\n",
         kDropoutMs);
  printf("|---|---|---|---|---|---|---|\n");
  bool anyRealtime = false, allClicked = true;
  for (const std::string& path : options.plugins)
  {
    const Report r = Measure(path, options);
    anyRealtime = anyRealtime || r.realtime;
    allClicked = allClicked && r.clicked;
    if (!r.editorOpened)
    {
      printf("| %s | %.3f ms | no editor opened | %.3f ms | | %ld of %ld | |\n", r.name.c_str(),
             r.longestMs[kNoEditor], r.longestOverallMs, r.overDropout, r.blocks);
      continue;
    }
    printf("| %s | %.3f ms | %.3f ms | %.3f ms | %.1f ms | %ld of %ld | %ld |\n", r.name.c_str(),
           r.longestMs[kNoEditor], r.longestMs[kColdOpen], r.longestOverallMs, r.openToFirstIdleMs, r.overDropout,
           r.blocks, r.automations);
    fflush(stdout);
  }
  printf("(audio thread %s; %s)\n", anyRealtime ? "at SCHED_FIFO priority 10" : "at normal priority (no SCHED_FIFO)",
         allClicked ? "clicks and drags in every editor" : "some editors were not clicked: no injection entry");
  return 0;
}
