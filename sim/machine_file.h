// Machine files: a simulated PC described in JSON, for the Linux programs.
//
// {
//   "controller": true,
//   "master": { "identify": "example.hex", "rpm": 5400 },
//   "slave": null
// }
//
// See docs/simulated-pc.md for every key. Paths inside the file are taken
// relative to the directory of the machine file.
#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>

#include "sim/machine_config.h"

// What went wrong, naming the file at fault: "FILE: PROBLEM".
class MachineFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and checks a whole machine file, with the identify files it names.
// Throws MachineFileError.
MachineConfig LoadMachineFile(const std::filesystem::path& path);

// An identify file: a 512-byte block as it lies in memory after the
// transfer (word k in bytes 2k, 2k+1, low byte first), or a text of 256
// hexadecimal words of 1 to 4 digits separated by white space, word 0 first
// (as `hdparm --Istdout` prints it). A file holding any byte that cannot
// occur in such a text (a control code other than white space, or a byte
// from 0x7F up) is taken as binary. Throws MachineFileError.
IdentifyWords LoadIdentifyFile(const std::filesystem::path& path);
