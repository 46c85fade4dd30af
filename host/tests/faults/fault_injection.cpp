/*
 * Stands in front of the C library's open, write, fsync, close and rename so that one chosen step
 * can fail for paths under one folder. open and rename judge by path, while write and fsync judge
 * by descriptor, using the map that open fills and close empties. One mutex guards the fault and
 * the map. A file must be opened after arming, as an earlier descriptor is not in the map and
 * passes through.
 */
#include "fault_injection.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace ombravel::tests {
namespace {

struct Fault {
  bool armed = false;
  FileStep step{};
  int error = 0;
  std::string folder;
};

std::mutex mutex;
Fault fault;
std::map<int, bool> watched;  // descriptors opened under the folder: whether each is a folder

template <class Function>
Function next(const char* name) {
  // RTLD_NEXT skips this program's own definition; a plain lookup could find it again and recurse.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The caller holds the mutex. The match is on path text, so a relative path never matches an
// absolute folder.
bool under(const char* path) {
  return fault.armed && path && std::string(path).starts_with(fault.folder);
}

/** The armed error for this step on this descriptor, or 0. */
int failureFor(FileStep step, int fd) {
  std::lock_guard lock(mutex);
  const auto found = watched.find(fd);
  if (!fault.armed || found == watched.end()) return 0;
  const bool isFolder = found->second;
  // A folder's fsync answers to FolderFlush only; an armed Fsync fault lets it pass, so the two
  // flushes can fail separately.
  if (step == FileStep::Fsync && fault.step == FileStep::FolderFlush && isFolder) return fault.error;
  return fault.step == step && !isFolder ? fault.error : 0;
}

}  // namespace

void armFault(FileStep step, int error, const std::string& folder) {
  std::lock_guard lock(mutex);
  fault = {true, step, error, folder};
}

void disarmFaults() {
  std::lock_guard lock(mutex);
  fault = {};
  watched.clear();
}

}  // namespace ombravel::tests

using namespace ombravel::tests;

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  {
    std::lock_guard lock(mutex);
    if (under(path) && fault.step == FileStep::Open && (flags & (O_WRONLY | O_RDWR))) {
      errno = fault.error;
      return -1;
    }
  }
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  const int fd = real(path, flags, mode);
  std::lock_guard lock(mutex);
  if (fd >= 0 && under(path)) watched[fd] = (flags & O_DIRECTORY) != 0;
  return fd;
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (const int error = failureFor(FileStep::Write, fd)) {
    errno = error;
    return -1;
  }
  // A caller that retries the rest of 8 bytes gets 4, 2 and 1 through, then fails on the last
  // byte.
  if (const int error = failureFor(FileStep::ShortWrite, fd)) {
    // Half goes through, then the disk gives out.
    if (size > 1) return real(fd, data, size / 2);
    errno = error;
    return -1;
  }
  return real(fd, data, size);
}

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  if (const int error = failureFor(FileStep::Fsync, fd)) {
    errno = error;
    return -1;
  }
  return real(fd);
}

extern "C" int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  {
    std::lock_guard lock(mutex);
    // Forgotten before the real close, since the number can be reused as soon as that returns.
    watched.erase(fd);
  }
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  {
    std::lock_guard lock(mutex);
    if (under(to) && fault.step == FileStep::Rename) {
      errno = fault.error;
      return -1;
    }
  }
  return real(from, to);
}
