#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/app_info.h"
#include "platform/data_folder.h"
#include "platform/files.h"

namespace ombravel::platform {

namespace {

/** $XDG_DATA_HOME when it is absolute, else ~/.local/share. */
Result<std::filesystem::path> userDataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg);
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return Result<std::filesystem::path>::failure("no home folder is set");
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace

Result<std::filesystem::path> resolveDataFolder() {
  auto base = userDataHome();
  if (!base.ok()) return base;
  const auto folder = base.value() / kAppId;
  const bool isNew = !canStat(folder);
  const auto created = createDirectories(folder);
  if (!created.ok()) {
    return Result<std::filesystem::path>::failure("cannot create the data folder " + folder.string() + ": " +
                                                  created.error());
  }
  // The folder holds the local API's token, the activity log and the whole library: other
  // users keep out, also of a folder made before this rule or opened up since.
  struct stat info {};
  const bool opened = ::stat(folder.c_str(), &info) == 0 && (info.st_mode & 077) != 0;
  if (isNew || opened) ::chmod(folder.c_str(), 0700);
  return folder;
}

Result<std::unique_ptr<DataFolderLock>> DataFolderLock::take(const std::filesystem::path& folder) {
  using Taken = Result<std::unique_ptr<DataFolderLock>>;
  // Closed on exec, or the web view's helper processes would keep the folder taken. On NFS,
  // Linux turns flock into a POSIX lock the server keeps, so other computers see it too.
  const auto path = folder / (std::string(kAppId) + ".lock");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Taken::failure("cannot lock the data folder " + folder.string() + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Taken(std::unique_ptr<DataFolderLock>(new DataFolderLock(fd)));
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) {
    return Taken::failure(
        "Ombravel is already running with this data folder, perhaps on another computer or in another session. "
        "Quit it there, then start Ombravel again.");
  }
  return Taken::failure("cannot lock the data folder " + folder.string() + ": " + std::strerror(error));
}

DataFolderLock::~DataFolderLock() { ::close(fd_); }

}  // namespace ombravel::platform
