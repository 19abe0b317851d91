// The factory registry: every effect registers one factory while its library's static initialisers run, and
// host interfaces find it by the effect's unique ID and ask it for new plug instances.
#pragma once

#include "IPlugBase.h"
#include "IPlugResources.h"

#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <vector>

// What a host interface hands through a factory to the effect: one pointer-sized word, the VST host callback's
// address in VST builds and -1 in RTAS builds.
struct IPlugInstanceInfo
{
  std::intptr_t mHostCallback = 0;
};

// The RTAS library's process base and the function that creates one; only the RTAS build defines either.
class CProcess;
typedef CProcess* (*IPlugRTASCreator)();
// A new RTAS process for the effect or mono type with this unique ID; defined by the RTAS binding, reached only
// from the creators of a build with ORVANNE_RTAS. Exceptions pass on.
CProcess* NewRTASProcess(uint32_t uniqueID);

// A registry record: the factory's display name (cut to 127 characters) and unique ID.
struct IPlugDescriptor
{
  static const int kNameSize = 128;
  char mName[kNameSize];
  uint32_t mUniqueID;
};

class IPlugFactory
{
public:
  IPlugFactory(uint32_t uniqueID, const char* name) : mUniqueID(uniqueID), mName(name ? name : "") {}
  IPlugFactory(const IPlugFactory&) = delete;
  IPlugFactory& operator=(const IPlugFactory&) = delete;

  // A new plug, or null when it could not be made. Host thread; serialised by the caller; may block (reads
  // the effect's description and images).
  virtual IPlugBase* Create(IPlugInstanceInfo info) = 0;
  // Factories live until their library is unloaded.
  virtual ~IPlugFactory() {}
  // The RTAS build's creators of the stereo and mono processes; null elsewhere. Host thread.
  virtual IPlugRTASCreator GetRTASCreator() const { return nullptr; }
  virtual IPlugRTASCreator GetRTASCreatorMono() const { return nullptr; }

  uint32_t GetUniqueID() const { return mUniqueID; }
  const char* GetName() const { return mName.c_str(); }

private:
  uint32_t mUniqueID;
  std::string mName;
};

typedef std::map<uint32_t, IPlugFactory*> IPlugFactoryList;
typedef std::vector<IPlugDescriptor> IPlugDescriptorList;

// Stores the factory under its unique ID (a later one replaces an earlier one with the same ID) and appends
// its descriptor. Loading thread, before any host call; takes no lock.
void RegisterIPlugFactory(IPlugFactory* pFactory);
// Built on first use, so that registration from any library's static initialiser finds them ready. Neither
// owns the factories.
IPlugFactoryList& GetIPlugFactoryList();
IPlugDescriptorList& GetIPlugDescriptorList();
// The registered factory, or null; a miss adds nothing.
IPlugFactory* FindIPlugFactory(uint32_t uniqueID);

// The factory of effect class T (constructed from an instance info and the resources object it takes over)
// under unique ID. Each effect's unit defines one static instance, which registers itself.
template <class T, uint32_t ID>
class IPlugFactoryImpl : public IPlugFactory
{
public:
  // The editor view name is the RTAS build's business and not kept here. The bundle identifier is not kept
  // either: it is registered as naming this factory's resources folder, so that a resources object given only
  // the identifier finds the same files (an empty identifier, folder or bundle registers nothing).
  IPlugFactoryImpl(const char* name, const char* bundleID, const char* viewName, const char* resourceFolder,
                   const char* bundleName, const char* xmlFile)
    : IPlugFactory(ID, name), mResourceFolder(resourceFolder ? resourceFolder : ""),
      mBundleName(bundleName ? bundleName : ""), mXMLFile(xmlFile ? xmlFile : "")
  {
    (void)viewName;
    IPlugResources::RegisterBundleIdentifier(bundleID, resourceFolder, bundleName);
    RegisterIPlugFactory(this);
  }

  ~IPlugFactoryImpl() override {}

#ifdef ORVANNE_RTAS
  // The stereo type's processes carry the effect's unique ID, the mono type's the ID + 1.
  IPlugRTASCreator GetRTASCreator() const override { return &NewStereoProcess; }
  IPlugRTASCreator GetRTASCreatorMono() const override { return &NewMonoProcess; }
#endif

  // Any exception while the resources or the effect are made answers null: the caller is a C entry point
  // that must not see one. The plug owns the resources from its first step and deletes them if a later step
  // of its construction throws.
  IPlugBase* Create(IPlugInstanceInfo info) override
  {
    IPlugResources* pResources = nullptr;
    try
    {
      pResources = new IPlugResources(mResourceFolder.c_str(), mBundleName.c_str(),
                                      mXMLFile.empty() ? nullptr : mXMLFile.c_str());
    }
    catch (...)
    {
      return nullptr;
    }
    try
    {
      IPlugBase* pPlug = new (std::nothrow) T(info, pResources);
      if (!pPlug) delete pResources;
      return pPlug;
    }
    catch (...)
    {
      return nullptr;
    }
  }

private:
#ifdef ORVANNE_RTAS
  static CProcess* NewStereoProcess() { return NewRTASProcess(ID); }
  static CProcess* NewMonoProcess() { return NewRTASProcess(ID + 1); }
#endif

  std::string mResourceFolder, mBundleName, mXMLFile;
};
