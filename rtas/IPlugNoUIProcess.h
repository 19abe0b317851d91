// The part of an RTAS process that ties one plug to the host: the master bypass and one linear host control per
// parameter, host control changes turned into parameter, editor and effect changes, the ITemplateProcess
// interface for the plug and the editor adapter, and the editor's view, rectangle, port and idle.
#pragma once

#include "CEffectProcess.h"
#include "ITemplateProcess.h"

#include <cstdint>

class IPlugCustomUI;
class IPlugNoUIView;

class IPlugNoUIProcess : public ITemplateProcess, virtual public CEffectProcess
{
public:
  // The master bypass control's ID ("bypa") and names, and the ID of parameter i's control (base + i).
  static constexpr uint32_t kBypassControlID = 0x62797061u;
  static constexpr const char* kBypassControlNames = "Master Bypass\nMastrByp\nMByp\nByp";
  static constexpr uint32_t kParamControlIDBase = 543974432u;

  IPlugNoUIProcess() = default;
  // Closes an open editor and clears the view's link to the adapter before deleting the adapter; then the MIDI
  // node client goes and the plug is deleted. The thread deleting the process.
  ~IPlugNoUIProcess() override;

  // ---- ITemplateProcess, answering the library's calls of the same names too ----
  // A continuous control takes the value at once, then the library applies it (at once or deferred).
  int SetHostControlValue(int index, int value) override;
  int GetHostControlValue(int index, int* value) override;
  int GetHostControlDefault(int index, int* value) override;
  void SetCustomUI(IPlugCustomUI* pCustomUI) override { mCustomUI = pCustomUI; }
  int TouchHostControl(int index) override;
  int ReleaseHostControl(int index) override;
  int GetProcessValue() override { return mProcessValue; }
  short UseResourceFile() override;
  void RestoreResourceFile(short file) override;
  IPlugRTAS* GetPlug() override { return mPlug; }
  IGraphics* GetGraphics() override;

  // ---- Library hooks ----
  // Without a plug, nothing. Otherwise the bypass control, one linear control per parameter (its default the
  // parameter's own through its law), MIDI input for instruments, then channels and sample rate under the plug
  // mutex. Host thread.
  void SetupControls() override;
  // Parameter index - 2 takes the control's value (normalised through its law), the editor follows and the
  // effect applies it, all under the plug mutex. Bypass, unknown and out-of-range indices change nothing. Any
  // thread.
  void OnHostControlChange(int index) override;
  // The parameter control under the point of the editor, answering 0; the index stays untouched where there is
  // none. Editor thread.
  int GetControlIndexAtPoint(Point point, int* index) override;
  // The side-chain input on or off, under the plug mutex. Host thread.
  void ConnectSideChain() override;
  void DisconnectSideChain() override;

  // ---- Editor ----
  // The library's view of the editor's size holding the embedded NoUIView; null without a plug or when building
  // it throws (the adapter is then closed, unlinked and deleted). The process keeps only the embedded view this
  // request made, if any, and unlinks an earlier one from the adapter. Main thread.
  CCustomView* CreateEditorView() override;
  // {0, 0, editor height, editor width}; r untouched without a plug. Main thread.
  void GetViewRect(Rect* r) override;
  // A port opens the editor on its window (with an adapter), null closes it. Main thread.
  void SetEditorPort(GrafPtr port) override;
  // The library's idle, then the adapter's. Main thread.
  void Idle() override;
  int ShowControlValue(int index, int value) override;
  int SetControlIndication(int index, bool on, int value) override;

  IPlugCustomUI* GetCustomUI() const { return mCustomUI; }
  IPlugNoUIView* GetNoUIView() const { return mNoUIView; }
  const Rect& GetEditorRect() const { return mEditorRect; }

protected:
  IPlugRTAS* mPlug = nullptr;

private:
  // An open editor closed, the embedded view unlinked, the adapter deleted.
  void DropCustomUI();

  IPlugCustomUI* mCustomUI = nullptr;
  Rect mEditorRect{0, 0, 0, 0};
  IPlugNoUIView* mNoUIView = nullptr;
  int mProcessValue = 0;
  MidiNodeInterface* mMidiNode = nullptr;

  friend class IPlugNoUIProcessRTAS;
};
