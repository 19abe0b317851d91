// The staged bundle as a host loads it: only its two entries are resolved, and the group, types, processes and
// views are driven through their virtual operations alone (the bundle's type information is hidden, so nothing
// here casts across it).
#include "CDAEError.h"
#include "CEffectGroup.h"
#include "CEffectProcessRTAS.h"
#include "CEffectTypeRTAS.h"
#include "CProcess.h"
#include "ModuleSymbols.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// The bundle path is fixed at build time, so each test opens the staged file itself rather than
// anything linked into the test.
const char* const kBundle = ORVANNE_RTAS_BUNDLE;

// Owns one dlopen handle for a test's duration. RTLD_NOW resolves every symbol at load, so an
// unresolved one fails the open here rather than at a later call, and RTLD_LOCAL keeps the
// bundle's symbols from serving libraries loaded after it.
struct Library
{
  void* handle = dlopen(kBundle, RTLD_NOW | RTLD_LOCAL);
  ~Library()
  {
    // dlclose runs only for a handle that opened; a failed open leaves null and nothing to close.
    if (handle) dlclose(handle);
  }
};
} // namespace

TEST(RTASBundle, ExportsOnlyItsTwoEntries)
{
  bool available = true;
  // The set must equal exactly the two entries, so any further exported symbol fails the
  // comparison; the flag lets a machine without nm skip instead of fail.
  const std::set<std::string> symbols = DefinedDynamicSymbols(kBundle, &available);
  if (!available) GTEST_SKIP() << "nm is not available";
  EXPECT_EQ(symbols, (std::set<std::string>{"NewMachOPlugIn", "CloseMachOPlugIn"}));
}

TEST(RTASBundle, LoadsPublishesTheEightTypesAndRendersAnInsertOfEach)
{
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  // Both entries are taken by name and cast to the signatures the host uses; the group made by one
  // must be handed back to the other.
  auto newGroup = reinterpret_cast<int (*)(CEffectGroup**)>(dlsym(library.handle, "NewMachOPlugIn"));
  auto closeGroup = reinterpret_cast<void (*)(CEffectGroup*)>(dlsym(library.handle, "CloseMachOPlugIn"));
  ASSERT_NE(newGroup, nullptr);
  ASSERT_NE(closeGroup, nullptr);

  CEffectGroup* group = nullptr;
  // Zero is success; the group pointer is filled only through this call.
  ASSERT_EQ(newGroup(&group), 0);
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->MakerName(), "Halvenor");
  EXPECT_STREQ(group->ProductName(), "Orvanne Plug-in Suite");
  EXPECT_EQ(group->GroupValues(), std::vector<int>{14});
  ASSERT_EQ(group->NumViewTypes(), 1);
  EXPECT_STREQ(group->ViewTypeName(0), "NoUIView");

  // The types exist only after this call, so it must precede any count or lookup of them.
  group->BuildEffectTypes();
  const std::vector<std::string> ids = {"qkcq", "qkcp", "qker", "qkeq", "qkvc", "qkvb", "qkgu", "qkgt"};
  ASSERT_EQ(group->NumEffectTypes(), (int)ids.size());
  for (int i = 0; i < group->NumEffectTypes(); ++i)
  {
    CEffectTypeRTAS* type = group->GetEffectType(i);
    const uint32_t id = type->TypeID();
    // The id packs four characters, most significant byte first; shifting by 24, 16, 8 and 0
    // unpacks it, e.g. 0x41424344 gives "ABCD".
    const std::string text = {(char)(id >> 24), (char)(id >> 16), (char)(id >> 8), (char)id};
    EXPECT_EQ(text, ids[(size_t)i]);

    std::unique_ptr<CProcess> process(type->Create());
    ASSERT_NE(process, nullptr);
    process->Initialize();
    // Rendering needs the parameter controls, so at least two are required before going on.
    ASSERT_GT(process->NumControls(), 1) << text << ": the descriptions are staged beside the bundle";
    // The virtual accessor stands in for a cast across the bundle's hidden type information.
    CEffectProcessRTAS* rtas = process->AsRTASProcess();
    ASSERT_NE(rtas, nullptr);
    const int channels = process->NumOutputs();
    // Every channel gets a constant 0.25 input; any nonzero output sample on any channel counts as
    // sound.
    std::vector<std::vector<float>> in((size_t)channels, std::vector<float>(256, 0.25f));
    std::vector<std::vector<float>> out((size_t)channels, std::vector<float>(256, 0.0f));
    std::vector<float*> inPtrs, outPtrs;
    for (int c = 0; c < channels; ++c)
    {
      inPtrs.push_back(in[(size_t)c].data());
      outPtrs.push_back(out[(size_t)c].data());
    }
    rtas->RenderBlock(inPtrs.data(), outPtrs.data(), 256);
    bool sound = false;
    for (int c = 0; c < channels; ++c)
      for (float v : out[(size_t)c]) sound = sound || v != 0.0f;
    EXPECT_TRUE(sound) << text;
    Rect r{};
    process->GetViewRect(&r);
    process->Idle();

    // Both chunks, saved and read back into a new insert as a host restores a session.
    process->SetHostControlValue(process->NumControls(), 12345678);
    // A fresh insert from the same type receives what the first one saves.
    std::unique_ptr<CProcess> restored(type->Create());
    restored->Initialize();
    for (uint32_t chunkID : {CProcess::kControlStateChunkID, id})
    {
      int size = 0;
      ASSERT_EQ(process->GetStateChunkSize(chunkID, &size), 0);
      std::vector<uint8_t> record((size_t)size);
      ASSERT_EQ(process->GetStateChunk(chunkID, reinterpret_cast<SFicPlugInChunk*>(record.data())), 0);
      EXPECT_EQ(restored->RestoreStateChunk(chunkID, record.data(), record.size()), kRTASNoErr) << text;
      // A record whose size field claims more than it holds never reaches the insert.
      const int32_t claimed = size + 4096;
      // Overwrites the leading size field so the record claims 4096 bytes more than it holds, e.g.
      // 100 becomes 4196; restore must refuse it with the bad-chunk error.
      memcpy(record.data(), &claimed, sizeof claimed);
      EXPECT_EQ(restored->RestoreStateChunk(chunkID, record.data(), record.size()), kRTASBadChunkErr) << text;
    }
    // Controls are numbered from 1 to NumControls; read starts at 1 and saved at 0 so a get that
    // writes nothing cannot pass.
    for (int i = 1; i <= process->NumControls(); ++i)
    {
      int saved = 0, read = 1;
      process->GetHostControlValue(i, &saved);
      restored->GetHostControlValue(i, &read);
      EXPECT_EQ(read, saved) << text << " control " << i;
    }
  }
  closeGroup(group);
}
