// How the loaders of machine and identify files fail: one exception whose
// text names the file at fault, "FILE: PROBLEM".
#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>

class MachineFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const std::filesystem::path& file, const std::string& problem) {
  throw MachineFileError(file.string() + ": " + problem);
}
