// Turns a host's product name into the host ID by which the framework adapts to known hosts.
#pragma once

// -1 until the host has been identified, 0 when no keyword matches, otherwise the keyword's value.
enum EHost
{
  kHostUninit = -1,
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostCubase = 3,
  kHostNuendo = 4,
  kHostCakewalk = 5,
  kHostFruity = 7,
  kHostSamplitude = 8,
  kHostMelodyne = 11,
  kHostVSTManLib = 12,
  kHostAULab = 13,
  kHostForte = 14,
  kHostChainer = 15,
  kHostAudition = 16,
  kHostOrion = 17,
  kHostSawStudio = 19,
  kHostLive = 21
};

// The first keyword found anywhere in the lower-cased name (cut to 255 characters) decides; null reads as "".
int LookUpHost(const char* productName);

// Writes the lower-case form of src and a terminating zero into dst (which may be src).
void ToLower(char* dst, const char* src);
