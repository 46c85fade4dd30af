/*
 * Checks the JSON syntax check with its error texts, the parse that hands its root to a callback,
 * and the UTF-8 test. jsonSyntaxError returns nullopt for valid text and otherwise a description,
 * while readJson only returns whether it could read the text within a nesting limit. The two may
 * disagree: text nested 5000 deep is valid JSON, yet readJson refuses it under a limit of 64.
 */
#include "lib/json_check.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <string>

namespace ombravel {
namespace {

// A depth of 2 gives [[]].
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonCheck, AcceptsEveryJsonValue) {
  const std::string cases[] = {
      "null",
      "7",
      "[]",
      "{}",
      "\"text\"",
      " true\n",
      "-0.5e-3",
      "{\"a\":1,\"a\":2}",
      "\"\\u0000 \\ud83d\\ude00 \\/\"",
      "\"\xC3\xA9\xF0\x9F\x98\x80\"",
      // Valid JSON that the fast parser cannot hold: still accepted.
      nested(5000),
      "123456789012345678901234567890",
      "\xEF\xBB\xBF{}",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(jsonSyntaxError(text), std::nullopt);
  }
}

TEST(JsonCheck, DescribesTheFirstErrorWithLineAndColumn) {
  const struct {
    std::string text;
    std::string description;
  } cases[] = {
      {"",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; "
       "expected '[', '{', or a literal"},
      {"{\n  \"a\": tru }",
       "parse error at line 2, column 11: syntax error while parsing value - invalid literal; "
       "last read: '\"a\": tru '"},
      {"7 8",
       "parse error at line 1, column 3: syntax error while parsing value - unexpected number literal; "
       "expected end of input"},
      {"[] x",
       "parse error at line 1, column 4: syntax error while parsing value - invalid literal; last read: "
       "'[] x'; expected end of input"},
      {std::string("[]\0{}", 5), "parse error at line 1, column 3: unexpected NUL character; expected end of input"},
      {"[\n1e400]", "parse error at line 2, column 5: number overflow parsing '1e400'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(jsonSyntaxError(c.text), c.description);
  }
}

// The long runs of brackets must come back as an ordinary error; a check that called itself for
// each bracket could run out of stack. The last case leaves just one of 3001 brackets open.
TEST(JsonCheck, RefusesWhatJsonForbids) {
  const std::string cases[] = {
      "   ",
      "[1,]",
      "01",
      "\"\\ud800\"",
      "\"a\x01\"",
      "\"\xFF\"",
      "\xC0\x80",
      "'text'",
      "{\"a\"}",
      "NaN",
      std::string(100000, '['),
      std::string(100000, '{'),
      nested(100000) + "]",
      std::string(3001, '[') + std::string(3000, ']'),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    const auto error = jsonSyntaxError(text);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->starts_with("parse error at line ")) << *error;
  }
}

// Descriptions reach the interface as JSON text: they must be valid UTF-8 and short,
// whatever the bad input quoted.
TEST(JsonCheck, DescriptionsAreShortValidUtf8) {
  // These inputs hold broken bytes or very long strings, so a description that quoted them as they
  // are would be invalid or huge.
  const std::string cases[] = {
      "[\"\xFF\xFE",
      "\"" + std::string(2'000'000, 'x'),
      "\"" + std::string(200'000, '\xE9'),
      "[\"" + std::string(500, '\xC3') + "\"]",
  };
  for (const auto& text : cases) {
    const auto error = jsonSyntaxError(text);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(isValidUtf8(*error)) << *error;
    // Counts bytes, not characters.
    EXPECT_LT(error->size(), 400u);
  }
}

TEST(JsonCheck, OneParseReadsTheValueUpToTheNestingLimit) {
  std::size_t seen = 0;
  // Keeps the size and not the element, since a simdjson element points into its parser's
  // document.
  const auto count = [&](const simdjson::dom::element& root) { seen = root.get_array().size(); };
  EXPECT_TRUE(readJson("[1,[2],3]", 64, count));
  EXPECT_EQ(seen, 3u);
  // The limit itself is allowed: 64 levels pass and 65 fail.
  EXPECT_TRUE(readJson(nested(64), 64, [](const auto&) {}));
  EXPECT_FALSE(readJson(nested(65), 64, [](const auto&) {}));
  EXPECT_FALSE(readJson("[1,", 64, [](const auto&) {}));
  EXPECT_TRUE(readJson(nested(2), 2, [](const auto&) {}));
  EXPECT_FALSE(readJson(nested(3), 2, [](const auto&) {}));
}

TEST(JsonCheck, PaddedTextIsReadUpToItsEndOnly) {
  const std::string padded = paddedForParsing(R"({"a":[1,2]})");
  EXPECT_EQ(padded, R"({"a":[1,2]})");
  // simdjson may read some bytes past the end of the text, so the room must be there, though it
  // does not count towards the size.
  EXPECT_GE(padded.capacity(), padded.size() + kParserPadding);
  std::size_t seen = 0;
  EXPECT_TRUE(readJson(padded, 64, [&](const simdjson::dom::element& root) { seen = root["a"].get_array().size(); }));
  EXPECT_EQ(seen, 2u);

  // The spare room holds what an earlier, longer text left there; the parse ends where the text does.
  std::string shortened = R"([1,2])" + std::string(100, ']');
  // Shrinking a string keeps its memory, so closing brackets still lie behind the five characters
  // of [1,2] and would make it invalid if they were read.
  shortened.resize(5);
  EXPECT_TRUE(readJson(shortened, 64, [&](const simdjson::dom::element& root) { seen = root.get_array().size(); }));
  EXPECT_EQ(seen, 2u);
  std::string cut = R"([1,2])" + std::string(100, ' ');
  cut.resize(3);
  EXPECT_FALSE(readJson(cut, 64, [](const auto&) {})) << "[1, is not a whole value";
}

// The accepted text mixes characters of one to four bytes.
TEST(JsonCheck, RecognisesUtf8) {
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("plain \xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(isValidUtf8("\xFF"));
  EXPECT_FALSE(isValidUtf8("\xC3"));          // cut short
  EXPECT_FALSE(isValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // surrogate
}

}  // namespace
}  // namespace ombravel
