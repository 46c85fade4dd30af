/*
 * Registers two router commands: one reports what the desktop's keyboard settings can take, the
 * other adds or removes the timer entry in GNOME's list. Both answer with the object built by
 * offer, so after a change the caller gets the state as read back from the settings. The handlers
 * keep the raw gnome pointer, which must stay valid as long as they can be called.
 */
#include "lib/keyboard_shortcut_commands.h"

#include <algorithm>

namespace ombravel {

namespace {

/** What the desktop offers and whether Ombravel's entry is in GNOME's settings; `line` is sway's config line. */
Json offer(KeyboardSettingsDesktop desktop, platform::GnomeKeybindings* gnome, const std::string& program) {
  // GNOME without its settings object falls through to "none", so the caller is offered nothing
  // that keyboard_shortcut_set would refuse.
  if (desktop == KeyboardSettingsDesktop::Gnome && gnome) {
    const auto paths = gnome->paths();
    const bool added = std::find(paths.begin(), paths.end(), kGnomeKeybindingPath) != paths.end();
    return Json{{"desktop", "gnome"}, {"added", added}, {"line", nullptr}};
  }
  if (desktop == KeyboardSettingsDesktop::Sway) {
    return Json{{"desktop", "sway"}, {"added", false}, {"line", swayBindLine(program)}};
  }
  return Json{{"desktop", "none"}, {"added", false}, {"line", nullptr}};
}

}  // namespace

void registerKeyboardShortcutCommands(CommandRouter& router, KeyboardSettingsDesktop desktop,
                                      platform::GnomeKeybindings* gnome, std::string program) {
  router.add("keyboard_shortcut_offer", [desktop, gnome, program](const Call&) -> Result<Json> {
    return offer(desktop, gnome, program);
  });
  router.add("keyboard_shortcut_set", [desktop, gnome, program](const Call& call) -> Result<Json> {
    const bool added = call.args.flag("added");
    if (desktop != KeyboardSettingsDesktop::Gnome || !gnome) return Result<Json>::failure(std::string(kNoKeyboardSettings));
    const std::string path(kGnomeKeybindingPath);
    if (added) {
      // The entry is filled in before its path joins the list, so the list does not name an entry
      // that has yet to be written.
      gnome->write(path, {"Ombravel: start or stop the timer", toggleCommand(program),
                          gnomeAccelerator(kTimerAccelerator).value_or("")});
      gnome->setPaths(withKeybinding(gnome->paths(), path));
    } else {
      // Removal runs the other way round: the path leaves the list first, then the entry behind it
      // is erased.
      gnome->setPaths(withoutKeybinding(gnome->paths(), path));
      gnome->erase(path);
    }
    return offer(desktop, gnome, program);
  });
}

}  // namespace ombravel
