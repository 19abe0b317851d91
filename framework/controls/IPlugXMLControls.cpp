// The editor layout of an effect's XML description: the shared constructs, the framework's control classes and
// the walk over the `controls` element.
#include "plug/IPlugXML.h"

#include "IBitmapMenuControl.h"
#include "IFaderControl.h"
#include "IFileSelectorControl.h"
#include "IGroupControl.h"
#include "IInvisibleSwitchControl.h"
#include "IKnobControl.h"
#include "IRadioButtonsControl.h"
#include "ISwitchControl.h"
#include "ITextControl.h"
#include "IURLControl.h"
#include "editor/EDirection.h"
#include "editor/IBitmapControl.h"
#include "editor/IGraphics.h"
#include "editor/IText.h"
#include "plug/IParam.h"
#include "plug/IPlugBase.h"

#include <cfloat>
#include <cstring>
#include <memory>
#include <string>

namespace {
// Angles in the description are given in multiples of pi: ReadAngle multiplies by this, so a
// min_angle of -0.75 becomes about -2.356 radians.
constexpr double kPi = 3.141592653589793;

// The index of the matched word is cast straight to EDirection and to IBitmap::EStackDirection, so
// Vertical must stay at 0 and Horizontal at 1.
const char* const kDirectionWords[] = {"Vertical", "Horizontal"};
// The matched index goes to IText as the style number, so this order gives Normal 0, Bold 1,
// Italic 2.
const char* const kStyleWords[] = {"Normal", "Bold", "Italic"};
// The matched index goes to IText as the alignment number, so this order gives Left 0, Center 1,
// Right 2.
const char* const kAlignWords[] = {"Left", "Center", "Right"};
// The index is cast to IGraphics::EFileAction, so Open is 0 and Save is 1.
const char* const kActionWords[] = {"Open", "Save"};

// A required word from a list: its index, or the invalid-word error naming the element.
int ReadWord(const TiXmlElement* element, const char* name, const char* const* words, int count)
{
  const char* text = IPlugXML::RequireAttribute(element, name);
  // Matching is left to FindWord over the first count entries; a negative result means no entry
  // matched, and the text itself is reported with the element's name.
  const int i = IPlugXML::FindWord(text, words, count);
  if (i < 0) IPlugXML::ThrowInvalid(text, element->Value());
  return i;
}

// Doubles the image store keeps as floats must lie within the float range.
float ToFloat(double v)
{
  // Values beyond the float range are pinned to its edge before the cast, so a hue of 1e40 reaches
  // the image store as FLT_MAX.
  return (float)(v > FLT_MAX ? FLT_MAX : (v < -FLT_MAX ? -FLT_MAX : v));
}

// An optional text, refused (never cut) when longer than maxLength.
const char* ReadText(const TiXmlElement* element, const char* name, size_t maxLength)
{
  const char* text = element->Attribute(name);
  // A missing attribute passes as null. Length is counted in bytes without the terminator, so with
  // a limit of 255 a text of exactly 255 bytes is kept and one of 256 is refused.
  if (text && strlen(text) > maxLength) IPlugXML::ThrowInvalid(text, element->Value());
  return text;
}

double ReadAngle(const TiXmlElement* element, const char* name)
{
  // The result is in radians; for example 0.5 gives about 1.571.
  return IPlugXML::Read<double>(element, name) * kPi;
}

int ParamOf(const ParamBinding& binding)
{
  // Classes that take a single index see only the first param_binding element; any further
  // bindings read from the element are not passed on.
  return binding.GetParamIdx(0);
}

using Builder = IControl* (*)(TiXmlElement* e, IPlugBase* plug, IGraphics* g);

// Loads the element's first image; the bitmap-family classes then read x, y and the parameter.
template <class T>
IControl* BuildSwitchLike(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  // The image is loaded before any attribute of the element itself is read, so a missing resource
  // is the first error reported.
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(e), g);
  const int x = IPlugXML::ReadCoordinate(e, "x"), y = IPlugXML::ReadCoordinate(e, "y");
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  // Every class built through this template draws without channel blending and gets only the first
  // binding's index.
  return new T(plug, x, y, param, &bitmap, IChannelBlend::kBlendNone);
}

