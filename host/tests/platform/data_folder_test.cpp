/*
 * Resolves the data folder under a temporary XDG_DATA_HOME and checks its path and permissions,
 * both when it is first made and when it already exists with wider access. The fixture redirects
 * the variable before a test and restores it before the base class tears down.
 */
#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/app_info.h"
#include "temp_folder.h"

namespace ombravel::platform {
namespace {

namespace fs = std::filesystem;

/** The data folder is looked up under a temporary $XDG_DATA_HOME, restored afterwards. */
class DataFolder : public tests::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (const char* earlier = std::getenv("XDG_DATA_HOME")) earlier_ = earlier;
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
  }
  void TearDown() override {
    if (earlier_) {
      ::setenv("XDG_DATA_HOME", earlier_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    TempFolderTest::TearDown();
  }

  fs::path folder() const { return root / kAppId; }

 private:
  // Empty when the variable was not set, which differs from set to an empty string: the first is
  // unset again, the second is restored.
  std::optional<std::string> earlier_;
};

// The folder holds the local API's token and the whole library.
TEST_F(DataFolder, OnlyItsOwnerMayEnterIt) {
  const auto made = resolveDataFolder();
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(made.value(), folder());
  EXPECT_EQ(fs::status(folder()).permissions(), fs::perms::owner_all);

  // The folder exists by now, so resolving must narrow an existing folder too, not just create a
  // new one privately. 0701 covers the case where others may merely pass through.
  for (const auto wider : {fs::perms(0755), fs::perms(0750), fs::perms(0701), fs::perms(0777)}) {
    SCOPED_TRACE(static_cast<int>(wider));
    fs::permissions(folder(), wider);
    ASSERT_TRUE(resolveDataFolder().ok());
    EXPECT_EQ(fs::status(folder()).permissions(), fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace ombravel::platform
