// For the tests that write files or run the built Linux programs: a scratch
// directory of each test's own, the sample machines and the programs' paths.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/test_paths.h"


// drvscope-en or drvscope-fr of the build tree this test runs from.
inline std::filesystem::path LinuxProgram(const std::string& lang) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "platform" /
         "linux" / ("drvscope-" + lang);
}

inline std::string ReadWholeFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh directory for each test, removed after it.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps apart test runs of several build trees at once.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("drvscope_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  std::filesystem::path dir_;
};
