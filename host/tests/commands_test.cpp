/*
 * Drives CommandRouter with JSON requests and checks what comes back: the handler's value, or a
 * failure with its text and code. Most argument tests go through Recorder, whose commands decode
 * their arguments and then note that they ran, so a test can tell a refused request from one that
 * reached the command's work. Other tests register small handlers that throw, fail or answer
 * through a Reply. The last ones cover the JSON text of failures, the ban on registering a name
 * twice and the replacement of invalid UTF-8.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/base64.h"
#include "bridge/commands.h"

namespace ombravel {
namespace {

/** A router with commands that decode their arguments and record that they ran. */
struct Recorder {
  // The handlers capture this, so a Recorder must stay where it was built; a copy's router would
  // still write to the first one's list.
  CommandRouter router;
  // Command names in the order they ran. whoami leaves no entry.
  std::vector<std::string> ran;

  Recorder() {
    router.add("set_store", [this](const Call& call) -> Result<Json> {
      // The text is decoded just for its check and then dropped.
      call.args.text("json");
      const auto rev = call.args.unsigned64("baseRev");
      // Noted after all arguments are decoded. Nothing here tests for a decoding failure, so a bad
      // argument has to leave the handler before this line; noting the name earlier would break
      // the tests that expect an empty list.
      ran.push_back("set_store");
      // Adding one shows that the number arrived exactly. The greatest 64-bit value would wrap
      // round to 0, which is why the test sends one less.
      return Json(rev + 1);
    });
    router.add("file_invoice", [this](const Call& call) -> Result<Json> {
      call.args.fileName("name");
      const auto bytes = call.args.bytes("bytes");
      call.args.flag("overwrite");
      ran.push_back("file_invoice");
      // The count is of decoded bytes, not of base64 characters.
      return Json(bytes.size());
    });
    router.add("set_nudge", [this](const Call& call) -> Result<Json> {
      const auto nudge = call.args.textOrNull("nudge");
      ran.push_back("set_nudge");
      return nudge ? Json(*nudge) : Json(nullptr);
    });
    router.add("whoami", [](const Call& call) -> Result<Json> { return Json(std::string(call.window)); });
  }
};

TEST(CommandDispatch, DecodedArgumentsReachTheHandler) {
  Recorder recorder;
  const auto rev = recorder.router.dispatch("main", R"({"command":"set_store","args":{"json":"{}","baseRev":18446744073709551614}})");
  ASSERT_TRUE(rev.ok()) << rev.error();
  // Read back as an unsigned 64-bit number, because a double is exact only up to 2^53 and would
  // hide a lost digit.
  EXPECT_EQ(rev.value().get<std::uint64_t>(), 18446744073709551615ULL);

  const auto size = recorder.router.dispatch("main", R"({"command":"file_invoice","args":{"name":"A","bytes":"","overwrite":false}})");
  ASSERT_TRUE(size.ok()) << size.error();
  EXPECT_EQ(size.value(), 0);

  EXPECT_EQ(recorder.router.dispatch("panel", R"({"command":"whoami","args":{}})").value(), "panel");
  // A request may leave out args when the command needs none.
  EXPECT_EQ(recorder.router.dispatch("main", R"({"command":"whoami"})").value(), "main");
  EXPECT_TRUE(recorder.router.dispatch("main", R"({"command":"set_nudge","args":{"nudge":null}})").value().is_null());
}

TEST(CommandDispatch, ALargeTextBesideTheRequestFillsTheArgumentItNames) {
  Recorder recorder;
  // The quotes and backslashes must come back untouched, which shows that the text beside the
  // request is handed over as it is and not parsed as JSON.
  const std::string store = R"({"notes":"a \"quoted\" line"})";
  const auto rev = recorder.router.dispatch("main", R"({"command":"set_nudge","args":{},"beside":"nudge"})", store);
  ASSERT_TRUE(rev.ok()) << rev.error();
  EXPECT_EQ(rev.value(), store);

  // The text and the name that "beside" gives need each other, so either one alone is malformed,
  // as is a name for an argument that args already holds.
  for (const auto& [request, beside] : std::vector<std::pair<const char*, std::optional<std::string>>>{
           {R"({"command":"set_nudge","args":{}})", "text without a name"},
           {R"({"command":"set_nudge","args":{},"beside":"nudge"})", std::nullopt},
           {R"({"command":"set_nudge","args":{},"beside":7})", "a name that is not text"},
           {R"({"command":"set_nudge","args":{"nudge":"a"},"beside":"nudge"})", "an argument given twice"},
       }) {
    const auto result = recorder.router.dispatch("main", request, beside);
    ASSERT_FALSE(result.ok()) << request;
    EXPECT_EQ(result.error(), "malformed command request");
    EXPECT_EQ(result.code(), FailureCode::argument);
  }
  // The single entry comes from the good call at the top; none of the four malformed requests
  // reached the handler.
  EXPECT_EQ(recorder.ran, std::vector<std::string>{"set_nudge"});
}

struct BadCall {
  const char* request;
  const char* mentions;  // the argument and the command the failure names
};

