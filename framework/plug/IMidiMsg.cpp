// MIDI message readers and makers.
#include "IMidiMsg.h"

#include <cmath>

namespace
{
// NaN reads as lo; the int casts below would be undefined for values far outside.
double Limit(double x, double lo, double hi)
{
  // The negated comparison is what catches NaN, since NaN > lo is false.
  if (!(x > lo)) return lo;
  return x > hi ? hi : x;
}
} // namespace

IMidiMsg::EStatusMsg IMidiMsg::StatusMsg() const
{
  const unsigned kind = mStatus >> 4;
  // Status 0x93 gives kind 9, kNoteOn; 0xF0 gives 15, outside 8..14, so it reads as kNone. The
  // channel in the low four bits is ignored.
  return (kind >= kNoteOff && kind <= kPitchWheel) ? (EStatusMsg)kind : kNone;
}

int IMidiMsg::NoteNumber() const
{
  switch (StatusMsg())
  {
  case kNoteOff:
  case kNoteOn:
  case kPolyAftertouch: return mData1;
  default: return -1;
  }
}

int IMidiMsg::Velocity() const
{
  const EStatusMsg s = StatusMsg();
  return (s == kNoteOff || s == kNoteOn) ? mData2 : -1;
}

int IMidiMsg::Program() const
{
  return StatusMsg() == kProgramChange ? mData1 : -1;
}

double IMidiMsg::PitchWheel() const
{
  if (StatusMsg() != kPitchWheel) return 0.0;
  // Data 1 holds the low seven bits and data 2 the high seven. The centre, 8192, reads 0; 0 reads
  // -1; and 16383 reads 8191/8192, just under 1.
  return (mData2 * 128 + mData1 - 8192) / 8192.0;
}

IMidiMsg::EControlChangeMsg IMidiMsg::ControlChangeIdx() const
{
  return (EControlChangeMsg)mData1;
}

double IMidiMsg::ControlChange(EControlChangeMsg idx) const
{
  // Both the status and the control number must match. Otherwise the answer is -1, which no byte
  // of 0..127 divided by 127 can produce.
  if (StatusMsg() == kControlChange && ControlChangeIdx() == idx) return mData2 / 127.0;
  return -1.0;
}

void IMidiMsg::Clear()
{
  mOffset = 0;
  mStatus = mData1 = mData2 = 0;
}

void IMidiMsg::MakeNoteOnMsg(int noteNumber, int velocity, int offset)
{
  mOffset = offset;
  mStatus = 0x90;
  mData1 = (uint8_t)noteNumber;
  mData2 = (uint8_t)velocity;
}

void IMidiMsg::MakeNoteOffMsg(int noteNumber, int offset)
{
  mOffset = offset;
  mStatus = 0x80;
  mData1 = (uint8_t)noteNumber;
  mData2 = 0;
}

void IMidiMsg::MakeControlChangeMsg(EControlChangeMsg idx, double value)
{
  mOffset = 0;
  mStatus = 0xB0;
  mData1 = (uint8_t)idx;
  // Truncates rather than rounds: 0.5 gives 63.5, stored as 63, and 1.0 gives 127.
  mData2 = (uint8_t)(int)(Limit(value, 0.0, 1.0) * 127.0);
}

void IMidiMsg::MakePitchWheelMsg(double value)
{
  mOffset = 0;
  mStatus = 0xE0;
  if (std::isnan(value)) value = 0.0;
  // A value of 1.0 gives 8192 + 8192 = 16384, one past the 14-bit top, hence the cap at 16383;
  // -1.0 gives 0.
  int v = (int)(Limit(value, -1.0, 1.0) * 8192.0) + 8192;
  if (v > 16383) v = 16383;
  // Splits the value into two seven-bit bytes: 16383 gives data 1 = 127 and data 2 = 127.
  mData1 = (uint8_t)(v % 128);
  mData2 = (uint8_t)(v / 128);
}

const char* StatusMsgStr(int msg)
{
  switch (msg)
  {
  case IMidiMsg::kNone: return "none";
  case IMidiMsg::kNoteOff: return "noteoff";
  case IMidiMsg::kNoteOn: return "noteon";
  case IMidiMsg::kPolyAftertouch: return "aftertouch";
  case IMidiMsg::kControlChange: return "controlchange";
  case IMidiMsg::kProgramChange: return "programchange";
  case IMidiMsg::kChannelAftertouch: return "channelaftertouch";
  case IMidiMsg::kPitchWheel: return "pitchwheel";
  default: return "unknown";
  }
}
