// Test helper: runs a shell command line and reads its standard output (callers add "2>&1" for the errors too).
// Header-only.
#pragma once

#include <cstdio>
#include <string>

// Appends the command's standard output to *output (discarded when output is null); answers its exit status as
// pclose gives it, or -1 when the command could not be started.
inline int RunCommand(const std::string& command, std::string* output)
{
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buf[256];
  while (fgets(buf, sizeof buf, pipe))
    if (output) *output += buf;
  return pclose(pipe);
}