// Makes GoogleTest show the request itself for a failing case.
void PrintTo(const BadCall& call, std::ostream* out) { *out << call.request; }

class BadArguments : public testing::TestWithParam<BadCall> {};

TEST_P(BadArguments, FailBeforeTheCommandRuns) {
  Recorder recorder;
  const auto result = recorder.router.dispatch("main", GetParam().request);
  ASSERT_FALSE(result.ok());
  // A search and not a full comparison, so the wording around the argument and command names is
  // free to change.
  EXPECT_NE(result.error().find(GetParam().mentions), std::string::npos) << result.error();
  EXPECT_EQ(result.code(), FailureCode::argument);
  EXPECT_TRUE(recorder.ran.empty());
}

// The first baseRev is 2^64, one more than an unsigned 64-bit number can hold. The base64 cases
// are a text whose length is not a multiple of four, padding in the middle and a character outside
// the alphabet. Two cases name no argument: a NUL in the file name has a sentence of its own, and
// args given as an array can only be blamed on the command.
INSTANTIATE_TEST_SUITE_P(
    Decoding, BadArguments,
    testing::Values(
        BadCall{R"({"command":"set_store","args":{"json":"{}","baseRev":18446744073709551616}})", "`baseRev` for command `set_store`"},
        BadCall{R"({"command":"set_store","args":{"json":"{}","baseRev":-1}})", "`baseRev` for command `set_store`"},
        BadCall{R"({"command":"set_store","args":{"json":"{}","baseRev":1.5}})", "`baseRev` for command `set_store`"},
        BadCall{R"({"command":"set_store","args":{"json":"{}"}})", "missing argument `baseRev` for command `set_store`"},
        BadCall{R"({"command":"set_store","args":{"json":7,"baseRev":0}})", "`json` for command `set_store`"},
        BadCall{R"({"command":"file_invoice","args":{"name":"A","bytes":"","overwrite":"true"}})", "`overwrite` for command `file_invoice`"},
        BadCall{R"({"command":"file_invoice","args":{"name":"A","bytes":[1,2],"overwrite":true}})", "`bytes` for command `file_invoice`"},
        BadCall{R"({"command":"file_invoice","args":{"name":"A","bytes":"AAE","overwrite":true}})", "`bytes` for command `file_invoice`"},
        BadCall{R"({"command":"file_invoice","args":{"name":"A","bytes":"AA=C","overwrite":true}})", "`bytes` for command `file_invoice`"},
        BadCall{R"({"command":"file_invoice","args":{"name":"A","bytes":"AAEC!","overwrite":true}})", "`bytes` for command `file_invoice`"},
        BadCall{R"({"command":"file_invoice","args":{"name":7,"bytes":"","overwrite":true}})", "`name` for command `file_invoice`"},
        BadCall{R"({"command":"file_invoice","args":{"name":"A\u0000.pdf","bytes":"","overwrite":true}})",
                "The file name contains a character that isn't allowed."},
        BadCall{R"({"command":"set_nudge","args":{"nudge":5}})", "`nudge` for command `set_nudge`"},
        BadCall{R"({"command":"set_store","args":[1,2]})", "`set_store`"}));

TEST(CommandDispatch, UnknownOrMalformedRequestsChangeNothing) {
  Recorder recorder;
  // The last request is not a raw string because it needs the byte 0xFF itself, which makes the
  // JSON invalid UTF-8.
  for (const char* request : {R"({"command":"drop_everything","args":{}})", "not json", "[]", R"({"args":{}})",
                              R"({"command":7})", "{\"command\":\"set_store\",\"args\":{\"json\":\"\xff\"}}"}) {
    const auto result = recorder.router.dispatch("main", request);
    EXPECT_FALSE(result.ok()) << request;
    EXPECT_FALSE(result.error().empty());
    EXPECT_EQ(result.code(), FailureCode::argument) << request;
  }
  EXPECT_TRUE(recorder.ran.empty());
}

TEST(CommandDispatch, ByteStringsCrossAsBase64) {
  Recorder recorder;
  const auto small = recorder.router.dispatch("main", R"({"command":"file_invoice","args":{"name":"A","overwrite":true,"bytes":"JVBERg=="}})");
  ASSERT_TRUE(small.ok()) << small.error();
  EXPECT_EQ(small.value(), 4);  // "%PDF"
  // A multiple of three, so the encoding is exactly 4,000,000 characters without padding.
  constexpr std::size_t kCount = 3 * 1'000'000;
  // Base64 contains nothing that JSON must escape, so the text can be put between the quotes
  // directly.
  const std::string huge = R"({"command":"file_invoice","args":{"name":"A","overwrite":true,"bytes":")" +
                           toBase64(Bytes(kCount, 0xFF)) + R"("}})";
  const auto result = recorder.router.dispatch("main", huge);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), kCount);
}

