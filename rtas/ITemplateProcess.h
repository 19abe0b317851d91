// What the plug and the editor adapter see of their RTAS process: host control gestures and values, the editor
// adapter, the resource file, the plug and its editor. The process implements it; the control operations share
// their names and signatures with the library's, so one override answers both callers.
#pragma once

class IGraphics;
class IPlugCustomUI;
class IPlugRTAS;

class ITemplateProcess
{
public:
  virtual ~ITemplateProcess() {}

  // Host control values and gestures. Any thread for values (the editor thread, outside the plug mutex, when
  // they come from a control); the library never waits for another thread. Main thread for touch and release.
  virtual int SetHostControlValue(int index, int value) = 0;
  virtual int GetHostControlValue(int index, int* value) = 0;
  virtual int GetHostControlDefault(int index, int* value) = 0;
  // Stores the editor adapter the process owns. Main thread.
  virtual void SetCustomUI(IPlugCustomUI* pCustomUI) = 0;
  virtual int TouchHostControl(int index) = 0;
  virtual int ReleaseHostControl(int index) = 0;
  // Nothing in the suite asks for these: the first does nothing, the second answers 0.
  virtual void UpdateHostControls() {}
  virtual int GetProcessValue() { return 0; }
  // The bundle's resource file made current, answering the one that was; and its restore. Main thread.
  virtual short UseResourceFile() = 0;
  virtual void RestoreResourceFile(short file) = 0;
  // The plug, and its editor; null when there is none. Any thread.
  virtual IPlugRTAS* GetPlug() = 0;
  virtual IGraphics* GetGraphics() = 0;
};
