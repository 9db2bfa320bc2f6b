// Reading a small input file whole, with every kind of bad file (missing,
// a directory, a device, a FIFO, too large) reported as one message that
// names it, at once and without reading more than the limit.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

// The bytes of the regular file `path`, at most `max_bytes` of them.
// `what` names the file's role in the message ("a machine file").
// Throws MachineFileError.
std::string ReadBoundedFile(const std::filesystem::path& path, size_t max_bytes, const char* what);
