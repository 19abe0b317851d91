// Stand-ins for the editor tests: a plug that records the gestures and automation it reports to the host, and
// a control that records what the editor asks of it. Header-only.
#pragma once

#include "HeadlessGraphics.h"
#include "editor/IControl.h"
#include "PlugTestFakes.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Parameters are doubles 0..10 (default 2.5, normalised 0.25) unless a test changes them.
class GestureRecordingPlug : public FakePlug
{
public:
  explicit GestureRecordingPlug(int nParams = 8, const IPlugResources* pResources = nullptr)
    : FakePlug("1-1+0", nParams, 1, pResources)
  {
    for (int i = 0; i < nParams; ++i) GetParam(i)->InitDouble("p", 2.5, 0.0, 10.0, 0.01, true, false, "", "");
  }

  CallLog mHost; // "begin i", "automate i v", "end i"

  void BeginInformHostOfParamChange(int paramIdx) override { mHost.push_back("begin " + std::to_string(paramIdx)); }
  void EndInformHostOfParamChange(int paramIdx) override { mHost.push_back("end " + std::to_string(paramIdx)); }
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override
  {
    mHost.push_back("automate " + std::to_string(paramIdx) + " " + Num(normalizedValue));
  }
  void OnParamChange(int) override {}

  static std::string Num(double v)
  {
    char buf[32];
    snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
};

// Logs into a shared log as "<name> <event>"; with mPushOnPress it sets entry 0 to 1 on a press and pushes,
// as a switch does.
class EventLogControl : public IControl
{
public:
  EventLogControl(IPlugBase* pPlug, IRECT r, int paramIdx, CallLog* pLog, const char* name)
    : IControl(pPlug, r, paramIdx), mLog(pLog), mName(name)
  {
  }
  EventLogControl(IPlugBase* pPlug, IRECT r, const ParamBinding& b, CallLog* pLog, const char* name)
    : IControl(pPlug, r, b), mLog(pLog), mName(name)
  {
  }
  ~EventLogControl() override { Note("deleted"); }

  bool mPushOnPress = false;
  int mIdle = 0;
  // Values that reached the control on a thread other than the one that built it.
  std::atomic<int> mForeignValues{0};

  bool Draw(IGraphics*) override
  {
    Note("draw");
    return true;
  }
  void OnMouseDown(int x, int y, IMouseMod*) override
  {
    Note("down " + std::to_string(x) + "," + std::to_string(y));
    if (!mPushOnPress) return;
    mBinding.SetValue(0, 1.0);
    SetDirty(true);
  }
  void OnMouseUp(int x, int y) override { Note("up " + std::to_string(x) + "," + std::to_string(y)); }
  void OnMouseDrag(int, int, int dX, int dY, IMouseMod*) override
  {
    Note("drag " + std::to_string(dX) + "," + std::to_string(dY));
  }
  void OnMouseDblClick(int x, int y, IMouseMod* pMod) override
  {
    Note("dblclick");
    IControl::OnMouseDblClick(x, y, pMod);
  }
  void OnMouseWheel(int, int, IMouseMod*, int d) override { Note("wheel " + std::to_string(d)); }
  void OnMouseOver(int, int, IMouseMod*) override { Note("over"); }
  void OnMouseOut() override { Note("out"); }
  void SetValueFromPlug(double value, int entry) override
  {
    if (std::this_thread::get_id() != mBuilder) ++mForeignValues;
    Note("value " + std::to_string(entry) + " " + GestureRecordingPlug::Num(value));
    IControl::SetValueFromPlug(value, entry);
  }
  void OnGUIIdle() override { ++mIdle; }

private:
  void Note(const std::string& what)
  {
    if (mLog) mLog->push_back(mName + " " + what);
  }
  CallLog* mLog;
  std::string mName;
  const std::thread::id mBuilder = std::this_thread::get_id();
};
