// Builds the suite's own controls from an effect's XML description, and keeps the level meters it made so that
// the effect can connect them to its level values once the layout is built.
#pragma once

#include "plug/IPlugXML.h"

#include <vector>

class VUMeter;

// Lives on the effect constructor's stack for the call to IPlugXML::InitialiseControls. Thread building the
// editor; it blocks only on the image store.
class ControlFactory : public IPlugXML::IControlFactory
{
public:
  // "PowerSwitch", "VUMeter", "PresetMenu", "GateModeSwitch" and "WarpedKnobControl", compared exactly; null
  // for any other class. Throws the description's error texts.
  IControl* CreateControl(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics) override;
  // The suite has no group controls of its own.
  IControl* CreateGroupControl(TiXmlElement*, IPlugBase*, IGraphics*) override { return nullptr; }

  IControl* PowerSwitchXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics);
  IControl* VUMeterXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics);
  IControl* PresetMenuXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics);
  IControl* GateModeSwitchXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics);
  IControl* WarpedKnobControlXML(TiXmlElement* element, IPlugBase* plug, IGraphics* graphics);

  // The `law` word, any case: "linear" 1 ... "square" 10; every other word, "db" and "standard" included, 11.
  // Throws when `law` is missing.
  static int ParseLawFromXML(const TiXmlElement* element);

  // Every meter made, in document order; the editor owns them.
  std::vector<VUMeter*> mMeters;
};
