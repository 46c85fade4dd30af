/*
 * Checks how the local API's settings are read from JSON, written back and kept on disk, and what
 * a new token looks like. Reading never fails: unusable text gives the defaults, so callers always
 * get a config.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "api/api_config.h"
#include "temp_folder.h"

namespace ombravel::api {
namespace {

TEST(ApiConfigText, ReadsTheThreeKeysOrFallsBackToTheDefaults) {
  const ApiConfig defaults{};
  const ApiConfig stored{true, 50000, "abc"};
  // A wrong `enabled` or `token`, or a missing port, drops everything for the defaults. A port
  // that is there but impossible becomes 0 and the rest stays; 70000 must not wrap to 4464, its
  // value in 16 bits. 80 fits and is kept as read.
  const struct {
    const char* text;
    ApiConfig expected;
  } cases[] = {
      {R"({"enabled":true,"port":50000,"token":"abc"})", stored},
      {R"({"token":"abc","port":50000,"enabled":true,"other":[1]})", stored},
      {R"({"enabled":true,"port":50000})", defaults},
      {R"({"enabled":"yes","port":50000,"token":"abc"})", defaults},
      // A port no one could use is kept out of use, not taken for a default.
      {R"({"enabled":true,"port":80,"token":"abc"})", {true, 80, "abc"}},
      {R"({"enabled":true,"port":70000,"token":"abc"})", {true, 0, "abc"}},
      {R"({"enabled":true,"port":-1,"token":"abc"})", {true, 0, "abc"}},
      {R"({"enabled":true,"port":500.5,"token":"abc"})", {true, 0, "abc"}},
      {R"({"enabled":true,"port":"50000","token":"abc"})", {true, 0, "abc"}},
      {R"({"enabled":true,"port":50000,"token":null})", defaults},
      {"[]", defaults},
      {"not json", defaults},
      {"", defaults},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(readApiConfig(text), expected) << text;
  EXPECT_EQ(defaults, (ApiConfig{false, 47821, ""}));
}

TEST(ApiConfigText, IsPrettyJsonInKeyOrder) {
  EXPECT_EQ(apiConfigText({true, 47821, "ab"}), "{\n  \"enabled\": true,\n  \"port\": 47821,\n  \"token\": \"ab\"\n}\n");
}

class ApiConfigFile : public tests::TempFolderTest {};

TEST_F(ApiConfigFile, IsSavedForItsOwnerOnlyAndReadBack) {
  EXPECT_EQ(loadApiConfig(root), ApiConfig{}) << "no file yet";
  const ApiConfig config{true, 50001, "0f"};
  ASSERT_TRUE(saveApiConfig(root, config).ok());
  EXPECT_EQ(loadApiConfig(root), config);
  struct stat info {};
  ASSERT_EQ(::stat((root / "api.json").c_str(), &info), 0);
  // The mask strips the file type from st_mode; 0600 lets only the owner read the token.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ApiToken, IsSixtyFourLowerCaseHexDigitsAndNewEachTime) {
  std::set<std::string> tokens;
  for (int i = 0; i < 20; ++i) {
    const auto token = newToken();
    ASSERT_TRUE(token.ok()) << token.error();
    EXPECT_EQ(token.value().size(), 64u);
    EXPECT_EQ(token.value().find_first_not_of("0123456789abcdef"), std::string::npos) << token.value();
    // The set swallows duplicates, so 20 entries at the end mean that no token came twice.
    tokens.insert(token.value());
  }
  EXPECT_EQ(tokens.size(), 20u);
}

}  // namespace
}  // namespace ombravel::api
