#include "platform/sim/console_sink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/sim/screen_view.h"

uint16_t CaptureConsole::Write(const uint8_t* data, uint16_t length, uint16_t* written) {
  ++write_calls_;
  *written = 0;
  size_t room = length;
  if (options_.fail_after) {
    room = *options_.fail_after > block_bytes_ ? *options_.fail_after - block_bytes_ : 0;
    if (room < length && options_.fail_error != 0) return options_.fail_error;
  }
  const size_t taken = std::min<size_t>(room, length);
  bytes_.append(reinterpret_cast<const char*>(data), taken);
  block_bytes_ += taken;
  *written = static_cast<uint16_t>(taken);
  return 0;
}

namespace {

// Writes all of `bytes` unless the system says otherwise: returns how many
// went out, and in *error the error number of a failed write(2), 0 when it
// stopped at a short count.
size_t WriteAll(int fd, const char* bytes, size_t length, int* error) {
  *error = 0;
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd, bytes + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) *error = errno;
    break;
  }
  return done;
}

}  // namespace

bool FdConsole::IsDevice() {
  struct stat st {};
  return fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode);
}

uint16_t FdConsole::Write(const uint8_t* data, uint16_t length, uint16_t* written) {
  int error = 0;
  if (view_ == OutputView::kRaw) {
    *written = static_cast<uint16_t>(WriteAll(fd_, reinterpret_cast<const char*>(data), length, &error));
  } else {
    // ends[i]: where the glyph of byte i ends in the screen text.
    std::string screen;
    std::vector<size_t> ends(length);
    for (uint16_t i = 0; i < length; ++i) {
      AppendScreenByte(data[i], screen);
      ends[i] = screen.size();
    }
    const size_t done = WriteAll(fd_, screen.data(), screen.size(), &error);
    *written = static_cast<uint16_t>(std::upper_bound(ends.begin(), ends.end(), done) - ends.begin());
  }
  // Error numbers of Linux are small: a failed write never reads as 0.
  return static_cast<uint16_t>(error);
}

void FdConsole::PutChar(uint8_t c) {
  std::string bytes;
  if (view_ == OutputView::kScreen) {
    AppendScreenByte(c, bytes);
  } else {
    bytes += static_cast<char>(c);
  }
  int error = 0;
  WriteAll(fd_, bytes.data(), bytes.size(), &error);
}
