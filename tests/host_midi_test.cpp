// Host identification, MIDI messages and the trace helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "plug/HostLookup.h"
#include "plug/IMidiMsg.h"
#include "plug/Trace.h"

TEST(HostLookup, KeywordTable)
{
  // With 255 filler bytes in front, the keyword lies wholly past the span the lookup is expected
  // to search, so this name maps to the unknown host while justInside still matches.
  const std::string longTail = std::string(255, 'x') + "reaper";
  std::string justInside = std::string(249, 'x') + "reaper"; // last keyword byte is byte 255
  // Bytes above 0x7F in front of a mixed-case keyword must neither stop the scan nor break the
  // case-insensitive match.
  const char highBytes[] = "Cub\xC4\xE9\xFF Reaper";
  struct Row { const char* name; int id; };
  const Row rows[] = {
    {"REAPER", kHostReaper},
    {"Cubase Live Edition", kHostCubase}, // "cubase" comes before "live" in the order
    {"Live 8", kHostLive},
    {"Pro Tools", kHostUnknown},
    {"", kHostUnknown},
    {nullptr, kHostUnknown},
    {"Sonar by Cakewalk", kHostCakewalk},
    {"SAWStudio", kHostSawStudio},
    {"Nuendo", kHostNuendo},
    {"Fruity Loops", kHostFruity},
    {"Adobe Audition", kHostAudition},
    {"Oliver", kHostLive}, // any name containing the keyword
    {longTail.c_str(), kHostUnknown},
    {justInside.c_str(), kHostReaper},
    {highBytes, kHostReaper},
  };
  // A null name is passed straight through and must give the unknown id, just as the empty string
  // does.
  for (const Row& r : rows) EXPECT_EQ(r.id, LookUpHost(r.name)) << (r.name ? r.name : "(null)");
}

TEST(HostLookup, ToLowerKeepsHighBytesAndWorksInPlace)
{
  char buf[] = "MiXeD \xC4 42";
  // Source and destination are the same buffer, so the conversion has to work in place.
  ToLower(buf, buf);
  EXPECT_STREQ("mixed \xC4 42", buf);
}

TEST(MidiMsg, Readers)
{
  // A reader that does not apply to the message kind is expected to return -1.
  struct Row { uint8_t status, d1, d2; int kind, note, velocity, program; double wheel; };
  const Row rows[] = {
    {0x91, 60, 100, IMidiMsg::kNoteOn, 60, 100, -1, 0.0},
    {0x80, 61, 0, IMidiMsg::kNoteOff, 61, 0, -1, 0.0},
    {0xA2, 62, 33, IMidiMsg::kPolyAftertouch, 62, -1, -1, 0.0},
    {0xC0, 5, 0, IMidiMsg::kProgramChange, -1, -1, 5, 0.0},
    {0xD0, 9, 0, IMidiMsg::kChannelAftertouch, -1, -1, -1, 0.0},
    {0xE0, 0, 64, IMidiMsg::kPitchWheel, -1, -1, -1, 0.0},
    {0xE0, 127, 127, IMidiMsg::kPitchWheel, -1, -1, -1, 8191.0 / 8192.0},
    {0xE0, 0, 0, IMidiMsg::kPitchWheel, -1, -1, -1, -1.0},
    {0x7F, 60, 100, IMidiMsg::kNone, -1, -1, -1, 0.0},
    {0xF8, 60, 100, IMidiMsg::kNone, -1, -1, -1, 0.0},
  };
  // The pitch wheel is the 14-bit value (d2 << 7 | d1) less 8192, over 8192: 0/64 gives 8192, so
  // 0.0; 127/127 gives 16383, so 8191/8192. Status bytes below 0x80 and the system range give
  // kNone, and the channel nibble never changes the kind.
  for (const Row& r : rows)
  {
    // The sample offset of 3 plays no part in what the readers return.
    const IMidiMsg m(3, r.status, r.d1, r.d2);
    SCOPED_TRACE(r.status);
    EXPECT_EQ(r.kind, m.StatusMsg());
    EXPECT_EQ(r.note, m.NoteNumber());
    EXPECT_EQ(r.velocity, m.Velocity());
    EXPECT_EQ(r.program, m.Program());
    EXPECT_DOUBLE_EQ(r.wheel, m.PitchWheel());
  }

  const IMidiMsg cc(0, 0xB3, IMidiMsg::kModWheel, 127);
  EXPECT_EQ(IMidiMsg::kModWheel, cc.ControlChangeIdx());
  // Data 127 maps to 1.0; asking for a different controller, or reading a message that is not a
  // control change, gives -1.
  EXPECT_DOUBLE_EQ(1.0, cc.ControlChange(IMidiMsg::kModWheel));
  EXPECT_DOUBLE_EQ(-1.0, cc.ControlChange(IMidiMsg::kPan));
  EXPECT_DOUBLE_EQ(-1.0, IMidiMsg(0, 0x90, IMidiMsg::kModWheel, 127).ControlChange(IMidiMsg::kModWheel));
  // Any data byte a host sends is a control number, including ones no constant names (UBSan checks the reads).
  const IMidiMsg odd(0, 0xB0, 0xC8, 0);
  EXPECT_EQ(200, (int)odd.ControlChangeIdx());
  EXPECT_DOUBLE_EQ(0.0, odd.ControlChange(odd.ControlChangeIdx()));
}

