#pragma once
// GNOME's custom keyboard shortcuts, kept in its settings
// (org.gnome.settings-daemon.plugins.media-keys): a list of entry paths, each entry with a
// name, a command and a key. Made, used and destroyed on the main thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombravel::platform {

struct CustomKeybinding {
  std::string name;
  std::string command;
  std::string binding;  // GNOME's notation, e.g. "<Control><Alt><Shift>t"
};

class GnomeKeybindings {
 public:
  virtual ~GnomeKeybindings() = default;

  /** None where GNOME's settings are not installed. */
  static std::unique_ptr<GnomeKeybindings> create();

  virtual std::vector<std::string> paths() = 0;
  virtual void setPaths(const std::vector<std::string>& paths) = 0;
  virtual void write(std::string_view path, const CustomKeybinding& keybinding) = 0;
  /** Resets the entry's keys, so nothing of it is left in the settings. */
  virtual void erase(std::string_view path) = 0;
};

}  // namespace ombravel::platform
