// Machine files: a simulated PC described in JSON, for the Linux programs.
//
// {
//   "controller": true,
//   "master": { "identify": "example.hex", "rpm": 5400 },
//   "slave": null,
//   "secondary": { "master": { "identify": "cd.hex", "packet": true } }
// }
//
// See docs/simulated-pc.md for every key. Paths inside the file are taken
// relative to the directory of the machine file.
#pragma once
#include <filesystem>

#include "sim/config/machine_config.h"
#include "sim/loader/load_error.h"
#include "sim/loader/sector_file.h"

// The largest machine file read; a real one is a few hundred bytes.
inline constexpr size_t kMaxMachineFileBytes = 1024 * 1024;

// Reads and checks a whole machine file, with the identify files it names.
// Throws MachineFileError.
MachineConfig LoadMachineFile(const std::filesystem::path& path);

