// The view registered as "NoUIView": it stands for the editor in the host's view hierarchy, reserves its space
// and passes the host's draw and click requests to the editor adapter it is linked to. The library owns it.
#pragma once

#include "CCustomView.h"

class ITemplateCustomUI;

class IPlugNoUIView : public CCustomView
{
public:
  // The registered creator. Main thread.
  static CCustomView* Create();

  // Main thread; nothing without an adapter, and a click answers 0 then (and for a missing event record).
  void Draw1(const Rect& r) override;
  void Draw2(const Rect& r) override;
  int Click(const EventRecord* pEvent) override;

  // The adapter the view passes requests to; null unlinks it. Main thread.
  void SetCustomUI(ITemplateCustomUI* pCustomUI) { mCustomUI = pCustomUI; }
  ITemplateCustomUI* GetCustomUI() const { return mCustomUI; }

private:
  ITemplateCustomUI* mCustomUI = nullptr;
};
