#include "sim/loader/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/loader/load_error.h"

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

std::string KindOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

std::string SizeText(size_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string ReadBoundedFile(const std::filesystem::path& path, size_t max_bytes, const char* what) {
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
  Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) Fail(path, std::string("cannot open (") + std::strerror(errno) + ")");
  struct stat st {};
  if (fstat(file.fd, &st) != 0) Fail(path, std::string("cannot read (") + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode)) Fail(path, "is " + KindOf(st) + ", not " + what);
  const auto too_large = [&] {
    Fail(path, "is larger than " + SizeText(max_bytes) + ", too large for " + what);
  };
  if (static_cast<uintmax_t>(st.st_size) > max_bytes) too_large();
  // The file may grow while it is read: never take more than the limit.
  std::string bytes(max_bytes + 1, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(path, std::string("read error (") + std::strerror(errno) + ")");
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > max_bytes) too_large();
  bytes.resize(got);
  return bytes;
}