IControl* BuildBitmap(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(e), g);
  const int x = IPlugXML::ReadCoordinate(e, "x"), y = IPlugXML::ReadCoordinate(e, "y");
  // Unlike the switch-like classes, the bitmap control receives the whole binding, so every
  // param_binding element reaches it.
  return new IBitmapControl(plug, x, y, IPlugXML::CreateParamBindingFromXML(e, plug), &bitmap,
                            IChannelBlend::kBlendNone);
}

IControl* BuildMaskedVertical(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  // The control reveals a single picture; a strip of frames would be drawn as one tall image.
  const TiXmlElement* resource = IPlugXML::RequireResource(e);
  const char* stacks = resource->Attribute("stacks");
  // An absent stacks attribute or a value of 1 passes here. A value below 1 is left to
  // LoadBitmapXML, which refuses it.
  if (stacks && IPlugXML::ParseInt(stacks) > 1) IPlugXML::ThrowInvalid(stacks, resource->Value());
  return BuildSwitchLike<IMaskedVerticalBitmapControl>(e, plug, g);
}

template <class T>
IControl* BuildArea(TiXmlElement* e, IPlugBase* plug, IGraphics*)
{
  // These classes have no image; their clickable area comes from x, y, w and h alone.
  const IRECT r = IPlugXML::CreateIRECTFromXML(e);
  return new T(plug, r, ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug)));
}

IControl* BuildRadioButtons(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(e), g);
  const char* countText = IPlugXML::RequireAttribute(e, "num_buttons");
  const int n = IPlugXML::ParseInt(countText);
  // Zero or negative counts are refused, and so is any count above the editor size limit, before
  // the count is used to size the row.
  if (n < 1 || n > IPlugXML::kMaxEditorSize) IPlugXML::ThrowInvalid(countText, e->Value());
  const int x = IPlugXML::ReadCoordinate(e, "x"), y = IPlugXML::ReadCoordinate(e, "y");
  const EDirection direction = IPlugXML::CreateEDirectionFromXML(e);
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  // This is the height of one frame; the division is on integers, so any remainder rows of the
  // image are dropped.
  const long long fh = bitmap.H / bitmap.FrameCount();
  // Sizes are worked out in long long so that the width times a large count cannot overflow int.
  // For example, frames 20 wide and 20 high with 4 buttons give 80 by 20 when horizontal and 20 by
  // 80 when vertical.
  const long long w = direction == kHorizontal ? (long long)bitmap.W * n : bitmap.W;
  const long long h = direction == kHorizontal ? fh : fh * n;
  // Images are at most a few editor sizes wide; a row of them must still fit the int coordinates.
  if (w > 4LL * IPlugXML::kMaxEditorSize || h > 4LL * IPlugXML::kMaxEditorSize) IPlugXML::ThrowInvalid(countText, e->Value());
  return new IRadioButtonsControl(plug, IRECT(x, y, x + (int)w, y + (int)h), param, n, &bitmap, direction);
}

IControl* BuildFader(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  IBitmap handle = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(e), g);
  const int x = IPlugXML::ReadCoordinate(e, "x"), y = IPlugXML::ReadCoordinate(e, "y");
  // The length is read as a coordinate, so it can be negative, but the check below refuses any
  // length that does not exceed the handle.
  const int length = IPlugXML::ReadCoordinate(e, "length");
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  const EDirection direction = IPlugXML::CreateEDirectionFromXML(e);
  // The handle must have room to travel: the value is the handle's place divided by that room.
  const int handleSize = direction == kVertical ? handle.FrameHeight() : handle.FrameWidth();
  // The error names the length attribute's text, not the handle's size.
  if (length <= handleSize) IPlugXML::ThrowInvalid(e->Attribute("length"), e->Value());
  return new IFaderControl(plug, x, y, length, param, &handle, direction);
}

