/*
 * Builds child views from description texts. Each text is split into a type name and a
 * four-character ID, and the name is looked up in the process's group. The view that lookup makes
 * is placed with that ID and kept by this container.
 */
#include "CNoResourceView.h"

#include "CDAEError.h"
#include "CEffectGroup.h"
#include "CEffectTypeRTAS.h"
#include "CProcess.h"

CNoResourceView::CNoResourceView(CProcess* pProcess) : mProcess(pProcess) {}

CNoResourceView::~CNoResourceView() {}

void CNoResourceView::SetSize(short width, short height)
{
  Place(X(), Y(), width, height, ViewID());
}

bool CNoResourceView::ParseDescription(const std::string& description, std::string* pName, uint32_t* pID)
{
  // !Name[('ABCD')]
  if (description.size() < 2 || description[0] != '!') return false;
  const std::string::size_type open = description.find("[('");
  // An open bracket at index 1 would leave an empty type name, so it is rejected.
  if (open == std::string::npos || open < 2) return false;
  // The text must end just after the ID: "[('" is 3 characters, the ID 4 and "')]" 3, so
  // "!Gain[('ABCD')]" with open 5 must be exactly 15 long.
  if (description.size() != open + 3 + 4 + 3 || description.compare(open + 7, 3, "')]") != 0) return false;
  uint32_t id = 0;
  // The four ID characters pack big-endian, the first character in the top byte.
  for (int i = 0; i < 4; ++i) id = (id << 8) | (unsigned char)description[open + 3 + (size_t)i];
  *pName = description.substr(1, open - 1);
  *pID = id;
  return true;
}

CCustomView* CNoResourceView::CreateViewFromDescription(const char* description, short x, short y, short width,
                                                         short height, int flags, int reserved)
{
  (void)flags;
  (void)reserved;
  // This is recorded before any check, so a rejected or throwing request still shows its text.
  mLastDescription = description ? description : "";
  if (mProcess && mProcess->FailsChildViews()) throw CDAEError{kRTASUnexpectedErr};
  std::string name;
  uint32_t id = 0;
  if (!ParseDescription(mLastDescription, &name, &id)) return nullptr;
  const CEffectGroup* pGroup = mProcess ? mProcess->GetGroup() : nullptr;
  CustomViewCreator create = pGroup ? pGroup->FindViewType(name.c_str()) : nullptr;
  if (!create) return nullptr;
  std::unique_ptr<CCustomView> child(create());
  if (!child) return nullptr;
  // The parsed ID, not the flags, becomes the child's view ID.
  child->Place(x, y, width, height, id);
  mChildren.push_back(std::move(child));
  return mChildren.back().get();
}
