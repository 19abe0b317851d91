// Test helper: a private X server for the X11 tests. The first call starts `Xvfb -displayfd` once per test
// binary and points DISPLAY at it, inside this process only; the server ends with the process. Tests skip,
// with the reason, when Xvfb is not installed. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace xvfb {

class Server
{
public:
  // Empty when the display is up; otherwise why it is not.
  const std::string& Problem() const { return mProblem; }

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
    const char* argv[] = {"Xvfb",   "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
                          "1024x768x24", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0)
    {
      mPid = -1;
      close(fds[0]);
      mProblem = "Xvfb is not installed (scripts/install-deps --tests installs it)";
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