IControl* BuildKnobLine(TiXmlElement* e, IPlugBase* plug, IGraphics*)
{
  // Attributes are read in this order, so when several are missing or malformed, the first one in
  // this order is the one reported.
  const bool discrete = IPlugXML::ReadDiscrete(e);
  const double minAngle = ReadAngle(e, "min_angle"), maxAngle = ReadAngle(e, "max_angle");
  const IColor color = IPlugXML::CreateIColorFromXML(e);
  const IRECT r = IPlugXML::CreateIRECTFromXML(e);
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  const double inner = IPlugXML::Read<double>(e, "inner_radius");
  // The radii are not range-checked here; by the control's contract, an outer radius of 0 reaches
  // half the rectangle's width.
  const double outer = IPlugXML::Read<double>(e, "outer_radius");
  const EDirection direction = IPlugXML::CreateEDirectionFromXML(e);
  const double gearing = IPlugXML::ReadGearing(e);
  // The control keeps its radii and angles as floats and limits them to the float range itself.
  return new IKnobLineControl(plug, r, param, &color, inner, outer, minAngle, maxAngle, direction, gearing, discrete);
}

IControl* BuildKnobRotater(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(e), g);
  const double minAngle = ReadAngle(e, "min_angle"), maxAngle = ReadAngle(e, "max_angle");
  const int x = IPlugXML::ReadCoordinate(e, "x"), y = IPlugXML::ReadCoordinate(e, "y");
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  // y_offset is required and must lie within the editor size limit like any coordinate; it shifts
  // the image's zero-degree position.
  const int yOffset = IPlugXML::ReadCoordinate(e, "y_offset");
  const EDirection direction = IPlugXML::CreateEDirectionFromXML(e);
  const double gearing = IPlugXML::ReadGearing(e);
  // discrete is never read for this class, and false is always passed, so the rotater always drags
  // continuously.
  return new IKnobRotaterControl(plug, x, y, param, &bitmap, minAngle, maxAngle, yOffset, direction, gearing, false);
}

IControl* BuildKnobMulti(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  // discrete is read through ReadDiscrete and, unlike gearing, is not required.
  const bool discrete = IPlugXML::ReadDiscrete(e);
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(e), g);
  const int x = IPlugXML::ReadCoordinate(e, "x"), y = IPlugXML::ReadCoordinate(e, "y");
  // The multi-frame knob keeps the whole binding, not only entry 0's index.
  const ParamBinding binding = IPlugXML::CreateParamBindingFromXML(e, plug);
  const EDirection direction = IPlugXML::CreateEDirectionFromXML(e);
  const double gearing = IPlugXML::ReadGearing(e);
  return new IKnobMultiControl(plug, x, y, binding, &bitmap, direction, gearing, discrete);
}

IControl* BuildKnobRotatingMask(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  const bool discrete = IPlugXML::ReadDiscrete(e);
  // The base image and the two elements that follow it, whatever their names.
  const TiXmlElement* first = IPlugXML::RequireResource(e);
  // The mask and top are found by position, not by name: they are the next two sibling elements
  // after the first resource. For example, resource, resource, resource gives base, mask and top.
  const TiXmlElement* second = first->NextSiblingElement();
  const TiXmlElement* third = second ? second->NextSiblingElement() : nullptr;
  // If fewer than two elements follow the first resource, the error is reported as a missing
  // resource on the control element.
  if (!third) IPlugXML::ThrowNotFound("resource", e);
  IBitmap base = IPlugXML::LoadBitmapXML(first, g);
  IBitmap mask = IPlugXML::LoadBitmapXML(second, g);
  IBitmap top = IPlugXML::LoadBitmapXML(third, g);
  const double minAngle = ReadAngle(e, "min_angle"), maxAngle = ReadAngle(e, "max_angle");
  const int x = IPlugXML::ReadCoordinate(e, "x"), y = IPlugXML::ReadCoordinate(e, "y");
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  const EDirection direction = IPlugXML::CreateEDirectionFromXML(e);
  const double gearing = IPlugXML::ReadGearing(e);
  return new IKnobRotatingMaskControl(plug, x, y, param, &base, &mask, &top, minAngle, maxAngle, direction, gearing,
                                      discrete);
}

