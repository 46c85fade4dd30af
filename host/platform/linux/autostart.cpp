// The freedesktop autostart entry: $XDG_CONFIG_HOME/autostart/com.tolvanderik.ombravel.desktop
// (~/.config when unset). An entry with Hidden=true, or one that starts another program,
// does not count as enabled.

#include "platform/autostart.h"

#include <cstdlib>
#include <string>

#include "base/app_info.h"
#include "platform/files.h"

namespace ombravel::platform {

namespace {

namespace fs = std::filesystem;

fs::path entryPath() {
  fs::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    config = fs::path(home) / ".config";
  }
  return config / "autostart" / (std::string(kAppId) + ".desktop");
}

/** A path as one argument of an Exec line: quoted, with the characters that need it escaped. */
std::string execArgument(const fs::path& program) {
  std::string quoted = "\"";
  for (const char c : program.string()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string entryText(const fs::path& program) {
  return "[Desktop Entry]\nType=Application\nName=Ombravel\nComment=Time tracking and invoices\nExec=" +
         execArgument(program) + " --hidden\nIcon=" + std::string(kAppId) +
         "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

}  // namespace

bool autostartEnabled(const fs::path& program) {
  const auto bytes = readFile(entryPath());
  if (!bytes.ok()) return false;
  const std::string text(bytes.value().begin(), bytes.value().end());
  const std::string exec = "\nExec=" + execArgument(program) + " --hidden\n";
  return text.find(exec) != std::string::npos && text.find("\nHidden=true") == std::string::npos;
}

Status setAutostart(const fs::path& program, bool enabled) {
  const fs::path entry = entryPath();
  if (entry.is_relative()) return Status::failure("no home folder is set");
  if (!enabled) {
    std::error_code error;
    fs::remove(entry, error);
    return error ? Status::failure(error.message()) : success();
  }
  return writeFileAtomic(entry, asBytes(entryText(program)));
}

}  // namespace ombravel::platform
