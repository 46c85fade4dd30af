// Needs Debian's fonts-droid-fallback (installed by scripts/setup.sh): one TrueType file with
// Chinese and Japanese, the font a Japanese client's name is printed from.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/base64.h"
#include "bridge/commands.h"
#include "desktop/font_commands.h"
#include "platform/system_fonts.h"

namespace ombravel::platform {
namespace {

const std::string kDroidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

TEST(SystemFonts, FindsTheFontWithJapaneseAndChinese) {
  for (const char* text : {"株式会社テスト", "北京"}) {
    const auto found = findSystemFont(text);
    ASSERT_TRUE(found) << text;
    EXPECT_EQ(found->path, kDroidFallback) << text;
    EXPECT_EQ(found->index, 0);
  }
}

TEST(SystemFonts, TakesTheFontWithTheMostOfTheCharacters) {
  // Some fonts have the Latin letter; only the fallback has all three.
  const auto found = findSystemFont("a株式");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, kDroidFallback);
}

TEST(SystemFonts, FindsNothingForCharactersNoFontHas) {
  EXPECT_FALSE(findSystemFont(""));
  EXPECT_FALSE(findSystemFont("\xF3\xB0\x80\x80"));  // U+F0000, private use
  EXPECT_FALSE(findSystemFont("\xED\xA0\x80"));      // a lone surrogate, not a character
}

TEST(SystemFonts, AnswersWithPathFaceAndTheBytesOfFilesNotYetKnown) {
  CommandRouter router;
  registerSystemFontCommands(router);
  const auto first = router.dispatch("main", R"({"command":"system_font_for","args":{"text":"株","known":[]}})");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first.value()["path"], kDroidFallback);
  EXPECT_EQ(first.value()["index"], 0);
  const auto bytes = fromBase64(first.value()["bytes"].get<std::string>());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), std::filesystem::file_size(kDroidFallback));
  EXPECT_EQ((*bytes)[0], 0);  // a TrueType file starts 00 01 00 00
  EXPECT_EQ((*bytes)[1], 1);

  const auto again = router.dispatch("main", R"({"command":"system_font_for","args":{"text":"式","known":[")" + kDroidFallback + R"("]}})");
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value(), Json({{"path", kDroidFallback}, {"index", 0}, {"bytes", nullptr}}));

  const auto none = router.dispatch("main", R"({"command":"system_font_for","args":{"text":"\udb80\udc00","known":[]}})");
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_TRUE(none.value().is_null());
}

}  // namespace
}  // namespace ombravel::platform