TEST(MidiMsg, Makers)
{
  struct Row { double value; uint8_t d1, d2; };
  // Input is clamped to [-1, 1] and NaN gives the centre. For 0.5: 8192 + 0.5 × 8192 = 12288, so
  // d1 = 0 and d2 = 96. The maker also resets the offset to 0.
  const Row wheel[] = {
    {1.0, 127, 127}, {-2.0, 0, 0}, {0.0, 0, 64}, {-1.0, 0, 0}, {0.5, 0, 96}, {1e300, 127, 127}, {NAN, 0, 64},
  };
  for (const Row& r : wheel)
  {
    IMidiMsg m(9, 1, 2, 3);
    m.MakePitchWheelMsg(r.value);
    EXPECT_EQ(0, m.mOffset);
    EXPECT_EQ(0xE0, m.mStatus);
    EXPECT_EQ(r.d1, m.mData1) << r.value;
    EXPECT_EQ(r.d2, m.mData2) << r.value;
  }
  // Round trip through the reader, to within one step of the 14-bit value.
  for (double v = -1.0; v < 1.0; v += 0.125)
  {
    IMidiMsg m;
    m.MakePitchWheelMsg(v);
    EXPECT_NEAR(v, m.PitchWheel(), 1.0 / 8192.0);
  }

  // 0.5 × 127 = 63.5 is stored as 63, so the value is truncated. Inputs beyond 0 and 1 are
  // clamped.
  const Row cc[] = {{0.0, 7, 0}, {0.5, 7, 63}, {1.0, 7, 127}, {2.0, 7, 127}, {-1.0, 7, 0}};
  for (const Row& r : cc)
  {
    IMidiMsg m;
    m.MakeControlChangeMsg(IMidiMsg::kChannelVolume, r.value);
    EXPECT_EQ(0xB0, m.mStatus);
    EXPECT_EQ(r.d1, m.mData1);
    EXPECT_EQ(r.d2, m.mData2) << r.value;
  }

  IMidiMsg m;
  m.MakeNoteOnMsg(64, 90, 17);
  EXPECT_EQ(17, m.mOffset);
  EXPECT_EQ(IMidiMsg::kNoteOn, m.StatusMsg());
  EXPECT_EQ(64, m.NoteNumber());
  EXPECT_EQ(90, m.Velocity());
  // Making a note-off replaces the earlier offset and forces the velocity to 0.
  m.MakeNoteOffMsg(65, 4);
  EXPECT_EQ(4, m.mOffset);
  EXPECT_EQ(0x80, m.mStatus);
  EXPECT_EQ(65, m.NoteNumber());
  EXPECT_EQ(0, m.Velocity());
  m.Clear();
  EXPECT_EQ(0, m.mOffset);
  EXPECT_EQ(0, m.mStatus | m.mData1 | m.mData2);
}

TEST(MidiMsg, StatusNames)
{
  const char* names[16] = {"none", "unknown", "unknown", "unknown", "unknown", "unknown", "unknown", "unknown",
                           "noteoff", "noteon", "aftertouch", "controlchange", "programchange",
                           "channelaftertouch", "pitchwheel", "unknown"};
  // The index is the upper status nibble, so 8 is note-off (0x8n) and 14 is the pitch wheel
  // (0xEn).
  for (int i = 0; i < 16; ++i) EXPECT_STREQ(names[i], StatusMsgStr(i)) << i;
  EXPECT_STREQ("unknown", StatusMsgStr(-1));
}

TEST(Trace, EvaluatesNothing)
{
  int calls = 0;
  auto sideEffect = [&calls] { return ++calls; };
  // The counter staying at 0 proves that Trace's arguments are never evaluated in this build.
  Trace(__FUNCTION__, __LINE__, "%d %s", sideEffect(), CurrentTime());
  EXPECT_EQ(0, calls);
  EXPECT_STREQ("", VSTOpcodeStr(0));
  EXPECT_STREQ("", VSTOpcodeStr(53));
}

TEST(Trace, CurrentTimeFormatPerThread)
{
  // "YYYYMMDD HH:MM " then upper-case letters only.
  auto wellFormed = [](const char* t) {
    const size_t n = strlen(t);
    // The separators sit at 8, 11 and 14, so the date takes 0–7, the hour 9–10 and the minute
    // 12–13.
    if (n < 15 || t[8] != ' ' || t[11] != ':' || t[14] != ' ') return false;
    for (size_t i = 0; i < 14; ++i)
      if (i != 8 && i != 11 && !isdigit((unsigned char)t[i])) return false;
    for (size_t i = 15; i < n; ++i)
      if (!isupper((unsigned char)t[i])) return false;
    return true;
  };
  const char* mine = CurrentTime();
  EXPECT_TRUE(wellFormed(mine)) << mine;
  const char* theirs = nullptr;
  std::thread([&] { theirs = CurrentTime(); EXPECT_TRUE(wellFormed(theirs)) << theirs; }).join();
  // A second thread gets a different pointer, so the returned text is not shared between threads.
  EXPECT_NE(mine, theirs); // each thread writes its own buffer
}
