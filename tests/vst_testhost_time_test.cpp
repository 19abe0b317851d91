// The command-line host's `time`: it applies --set before timing and feeds the gated input when asked.
#include <gtest/gtest.h>

#include "RunCommand.h"

#include <string>

namespace
{
int RunHost(const std::string& arguments, std::string& output)
{
  return RunCommand("'" + std::string(ORVANNE_TESTHOST_CLI) + "' " + arguments + " 2>&1", &output);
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
