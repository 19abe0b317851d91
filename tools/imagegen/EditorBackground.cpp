/*
 * Draws an editor's background on a canvas sized by the root element's w and h. It lays down a
 * window gradient and a header naming the effect by the uppercased root element name, then one
 * framed box per `panel` child. Next, each `control` in the first `controls` element gets the
 * frame that sits under it. Parameter children are first gathered into an id-to-short-name map so
 * unlabelled controls can be named by their bound parameter. Later drawing composites over
 * earlier, and the control sizes come from the film-strip constants.
 */
#include "EditorBackground.h"

#include "FilmStrips.h"
#include "Palette.h"

#include <cctype>
#include <map>
#include <stdexcept>
#include <string>

namespace imagegen
{
namespace
{
constexpr int kHeaderH = 44;

std::string Upper(std::string s)
{
  // The unsigned char cast keeps toupper defined for bytes above 127.
  for (char& c : s) c = (char)std::toupper((unsigned char)c);
  return s;
}

int Attr(const TiXmlElement& e, const char* name)
{
  // Stays 0 when the attribute is absent or not an integer, since QueryIntAttribute then leaves it
  // unchanged.
  int v = 0;
  e.QueryIntAttribute(name, &v);
  return v;
}

// The parameter a control is bound to first, or -1.
int BoundParam(const TiXmlElement& control)
{
  const TiXmlElement* binding = control.FirstChildElement("param_binding");
  // A binding without an id yields 0.
  return binding ? Attr(*binding, "id") : -1;
}

void Header(Canvas& c, const std::string& effect, TextPainter& text)
{
  c.RoundRect(0.0, 0.0, c.Width(), kHeaderH, 0.0, palette::kHeaderTop, palette::kHeaderBottom);
  c.RoundRect(0.0, kHeaderH - 1.0, c.Width(), 1.0, 0.0, palette::kHeaderLine);
  c.RoundRect(0.0, 0.0, c.Width(), 1.0, 0.0, palette::kHighlight);
  // Measured so the effect's name starts 8 pixels after the bold brand word.
  const int brand = text.Width("ORVANNE", 15, true);
  text.Draw(c, "ORVANNE", 15, palette::kAccent, TextPainter::kLeft, 16, 0, brand + 4, kHeaderH, true);
  text.Draw(c, effect.c_str(), 15, palette::kLabel, TextPainter::kLeft, 16 + brand + 8, 0, 200, kHeaderH);
}

void Panel(Canvas& c, const TiXmlElement& panel, TextPainter& text)
{
  const int x = Attr(panel, "x"), y = Attr(panel, "y"), w = Attr(panel, "w"), h = Attr(panel, "h");
  // The shadow, one pixel lower with feather 3, is drawn first so the body covers all but its
  // lower fringe.
  c.RoundRect(x, y + 1.0, w, h, 6.0, palette::kShadow, 3.0);
  c.RoundRect(x, y, w, h, 6.0, palette::kPanelTop, palette::kPanelBottom);
  c.RoundRectOutline(x, y, w, h, 6.0, palette::kPanelBorder);
  if (const char* label = panel.Attribute("label"))
    text.Draw(c, label, 9, palette::kPanelTitle, TextPainter::kLeft, x + 10, y + 3, w - 20, 16, true);
}

void Box(Canvas& c, int x, int y, int w, int h)
{
  c.RoundRect(x, y, w, h, 3.0, palette::kReadout);
  c.RoundRectOutline(x, y, w, h, 3.0, Rgb(0x2d3137));
}

void Control(Canvas& c, const TiXmlElement& control, const std::map<int, std::string>& shortNames, TextPainter& text)
{
  const std::string kind = control.Attribute("class") ? control.Attribute("class") : "";
  const int x = Attr(control, "x"), y = Attr(control, "y");
  std::string label;
  // The label is the control's own, else its bound parameter's uppercased short name, else empty;
  // count is checked first, so at() cannot throw.
  if (const char* own = control.Attribute("label"))
    label = own;
  else if (shortNames.count(BoundParam(control)))
    label = Upper(shortNames.at(BoundParam(control)));

  // Each class draws its own frame; any other class draws nothing.
  if (kind == "IKnobMultiControl")
  {
    // The well is centred on the knob cell; the label sits 16 pixels above in a box 4 pixels wider
    // on each side.
    c.Circle(x + kKnobSize * 0.5, y + kKnobSize * 0.5, 27.5, Rgb(0x0c0d0f, 0.55f));
    text.Draw(c, label.c_str(), 9, palette::kLabel, TextPainter::kCenter, x - 4, y - 16, kKnobSize + 8, 14, true);
  }
  else if (kind == "ICaptionControl")
    Box(c, x, y, Attr(control, "w"), Attr(control, "h"));
  else if (kind == "ISwitchControl")
    text.Draw(c, label.c_str(), 9, palette::kLabel, TextPainter::kCenter, x, y - 33, kSwitchW, 14, true);
  else if (kind == "VUMeter")
  {
    c.RoundRectOutline(x - 2.0, y - 2.0, kMeterW + 4.0, kMeterH + 4.0, 3.0, palette::kPanelBorder);
    text.Draw(c, label.c_str(), 8, palette::kDimText, TextPainter::kCenter, x - 14, y - 17, kMeterW + 28, 12, true);
  }
  else if (kind == "PowerSwitch")
    text.Draw(c, "POWER", 9, palette::kDimText, TextPainter::kRight, x - 60, y, 54, kPowerH, true);
  else if (kind == "PresetMenu")
  {
    const int w = Attr(control, "w"), h = Attr(control, "h");
    Box(c, x, y, w, h);
    text.Draw(c, "PRESETS", 9, palette::kDimText, TextPainter::kLeft, x + 8, y, w - 24, h, true);
    // A small arrow: the box opens a menu.
    const double ax = x + w - 12.0, ay = y + h * 0.5;
    // Two corners lie above the centre line and one below, so the arrow points down.
    c.Triangle(ax - 4.0, ay - 2.0, ax + 4.0, ay - 2.0, ax, ay + 3.0, palette::kDimText);
  }
}
} // namespace

Canvas EditorBackground(const TiXmlElement& root, TextPainter& text)
{
  const int w = Attr(root, "w"), h = Attr(root, "h");
  // Also rejects a missing w or h, which Attr reports as 0.
  if (w <= 0 || h <= 0) throw std::runtime_error(std::string(root.Value()) + " has no editor size");
  Canvas c(w, h);
  c.RoundRect(0.0, 0.0, w, h, 0.0, palette::kWindowTop, palette::kWindowBottom);
  Header(c, Upper(root.Value()), text);
  for (const TiXmlElement* panel = root.FirstChildElement("panel"); panel; panel = panel->NextSiblingElement("panel"))
    Panel(c, *panel, text);

  std::map<int, std::string> shortNames;
  for (const TiXmlElement* p = root.FirstChildElement("parameter"); p; p = p->NextSiblingElement("parameter"))
    shortNames[Attr(*p, "id")] = p->Attribute("name_short") ? p->Attribute("name_short") : "";
  if (const TiXmlElement* controls = root.FirstChildElement("controls"))
    for (const TiXmlElement* e = controls->FirstChildElement("control"); e; e = e->NextSiblingElement("control"))
      Control(c, *e, shortNames, text);
  return c;
}
} // namespace imagegen
