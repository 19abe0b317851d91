// Resource location: how the resources folder is composed from folder and bundle or found from a bundle
// identifier, bounded by the caller's buffer, and where the module finds its own folder.
#include "plug/BundleRegistry.h"
#include "plug/IPlugResources.h"
#include "plug/IPlugXML.h"
#include "plug/ModuleFolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
const char* kFolder = "/Library/Audio/Plug-Ins/Components";
const char* kBundle = "Orvanne Plug-in Suite.component";

std::string Cwd()
{
  char buf[4096];
  return getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string();
}

// A caller's buffer filled with a sentinel, so that "left unchanged" is visible.
struct LocationBuffer
{
  char bytes[IPlugResources::kPathSize];
  LocationBuffer() { memset(bytes, '#', sizeof(bytes)); }
  bool Untouched() const
  {
    for (char c : bytes)
      if (c != '#') return false;
    return true;
  }
};
} // namespace

TEST(ResourcesLocation, ComposesFolderBundleAndContents)
{
  const std::string cwd = Cwd();
  ASSERT_FALSE(cwd.empty());
  struct Row
  {
    const char* folder;
    const char* bundle;
    std::string location;
  };
  const std::string suite = "/Orvanne Plug-in Suite.component/Contents/Resources";
  const Row rows[] = {
    {kFolder, kBundle, std::string(kFolder) + suite},
    // One trailing "/" of the folder or the bundle is not doubled or kept.
    {"/Library/Audio/Plug-Ins/Components/", kBundle, std::string(kFolder) + suite},
    {kFolder, "Orvanne Plug-in Suite.component/", std::string(kFolder) + suite},
    {"/", kBundle, suite},
    // A relative folder is resolved against the working directory; bytes pass through unconverted.
    {"stage/vst", kBundle, cwd + "/stage/vst" + suite},
    {"/opt/caf\xc3\xa9", "B", "/opt/caf\xc3\xa9/B/Contents/Resources"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(std::string(row.folder) + " | " + row.bundle);
    IPlugResources resources(row.folder, row.bundle, nullptr);
    LocationBuffer out;
    resources.GetResourcesLocation(out.bytes);
    EXPECT_EQ(row.location, out.bytes);
    EXPECT_EQ(nullptr, resources.GetXML());
  }
}

TEST(ResourcesLocation, PathThatDoesNotFitLeavesBufferUnchanged)
{
  // Location lengths (without the terminating zero) at the edge of the buffer and well beyond it.
  const size_t around = strlen("//B/Contents/Resources");
  const size_t lengths[] = {IPlugResources::kPathSize - 1, IPlugResources::kPathSize, 1100};
  for (size_t length : lengths)
  {
    SCOPED_TRACE(length);
    const std::string folder = "/" + std::string(length - around, 'a');
    IPlugResources resources(folder.c_str(), "B", nullptr);
    LocationBuffer out;
    resources.GetResourcesLocation(out.bytes);
    if (length < (size_t)IPlugResources::kPathSize)
      EXPECT_EQ(folder + "/B/Contents/Resources", out.bytes);
    else
      EXPECT_TRUE(out.Untouched());
  }
}

TEST(ResourcesLocation, EmptyBundleOrFolderLooksUpBundleIdentifier)
{
  BundleRegistry::Register("org.orvanne.test.resources-location", "/opt/suite/Contents/Resources");

  // Registered identifier: its directory.
  LocationBuffer found;
  IPlugResources("org.orvanne.test.resources-location", "", nullptr).GetResourcesLocation(found.bytes);
  EXPECT_STREQ("/opt/suite/Contents/Resources", found.bytes);

  // A module's identifier names the location its folder and bundle give.
  IPlugResources::RegisterBundleIdentifier("org.orvanne.test.module", kFolder, kBundle);
  LocationBuffer module;
  IPlugResources("org.orvanne.test.module", nullptr, nullptr).GetResourcesLocation(module.bytes);
  EXPECT_EQ(std::string(kFolder) + "/" + kBundle + "/Contents/Resources", module.bytes);

  // Unknown identifier, null bundle, or an empty folder: the caller's buffer stays as it was.
  for (const char* folder : {"org.orvanne.test.nobody", "", static_cast<const char*>(nullptr)})
  {
    LocationBuffer out;
    IPlugResources(folder, nullptr, nullptr).GetResourcesLocation(out.bytes);
    EXPECT_TRUE(out.Untouched());
  }
  LocationBuffer emptyFolder;
  IPlugResources("", kBundle, nullptr).GetResourcesLocation(emptyFolder.bytes);
  EXPECT_TRUE(emptyFolder.Untouched());

  // The constructor's buffer starts zeroed, so an unresolved location puts the description at the root.
  IPlugResources unresolved("org.orvanne.test.nobody", "", "gate.xml");
  ASSERT_NE(nullptr, unresolved.GetXML());
  EXPECT_EQ("/gate.xml", unresolved.GetXML()->GetPath());
}

TEST(ResourcesLocation, LoadsDescriptionFromBundleResources)
{
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(TempFolder()) / "orvanne resources test";
  const fs::path dir = folder / kBundle / "Contents" / "Resources";
  fs::create_directories(dir);
  fs::copy_file(fs::path(ORVANNE_TEST_DATA) / "xml_three_params.xml", dir / "gate.xml",
                fs::copy_options::overwrite_existing);

  IPlugResources resources(folder.c_str(), kBundle, "gate.xml");
  ASSERT_NE(nullptr, resources.GetXML());
  EXPECT_EQ((dir / "gate.xml").string(), resources.GetXML()->GetPath());
  EXPECT_TRUE(resources.GetXML()->IsLoaded());
  EXPECT_EQ(3, resources.GetXML()->NParams());

  // An XML name that names the resources directory itself loads nothing and does not fail.
  IPlugResources directory(folder.c_str(), kBundle, "");
  ASSERT_NE(nullptr, directory.GetXML());
  EXPECT_FALSE(directory.GetXML()->IsLoaded());
  EXPECT_EQ(0, directory.GetXML()->NParams());
  fs::remove_all(folder);
}

TEST(ModuleFolder, IsTheFolderOfTheModuleHoldingTheFramework)
{
  // The framework is linked into this test program, so its module is the program itself.
  namespace fs = std::filesystem;
  const std::string folder = ModuleFolder::Get();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ('/', folder[0]);
  EXPECT_TRUE(fs::equivalent(fs::canonical("/proc/self/exe").parent_path(), folder));

  if (*ModuleFolder::BuildSetting())
    EXPECT_STREQ(ModuleFolder::BuildSetting(), ModuleFolder::ResourceFolder());
  else
    EXPECT_EQ(folder, ModuleFolder::ResourceFolder());
}

TEST(ModuleFolder, AbsoluteResolvesAgainstWorkingDirectory)
{
  EXPECT_EQ("/a/b", ModuleFolder::Absolute("/a/b"));
  EXPECT_EQ(Cwd() + "/a/b", ModuleFolder::Absolute("a/b"));
  EXPECT_EQ("", ModuleFolder::Absolute(""));
}
