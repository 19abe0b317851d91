// The framework's diagnostics calls. Tracing writes nothing in these builds, and its arguments are type-checked
// but never evaluated, so a trace line costs nothing on any thread.
#pragma once

// Checks a trace call's arguments at compile time; never defined because it is only named in unevaluated context.
int TraceArgumentsCheck(const char* funcName, int line, const char* format, ...)
  __attribute__((format(printf, 3, 4)));

// Trace(function name, line number, printf format, arguments...).
#define Trace(...) ((void)sizeof(TraceArgumentsCheck(__VA_ARGS__)))

// The text a dispatcher trace shows for an opcode; empty for every opcode.
const char* VSTOpcodeStr(int opcode);

// Local date and time as "%Y%m%d %H:%M " and the upper-case letters of the time-zone abbreviation. The text
// lives in a per-thread buffer that the next call on the same thread overwrites.
const char* CurrentTime();
