// Text helpers for the trace calls.
#include "Trace.h"

#include <cctype>
#include <cstring>
#include <ctime>

const char* VSTOpcodeStr(int /*opcode*/)
{
  return "";
}

const char* CurrentTime()
{
  // Plug constructors can run on several threads at once.
  thread_local char text[64];
  time_t now = time(nullptr);
  struct tm local;
  text[0] = '\0';
  if (!localtime_r(&now, &local)) return text;
  size_t n = strftime(text, sizeof(text), "%Y%m%d %H:%M ", &local);
  char zone[32];
  if (strftime(zone, sizeof(zone), "%Z", &local) == 0) zone[0] = '\0';
  for (const char* z = zone; *z && n < sizeof(text) - 1; ++z)
    if (isupper((unsigned char)*z)) text[n++] = *z;
  text[n] = '\0';
  return text;
}