TEST(CommandDispatch, WhateverACommandThrowsBecomesItsFailureAndTheRouterKeepsServing) {
  CommandRouter router;
  router.add("throws_standard", [](const Call&) -> Result<Json> { throw std::out_of_range("index 7 beyond 3"); });
  // Not derived from std::exception, so there is no message to pass on and the failure carries a
  // fixed phrase.
  router.add("throws_other", [](const Call&) -> Result<Json> { throw 42; });
  router.add("ping", [](const Call&) -> Result<Json> { return Json("pong"); });
  int answers = 0;
  // Answers first and throws afterwards. The exception must not produce a second reply, since the
  // caller has already had its answer.
  router.addDeferred("answers_then_throws", [&answers](const Call&, Reply reply) {
    reply(Json("first"));
    throw std::runtime_error("after the answer");
  });

  const struct {
    const char* command;
    const char* failure;
  } cases[] = {
      {"throws_standard", "Internal error in throws_standard: index 7 beyond 3"},
      {"throws_other", "Internal error in throws_other: an unknown exception"},
  };
  for (const auto& [command, failure] : cases) {
    const auto result = router.dispatch("main", std::string(R"({"command":")") + command + R"("})");
    ASSERT_FALSE(result.ok()) << command;
    EXPECT_EQ(result.error(), failure);
    EXPECT_EQ(result.code(), FailureCode::internal);
    // Asked after each failure, to show that an exception leaves the router usable.
    EXPECT_EQ(router.dispatch("main", R"({"command":"ping"})").value(), "pong");
  }

  std::vector<Result<Json>> replies;
  router.dispatch("main", R"({"command":"answers_then_throws"})", [&](Result<Json> result) {
    ++answers;
    replies.push_back(std::move(result));
  });
  // Stops the test here if no answer came, because front() on an empty vector is undefined.
  ASSERT_EQ(answers, 1);
  EXPECT_EQ(replies.front().value(), "first");
}

#ifdef NDEBUG
// With NDEBUG, reading the value of a failed result throws, and the router reports it like any
// other exception. The debug build stops the program instead, so the test in the other branch
// replaces this one.
TEST(CommandDispatch, AFailedResultReadAsAValueIsAnInternalError) {
  CommandRouter router;
  router.add("reads_failed_result", [](const Call&) -> Result<Json> {
    return Json(Result<int>::failure("gone").value());
  });
  const auto result = router.dispatch("main", R"({"command":"reads_failed_result"})");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Internal error in reads_failed_result: value of a failed result: gone");
}
#else
TEST(ResultDeathTest, AFailedResultReadAsAValueStopsADebugBuild) {
  // EXPECT_DEATH runs the statement in a child process and matches its error output against a
  // regular expression, hence the escaped parentheses.
  EXPECT_DEATH((void)Result<int>::failure("gone").value(), "Result::value\\(\\) called on a failure: gone");
}
#endif

TEST(CommandDispatch, AFailureKeepsItsCodeThroughTheCommand) {
  CommandRouter router;
  router.add("refuses", [](const Call&) -> Result<Json> {
    // Carries the failure from one result type to another; text and code must both survive, or the
    // caller would see the default code.
    return Result<Json>::failureOf(Result<std::uint64_t>::failure("stale", FailureCode::stale));
  });
  // Without a code given, a failure counts as FailureCode::failed.
  router.add("fails", [](const Call&) -> Result<Json> { return Result<Json>::failure("The disk is full."); });
  const auto refused = router.dispatch("main", R"({"command":"refuses"})");
  EXPECT_EQ(refused.error(), "stale");
  EXPECT_EQ(refused.code(), FailureCode::stale);
  EXPECT_EQ(router.dispatch("main", R"({"command":"fails"})").code(), FailureCode::failed);
}

TEST(FailureText, IsTheCodeAndTheSentenceAsJson) {
  // The texts are compared exactly, so code must come before message with no spaces between. The
  // last case turns the stray byte 0xFF into the three bytes of U+FFFD.
  const struct {
    FailureCode code;
    const char* message;
    const char* text;
  } cases[] = {
      {FailureCode::failed, "The disk is full.", R"({"code":"failed","message":"The disk is full."})"},
      {FailureCode::stale, "stale", R"({"code":"stale","message":"stale"})"},
      {FailureCode::argument, "missing argument `json`", R"({"code":"argument","message":"missing argument `json`"})"},
      {FailureCode::internal, "Internal error in quit: \"x\"", R"({"code":"internal","message":"Internal error in quit: \"x\""})"},
      {FailureCode::failed, "caf\xff", "{\"code\":\"failed\",\"message\":\"caf\xEF\xBF\xBD\"}"},
  };
  for (const auto& [code, message, text] : cases) EXPECT_EQ(failureText(code, message), text) << message;
}

TEST(CommandRouterDeathTest, ANameRegisteredTwiceStopsTheProgram) {
  CommandRouter router;
  router.add("ping", [](const Call&) -> Result<Json> { return Json(nullptr); });
  // add and addDeferred share one set of names, so mixing the two does not get round the check.
  EXPECT_DEATH(router.addDeferred("ping", [](const Call&, const Reply&) {}), "the command ping is registered twice");
}

TEST(JsonText, InvalidUtf8IsReplacedNotThrown) {
  // One invalid byte becomes three, so the text can be longer than what went in.
  EXPECT_EQ(jsonText(Json("a\xff")), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace ombravel
