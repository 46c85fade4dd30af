#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/random.h"

namespace ombravel::platform {

namespace {

constexpr int kRenameAttempts = 5;
constexpr auto kRenamePause = std::chrono::milliseconds(100);

/**
 * What the error means for the user and what to do, with the system's own words at the end
 * (thread-safe, unlike strerror).
 */
std::string describe(int error) {
  const std::string system = std::generic_category().message(error);
  const char* meaning = nullptr;
  switch (error) {
    case ENOSPC: meaning = "the disk is full; free some space on it"; break;
    case EDQUOT: meaning = "your share of the disk is used up; free some space"; break;
    case EROFS: meaning = "the disk can only be read; make it writable"; break;
    case EACCES:
    case EPERM: meaning = "Ombravel is not allowed to use it; check who may read and write it"; break;
    case EIO: meaning = "the disk reported an error; check the disk"; break;
    case EFBIG: meaning = "it would be larger than this system allows files to be"; break;
    default: return system;
  }
  return std::string(meaning) + " (" + system + ")";
}

Status lastError() { return Status::failure(describe(errno)); }

Status writeAll(int fd, ByteView bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return success();
}

/** Closes the file and deletes it, keeping errno for the caller's description. */
void discard(int fd, const fs::path& path) {
  const int saved = errno;
  ::close(fd);
  ::unlink(path.c_str());
  errno = saved;
}

Status renameWithRetries(const fs::path& from, const fs::path& to) {
  // Another program may hold the target for a moment; a few short waits ride that out.
  for (int attempt = 1;; ++attempt) {
    if (::rename(from.c_str(), to.c_str()) == 0) return success();
    if (attempt == kRenameAttempts) return lastError();
    std::this_thread::sleep_for(kRenamePause);
  }
}

/**
 * Makes a finished rename survive a power cut. The file already holds its new content,
 * so a folder that cannot be flushed (some file systems refuse) is not a failed write.
 */
void flushFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

/** The file's bytes appended to a buffer that first reserves the file's size and `spare` more. */
template <typename Buffer>
Result<Buffer> readWhole(const fs::path& path, std::size_t spare) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result<Buffer>::failure(describe(errno));
  Buffer buffer;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) buffer.reserve(static_cast<std::size_t>(info.st_size) + spare);
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      return Result<Buffer>::failure(describe(saved));
    }
    if (count == 0) break;
    buffer.insert(buffer.end(), chunk, chunk + count);
  }
  ::close(fd);
  return buffer;
}

}  // namespace

Result<Bytes> readFile(const fs::path& path) { return readWhole<Bytes>(path, 0); }

Result<std::string> readTextFile(const fs::path& path, std::size_t spare) { return readWhole<std::string>(path, spare); }

namespace {

/** Writes the bytes into the open temporary file, flushes it and renames it over the target. */
Status finishReplace(int fd, const fs::path& temporary, const fs::path& path, ByteView bytes) {
  Status written = writeAll(fd, bytes);
  if (!written.ok()) {
    discard(fd, temporary);
    return written;
  }
  if (::fsync(fd) != 0) {
    discard(fd, temporary);
    return lastError();
  }
  ::close(fd);  // the content is on the device already; close cannot lose it now
  Status renamed = renameWithRetries(temporary, path);
  if (!renamed.ok()) {
    ::unlink(temporary.c_str());
    return renamed;
  }
  flushFolder(path.parent_path());
  return success();
}

constexpr int kMostLinks = 40;  // as many as the system itself follows in one path
constexpr int kTemporaryNameAttempts = 10;

/** Where the path leads through symbolic links at its end; a link to a missing file names that file. */
Result<fs::path> followLinks(fs::path path) {
  for (int followed = 0;; ++followed) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
    if (followed == kMostLinks) return Result<fs::path>::failure(describe(ELOOP));
    const fs::path target = fs::read_symlink(path, error);
    if (error) return Result<fs::path>::failure(describe(error.value()));
    path = path.parent_path() / target;  // an absolute target replaces the whole path
  }
}

