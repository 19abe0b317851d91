// Audio in WAV files for the command-line host: reads PCM (8, 16, 24, 32 bit) and float (32, 64 bit)
// files, writes 32-bit float files.
#pragma once

#include <string>
#include <vector>

struct WavFile
{
  int sampleRate = 44100;
  std::vector<std::vector<float>> channels;  // one array per channel, all the same length

  int Frames() const { return channels.empty() ? 0 : (int)channels[0].size(); }

  // False with a reason in `error` for a file that is missing, not a WAV file or in a format not read.
  bool Read(const std::string& path, std::string* error);
  bool Write(const std::string& path, std::string* error) const;
};
