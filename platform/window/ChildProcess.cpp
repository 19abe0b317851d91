/*
 * Starts helper programs with posix_spawnp, optionally capturing their standard output through a
 * close-on-exec pipe, then polls waitpid until a deadline. A child still running at the deadline
 * goes into a process-wide pid list under its own mutex. Each Run sweeps that list first, so ended
 * children are reaped.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

extern char** environ;

namespace window {

namespace {

std::mutex& LeftLock()
{
  static std::mutex lock;
  return lock;
}
std::vector<pid_t>& Left()
{
  static std::vector<pid_t> pids;
  return pids;
}

// The child's end: 0 ok, 1 failed, -1 still running. ECHILD (someone else reaped it, as hosts that catch
// SIGCHLD do) counts as ok: the program ran.
int Poll(pid_t pid)
{
  int status = 0;
  // WNOHANG makes this a check, never a wait; 0 means the child has not ended yet.
  const pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == 0) return -1;
  if (r < 0) return errno == ECHILD ? 0 : 1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

} // namespace

ChildProcess::Outcome ChildProcess::Run(const std::vector<std::string>& argv, double seconds, std::string* pOutput)
{
  // Leftovers are swept even when this call then starts nothing.
  ReapFinished();
  if (argv.empty()) return kNotStarted;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int fds[2] = {-1, -1};
  // O_CLOEXEC keeps both ends out of other programs; the dup2 below still hands this child its
  // write end as descriptor 1.
  if (pOutput && pipe2(fds, O_CLOEXEC) != 0) return kNotStarted;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pOutput) posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end is closed at once, so the read loop sees end of file as soon as the
  // child closes its own.
  if (pOutput) close(fds[1]);
  if (rc != 0)
  {
    if (pOutput) close(fds[0]);
    return kNotStarted;
  }
  if (pOutput)
  {
    // The chooser stays open as long as the user wants: read until it closes its output.
    char buf[4096];
    for (;;)
    {
      // EINTR retries the read; end of file or any other error ends the capture.
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n > 0)
        pOutput->append(buf, (size_t)n);
      else if (n == 0 || errno != EINTR)
        break;
    }
    close(fds[0]);
  }
  // The deadline starts only after the output is read, so with output the total wait can exceed
  // seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;)
  {
    const int state = Poll(pid);
    if (state >= 0) return state == 0 ? kFinishedOk : kFailed;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::lock_guard<std::mutex> guard(LeftLock());
  Left().push_back(pid);
  return kStillRunning;
}

void ChildProcess::ReapFinished()
{
  std::lock_guard<std::mutex> guard(LeftLock());
  auto& pids = Left();
  for (size_t i = 0; i < pids.size();)
    if (Poll(pids[i]) >= 0)
      pids.erase(pids.begin() + (long)i);
    else
      ++i;
}

} // namespace window