IControl* BuildKnobOverlay(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  // The overlay knob takes a rectangle and the whole binding instead of a position and a single
  // index.
  const bool discrete = IPlugXML::ReadDiscrete(e);
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(e), g);
  const IRECT r = IPlugXML::CreateIRECTFromXML(e);
  const ParamBinding binding = IPlugXML::CreateParamBindingFromXML(e, plug);
  const EDirection direction = IPlugXML::CreateEDirectionFromXML(e);
  const double gearing = IPlugXML::ReadGearing(e);
  return new IKnobOverlayControl(plug, r, binding, &bitmap, direction, gearing, discrete);
}

IControl* BuildBitmapOverlay(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(e), g);
  // An empty target could never be clicked, so the overlay could never be switched on.
  const int yt = IPlugXML::ReadCoordinate(e, "y_targ"), ht = IPlugXML::ReadSize(e, "h_targ");
  // Each target side comes from ReadSize and is therefore at least 1. x_targ 10 with w_targ 30
  // spans 10 to 40.
  const int xt = IPlugXML::ReadCoordinate(e, "x_targ"), wt = IPlugXML::ReadSize(e, "w_targ");
  const int x = IPlugXML::ReadCoordinate(e, "x"), y = IPlugXML::ReadCoordinate(e, "y");
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  // The target rectangle is built from edges: right is xt + wt and bottom is yt + ht.
  return new IBitmapOverlayControl(plug, x, y, param, &bitmap, IRECT(xt, yt, xt + wt, yt + ht),
                                   IChannelBlend::kBlendNone);
}

template <class T>
IControl* BuildText(TiXmlElement* e, IPlugBase* plug, IGraphics*)
{
  // text is optional; when it is absent the control is given an empty string rather than null.
  const char* text = e->Attribute("text");
  const IText style = IPlugXML::CreateITextFromXML(e);
  const IRECT r = IPlugXML::CreateIRECTFromXML(e);
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  return new T(plug, r, &style, param, text ? text : "");
}

IControl* BuildCaption(TiXmlElement* e, IPlugBase* plug, IGraphics*)
{
  // show_units is required. Units are shown only when IsWord matches the text against yes; any
  // other word turns them off without an error.
  const bool showUnits = IPlugXML::IsWord(IPlugXML::RequireAttribute(e, "show_units"), "yes");
  const IText style = IPlugXML::CreateITextFromXML(e);
  const IRECT r = IPlugXML::CreateIRECTFromXML(e);
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  return new ICaptionControl(plug, r, param, &style, showUnits);
}

IControl* BuildURL(TiXmlElement* e, IPlugBase* plug, IGraphics*)
{
  // The URLs are limited to 255 bytes and the message to 1023. Any of the three may be absent and
  // is then passed on as null.
  const char* url = ReadText(e, "url", 255);
  const char* backup = ReadText(e, "backup_url", 255);
  const char* error = ReadText(e, "error_msg", 1023);
  return new IURLControl(plug, IPlugXML::CreateIRECTFromXML(e), url, backup, error);
}

IControl* BuildFileSelector(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  // directory and extensions are optional; each one that is absent reaches the control as an empty
  // string.
  const char* directory = e->Attribute("directory");
  const char* extensions = e->Attribute("extensions");
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(e), g);
  const IRECT r = IPlugXML::CreateIRECTFromXML(e);
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  // The action word must be Open or Save; its index is cast to IGraphics::EFileAction below.
  const int action = ReadWord(e, "action", kActionWords, 2);
  return new IFileSelectorControl(plug, r, param, &bitmap, (IGraphics::EFileAction)action,
                                  directory ? directory : "", extensions ? extensions : "");
}

