// The interface of a MIDI node the host gives a registered client, and the records of the events it buffers.
// The records are read only through these structures, so pointer sizes never shift a hand-made offset.
#pragma once

#include <cstdint>

// One event: status at byte 8, data bytes at 9 and 10; the other bytes are the host's.
struct MidiNodeEvent
{
  uint8_t bytes[16];
};
static_assert(sizeof(MidiNodeEvent) == 16, "a node event is 16 bytes");

struct MidiNodeBuffer
{
  uint32_t count;
  const MidiNodeEvent* events;
};

struct MidiNodeBufferList
{
  uint32_t count;
  const MidiNodeBuffer* const* buffers;
};

class MidiNodeInterface
{
public:
  virtual ~MidiNodeInterface() {}
  // Creates the client's input node. Host thread.
  virtual int CreateInputNode(int kind, const char* name, int channels, int flags) = 0;
  // The events buffered for the current block (null: none). Audio thread; must not block.
  virtual const MidiNodeBufferList* BufferList() = 0;
  // Transport as the host sees it. Any thread; must not block.
  virtual double Tempo() = 0;
  virtual uint8_t IsPlaying() = 0;
  virtual int64_t Position() = 0;
};
