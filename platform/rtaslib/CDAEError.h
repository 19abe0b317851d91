// The exception the library's calls throw with one of its numeric error codes, and the codes the stand-in
// answers itself.
#pragma once

struct CDAEError
{
  int code;
};

// Answers of the library's entry and chunk calls.
enum ERTASResult
{
  kRTASNoErr = 0,
  kRTASNoGroupErr = -7003,       // the suite made no process group
  kRTASUnexpectedErr = -7401,    // anything other than a CDAEError escaped the suite
  kRTASUnknownChunkErr = -20011, // a chunk ID that is neither the control state nor a declared one
  kRTASBadChunkErr = -20012,     // a chunk record missing, or shorter than its own contents say
  kRTASNoControlErr = -20013,    // no control at that index
  kRTASMidiNodeErr = -20014      // a MIDI-node registration the host refused
};
