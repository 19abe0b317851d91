// Host product name to host ID.
#include "HostLookup.h"

#include "CopyCut.h"

#include <cctype>
#include <cstring>

namespace
{
struct HostKeyword
{
  const char* keyword;
  int id;
};

// Order matters: a name holding two keywords takes the earlier one.
const HostKeyword kHostKeywords[] = {
  {"cubase", kHostCubase},       {"reaper", kHostReaper},         {"nuendo", kHostNuendo},
  {"cakewalk", kHostCakewalk},   {"samplitude", kHostSamplitude}, {"fruity", kHostFruity},
  {"live", kHostLive},           {"melodyne", kHostMelodyne},     {"vstmanlib", kHostVSTManLib},
  {"aulab", kHostAULab},         {"forte", kHostForte},           {"chainer", kHostChainer},
  {"audition", kHostAudition},   {"orion", kHostOrion},           {"sawstudio", kHostSawStudio},
};
} // namespace

void ToLower(char* dst, const char* src)
{
  // The name comes from the host: bytes >= 0x80 must not reach tolower as negative values.
  while (*src) *dst++ = (char)tolower((unsigned char)*src++);
  *dst = '\0';
}

int LookUpHost(const char* productName)
{
  char name[256];
  CopyCut(name, productName, sizeof(name) - 1);
  ToLower(name, name);

  for (const HostKeyword& k : kHostKeywords)
    if (strstr(name, k.keyword)) return k.id;
  return kHostUnknown;
}
