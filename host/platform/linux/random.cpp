/*
 * Fills a buffer with random bytes from the kernel, through getrandom first and, if that fails,
 * from /dev/urandom, starting again at the first byte. Both loops carry on after short reads and
 * interrupting signals, so success means a full buffer.
 */
#include "platform/random.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace ombravel::platform {

namespace {

bool fillFromGetrandom(Bytes& bytes) {
  for (std::size_t filled = 0; filled < bytes.size();) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

/** The older interface; the error number on failure, 0 on success. */
int fillFromDevice(Bytes& bytes) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  for (std::size_t filled = 0; filled < bytes.size();) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // End of file sets no errno, so EIO takes its place; a 0 would read as success. The number
      // is saved before close can change errno.
      const int error = got < 0 ? errno : EIO;
      ::close(fd);
      return error;
    }
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return 0;
}

}  // namespace

// A count of 0 gives an empty buffer without asking the kernel.
Result<Bytes> secureRandomBytes(std::size_t count) {
  Bytes bytes(count);
  if (fillFromGetrandom(bytes)) return bytes;
  if (const int error = fillFromDevice(bytes)) return Result<Bytes>::failure(std::system_category().message(error));
  return bytes;
}

}  // namespace ombravel::platform
