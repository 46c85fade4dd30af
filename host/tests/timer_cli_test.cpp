/*
 * Checks the command-line timer in the stages it runs through: words become a TimerCommand, the
 * command becomes the text of an HTTP request, and the reply becomes an Outcome of exit status,
 * output and error text. The stages are plain functions, so they are fed literal values here and
 * no API server is needed. Toggle takes a shorter way, calling a function that is handed in and
 * turning the Status it returns into an Outcome.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "api/timer_cli.h"

namespace ombravel::api {
namespace {

// readTimerCommand returns a variant: a TimerCommand when the words are accepted, a string with
// the usage text when they are not. The first loop covers the accepted side, the second the
// refused one.
TEST(TimerCommandWords, ReadTheSubcommandAndItsOptions) {
  using Action = TimerCommand::Action;
  const struct {
    std::vector<std::string> words;
    Action action;
    // Client and project are empty strings when not given. The options may come in either order:
    // one row names the project first.
    const char* client;
    const char* project;
    // Leaving out --notes and giving it an empty text are kept apart: the first reads as nullopt,
    // the second as "".
    std::optional<std::string> notes;
    bool json;
  } cases[] = {
      {{}, Action::Show, "", "", std::nullopt, false},
      {{"--json"}, Action::Show, "", "", std::nullopt, true},
      {{"stop"}, Action::Stop, "", "", std::nullopt, false},
      {{"start", "--project", "Site", "--client", "Acme Co", "--json"}, Action::Start, "Acme Co", "Site", std::nullopt, true},
      {{"start", "--client", "A", "--project", "B", "--notes", ""}, Action::Start, "A", "B", "", false},
      {{"toggle"}, Action::Toggle, "", "", std::nullopt, false},
  };
  for (const auto& [words, action, client, project, notes, json] : cases) {
    const auto read = readTimerCommand(words);
    // Stops here on a refusal, because std::get on the wrong alternative throws.
    ASSERT_TRUE(std::holds_alternative<TimerCommand>(read)) << testing::PrintToString(words);
    const auto& command = std::get<TimerCommand>(read);
    EXPECT_EQ(command.action, action);
    EXPECT_EQ(command.client, client);
    EXPECT_EQ(command.project, project);
    EXPECT_EQ(command.notes, notes);
    EXPECT_EQ(command.json, json);
  }
  // Refused are a start without both client and project, an option without its value, options on
  // stop or without a subcommand, an unknown word and a word left over. Toggle takes no options,
  // not even --json, whether that stands before or after it.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"start"}, {"start", "--client", "A"}, {"start", "--client"}, {"stop", "--client", "A"}, {"--client", "A"},
           {"pause"}, {"start", "--client", "A", "--project", "B", "extra"}, {"toggle", "--json"},
           {"toggle", "--client", "A"}, {"--json", "toggle"}}) {
    const auto read = readTimerCommand(words);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << testing::PrintToString(words);
    EXPECT_TRUE(std::get<std::string>(read).starts_with("Usage: ombravel timer"));
  }
}

// A successful Status gives a line on the output. A failed one gives its own message plus a line
// end on the error side, and a different exit status, so that a script can tell the two apart.
TEST(TimerCommandToggle, SaysWhetherTheRunningProgramWasAsked) {
  const Outcome asked = toggleOutcome(success());
  EXPECT_EQ(asked.status, kDone);
  EXPECT_EQ(asked.out, "Asked Ombravel to start or stop the timer.\n");
  EXPECT_EQ(asked.error, "");
  const Outcome none = toggleOutcome(Status::failure("Ombravel isn't running."));
  EXPECT_EQ(none.status, kNotRunning);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.error, "Ombravel isn't running.\n");
}

TEST(TimerCommandToggle, NeedsNeitherTheApiNorItsSettings) {
  // Nothing in this data folder says the API is on: toggle asks the running program all the same.
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the text that getenv pointed to.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/nonexistent/ombravel-test", 1);
  // Counts the calls of the function handed in, to show that the program is asked exactly once.
  int asked = 0;
  const int status = runTimerCommand({"toggle"}, [&asked] {
    ++asked;
    return success();
  });
  // After the change, old serves only to tell whether the variable was set. If it was not, it is
  // removed again rather than left empty.
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(status, kDone);
  EXPECT_EQ(asked, 1);
}

TEST(TimerCommandRequest, CarriesTheTokenAndTheStartBody) {
  TimerCommand start{TimerCommand::Action::Start, "Acme \"Co\"", "Site", "n", false};
  // The length of 53 counts the body after escaping: each of the two quotes in the client's name
  // costs one more byte for its backslash. Port and token come from the second argument.
  EXPECT_EQ(timerRequest(start, {true, 50000, "tok"}),
            "POST /v1/timer/start HTTP/1.1\r\nHost: 127.0.0.1:50000\r\nAuthorization: Bearer tok\r\n"
            "Content-Type: application/json\r\nContent-Length: 53\r\nConnection: close\r\n\r\n"
            R"({"client":"Acme \"Co\"","project":"Site","notes":"n"})");
  // A command with nothing filled in asks for the timer with a GET.
  EXPECT_TRUE(timerRequest({}, {true, 1, "t"}).starts_with("GET /v1/timer HTTP/1.1\r\n"));
}

// The answer gives the start in UTC but the line shows local time, so the zone is fixed to make
// "10:05" come out on every computer. tzset makes the C library take up the change.
TEST(TimerCommandAnswer, IsOneLineForPeopleOrTheBodyForScripts) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const double now = 1741082700000.0 + 83 * 60000.0;  // 2025-03-04 10:05 UTC + 1:23
  const std::string running =
      R"({"running":true,"client":"Acme Co","project":"Site","notes":"","start":"2025-03-04T10:05:00Z"})";
  const struct {
    bool json;
    HttpAnswer answer;
    Outcome expected;
  } cases[] = {
      {false, {200, running}, {kDone, "Tracking Site for Acme Co since 10:05 (1:23 so far).\n", ""}},
      {true, {200, running}, {kDone, running + "\n", ""}},
      {false, {200, R"({"running":false})"}, {kDone, "No timer is running.\n", ""}},
      {false, {404, R"({"error":"unknown_project","message":"Ombravel has no open project \"X\" for the client \"Y\". Add it in Ombravel first."})"},
       {kRefusedByOmbravel, "", "Ombravel has no open project \"X\" for the client \"Y\". Add it in Ombravel first.\n"}},
      {true, {409, R"({"error":"needs_answer","message":"m"})"}, {kRefusedByOmbravel, R"({"error":"needs_answer","message":"m"})" "\n", ""}},
      {false, {401, R"({"error":"unauthorized","message":"m"})"},
       {kTokenRefused, "", "Ombravel refused the token in api.json. Regenerate it in Ombravel's Settings, then try again.\n"}},
      {false, {500, "not json"}, {kRefusedByOmbravel, "", "Ombravel answered with status 500.\n"}},
  };
  // With json set, the body goes to the output with a line end, even for a refusal such as 409.
  // Without it, a refusal prints the body's message as an error. The 401 row replaces the message
  // "m" by advice on the token, and a body that is not JSON falls back to naming the status.
  for (const auto& [json, answer, expected] : cases) {
    TimerCommand command;
    command.json = json;
    const Outcome outcome = outcomeOf(command, answer, now);
    EXPECT_EQ(outcome.status, expected.status) << answer.body;
    EXPECT_EQ(outcome.out, expected.out);
    EXPECT_EQ(outcome.error, expected.error);
  }
  // Without a start there is no time to show, and an empty project name becomes "a project".
  EXPECT_EQ(describeTimer(R"({"running":true,"client":"","project":"","notes":""})", now), "Tracking a project.");
}

TEST(TimerCommandAnswer, ReadsOnlyCompleteHttpResponses) {
  const auto answer = readHttpAnswer("HTTP/1.1 409 Conflict\r\nContent-Length: 2\r\n\r\n{}");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 409);
  EXPECT_EQ(answer->body, "{}");
  // In turn: nothing at all, a head without the blank line that ends it, a first line of another
  // protocol, and a status that is not a number.
  for (const char* other : {"", "HTTP/1.1 200 OK\r\n", "SSH-2.0-OpenSSH\r\n\r\n", "HTTP/1.1 abc\r\n\r\n"}) {
    EXPECT_FALSE(readHttpAnswer(other)) << other;
  }
}

}  // namespace
}  // namespace ombravel::api
