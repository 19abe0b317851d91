// An off-screen editor for the control tests: the raster back end without a window, with fixed text metrics
// (6 pixels per character) and recorded text, a scripted popup menu, and recorded URL opening, file prompts
// and value prompts. Header-only.
#pragma once

#include "LiceTestGraphics.h"
#include "XmlFixture.h"
#include "editor/PopupMenu.h"
#include "plug/IPlugXML.h"

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Records its items and answers the choice it was given; `onShow` runs inside Show, as a modal loop would.
class ScriptedPopupMenu : public PopupMenu
{
public:
  struct Item
  {
    std::string text;
    bool checked;
  };
  struct Script
  {
    int answer = 0;
    int shows = 0;
    int deleted = 0;
    std::vector<Item> items; // of the last menu shown
    std::function<void()> onShow;
  };

  explicit ScriptedPopupMenu(Script* pScript) : mScript(pScript) {}
  ~ScriptedPopupMenu() override { ++mScript->deleted; }

  void AddMenuItem(WDL_String& text, bool check) override { mItems.push_back({text.Get(), check}); }
  int Show(void*) override
  {
    ++mScript->shows;
    mScript->items = mItems;
    mItems.clear();
    if (mScript->onShow) mScript->onShow();
    return mScript->answer;
  }
  void ClearMenu() override { mItems.clear(); }

private:
  Script* mScript;
  std::vector<Item> mItems;
};

namespace strip_test {

// Frame k (1-based) of a frame-coded strip is filled with one opaque colour that names it.
inline raster::Pixel FrameColor(int k, int tag = 77)
{
  return raster::MakePixel(255, k, 255 - k, tag);
}

// The frame a picture pixel shows: 0 when it shows no frame of a strip with that tag.
inline int FrameAt(IGraphics* g, int x, int y, int tag = 77)
{
  const IColor c = g->GetPoint(x, y);
  return (c.A == 255 && c.G == 255 - c.R && c.B == tag) ? c.R : 0;
}

// Writes a frame-coded strip of n frames of w x h as a PNG fixture; answers its path.
inline std::string WriteStrip(const std::string& name, int w, int h, int n, bool vertical = true, int tag = 77)
{
  const int W = vertical ? w : w * n, H = vertical ? h * n : h;
  return lice_test::WriteFixture(name, lice_test::MakeImage(W, H, [&](int x, int y) {
    return FrameColor(1 + (vertical ? y / h : x / w), tag);
  }));
}

} // namespace strip_test

class ControlTestEditor : public OffscreenGraphics
{
public:
  static constexpr int kCharWidth = 6;

  struct TextCall
  {
    std::string text;
    IRECT rect;
    int size, style, align;
    std::string font;
    IColor color;
  };

  ControlTestEditor(int width, int height, IPlugBase* pPlug = nullptr) : OffscreenGraphics(width, height, pPlug) {}

  std::vector<TextCall> mTexts;
  ScriptedPopupMenu::Script mMenu;
  bool mMenuAvailable = true;
  std::vector<std::string> mURLs;
  bool mURLOpens = false;
  int mFilePrompts = 0;
  bool mFileChosen = false;
  std::function<void()> mOnFilePrompt; // runs while the file panel is open
  int mPrompts = 0;

  bool DrawIText(IText* pTxt, const char* str, IRECT* pR) override
  {
    mTexts.push_back({str, *pR, pTxt->mSize, pTxt->mStyle, pTxt->mAlign, pTxt->mFont, pTxt->mColor});
    return true;
  }
  int GetITextStringWidth(IText*, const char* str) override { return kCharWidth * (int)strlen(str); }
  void PromptUserInput(IControl*, IParam*) override { ++mPrompts; }
  bool OpenURL(const char* url, const char*, const char*, const char*) override
  {
    mURLs.push_back(url);
    return mURLOpens;
  }
  bool PromptForFile(WDL_String* pFile, const WDL_String&, IGraphics::EFileAction, const char*, const char*) override
  {
    ++mFilePrompts;
    if (mOnFilePrompt) mOnFilePrompt();
    if (mFileChosen) pFile->Set("/tmp/chosen.wav");
    return mFileChosen;
  }
  PopupMenu* CreatePopupMenu() override { return mMenuAvailable ? new ScriptedPopupMenu(&mMenu) : nullptr; }
  void* GetWindow() override { return this; }

  // One timer tick: the dirty poll, then a pass over what it found.
  bool Tick()
  {
    IRECT r;
    if (!IsDirty(&r)) return false;
    return Draw(&r);
  }
};

// Builds a layout (what goes inside a `controls` element) onto the editor through the reader; `editorSize` is
// the root's attributes.
inline void BuildLayout(const std::string& controls, IPlugBase* pPlug, IGraphics* pGui,
                        IPlugXML::IControlFactory* pFactory, const std::string& editorSize = "w=\"400\" h=\"400\"")
{
  const std::string path =
    WriteTempXml("layout.xml", "<editor " + editorSize + "><controls>" + controls + "</controls></editor>");
  IPlugXML xml(path.c_str());
  ASSERT_TRUE(xml.IsLoaded()) << xml.GetLoadError();
  xml.InitialiseControls(pPlug, pGui, pFactory);
}

// The text of the error a build throws, or "no error".
inline std::string ErrorOf(const std::function<void()>& build)
{
  try
  {
    build();
  }
  catch (const std::runtime_error& e)
  {
    return e.what();
  }
  return "no error";
}