/** A hidden sibling ".<name>.<random>.ombravel.tmp", so that nobody can guess it ahead. */
Result<fs::path> temporaryBeside(const fs::path& path) {
  const auto random = secureRandomBytes(6);
  if (!random.ok()) return Result<fs::path>::failure(random.error());
  std::string name = ".";  // built in steps: one expression trips a false -Wrestrict in GCC 12
  name += path.filename().string();
  name += '.';
  for (const std::uint8_t byte : random.value()) {
    name += "0123456789abcdef"[byte >> 4];
    name += "0123456789abcdef"[byte & 0xF];
  }
  name += ".ombravel.tmp";
  return path.parent_path() / name;
}

struct Temporary {
  int fd;
  fs::path path;
};

/**
 * Creates the temporary file only where nothing is yet, never through a link: in a folder
 * others may write to, a planted file or link cannot redirect the write.
 */
Result<Temporary> createTemporary(const fs::path& beside) {
  for (int attempt = 1;; ++attempt) {
    auto name = temporaryBeside(beside);
    if (!name.ok()) return Result<Temporary>::failure(name.error());
    const int fd = ::open(name.value().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return Temporary{fd, std::move(name).value()};
    if (errno != EEXIST || attempt == kTemporaryNameAttempts) return Result<Temporary>::failure(describe(errno));
  }
}

}  // namespace

Status writeFileAtomic(const fs::path& path, ByteView bytes, FileAccess access) {
  const fs::path folder = path.parent_path();
  if (!folder.empty()) {
    Status created = createDirectories(folder);
    if (!created.ok()) return created;
  }
  const fs::path temporary = fs::path(path).replace_extension("tmp");
  const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : access == FileAccess::Executable ? 0755 : 0666;
  // A link where the temporary file goes (a shared sync folder holds what others put there) is removed, never followed.
  struct stat planted {};
  if (::lstat(temporary.c_str(), &planted) == 0 && S_ISLNK(planted.st_mode)) ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    return Status::failure(describe(saved));
  }
  // A temporary file left by an earlier attempt keeps its old mode unless told otherwise.
  if (access != FileAccess::Default && ::fchmod(fd, mode) != 0) {
    discard(fd, temporary);
    return lastError();
  }
  return finishReplace(fd, temporary, path, bytes);
}

Status replaceUserFile(const fs::path& path, ByteView bytes) {
  const auto target = followLinks(path);
  if (!target.ok()) return Status::failure(target.error());
  const auto temporary = createTemporary(target.value());
  if (!temporary.ok()) return Status::failure(temporary.error());
  const auto& [fd, temporaryPath] = temporary.value();
  // A file the user already has keeps who may read it; a new one gets the system's defaults.
  struct stat existing {};
  if (::stat(target.value().c_str(), &existing) == 0 && ::fchmod(fd, existing.st_mode & 07777) != 0) {
    discard(fd, temporaryPath);
    return lastError();
  }
  return finishReplace(fd, temporaryPath, target.value(), bytes);
}

bool canStat(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

Status createDirectories(const fs::path& path) {
  // Made one level at a time so each new folder's own entry is flushed in its parent:
  // otherwise a power cut can lose the folder together with the file just written into it.
  fs::path made;
  for (const fs::path& part : path.lexically_normal()) {
    if (part.empty()) continue;
    made /= part;
    if (::mkdir(made.c_str(), 0777) == 0) {
      flushFolder(made.parent_path());
      continue;
    }
    if (errno != EEXIST) return lastError();
    struct stat info {};
    if (::stat(made.c_str(), &info) != 0) return lastError();
    if (!S_ISDIR(info.st_mode)) return Status::failure(made.string() + " is a file, not a folder; move it away");
  }
  return success();
}

Result<std::vector<std::string>> listFolder(const fs::path& path) {
  using Names = std::vector<std::string>;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result<Names>::failure(describe(errno));
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    const int saved = errno;
    ::close(fd);
    return Result<Names>::failure(describe(saved));
  }
  Names names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int saved = errno;
  ::closedir(folder);
  if (saved != 0) return Result<Names>::failure(describe(saved));
  return names;
}

void removeFile(const fs::path& path) { ::unlink(path.c_str()); }

Status onFile(const fs::path& path, const Status& status) {
  return status.ok() ? status : Status::failure(path.string() + ": " + status.error());
}

}  // namespace ombravel::platform