IControl* BuildMeter(TiXmlElement* e, IPlugBase* plug, IGraphics* g)
{
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(e), g);
  // The meter needs a param_binding even though it ignores presses and drags; only entry 0's index
  // is used.
  const int param = ParamOf(IPlugXML::CreateParamBindingFromXML(e, plug));
  const int x = IPlugXML::ReadCoordinate(e, "x"), y = IPlugXML::ReadCoordinate(e, "y");
  return new IMeterControl(plug, param, x, y, &bitmap);
}

// The effect's class when its factory builds one, else the framework's; owned until the editor takes it.
std::unique_ptr<IControl> Build(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics,
                                IPlugXML::IControlFactory* factory,
                                IControl* (IPlugXML::IControlFactory::*effectClass)(TiXmlElement*, IPlugBase*, IGraphics*),
                                IControl* (*frameworkClass)(TiXmlElement*, IPlugBase*, IGraphics*))
{
  // A class attribute is required before either builder runs, so an element without one is refused
  // here instead of being skipped as it would be by CreateControl.
  IPlugXML::RequireAttribute(element, "class");
  // The effect's factory gets the first try through the member pointer. A null result, or no
  // factory at all, falls through to the framework's builder.
  std::unique_ptr<IControl> control(factory ? (factory->*effectClass)(element, plug, graphics) : nullptr);
  if (!control) control.reset(frameworkClass(element, plug, graphics));
  // Returning a unique_ptr means a control is deleted rather than leaked if a later step throws
  // before the editor takes it.
  return control;
}

// One row of the class table: the class word matched exactly in the description and the builder
// that makes it.
struct ClassEntry
{
  const char* word;
  Builder build;
};

// CreateControl searches this table in order with a case-sensitive exact match. An unlisted word
// yields no control at all rather than an error.
const ClassEntry kControlClasses[] = {
  {"IBitmapControl", BuildBitmap},
  {"IBitmapMenuControl", BuildSwitchLike<IBitmapMenuControl>},
  {"IMaskedVerticalBitmapControl", BuildMaskedVertical},
  {"ISwitchControl", BuildSwitchLike<ISwitchControl>},
  {"IInvisibleSwitchControl", BuildArea<IInvisibleSwitchControl>},
  {"ITooltipControl", BuildArea<ITooltipControl>},
  {"IRadioButtonsControl", BuildRadioButtons},
  {"IContactControl", BuildSwitchLike<IContactControl>},
  {"IFaderControl", BuildFader},
  {"IKnobLineControl", BuildKnobLine},
  {"IKnobRotaterControl", BuildKnobRotater},
  {"IKnobMultiControl", BuildKnobMulti},
  {"IKnobRotatingMaskControl", BuildKnobRotatingMask},
  {"IKnobOverlayControl", BuildKnobOverlay},
  {"IBitmapOverlayControl", BuildBitmapOverlay},
  {"ITextControl", BuildText<ITextControl>},
  {"ITextEntryControl", BuildText<ITextEntryControl>},
  {"ICaptionControl", BuildCaption},
  {"IURLControl", BuildURL},
  {"IFileSelectorControl", BuildFileSelector},
  {"IMeterControl", BuildMeter},
};
} // namespace

// --- Shared constructs ---

int IPlugXML::ReadCoordinate(const TiXmlElement* element, const char* name)
{
  const char* text = RequireAttribute(element, name);
  // Both bounds are inclusive, so plus or minus kMaxEditorSize is itself accepted.
  const int v = ParseInt(text);
  if (v < -kMaxEditorSize || v > kMaxEditorSize) ThrowInvalid(text, element->Value());
  return v;
}

int IPlugXML::ReadSize(const TiXmlElement* element, const char* name)
{
  const int v = ReadCoordinate(element, name);
  // Zero and negative sizes are refused. Unlike ReadCoordinate, the error names the attribute
  // rather than its text.
  if (v <= 0) ThrowInvalid(name, element->Value());
  return v;
}

const TiXmlElement* IPlugXML::RequireResource(const TiXmlElement* element)
{
  // Only the first child element named resource is returned; any other children are ignored here.
  const TiXmlElement* resource = element->FirstChildElement("resource");
  if (!resource) ThrowNotFound("resource", element);
  return resource;
}

