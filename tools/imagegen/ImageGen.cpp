// Writes every image the effects' editors use into one folder: the backgrounds, drawn from the effects' XML
// descriptions, and the film strips they share. The build runs it; it fails (and the build with it) when a
// description cannot be read, an image cannot be written, or no font is found for the labels.
#include "EditorBackground.h"
#include "FilmStrips.h"
#include "PngEncoder.h"
#include "RasterBitmap.h"
#include "TextPainter.h"

#include <tinyxml.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace
{
void Write(const imagegen::Canvas& canvas, const std::string& folder, const std::string& name)
{
  raster::MemoryBitmap bitmap;
  canvas.ToBitmap(bitmap);
  const std::string path = folder + "/" + name;
  if (!raster::WritePng(bitmap, path)) throw std::runtime_error("cannot write " + path);
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: orvanne-imagegen OUT-FOLDER [DESCRIPTION.xml]...\n");
    return 2;
  }
  try
  {
    const std::string out = argv[1];
    imagegen::TextPainter text;
    Write(imagegen::KnobStrip(), out, "knob.png");
    Write(imagegen::PowerStrip(), out, "power.png");
    Write(imagegen::LevelMeterStrip(), out, "meter.png");
    Write(imagegen::ReductionMeterStrip(), out, "gr_meter.png");
    Write(imagegen::MeterSecondImage(), out, "meter_b.png");
    Write(imagegen::SwitchStrip(text, "SHELF", "HI-PASS"), out, "switch_lowtype.png");
    Write(imagegen::SwitchStrip(text, "SHELF", "LO-PASS"), out, "switch_hightype.png");
    Write(imagegen::SwitchStrip(text, "OUTPUT", "INPUT"), out, "switch_meter.png");
    Write(imagegen::GateModeStrip(text), out, "gate_modes.png");
    for (int i = 2; i < argc; ++i)
    {
      TiXmlDocument doc;
      if (!doc.LoadFile(argv[i])) throw std::runtime_error(std::string("cannot read ") + argv[i]);
      const TiXmlElement* root = doc.RootElement();
      const TiXmlElement* resource = root ? root->FirstChildElement("resource") : nullptr;
      const char* fn = resource ? resource->Attribute("fn") : nullptr;
      if (!fn) throw std::runtime_error(std::string(argv[i]) + " names no background");
      Write(imagegen::EditorBackground(*root, text), out, fn);
    }
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "orvanne-imagegen: %s\n", e.what());
    return 1;
  }
  return 0;
}
