/*
 * Builds the suite's five control classes from `control` elements, choosing one builder by the
 * exact `class` word. Each builder reads its attributes through IPlugXML's shared readers, which
 * throw the description's error texts, and answers a new, unattached control that the caller takes
 * over. Only the level meters are also recorded, in mMeters, so the effect can reach them once the
 * layout is built.
 */
#include "ControlFactory.h"

#include "GateModeSwitch.h"
#include "PowerSwitch.h"
#include "PresetMenu.h"
#include "VUMeter.h"
#include "WarpedKnobControl.h"
#include "editor/EDirection.h"
#include "editor/IGraphics.h"

#include <cstring>
#include <memory>

namespace {
// A frame of the strip, 1..N: a frame outside it would overflow the editor's offset arithmetic or draw nothing.
int ReadFrame(const TiXmlElement* element, const char* name, const IBitmap& bitmap)
{
  const char* text = IPlugXML::RequireAttribute(element, name);
  const int frame = IPlugXML::ParseInt(text);
  // The original text goes into the error. Text with no leading number reads 0 and is refused, as
  // is "7" on a six-frame strip.
  if (frame < 1 || frame > bitmap.FrameCount()) IPlugXML::ThrowInvalid(text, element->Value());
  return frame;
}
} // namespace

IControl* ControlFactory::CreateControl(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics)
{
  const char* word = element->Attribute("class");
  // With no `class` word the suite builds nothing, and null leaves the element to the framework's
  // builders.
  if (!word) return nullptr;
  if (strcmp(word, "PowerSwitch") == 0) return PowerSwitchXML(element, plug, graphics);
  if (strcmp(word, "VUMeter") == 0) return VUMeterXML(element, plug, graphics);
  if (strcmp(word, "PresetMenu") == 0) return PresetMenuXML(element, plug, graphics);
  if (strcmp(word, "GateModeSwitch") == 0) return GateModeSwitchXML(element, plug, graphics);
  if (strcmp(word, "WarpedKnobControl") == 0) return WarpedKnobControlXML(element, plug, graphics);
  return nullptr;
}

IControl* ControlFactory::PowerSwitchXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics)
{
  // The strip is loaded first because both frame attributes are checked against its frame count.
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(element), graphics);
  const int x = IPlugXML::ReadCoordinate(element, "x"), y = IPlugXML::ReadCoordinate(element, "y");
  const ParamBinding binding = IPlugXML::CreateParamBindingFromXML(element, plug);
  const int stackOn = ReadFrame(element, "stack_on", bitmap);
  const int stackOff = ReadFrame(element, "stack_off", bitmap);
  // A bad `stack_on` or `stack_off` throws before anything is allocated, so a refused element
  // builds nothing.
  return new PowerSwitch(plug, x, y, binding, &bitmap, stackOn, stackOff, IChannelBlend::kBlendNone);
}

IControl* ControlFactory::VUMeterXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics)
{
  const TiXmlElement* resource = IPlugXML::RequireResource(element);
  IBitmap meter = IPlugXML::LoadBitmapXML(resource, graphics);
  // The second strip is the element after the meter's, whatever its name; it is required even when unused.
  const TiXmlElement* next = resource->NextSiblingElement();
  if (!next) IPlugXML::ThrowNotFound("resource", element);
  IBitmap second = IPlugXML::LoadBitmapXML(next, graphics);
  const bool hasRange = element->Attribute("range_db") != nullptr;
  const int x = IPlugXML::ReadCoordinate(element, "x"), y = IPlugXML::ReadCoordinate(element, "y");
  const ParamBinding binding = IPlugXML::CreateParamBindingFromXML(element, plug);
  // Present at all means inverted, whatever the text.
  const bool invert = element->Attribute("invert") != nullptr;
  // Without `range_db` the meter spans 42.
  double range = 42.0;
  if (hasRange)
  {
    range = IPlugXML::Read<double>(element, "range_db");
    // Zero, a negative span, or text without a number (which reads 0) is refused, naming the
    // attribute's own text.
    if (!(range > 0.0)) IPlugXML::ThrowInvalid(element->Attribute("range_db"), element->Value());
  }
  // The unique_ptr keeps the meter owned until push_back has succeeded, so a failed push_back
  // cannot leak it; once released, the caller owns it and mMeters only points at it.
  auto vu = std::make_unique<VUMeter>(plug, x, y, binding, &meter, &second, invert, range);
  mMeters.push_back(vu.get());
  return vu.release();
}

IControl* ControlFactory::PresetMenuXML(TiXmlElement* element, IPlugBase* plug, IGraphics*)
{
  const IRECT r = IPlugXML::CreateIRECTFromXML(element);
  return new PresetMenu(plug, r, IPlugXML::CreateParamBindingFromXML(element, plug));
}

IControl* ControlFactory::GateModeSwitchXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics)
{
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(element), graphics);
  const int x = IPlugXML::ReadCoordinate(element, "x"), y = IPlugXML::ReadCoordinate(element, "y");
  // The switch drives a single parameter: entry 0 of the binding, with any further `param_binding`
  // entries read but unused.
  const int param = IPlugXML::CreateParamBindingFromXML(element, plug).GetParamIdx(0);
  return new GateModeSwitch(plug, x, y, param, &bitmap, IChannelBlend::kBlendNone);
}

IControl* ControlFactory::WarpedKnobControlXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics)
{
  const bool discrete = IPlugXML::ReadDiscrete(element);
  IBitmap bitmap = IPlugXML::LoadBitmapXML(IPlugXML::RequireResource(element), graphics);
  const int x = IPlugXML::ReadCoordinate(element, "x"), y = IPlugXML::ReadCoordinate(element, "y");
  const ParamBinding binding = IPlugXML::CreateParamBindingFromXML(element, plug);
  // The law number is at most 11, whatever word is written.
  const EParamLaw law = (EParamLaw)ParseLawFromXML(element);
  const EDirection direction = IPlugXML::CreateEDirectionFromXML(element);
  const double gearing = IPlugXML::ReadGearing(element);
  return new WarpedKnobControl(plug, x, y, binding, &bitmap, law, direction, gearing, discrete);
}

int ControlFactory::ParseLawFromXML(const TiXmlElement* element)
{
  const int law = IPlugXML::LawFromWord(IPlugXML::RequireAttribute(element, "law"));
  // Any word outside 1..10 becomes 11: "standard" (12) and an unknown word (0) both give 11.
  return law >= 1 && law <= 10 ? law : 11;
}