bool IPlugXML::ReadDiscrete(const TiXmlElement* element)
{
  return IsWord(element->Attribute("discrete"), "true");
}

double IPlugXML::ReadGearing(const TiXmlElement* element)
{
  const char* text = RequireAttribute(element, "gearing");
  const double gearing = ParseDouble(text);
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  // For example, 4 passes, while 0 and -2 are refused.
  if (!(gearing > 0.0)) ThrowInvalid(text, element->Value());
  return gearing;
}

IRECT IPlugXML::CreateIRECTFromXML(const TiXmlElement* element)
{
  const int h = ReadSize(element, "h");
  const int w = ReadSize(element, "w");
  const int y = ReadCoordinate(element, "y");
  const int x = ReadCoordinate(element, "x");
  // w and h become right and bottom edges, so x 10 with w 50 gives a rectangle from 10 to 60.
  return IRECT(x, y, x + w, y + h);
}

IColor IPlugXML::CreateIColorFromXML(const TiXmlElement* element)
{
  const int b = Read<int>(element, "B");
  const int g = Read<int>(element, "G");
  const int r = Read<int>(element, "R");
  const int a = Read<int>(element, "A");
  // The channels are read blue first but passed alpha first. Each channel is read as an int
  // without a range check here.
  return IColor(a, r, g, b);
}

EDirection IPlugXML::CreateEDirectionFromXML(const TiXmlElement* element)
{
  return (EDirection)ReadWord(element, "direction", kDirectionWords, 2);
}

IText IPlugXML::CreateITextFromXML(const TiXmlElement* element)
{
  const IColor color = CreateIColorFromXML(element);
  // font is optional; a missing attribute reaches IText as null.
  const char* font = element->Attribute("font");
  const int align = ReadWord(element, "font_align", kAlignWords, 3);
  const int style = ReadWord(element, "font_style", kStyleWords, 3);
  const int orientation = Read<int>(element, "font_orientation");
  const int size = Read<int>(element, "font_size");
  return IText(size, &color, font, style, align, orientation);
}

IBitmap IPlugXML::LoadBitmapXML(const TiXmlElement* resource, IGraphics* graphics)
{
  // Without a stacks attribute the image is one frame stacked vertically, and stack_direction is
  // not read at all.
  int frames = 1;
  IBitmap::EStackDirection stacking = IBitmap::kStackVertical;
  if (const char* stacks = resource->Attribute("stacks"))
  {
    frames = ParseInt(stacks);
    if (frames < 1) ThrowInvalid(stacks, resource->Value());
    // stack_direction is read only when there is more than one frame, where the stacking matters.
    if (frames > 1) stacking = (IBitmap::EStackDirection)ReadWord(resource, "stack_direction", kDirectionWords, 2);
  }
  const char* fn = RequireAttribute(resource, "fn");
  // A shifted image is made from the store's plain one, so the file is decoded once per process whatever the
  // shifts, and the plain image other controls share never changes.
  IBitmap bitmap = graphics->LoadIBitmap(ImageID(fn), fn, frames, stacking, true);
  // More frames than pixels along the stacking would make every frame, and the control sized from it, empty.
  if (frames > (stacking == IBitmap::kStackVertical ? bitmap.H : bitmap.W)) ThrowInvalid("stacks", resource->Value());
  // The presence of hue alone switches the shift on; saturation and value are then read as well.
  if (resource->Attribute("hue"))
  {
    const double hue = Read<double>(resource, "hue");
    const double saturation = Read<double>(resource, "saturation");
    const double value = Read<double>(resource, "value");
    graphics->HueRotateBitmap(&bitmap, ToFloat(hue), ToFloat(saturation), ToFloat(value));
  }
  return bitmap;
}

