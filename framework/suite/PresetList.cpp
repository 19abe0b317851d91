#include "PresetList.h"

#include "plug/FourCharCode.h"

// Values are the single-precision numbers nearest to the decimals presets were designed with, held as doubles:
// each float literal widens exactly.
const FactoryPreset s_PresetList[] = {
  {FourCharCode('q', 'k', 'c', 'p'), "Default", 6, {0.5f, 0.5f, 1.0f, 0.0f, 0.415094f, 0.466981f}},
  {FourCharCode('q', 'k', 'c', 'p'), "Drum Crusher", 6, {0.5f, 0.59f, 0.465f, 1.0f, 0.190054f, 0.15f}},
  {FourCharCode('q', 'k', 'c', 'p'), "Max Pumping", 6, {0.5f, 0.59f, 0.465f, 1.0f, 0.0f, 0.0f}},
  {FourCharCode('q', 'k', 'c', 'p'), "Maximizer", 6, {0.5f, 0.575f, 0.625f, 0.795f, 0.0f, 0.24f}},
  {FourCharCode('q', 'k', 'c', 'p'), "Medium Squeeze", 6, {0.5f, 0.59f, 0.525f, 0.7f, 0.190054f, 0.15f}},
  {FourCharCode('q', 'k', 'c', 'p'), "Tight Limiter", 6, {0.59f, 0.5f, 0.91f, 1.0f, 0.0f, 0.11f}},

  {FourCharCode('q', 'k', 'e', 'q'), "Bright Keys", 16,
   {0.5f, 0.5f, 0.0f, 0.5f, 0.495f, 0.5f, 0.5f, 0.27f, 0.765f, 0.725f, 0.455f, 0.375f, 0.0f, 0.66f, 0.5f, 0.5f}},
  {FourCharCode('q', 'k', 'e', 'q'), "Clicky Kick", 16,
   {0.5f, 0.5f, 0.0f, 0.66f, 0.495f, 0.5f, 0.39f, 0.27f, 0.765f, 0.695f, 0.285f, 0.905f, 0.0f, 0.63f, 0.5f, 0.5f}},
  {FourCharCode('q', 'k', 'e', 'q'), "Default", 16,
   {0.5f, 0.5f, 0.0f, 0.5f, 0.340909f, 0.5f, 0.5f, 0.386364f, 0.5f, 0.5f, 0.613636f, 0.5f, 0.0f, 0.5f, 0.633523f,
    0.5f}},
  {FourCharCode('q', 'k', 'e', 'q'), "Sibilance Killer", 16,
   {0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.285f, 0.68f, 0.68f, 0.5f, 0.5f, 0.5f, 0.5f}},
  {FourCharCode('q', 'k', 'e', 'q'), "Standard Vox", 16,
   {0.5f, 0.5f, 0.0f, 0.445f, 0.335f, 0.5f, 0.435f, 0.265f, 0.445f, 0.56f, 0.49f, 0.275f, 0.0f, 0.595f, 0.5f, 0.5f}},

  {FourCharCode('q', 'k', 'g', 't'), "Beat Chopper", 6, {0.695f, 0.167374f, 0.115f, 0.14f, 0.0f, 0.0f}},
  {FourCharCode('q', 'k', 'g', 't'), "Default", 6, {0.740566f, 0.409091f, 0.227273f, 0.340909f, 0.5f, 0.0f}},
  {FourCharCode('q', 'k', 'g', 't'), "Fierce Gate", 6, {0.745f, 0.0f, 0.555f, 0.0f, 0.115f, 0.0f}},
  {FourCharCode('q', 'k', 'g', 't'), "Short Cut", 6, {0.79f, 0.0f, 0.07f, 0.15f, 0.495f, 0.0f}},
  {FourCharCode('q', 'k', 'g', 't'), "Soft Gate", 6, {0.395f, 0.49f, 0.41f, 0.04f, 0.5f, 0.0f}},

  {FourCharCode('q', 'k', 'v', 'b'), "Cement Stadium", 4, {0.74f, 0.815f, 0.345f, 0.365f}},
  {FourCharCode('q', 'k', 'v', 'b'), "Default", 4, {0.25f, 0.353774f, 0.603774f, 0.599057f}},
  {FourCharCode('q', 'k', 'v', 'b'), "Empty Garage", 4, {0.5f, 0.215f, 0.34f, 0.5f}},
  {FourCharCode('q', 'k', 'v', 'b'), "Long Canyon", 4, {0.555f, 1.0f, 0.42f, 0.5f}},
  {FourCharCode('q', 'k', 'v', 'b'), "Medium Jam Room", 4, {0.5f, 0.47f, 0.38f, 0.5f}},
  {FourCharCode('q', 'k', 'v', 'b'), "Metal Room", 4, {0.5f, 0.62f, 0.0f, 0.78f}},
  {FourCharCode('q', 'k', 'v', 'b'), "Small Bright Room", 4, {0.5f, 0.165f, 0.85f, 0.115f}},

  {0, nullptr, 0, {}},
};
