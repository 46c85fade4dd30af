/*
 * Turns starting at login on and off in a temporary configuration folder and checks the desktop
 * entry that results. The fixture points XDG_CONFIG_HOME at that folder, so the user's real entry
 * stays untouched, and puts the variable back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/autostart.h"
#include "temp_folder.h"

namespace ombravel::platform {
namespace {

namespace fs = std::filesystem;

class Autostart : public tests::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) previous = old;
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  }
  void TearDown() override {
    previous.empty() ? ::unsetenv("XDG_CONFIG_HOME") : ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    TempFolderTest::TearDown();
  }
  fs::path entry() const { return root / "autostart" / "com.tolvanderik.ombravel.desktop"; }
  std::string previous;
  // The space and the quotes force the entry to quote and escape the path.
  const fs::path program = "/opt/My \"Apps\"/ombravel";
};

TEST_F(Autostart, EnablingWritesAnEntryThatStartsThisProgramHidden) {
  EXPECT_FALSE(autostartEnabled(program));
  ASSERT_TRUE(setAutostart(program, true).ok());
  // The newlines on both sides pin the whole line: the path is quoted, its inner quotes carry a
  // backslash, and --hidden stays outside the quotes.
  EXPECT_NE(tests::readText(entry()).find("\nExec=\"/opt/My \\\"Apps\\\"/ombravel\" --hidden\n"), std::string::npos);
  EXPECT_TRUE(autostartEnabled(program));
  EXPECT_FALSE(autostartEnabled("/usr/bin/ombravel")) << "an entry for another copy of the program";
  ASSERT_TRUE(setAutostart(program, false).ok());
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_TRUE(setAutostart(program, false).ok()) << "disabling twice";
}

TEST_F(Autostart, AHiddenEntryIsNotEnabled) {
  ASSERT_TRUE(setAutostart(program, true).ok());
  // The Exec line still names this program, so the added key alone must turn the answer to false.
  tests::writeText(entry(), tests::readText(entry()) + "Hidden=true\n");
  EXPECT_FALSE(autostartEnabled(program));
}

}  // namespace
}  // namespace ombravel::platform
