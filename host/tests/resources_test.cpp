/*
 * Asks a small table of embedded files for paths and checks status, content type and bytes. Query
 * and fragment are ignored; a path found in the table gives that file. Otherwise a last segment
 * without a dot is treated as a page and gets the entry document, while one with an extension gets
 * a 404. A second test checks the content type by extension alone.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <string>

#include "bridge/resources.h"

namespace ombravel {
namespace {

const std::uint8_t kEntry[] = {'<', 'h', '>'};
const std::uint8_t kScript[] = {'1', ';'};
const std::uint8_t kFont[] = {0, 1, 0, 0};

// The entries refer to the arrays above, which are static and so outlive any answer that points
// into them.
const std::array<ResourceFile, 3> kFiles{{
    {"/index.html", kEntry},
    {"/_app/index-abc.js", kScript},
    {"/fonts/inter-400.ttf", kFont},
}};

// One expected answer; null bytes stand for an empty body.
struct Case {
  const char* path;
  int status;
  const char* contentType;
  const std::uint8_t* bytes;
};

// GoogleTest finds this by name and argument type, so a failure shows the path and not the raw
// memory of the struct.
void PrintTo(const Case& request, std::ostream* out) { *out << request.path; }

class ResourceAnswers : public testing::TestWithParam<Case> {};

TEST_P(ResourceAnswers, AnswerByPath) {
  const auto& expected = GetParam();
  const auto answer = answerResource(kFiles, expected.path);
  EXPECT_EQ(answer.status, expected.status);
  EXPECT_EQ(answer.contentType, expected.contentType);
  if (expected.bytes) {
    // Compares addresses, not contents: the answer must point at the embedded data without copying
    // it.
    EXPECT_EQ(answer.bytes.data(), expected.bytes);
  } else {
    EXPECT_TRUE(answer.bytes.empty());
  }
}

// "/some.folder/page" shows that a dot in a folder name does not make a path a file;
// "/missing.png" must not fall back to the page.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResourceAnswers,
    testing::Values(Case{"/", 200, "text/html; charset=utf-8", kEntry},
                    Case{"/panel", 200, "text/html; charset=utf-8", kEntry},
                    Case{"/panel?demo#top", 200, "text/html; charset=utf-8", kEntry},
                    Case{"/some.folder/page", 200, "text/html; charset=utf-8", kEntry},
                    Case{"/_app/index-abc.js", 200, "text/javascript; charset=utf-8", kScript},
                    Case{"/_app/index-abc.js?v=2", 200, "text/javascript; charset=utf-8", kScript},
                    Case{"/fonts/inter-400.ttf", 200, "font/ttf", kFont},
                    Case{"/_app/missing.js", 404, "text/plain; charset=utf-8", nullptr},
                    Case{"/missing.png", 404, "text/plain; charset=utf-8", nullptr}));

TEST(ContentTypes, ByExtension) {
  EXPECT_EQ(contentTypeFor("/_app/worker.mjs"), "text/javascript; charset=utf-8");
  EXPECT_EQ(contentTypeFor("/_app/style.css"), "text/css; charset=utf-8");
  EXPECT_EQ(contentTypeFor("/icon.png"), "image/png");
  EXPECT_EQ(contentTypeFor("/logo.svg"), "image/svg+xml");
  EXPECT_EQ(contentTypeFor("/data.json"), "application/json");
  // Without an extension the type is the generic one for bytes.
  EXPECT_EQ(contentTypeFor("/README"), "application/octet-stream");
}

}  // namespace
}  // namespace ombravel
