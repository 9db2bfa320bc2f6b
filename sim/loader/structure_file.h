// The file of one NVMe structure a machine file replays (an Identify
// Namespace structure, the SMART / health log page): either the structure's
// bytes whole, or this program's own listing of it (/L), as saved from a
// run on DOS or Linux, banner and all, whose bytes are the structure's from
// offset 0 and zeros after them.
#pragma once
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <vector>

// Exactly `size` bytes (a multiple of 16). `what` names the structure in
// messages ("an Identify Namespace structure"). A listing that holds a
// line beginning with one of `headers` (a whole run's, where the structure
// follows another's listing under its header line) is read from after it.
// Throws MachineFileError.
std::vector<uint8_t> LoadStructureFile(const std::filesystem::path& path, size_t size, const char* what,
                                       std::initializer_list<std::string_view> headers = {});
