// Where the tests find the repository's sample machines and identify files.
#pragma once
#include <filesystem>

// tests/machines/ of the source tree the tests were built from.
std::filesystem::path MachinesDir();
