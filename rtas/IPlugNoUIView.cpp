/*
 * Forwards the host's draws and clicks on this view to the linked adapter; Draw2 draws exactly as
 * Draw1.
 */
#include "IPlugNoUIView.h"

#include "ITemplateCustomUI.h"

CCustomView* IPlugNoUIView::Create()
{
  return new IPlugNoUIView;
}

void IPlugNoUIView::Draw1(const Rect& r)
{
  if (mCustomUI) mCustomUI->DrawEditor(r.left, r.top, r.right, r.bottom);
}

void IPlugNoUIView::Draw2(const Rect& r)
{
  Draw1(r);
}

int IPlugNoUIView::Click(const EventRecord* pEvent)
{
  return mCustomUI && pEvent ? mCustomUI->OnEditorClick(pEvent->where.h, pEvent->where.v) : 0;
}
