#include "support/test_paths.h"

// The build gives the source tree's path to this one file alone. The other
// test sources hold no absolute path (not even through __FILE__), so the
// compiler cache can give one clone the objects another clone compiled:
// only this file is compiled again in a clone of its own.
std::filesystem::path MachinesDir() {
  return std::filesystem::path(DRVSCOPE_TEST_SOURCE_DIR) / "tests" / "machines";
}
