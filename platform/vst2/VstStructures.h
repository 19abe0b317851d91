// The value records that travel through VST 2.4 requests (editor rectangle, speaker arrangements, pin
// properties, event lists, transport time, MIDI key names): our own declaration of the published 64-bit
// layouts, checked at compile time.
#pragma once

#include "AEffect.h"

// Four 16-bit edges in top, left, bottom, right order, 8 bytes in all.
struct ERect
{
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

struct VstSpeakerProperties
{
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  // The four floats take 16 bytes and the name 64, so type lands at byte 80 and the record at 112.
  char name[64];
  VstInt32 type;
  char future[28];
};

struct VstSpeakerArrangement
{
  VstInt32 type;
  VstInt32 numChannels;
  // Eight speaker records inline, so the record is 8 + 8 × 112 = 904 bytes whatever numChannels
  // says.
  VstSpeakerProperties speakers[8];
};

enum VstPinPropertiesFlags : VstInt32
{
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,
  kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties
{
  // flags sits at 64, right after the label; with arrangementType at 68, shortLabel starts at 72,
  // and 72 + 8 + 48 gives 128.
  char label[64];
  VstInt32 flags;
  VstInt32 arrangementType;
  char shortLabel[8];
  char future[48];
};

enum VstEventTypes : VstInt32
{
  kVstMidiType = 1,
  kVstSysExType = 6,
};

// Generic event; the type says which record it really is.
struct VstEvent
{
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  // Sixteen bytes of payload bring the generic record to 32 bytes, the same size as VstMidiEvent.
  char data[16];
};

struct VstMidiEvent
{
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 noteLength;
  VstInt32 noteOffset;
  // After six 4-byte fields midiData starts at byte 24, so detune is byte 28 and noteOffVelocity
  // byte 29.
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

// Variable length: numEvents pointers follow from `events` on.
struct VstEvents
{
  VstInt32 numEvents;
  VstIntPtr reserved;
  // On 64-bit builds the pointer-sized reserved field puts events at byte 16; the two declared
  // slots make the fixed record 32 bytes.
  VstEvent* events[2];
};

enum VstTimeInfoFlags : VstInt32
{
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
};

struct VstTimeInfo
{
  // Eight doubles fill bytes 0 to 63, so timeSigNumerator starts at 64, flags (the sixth integer)
  // at 84, and the record is 88 bytes.
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  VstInt32 timeSigNumerator;
  VstInt32 timeSigDenominator;
  VstInt32 smpteOffset;
  VstInt32 smpteFrameRate;
  VstInt32 samplesToNextClock;
  VstInt32 flags;
};

struct MidiKeyName
{
  VstInt32 thisProgramIndex;
  VstInt32 thisKeyNumber;
  // keyName takes bytes 8 to 71; the two trailing integers put flags at 76, for 80 bytes.
  char keyName[64];
  VstInt32 reserved;
  VstInt32 flags;
};

// None of these records holds a pointer, so their checks apply on every build.
static_assert(sizeof(ERect) == 8);
static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(VstSpeakerProperties, type) == 80);
static_assert(sizeof(VstSpeakerArrangement) == 8 + 8 * 112);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(MidiKeyName, keyName) == 8);
static_assert(offsetof(MidiKeyName, flags) == 76);
static_assert(sizeof(MidiKeyName) == 80);
#if defined(__x86_64__) || defined(__aarch64__)
// VstEvents holds pointers, so its layout is checked only on the 64-bit targets.
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstEvents) == 32);
#endif
