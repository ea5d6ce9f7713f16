#pragma once
// A temporary tree and the real command line run in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempTree.h"

namespace veltrane::clitest {

class CliInTree : public testing::Test {
 protected:
  testsupport::ProgramResult Cli(const std::vector<std::string>& args) {
    return testsupport::RunProgram(VELTRANE_CLI_PATH, args, tree.Root());
  }
  testsupport::TempTree tree;
};

}  // namespace veltrane::clitest
