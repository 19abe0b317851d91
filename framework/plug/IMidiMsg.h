// A MIDI message as the host interfaces pass it to and from a plug: its sample position in the block and its
// three bytes, with readers and makers for the common channel messages.
#pragma once

#include <stdint.h>

struct IMidiMsg
{
  // The status byte's high four bits.
  enum EStatusMsg
  {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14
  };

  // A control-change number (data 1 of a control change). The fixed underlying type makes every data byte a
  // valid value, named or not: a plain enum's range would end at 127.
  enum EControlChangeMsg : int
  {
    kModWheel = 1,
    kChannelVolume = 7,
    kPan = 10,
    kSustainOnOff = 64,
    kAllNotesOff = 123
  };

  int mOffset;
  uint8_t mStatus, mData1, mData2;

  IMidiMsg(int offset = 0, uint8_t status = 0, uint8_t data1 = 0, uint8_t data2 = 0)
    : mOffset(offset), mStatus(status), mData1(data1), mData2(data2)
  {
  }

  // kNone unless the high bits name a channel message.
  EStatusMsg StatusMsg() const;
  // -1 when the message carries no such value.
  int NoteNumber() const;
  int Velocity() const;
  int Program() const;
  // -1..1 for a pitch wheel message, else 0.
  double PitchWheel() const;
  EControlChangeMsg ControlChangeIdx() const;
  // data 2 / 127 for a change of control idx, else -1.
  double ControlChange(EControlChangeMsg idx) const;

  void Clear();
  void MakeNoteOnMsg(int noteNumber, int velocity, int offset);
  void MakeNoteOffMsg(int noteNumber, int offset);
  // value 0..1; values outside are limited to it.
  void MakeControlChangeMsg(EControlChangeMsg idx, double value);
  // value -1..1; values outside are limited to it, NaN centres the wheel.
  void MakePitchWheelMsg(double value);

  void LogMsg() const {}
};

// "none", "noteoff" ... "pitchwheel", or "unknown" for anything else.
const char* StatusMsgStr(int msg);
