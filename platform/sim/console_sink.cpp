#include "platform/sim/console_sink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

uint16_t DosErrorFromErrno(int error) {
  switch (error) {
    case EBADF:
      return 6;  // invalid handle
    case EACCES:
    case EPERM:
      return 5;  // access denied
    default:
      return 29;  // write fault
  }
}

bool FdConsole::IsDevice() {
  struct stat st {};
  return fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode);
}

uint16_t FdConsole::Write(const uint8_t* data, uint16_t length, uint16_t* written) {
  // write(2) may take a block in pieces (a pipe, a signal); DOS takes it
  // whole or reports a full disk by a short count.
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd_, data + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == ENOSPC || errno == EDQUOT) break;
    if (done == 0) {
      *written = 0;
      return DosErrorFromErrno(errno);
    }
    break;  // part of the block went out: report it as a short write
  }
  *written = static_cast<uint16_t>(done);
  return 0;
}

void FdConsole::PutChar(uint8_t c) {
  while (::write(fd_, &c, 1) < 0 && errno == EINTR) {
  }
}
