/*
 * Reads a whole WAV file into memory, walks its RIFF chunks for the format and the sample data,
 * and converts each sample to a float in -1..1, one array per channel. Write builds the complete
 * 32-bit float file in a byte vector, then writes it in one go. Failures return false through
 * Fail, which fills the optional error text.
 */
#include "WavFile.h"

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iterator>

namespace {
// The top byte is cast to unsigned before its shift, so bit 31 does not overflow an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
uint16_t Le16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
  for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool Fail(std::string* error, const std::string& why)
{
  if (error) *error = why;
  return false;
}

// One sample of the given format at p, as a float in -1..1.
float Sample(const uint8_t* p, int format, int bits)
{
  if (format == 3)
  {
    if (bits == 32)
    {
      float f;
      memcpy(&f, p, 4);
      return f;
    }
    double d;
    memcpy(&d, p, 8);
    return (float)d;
  }
  switch (bits)
  {
    // 8-bit WAV is unsigned with 128 as silence, so 0 maps to -1 and 255 to about 0.992.
    case 8: return (p[0] - 128) / 128.f;
    case 16: return (int16_t)Le16(p) / 32768.f;
    // The three bytes fill the top of a 32-bit word so the sign comes from the third byte; bytes
    // 00 00 80 give -1.
    case 24: return (int32_t)(((uint32_t)p[0] << 8) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 24)) / 2147483648.f;
    default: return (int32_t)Le32(p) / 2147483648.f;
  }
}
}

bool WavFile::Read(const std::string& path, std::string* error)
{
  std::ifstream file(path, std::ios::binary);
  if (!file) return Fail(error, "cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) || memcmp(bytes.data() + 8, "WAVE", 4))
    return Fail(error, path + " is not a WAV file");

  int format = 0, numChannels = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  for (size_t pos = 12; pos + 8 <= bytes.size();)
  {
    const uint8_t* chunk = bytes.data() + pos;
    // A chunk claiming more bytes than remain is cut at the end of the file.
    size_t size = std::min<size_t>(Le32(chunk + 4), bytes.size() - pos - 8);
    if (!memcmp(chunk, "fmt ", 4) && size >= 16)
    {
      format = Le16(chunk + 8);
      numChannels = Le16(chunk + 10);
      sampleRate = (int)Le32(chunk + 12);
      bits = Le16(chunk + 22);
      // For an extensible header the real format is the first two bytes of the sub-format, 24
      // bytes into the chunk body.
      if (format == 0xFFFE && size >= 40) format = Le16(chunk + 8 + 24);  // extensible: sub-format
    }
    else if (!memcmp(chunk, "data", 4))
    {
      data = chunk + 8;
      dataSize = size;
    }
    // Chunks are padded to even length, so an odd size skips one byte more.
    pos += 8 + size + (size & 1);
  }
  bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  bool fp = format == 3 && (bits == 32 || bits == 64);
  if (!(pcm || fp) || numChannels <= 0 || !data) return Fail(error, path + ": unsupported WAV format");

  size_t frameBytes = (size_t)numChannels * (bits / 8);
  // A partial frame at the end of the data is dropped.
  size_t frames = dataSize / frameBytes;
  channels.assign(numChannels, std::vector<float>(frames));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < numChannels; ++c)
    {
      channels[c][i] = Sample(data + i * frameBytes + c * (bits / 8), format, bits);
    }
  return true;
}

bool WavFile::Write(const std::string& path, std::string* error) const
{
  const uint32_t numChannels = (uint32_t)channels.size();
  const uint32_t frames = (uint32_t)Frames();
  const uint32_t dataSize = frames * numChannels * 4;
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size counts WAVE plus three chunks with their headers: fmt of 18 bytes, fact of 4 and
  // data.
  Put32(out, 4 + (8 + 18) + (8 + 4) + (8 + dataSize));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 18);
  Put16(out, 3);  // IEEE float
  Put16(out, (uint16_t)numChannels);
  Put32(out, (uint32_t)sampleRate);
  Put32(out, (uint32_t)sampleRate * numChannels * 4);
  Put16(out, (uint16_t)(numChannels * 4));
  Put16(out, 32);
  // cbSize 0 completes the 18-byte fmt chunk; the fact chunk then holds the frame count.
  Put16(out, 0);
  PutTag(out, "fact");
  Put32(out, 4);
  Put32(out, frames);
  PutTag(out, "data");
  Put32(out, dataSize);
  for (uint32_t i = 0; i < frames; ++i)
    for (uint32_t c = 0; c < numChannels; ++c)
    {
      uint32_t bitsOf;
      // Copies the float's bits so that Put32 writes them little-endian.
      memcpy(&bitsOf, &channels[c][i], 4);
      Put32(out, bitsOf);
    }
  std::ofstream file(path, std::ios::binary);
  if (!file) return Fail(error, "cannot write " + path);
  file.write(reinterpret_cast<const char*>(out.data()), (std::streamsize)out.size());
  return file.good() ? true : Fail(error, "cannot write " + path);
}
