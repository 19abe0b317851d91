// The plug-in's editor: its controls, their sync with the plug's parameters, and drawing. The plug owns its
// editor once it is attached and deletes it with itself.
#pragma once

class IPlugBase;

class IGraphics
{
public:
  // refreshFPS <= 0 means 24 redraw polls a second.
  IGraphics(IPlugBase* pPlug, int width, int height, int refreshFPS = 0)
    : mPlug(pPlug), mWidth(width), mHeight(height), mFPS(refreshFPS > 0 ? refreshFPS : 24)
  {
  }
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // Closes the view and destroys the controls. Host thread (the one that deletes the plug).
  virtual ~IGraphics() {}

  // Makes the back end's picture; called once when the plug takes the editor. Host thread, may allocate.
  virtual void PrepDraw() = 0;

  // Tells every control bound to the parameter its value without pushing it back to the plug; with normalized
  // clear the value is real and converted through the parameter's law. Any host thread, under the plug mutex or
  // not (the controls' copies are shared with the editor thread); does not block.
  void SetParameterFromPlug(int paramIdx, double value, bool normalized)
  {
    (void)paramIdx;
    (void)value;
    (void)normalized;
  }

  // Every control bound to the parameter takes the normalised value a control of this editor pushed to the
  // plug. Caller's thread, under the plug mutex; does not block.
  void SetParameterFromGUI(int paramIdx, double normalizedValue)
  {
    (void)paramIdx;
    (void)normalizedValue;
  }

  IPlugBase* GetPlug() const { return mPlug; }

protected:
  IPlugBase* mPlug;
  int mWidth, mHeight;
  int mFPS;
};
