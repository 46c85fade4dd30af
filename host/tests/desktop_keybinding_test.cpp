/*
 * Checks how a keyboard shortcut for toggling the timer is offered on different desktops: finding
 * out which desktop runs, writing the keys and the command in its notation, and editing GNOME's
 * list of custom keybindings. The first tests call the plain functions on tables of cases. The
 * later ones register the shortcut commands on a CommandRouter, send it JSON requests, and then
 * look into FakeGnomeKeybindings to see what was stored. The router works on the fake through a
 * pointer, so the fake is declared first and outlives it.
 */
#include <gtest/gtest.h>

#include <map>

#include "lib/desktop_keybinding.h"
#include "lib/keyboard_shortcut_commands.h"

namespace ombravel {
namespace {

// The name list is split at colons and a whole name has to match, in whatever position:
// "Budgie:GNOME" counts as GNOME, "GNOME-Flashback-ish" does not. With no names at all, a sway
// socket is enough to tell sway, but an empty socket text counts as none.
TEST(DesktopKeybinding, TheDesktopComesFromItsNamesOrSwaysSocket) {
  using Desktop = KeyboardSettingsDesktop;
  const struct {
    const char* current;
    const char* swaySocket;
    Desktop desktop;
  } cases[] = {
      {"GNOME", nullptr, Desktop::Gnome},
      {"ubuntu:GNOME", nullptr, Desktop::Gnome},
      {"Budgie:GNOME", "", Desktop::Gnome},
      {"sway", nullptr, Desktop::Sway},
      {nullptr, "/run/user/1000/sway-ipc.sock", Desktop::Sway},
      {"KDE", nullptr, Desktop::Other},
      {"GNOME-Flashback-ish", nullptr, Desktop::Other},
      {nullptr, nullptr, Desktop::Other},
      {"", "", Desktop::Other},
  };
  for (const auto& [current, swaySocket, desktop] : cases) {
    // The names may be null, so the message puts a word in their place.
    EXPECT_EQ(keyboardSettingsDesktop(current, swaySocket), desktop) << (current ? current : "(unset)");
  }
}

// Both notations lower-case the key and keep the order of the modifiers, and sway knows Super as
// Mod4. An unknown modifier, a missing key or a key name longer than one character such as F12
// gives nullopt in both, so a half-translated shortcut is never returned for these.
TEST(DesktopKeybinding, AcceleratorsInEachDesktopsNotation) {
  const struct {
    const char* accelerator;
    std::optional<std::string> gnome;
    std::optional<std::string> sway;
  } cases[] = {
      {"Ctrl+Alt+Shift+T", "<Control><Alt><Shift>t", "Ctrl+Alt+Shift+t"},
      {"Super+1", "<Super>1", "Mod4+1"},
      {"T", "t", "t"},
      {"Ctrl+Hyper+T", std::nullopt, std::nullopt},
      {"Ctrl+Alt+", std::nullopt, std::nullopt},
      {"Ctrl+F12", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& [accelerator, gnome, sway] : cases) {
    EXPECT_EQ(gnomeAccelerator(accelerator), gnome) << accelerator;
    EXPECT_EQ(swayKeys(accelerator), sway) << accelerator;
  }
}

// A space or a quote in the path makes it need single quotes. A shell cannot escape a single quote
// inside them, so each one closes the quoting, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'. Only the path is quoted; the arguments follow it bare.
TEST(DesktopKeybinding, TheCommandQuotesOnlyPathsThatNeedIt) {
  EXPECT_EQ(toggleCommand("/usr/bin/ombravel"), "/usr/bin/ombravel timer toggle");
  EXPECT_EQ(toggleCommand("/home/ann/My Apps/ombravel"), "'/home/ann/My Apps/ombravel' timer toggle");
  EXPECT_EQ(toggleCommand("/opt/it's/ombravel"), "'/opt/it'\\''s/ombravel' timer toggle");
  EXPECT_EQ(swayBindLine("/usr/bin/ombravel"), "bindsym Ctrl+Alt+Shift+t exec /usr/bin/ombravel timer toggle");
}

// The order of the user's own entries is kept. A new path goes to the end, one already listed
// stays where it is instead of being added twice, and removing a path that is not listed changes
// nothing.
TEST(DesktopKeybinding, OursIsAddedOnceAndRemovedAloneFromTheList) {
  const std::string ours(kGnomeKeybindingPath);
  const std::string custom0 = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
  const std::string custom1 = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom1/";
  EXPECT_EQ(withKeybinding({}, ours), std::vector<std::string>{ours});
  EXPECT_EQ(withKeybinding({custom0, custom1}, ours), (std::vector<std::string>{custom0, custom1, ours}));
  EXPECT_EQ(withKeybinding({ours, custom0}, ours), (std::vector<std::string>{ours, custom0}));
  EXPECT_EQ(withoutKeybinding({custom0, ours, custom1}, ours), (std::vector<std::string>{custom0, custom1}));
  EXPECT_EQ(withoutKeybinding({custom0}, ours), std::vector<std::string>{custom0});
}

/** GNOME's settings in memory: the real ones need a running GNOME session's dconf. */
class FakeGnomeKeybindings final : public platform::GnomeKeybindings {
 public:
  std::vector<std::string> listed;
  // The transparent comparator lets a test look up a string_view path without building a string
  // first.
  std::map<std::string, platform::CustomKeybinding, std::less<>> entries;

  std::vector<std::string> paths() override { return listed; }
  void setPaths(const std::vector<std::string>& paths) override { listed = paths; }
  // Fills in the entry only and leaves `listed` alone, as the list and the entries are separate
  // settings. The commands therefore have to call setPaths as well, and the tests check both.
  void write(std::string_view path, const platform::CustomKeybinding& keybinding) override {
    entries[std::string(path)] = keybinding;
  }
  // Erasing a path that has no entry does nothing.
  void erase(std::string_view path) override { entries.erase(std::string(path)); }
};

TEST(KeyboardShortcutCommands, OnGnomeAddingWritesTheEntryAndRemovingLeavesOthersAlone) {
  FakeGnomeKeybindings gnome;
  const std::string other = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
  // An entry that is not ours, to show that neither adding nor removing disturbs it.
  gnome.listed = {other};
  CommandRouter router;
  registerKeyboardShortcutCommands(router, KeyboardSettingsDesktop::Gnome, &gnome, "/usr/bin/ombravel");

  // Asking for the offer only reads: `added` is false while our path is missing from the list, and
  // `line` is null because GNOME's settings can be written directly.
  const auto before = router.dispatch("main", R"({"command":"keyboard_shortcut_offer"})");
  ASSERT_TRUE(before.ok()) << before.error();
  EXPECT_EQ(before.value().dump(), R"({"desktop":"gnome","added":false,"line":null})");

  const auto added = router.dispatch("main", R"({"command":"keyboard_shortcut_set","args":{"added":true}})");
  ASSERT_TRUE(added.ok()) << added.error();
  EXPECT_EQ(added.value()["added"], true);
  EXPECT_EQ(gnome.listed, (std::vector<std::string>{other, std::string(kGnomeKeybindingPath)}));
  // The reference points into the map and ends when the entry is erased by the removal below, so
  // it is read before that. If the entry was not written, at() throws and the test fails here.
  const auto& entry = gnome.entries.at(std::string(kGnomeKeybindingPath));
  EXPECT_EQ(entry.command, "/usr/bin/ombravel timer toggle");
  EXPECT_EQ(entry.binding, "<Control><Alt><Shift>t");
  EXPECT_EQ(entry.name, "Ombravel: start or stop the timer");

  const auto removed = router.dispatch("main", R"({"command":"keyboard_shortcut_set","args":{"added":false}})");
  ASSERT_TRUE(removed.ok()) << removed.error();
  EXPECT_EQ(removed.value()["added"], false);
  EXPECT_EQ(gnome.listed, std::vector<std::string>{other});
  // Taking the path off the list is not enough; the entry's own values must go too.
  EXPECT_FALSE(gnome.entries.contains(kGnomeKeybindingPath));
}

// Sway gets a line for the user's config, as nothing is written for it. GNOME without its settings
// is offered the same as an unknown desktop, and an unknown desktop gets nothing even when
// settings are passed in.
TEST(KeyboardShortcutCommands, ElsewhereTheyOfferWhatTheDesktopTakes) {
  FakeGnomeKeybindings gnome;
  const struct {
    KeyboardSettingsDesktop desktop;
    platform::GnomeKeybindings* settings;
    const char* offer;
  } cases[] = {
      {KeyboardSettingsDesktop::Sway, nullptr,
       R"({"desktop":"sway","added":false,"line":"bindsym Ctrl+Alt+Shift+t exec /usr/bin/ombravel timer toggle"})"},
      {KeyboardSettingsDesktop::Other, &gnome, R"({"desktop":"none","added":false,"line":null})"},
      {KeyboardSettingsDesktop::Gnome, nullptr, R"({"desktop":"none","added":false,"line":null})"},
  };
  for (const auto& [desktop, settings, expected] : cases) {
    CommandRouter router;
    registerKeyboardShortcutCommands(router, desktop, settings, "/usr/bin/ombravel");
    EXPECT_EQ(router.dispatch("main", R"({"command":"keyboard_shortcut_offer"})").value().dump(), expected);
    // Setting the shortcut is refused in all three cases, including sway, where only the line is
    // on offer.
    const auto set = router.dispatch("main", R"({"command":"keyboard_shortcut_set","args":{"added":true}})");
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error(), kNoKeyboardSettings);
  }
  // The unknown desktop was given these settings, so this shows that the refusal came before a
  // write.
  EXPECT_TRUE(gnome.listed.empty());
}

// A missing argument and one of the wrong type get different messages. The text "yes" is not taken
// for true.
TEST(KeyboardShortcutCommands, ArgumentErrorsNameTheArgument) {
  FakeGnomeKeybindings gnome;
  CommandRouter router;
  registerKeyboardShortcutCommands(router, KeyboardSettingsDesktop::Gnome, &gnome, "/usr/bin/ombravel");
  const struct {
    const char* request;
    const char* error;
  } cases[] = {
      {R"({"command":"keyboard_shortcut_set","args":{}})",
       "missing argument `added` for command `keyboard_shortcut_set`"},
      {R"({"command":"keyboard_shortcut_set","args":{"added":"yes"}})",
       "invalid argument `added` for command `keyboard_shortcut_set`: expected a boolean"},
  };
  for (const auto& [request, error] : cases) {
    const auto answer = router.dispatch("main", request);
    ASSERT_FALSE(answer.ok()) << request;
    EXPECT_EQ(answer.error(), error);
  }
  // Arguments are checked before the settings are touched, so a bad request leaves both the list
  // and the entries empty.
  EXPECT_TRUE(gnome.listed.empty());
  EXPECT_TRUE(gnome.entries.empty());
}

}  // namespace
}  // namespace ombravel
