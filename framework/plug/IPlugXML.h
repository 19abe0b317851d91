// Reader of an effect's XML description: the editor size, the background image and the parameter list, the
// set-up of every parameter from it, and the editor layout: the controls built from the `controls` element.
#pragma once

#include <tinyxml.h>

#include <cstdint>
#include <string>
#include <vector>

class IControl;
class IGraphics;
class IPlugBase;
class ParamBinding;
struct IBitmap;
struct IColor;
struct IRECT;
struct IText;
enum EDirection : int;

class IPlugXML
{
public:
  // Copies of every element with one tag, at any depth, in document order.
  class ElementList : public TiXmlVisitor, public std::vector<TiXmlElement>
  {
  public:
    explicit ElementList(const char* tag) : mTag(tag) {}
    // Appends a deep copy of a matching element and always walks on into its children.
    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* firstAttribute) override;

  private:
    std::string mTag;
  };

  using ParameterCallback = void (*)(void* context, int position, TiXmlElement& element);

  // An effect's own control classes, asked before the framework's for every element. Each answers a new control
  // (the caller owns it) or null for a class it does not build; it throws the description's error texts. Thread
  // building the editor.
  class IControlFactory
  {
  public:
    virtual ~IControlFactory() {}
    virtual IControl* CreateControl(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics) = 0;
    virtual IControl* CreateGroupControl(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics) = 0;
  };

  // Largest editor width or height a description may give. The document's fields are clamped to it; the layout
  // reader refuses a larger one.
  static constexpr int kMaxEditorSize = 16384;
  // Deepest element nesting a description may have; a deeper one is treated as unreadable.
  static constexpr int kMaxNesting = 256;

  // Loads the description at `path`. Never throws for the file's content. A file that cannot be read or parsed,
  // or nests elements deeper than kMaxNesting, leaves no document root, no parameters, size 0 x 0, an empty
  // background name and ID 0 (IsLoaded() false); a root without a `resource` child or `fn` leaves the background
  // empty. The effect reports either when it loads its images. Host thread (instance creation); reads the file.
  explicit IPlugXML(const char* path);
  IPlugXML(const IPlugXML&) = delete;
  IPlugXML& operator=(const IPlugXML&) = delete;

  // Sets up the plug's parameters from the parameter elements, in document order; `flag` has no effect. After each
  // element `callback` (when set) gets the context, the element's position and the element. Throws
  // std::runtime_error with the description's error text on a missing required attribute, a word outside its
  // list, an `id` that names no parameter of the plug or one an earlier element named, a double range whose ends
  // or span are not finite (named as the `max`), a `def` outside the parameter's range (named as the `max` where
  // `min` is written above it), or `values` with fewer than two points; the parameters set up before the error
  // keep their set-up. A double `def` within a relative 1e-9 of an end is held at that end. Host thread (effect
  // construction).
  void InitialiseParameters(IPlugBase* plug, bool flag, ParameterCallback callback, void* context);

  // Refuses an editor size (the root's `w` and `h`, read as ReadSize reads them) that is missing or outside
  // 1..kMaxEditorSize, then builds the layout of the root's `controls` element (none, or an empty one, builds
  // nothing) and attaches each control to the editor in document order, a group's members before their group
  // control. A document that did not load builds nothing and refuses nothing. Throws
  // std::runtime_error with the description's error texts, or the resource message when an image cannot be
  // loaded; the controls attached before the error stay with the editor, and nothing built leaks. Thread
  // building the editor (effect construction), after InitialiseParameters.
  void InitialiseControls(IPlugBase* plug, IGraphics* graphics, IControlFactory* factory);

  // One `control` element: the factory's class or the framework's, then the common attributes (`read_only`,
  // `disable_prompt`, `hidden`). Answers the attached control, or null for a class nobody builds.
  static IControl* CreateControlXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics,
                                    IControlFactory* factory);
  // One `group_control` element with its `group` children. Answers the attached group control, or null.
  static IControl* CreateGroupControlXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics,
                                         IControlFactory* factory);
  // The framework's control and group classes, by `class` word; null for any other word. Not attached.
  static IControl* CreateControl(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics);
  static IControl* CreateGroupControl(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics);

  // Readers of the constructs the control classes share, on the element given.
  // `x`, `y`, `w`, `h`, each within +-kMaxEditorSize.
  static IRECT CreateIRECTFromXML(const TiXmlElement* element);
  static IColor CreateIColorFromXML(const TiXmlElement* element);
  static EDirection CreateEDirectionFromXML(const TiXmlElement* element);
  static IText CreateITextFromXML(const TiXmlElement* element);
  // A `resource` element's image through the editor's image store; a `hue` gives the store's shifted variant.
  static IBitmap LoadBitmapXML(const TiXmlElement* resource, IGraphics* graphics);
  // One entry per `param_binding` child, in order; at least one is required.
  static ParamBinding CreateParamBindingFromXML(const TiXmlElement* element, IPlugBase* plug);
  // A required int position or size, refused outside +-kMaxEditorSize so that sums of them stay within int.
  static int ReadCoordinate(const TiXmlElement* element, const char* name);
  // A required width or height: a coordinate, refused also when not above 0 ("attribute <name>  invalid for
  // element ..."), as an empty area neither draws nor takes the mouse.
  static int ReadSize(const TiXmlElement* element, const char* name);
  // The first `resource` child, required ("attribute resource not found for element ...").
  static const TiXmlElement* RequireResource(const TiXmlElement* element);
  // `discrete`: true only for the word "true".
  static bool ReadDiscrete(const TiXmlElement* element);
  // A required `gearing`, refused when not above 0 (text that is no number reads 0).
  static double ReadGearing(const TiXmlElement* element);

  // Number of parameter elements: the plug's parameter count.
  int NParams() const { return (int)mParameters.size(); }
  bool IsLoaded() const { return mLoaded; }
  // Why the document did not load (TinyXML's description with row and column, or the file check); "" when it did.
  std::string GetLoadError() const;

  // --- Reading helpers, shared with the readers of the editor layout ---

  // A required attribute, converted from the leading number of its text (text without one reads 0). Throws
  // "attribute <name> not found for element <element>" when it is missing. Defined for int and double.
  template <typename T> static T Read(const TiXmlElement* element, const char* name);
  // An optional attribute: a missing one reads `fallback`; text without a leading number reads 0.
  template <typename T> static T ReadOptional(const TiXmlElement* element, const char* name, T fallback = T());
  // The text of a required attribute; throws the missing-attribute error.
  static const char* RequireAttribute(const TiXmlElement* element, const char* name);
  [[noreturn]] static void ThrowNotFound(const char* name, const TiXmlElement* element);
  // "attribute <word>  invalid for element <element>" (two blanks, as hosts and tests see it).
  [[noreturn]] static void ThrowInvalid(const std::string& word, const char* elementName);

  // The leading decimal number of a text, read the same under every C locale: blanks, an optional sign, digits
  // (for a double also a fraction and an exponent). No number (null, "true", "0x10", "inf", "nan") reads 0; an int
  // beyond its range saturates, a double beyond its range becomes the largest finite value of its sign.
  static int ParseInt(const char* text);
  static double ParseDouble(const char* text);

  // Attribute words are compared ignoring ASCII case only, whatever the C locale; a null text matches nothing.
  static bool IsWord(const char* text, const char* word);
  // Index of `text` among `words` (IsWord), or -1.
  static int FindWord(const char* text, const char* const* words, int count);
  // EParamLaw number of a `law` word: "linear" 1 ... "standard" 12, any other word 0.
  static int LawFromWord(const char* word);

  // The image store's key for a file name: h = h*101 + byte, bytes taken as signed 8-bit values, wrapping in
  // 32 bits. Different names can share an ID.
  static int32_t ImageID(const char* name);

  // Fields, public as the effects size their editor and load their background from them.
  ElementList mParameters{"parameter"};
  TiXmlDocument mDoc;
  std::string mBackgroundFile;
  int32_t mBackgroundID = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;

  // The path the document was loaded from (or was looked for at).
  const std::string& GetPath() const { return mPath; }

private:
  // Parses `text` (line ends normalised in place) into mDoc; false on a parse error.
  bool Parse(std::string& text);

  std::string mPath;
  bool mLoaded = false;
  std::string mLoadError;
};

template <> int IPlugXML::Read<int>(const TiXmlElement* element, const char* name);
template <> double IPlugXML::Read<double>(const TiXmlElement* element, const char* name);
template <> int IPlugXML::ReadOptional<int>(const TiXmlElement* element, const char* name, int fallback);
template <> double IPlugXML::ReadOptional<double>(const TiXmlElement* element, const char* name, double fallback);
