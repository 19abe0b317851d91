// Test helper: a private X server for the X11 tests. The first call starts `Xvfb -displayfd` once per test
// binary and points DISPLAY at it, inside this process only; the server ends with the process, also when the
// process is killed. Make the first call on the main thread (the tests' SetUp does): the server ends with the
// thread that started it. Tests skip, with the reason, when Xvfb is not installed. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace xvfb {

class Server
{
public:
  // Empty when the display is up; otherwise why it is not.
  const std::string& Problem() const { return mProblem; }
  // The server's process, or -1 when none was started.
  pid_t Pid() const { return mPid; }

  static Server& Get()
  {
    static Server server;
    return server;
  }

  ~Server()
  {
    if (mPid > 0)
    {
      kill(mPid, SIGTERM);
      waitpid(mPid, nullptr, 0);
    }
  }

private:
  Server()
  {
    int fds[2];
    if (pipe(fds) != 0)
    {
      mProblem = "no pipe for Xvfb";
      return;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(fds[1]);
    // -noreset: by default the server starts afresh whenever its last client leaves, and refuses connections
    // meanwhile; a test that closes its last connection and opens another would then find no display.
    // A second screen, so that a test can carry the pointer onto it; windows open on the first.
    const char* argv[] = {"Xvfb",   "-displayfd", fd.c_str(), "-nolisten", "tcp",       "-noreset",
                          "-screen", "0",         "1024x768x24", "-screen", "1",         "640x480x24", nullptr};
    // Found before the fork: between fork and exec the child makes only calls that are safe there.
    const std::string path = OnPath("Xvfb");
    if (path.empty())
    {
      close(fds[0]);
      close(fds[1]);
      mProblem = "Xvfb is not installed (scripts/install-deps --tests installs it)";
      return;
    }
    const pid_t parent = getpid();
    mPid = fork();
    if (mPid == 0)
    {
      // A test process killed by a signal runs no destructor: the kernel ends the server then, with SIGTERM, on
      // which it removes its socket and lock file. A parent that died before the request took effect is seen
      // by getppid.
      if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
      const int null = open("/dev/null", O_WRONLY);
      if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
      execv(path.c_str(), const_cast<char**>(argv));
      _exit(127);
    }
    close(fds[1]);
    if (mPid < 0)
    {
      close(fds[0]);
      mProblem = "Xvfb could not be started";
      return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0)
    {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty())
    {
      mProblem = "Xvfb did not start";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  // The executable `name` in a folder of PATH, or empty.
  static std::string OnPath(const char* name)
  {
    const char* env = std::getenv("PATH");
    const std::string folders = env ? env : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();)
    {
      size_t end = folders.find(':', start);
      if (end == std::string::npos) end = folders.size();
      const std::string candidate = (end > start ? folders.substr(start, end - start) : ".") + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return "";
  }

  pid_t mPid = -1;
  std::string mProblem;
};

} // namespace xvfb

// In a test (or SetUp): skips it when there is no private display.
#define REQUIRE_XVFB()                                                                                             \
  do                                                                                                               \
  {                                                                                                                \
    if (!xvfb::Server::Get().Problem().empty()) GTEST_SKIP() << xvfb::Server::Get().Problem();                     \
  } while (0)