ParamBinding IPlugXML::CreateParamBindingFromXML(const TiXmlElement* element, IPlugBase* plug)
{
  // At least one param_binding child is needed, and the first one becomes entry 0 that the
  // single-index classes use.
  const TiXmlElement* first = element->FirstChildElement("param_binding");
  if (!first) ThrowNotFound("param_binding", element);
  std::unique_ptr<ParamBinding> binding;
  // Every param_binding sibling is taken in document order; the first one creates the binding and
  // each later one is appended as another entry.
  for (const TiXmlElement* pb = first; pb; pb = pb->NextSiblingElement("param_binding"))
  {
    const char* idText = RequireAttribute(pb, "id");
    const int id = ParseInt(idText);
    const char* offsetText = pb->Attribute("offset_id");
    // Without offset_id, -1 marks the entry as having no offset parameter.
    const int offsetId = offsetText ? ParseInt(offsetText) : -1;
    int stride = 1;
    std::vector<int> indexTable;
    if (offsetText)
    {
      // The offset parameter picks the bound one at run time; it must exist, the base index need not.
      if (!plug || !plug->GetParam(offsetId)) ThrowInvalid(offsetText, pb->Value());
      stride = Read<int>(pb, "offset_stride");
      // A stride of -1 means the bound parameter is looked up in a table of index children; an
      // index without an id contributes 0.
      if (stride == -1)
        for (const TiXmlElement* index = pb->FirstChildElement("index"); index;
             index = index->NextSiblingElement("index"))
          indexTable.push_back(ReadOptional<int>(index, "id", 0));
    }
    else if (id != -1 && (!plug || !plug->GetParam(id)))
      ThrowInvalid(idText, pb->Value());
    const bool readOnly = IsWord(pb->Attribute("read_only"), "true");
    const bool invert = IsWord(pb->Attribute("invert"), "true");
    double valueOn = 0.0, rangeOn = 1.0;
    // Values are normalised against the offset parameter when there is one, otherwise against the
    // bound parameter; with no parameter the defaults 0 and 1 stand.
    const IParam* p = plug ? plug->GetParam(offsetId >= 0 ? offsetId : id) : nullptr;
    if (p)
    {
      if (pb->Attribute("value_on")) valueOn = p->GetNormalized(ReadOptional<double>(pb, "value_on", 0.0));
      if (pb->Attribute("range_on"))
        rangeOn = p->GetNormalized(ReadOptional<double>(pb, "range_on", 1.0)) - p->GetNormalized(0.0);
    }
    if (!binding)
      binding = std::make_unique<ParamBinding>(plug, id, valueOn, rangeOn, offsetId, stride, readOnly, indexTable,
                                               invert);
    else
      binding->AddBinding(id, valueOn, rangeOn, offsetId, stride, readOnly, indexTable, invert);
  }
  // The loop ran at least once, because first is not null, so binding is set here.
  return *binding;
}

// --- Classes and the walk ---

IControl* IPlugXML::CreateControl(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics)
{
  const char* word = element->Attribute("class");
  // A missing class word is not an error here; it simply yields no control.
  if (!word) return nullptr;
  for (const ClassEntry& entry : kControlClasses)
    if (strcmp(word, entry.word) == 0) return entry.build(element, plug, graphics);
  return nullptr;
}

IControl* IPlugXML::CreateGroupControl(TiXmlElement* element, IPlugBase* plug, IGraphics*)
{
  const char* word = element->Attribute("class");
  if (!word) return nullptr;
  if (strcmp(word, "IGroupControl") == 0)
    return new IGroupControl(plug, IRECT(), CreateParamBindingFromXML(element, plug));
  if (strcmp(word, "IGroupControlSwitch") != 0) return nullptr;
  std::vector<IRECT> areas;
  // Only consecutive target_area elements are collected, starting from the first one. For example,
  // target_area, target_area, group, target_area gives two areas.
  for (const TiXmlElement* area = element->FirstChildElement("target_area");
       area && strcmp(area->Value(), "target_area") == 0; area = area->NextSiblingElement())
    areas.push_back(CreateIRECTFromXML(area));
  const IRECT r = CreateIRECTFromXML(element);
  const ParamBinding binding = CreateParamBindingFromXML(element, plug);
  // Every group needs its button; a missing one would leave the group unreachable.
  size_t groups = 0;
  for (const TiXmlElement* g = element->FirstChildElement("group"); g; g = g->NextSiblingElement("group")) ++groups;
  // Fewer areas than groups is refused as a missing target_area.
  if (areas.size() < groups) ThrowNotFound("target_area", element);
  // A button beyond the last group would count in i / (buttons - 1), and the value's echo would then show
  // another group than the one clicked.
  areas.resize(groups);
  return new IGroupControlSwitch(plug, r, areas, binding);
}

