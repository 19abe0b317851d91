// Desktop helpers run as child processes without a shell: the URL opener and the file chooser. Arguments go to
// the program as they are, one each, so no text can become a command or an option of something else.
#pragma once

#include <string>
#include <vector>

namespace window {

class ChildProcess
{
public:
  enum Outcome
  {
    kNotStarted, // the program is not installed (or cannot run)
    kFinishedOk,
    kFailed,     // it ended with another status, or by a signal
    kStillRunning
  };

  // Runs argv[0] (found on PATH) and waits at most `seconds` for it to end. A child still running then is
  // reaped later, by ReapFinished. Standard output is kept in *pOutput when that is given. Blocks up to the
  // time given, or (with output) until the program closes its output.
  static Outcome Run(const std::vector<std::string>& argv, double seconds, std::string* pOutput = nullptr);

  // Collects the children left running earlier that have ended since. Never blocks.
  static void ReapFinished();
};

} // namespace window
