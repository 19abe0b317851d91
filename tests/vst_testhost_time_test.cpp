// The command-line host's `time`: it applies --set before timing and feeds the gated input when asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
int RunHost(const std::string& arguments, std::string& output)
{
  FILE* pipe = popen(("'" + std::string(ORVANNE_TESTHOST_CLI) + "' " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buf[256];
  while (fgets(buf, sizeof buf, pipe)) output += buf;
  return pclose(pipe);
}
} // namespace

TEST(TesthostTime, TimesGatedInputWithParametersSet)
{
  std::string output;
  ASSERT_EQ(RunHost("time '" + std::string(ORVANNE_TEST_PLUGIN) + "' --seconds 0.05 --runs 1 --gated --set 1=0.25",
                output),
            0)
    << output;
  EXPECT_NE(output.find("ns per frame"), std::string::npos) << output;
  EXPECT_NE(output.find("gated noise"), std::string::npos) << output;

  output.clear();
  EXPECT_NE(RunHost("time '" + std::string(ORVANNE_TEST_PLUGIN) + "' --set 1", output), 0);
}