IControl* IPlugXML::CreateControlXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics,
                                     IControlFactory* factory)
{
  std::unique_ptr<IControl> control =
    Build(element, plug, graphics, factory, &IControlFactory::CreateControl, &IPlugXML::CreateControl);
  if (!control) return nullptr;
  // Presence alone counts for these two, whatever their text.
  if (element->Attribute("read_only")) control->mTargetArea = IRECT();
  if (element->Attribute("disable_prompt")) control->mPromptDisabled = true;
  // Only the value 1 hides the control; any other number leaves it shown.
  if (const char* hidden = element->Attribute("hidden")) control->Hide(ParseInt(hidden) == 1);
  IControl* attached = control.get();
  // The editor owns the control only once it has taken it.
  graphics->AttachControl(attached);
  control.release();
  return attached;
}

IControl* IPlugXML::CreateGroupControlXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics,
                                          IControlFactory* factory)
{
  std::unique_ptr<IControl> control =
    Build(element, plug, graphics, factory, &IControlFactory::CreateGroupControl, &IPlugXML::CreateGroupControl);
  if (!control) return nullptr;
  // A group is null here when the factory returned a control that is not an IGroupControl. Its
  // members are then still built and attached but not added to any group.
  IGroupControl* group = dynamic_cast<IGroupControl*>(control.get());
  // Only `group` elements are groups; a group's members are its child elements, comments and text skipped.
  for (TiXmlElement* g = element->FirstChildElement("group"); g; g = g->NextSiblingElement("group"))
  {
    std::vector<IControl*> members;
    for (TiXmlElement* m = g->FirstChildElement(); m; m = m->NextSiblingElement())
    {
      IControl* member = nullptr;
      // Nested group controls are built recursively; elements with other names are skipped.
      if (strcmp(m->Value(), "group_control") == 0)
        member = CreateGroupControlXML(m, plug, graphics, factory);
      else if (strcmp(m->Value(), "control") == 0)
        member = CreateControlXML(m, plug, graphics, factory);
      if (member) members.push_back(member);
    }
    // Members are attached to the editor before the group that holds them, which is attached only
    // after the loop.
    if (group) group->AddGroup(members);
  }
  IControl* attached = control.get();
  // The editor owns the control only once it has taken it.
  graphics->AttachControl(attached);
  control.release();
  return attached;
}

void IPlugXML::InitialiseControls(IPlugBase* plug, IGraphics* graphics, IControlFactory* factory)
{
  TiXmlElement* root = mDoc.RootElement();
  // A document without a root element adds no controls and raises no error.
  if (!root) return;
  // The size is read where the document loads, which must not throw; it is refused here instead, before any
  // control goes into an editor of no size, where every control would lie outside it.
  ReadSize(root, "w");
  ReadSize(root, "h");
  TiXmlElement* controls = root->FirstChildElement("controls");
  // Without an editor the walk stops here, after the size check, so a missing size is still
  // refused.
  if (!controls || !graphics) return;
  // Top-level entries are built in document order; elements other than control and group_control
  // are skipped.
  for (TiXmlElement* e = controls->FirstChildElement(); e; e = e->NextSiblingElement())
  {
    if (strcmp(e->Value(), "group_control") == 0)
      CreateGroupControlXML(e, plug, graphics, factory);
    else if (strcmp(e->Value(), "control") == 0)
      CreateControlXML(e, plug, graphics, factory);
  }
}
