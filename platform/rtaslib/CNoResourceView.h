// The library's view that needs no resource file: a sized container whose children are made from description
// texts of the form "!<type name>[('<four-character ID>')]", the type name looked up among the view types the
// process's group registered. It owns its children.
#pragma once

#include "CCustomView.h"

#include <memory>
#include <string>
#include <vector>

class CProcess;

class CNoResourceView : public CCustomView
{
public:
  // The process leads to the group's registry of view types and to its failure switch; may be null (then no
  // child can be made).
  explicit CNoResourceView(CProcess* pProcess);
  ~CNoResourceView() override;

  // Main thread.
  void SetSize(short width, short height);
  // Answers the new child placed at (x, y) with that size, or null when the description names no registered
  // type. Throws CDAEError when the process's failure switch for child views is on. Main thread.
  CCustomView* CreateViewFromDescription(const char* description, short x, short y, short width, short height,
                                         int flags, int reserved);

  int NumChildren() const { return (int)mChildren.size(); }
  CCustomView* GetChild(int idx) const
  {
    return idx >= 0 && idx < NumChildren() ? mChildren[(size_t)idx].get() : nullptr;
  }
  // The last description asked for, whatever came of it.
  const char* LastDescription() const { return mLastDescription.c_str(); }

  // "!Name[('ABCD')]" split into its type name and ID; false when it has not that form.
  static bool ParseDescription(const std::string& description, std::string* pName, uint32_t* pID);

private:
  CProcess* mProcess;
  std::vector<std::unique_ptr<CCustomView>> mChildren;
  std::string mLastDescription;
};
