// The MIDI node the stand-in gives a registered client: it records the input nodes made on it and answers the
// buffers and transport a test set.
#pragma once

#include "MidiNodeInterface.h"

#include <string>
#include <vector>

class CMidiNode : public MidiNodeInterface
{
public:
  struct InputNode
  {
    int kind;
    std::string name;
    int channels, flags;
  };

  int CreateInputNode(int kind, const char* name, int channels, int flags) override
  {
    mInputNodes.push_back({kind, name ? name : "", channels, flags});
    return 0;
  }
  const MidiNodeBufferList* BufferList() override { return mBufferList; }
  double Tempo() override { return mTempo; }
  uint8_t IsPlaying() override { return mPlaying; }
  int64_t Position() override { return mPosition; }

  std::vector<InputNode> mInputNodes;
  const MidiNodeBufferList* mBufferList = nullptr;
  double mTempo = 0.0;
  uint8_t mPlaying = 0;
  int64_t mPosition = 0;
};
