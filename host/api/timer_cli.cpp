/*
 * Runs one timer command from its words to an exit status. The words become a TimerCommand; toggle
 * goes straight to the callback, while the others load the API settings, connect to the loopback
 * port, confirm that the listener belongs to this user, and only then send the request with its
 * token. The response is read to its end, split into status and body, and turned into an Outcome.
 * Parsing, request building and wording are separate from the input and output in runTimerCommand,
 * and the current time is passed in where it is needed.
 */
#include "api/timer_cli.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/data_folder.h"
#include "platform/tcp.h"

namespace ombravel::api {

namespace {

using nlohmann::json;

constexpr std::string_view kUsageText =
    "Usage: ombravel timer [--json]\n"
    "       ombravel timer start --client NAME --project NAME [--notes TEXT] [--json]\n"
    "       ombravel timer stop [--json]\n"
    "       ombravel timer toggle\n";

constexpr auto kConnectTime = std::chrono::seconds(2);
constexpr auto kAnswerTime = std::chrono::seconds(12);  // the window may take up to 5 s

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

/** "2025-03-04T09:05:00Z" as seconds since the epoch. */
std::optional<std::time_t> utcSeconds(const std::string& text) {
  std::tm parts{};
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                  &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6) {
    return std::nullopt;
  }
  // A tm counts years from 1900 and months from 0, so March 2025 becomes 125 and 2.
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  // timegm takes the fields as UTC; mktime would shift them by the local time zone.
  return timegm(&parts);
}

std::string localClock(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}

std::string hoursAndMinutes(long long seconds) {
  // A start later than this computer's clock would give a negative span, which is shown as 0:00.
  if (seconds < 0) seconds = 0;
  char text[32];
  // Seconds are cut off, not rounded: 3959 gives "1:05". Hours run on past a day, so 90000 gives
  // "25:00".
  std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 3600, seconds / 60 % 60);
  return text;
}

Outcome failure(int status, std::string sentence) { return {status, "", sentence + "\n"}; }

}  // namespace

std::variant<TimerCommand, std::string> readTimerCommand(const std::vector<std::string>& words) {
  TimerCommand command;
  std::size_t at = 0;
  // Toggle stands alone: any further word, even --json, gives the usage text.
  if (!words.empty() && words[0] == "toggle") {
    if (words.size() > 1) return std::string(kUsageText);
    command.action = TimerCommand::Action::Toggle;
    return command;
  }
  // Without either word the action stays Show and the index stays at 0, so a lone "--json" is read
  // as an option below.
  if (at < words.size() && (words[at] == "start" || words[at] == "stop")) {
    command.action = words[at] == "start" ? TimerCommand::Action::Start : TimerCommand::Action::Stop;
    ++at;
  }
  for (; at < words.size(); ++at) {
    const std::string& word = words[at];
    // An option at the very end has no value and falls through to the usage text. A value is taken
    // as it stands, so "--notes --json" sets the notes to "--json", and a repeated option keeps
    // its last value.
    const bool hasValue = at + 1 < words.size();
    const bool starting = command.action == TimerCommand::Action::Start;
    if (word == "--json") {
      command.json = true;
    } else if (starting && hasValue && word == "--client") {
      command.client = words[++at];
    } else if (starting && hasValue && word == "--project") {
      command.project = words[++at];
    } else if (starting && hasValue && word == "--notes") {
      command.notes = words[++at];
    } else {
      return std::string(kUsageText);
    }
  }
  // This also catches a name given as an empty string, not just a missing option.
  if (command.action == TimerCommand::Action::Start && (command.client.empty() || command.project.empty())) {
    return std::string(kUsageText);
  }
  return command;
}

std::string timerRequest(const TimerCommand& command, const ApiConfig& config) {
  std::string line = "GET /v1/timer";
  std::string body;
  if (command.action == TimerCommand::Action::Stop) line = "POST /v1/timer/stop";
  if (command.action == TimerCommand::Action::Start) {
    line = "POST /v1/timer/start";
    // The ordered type keeps client before project in the output, and dump escapes quotes and line
    // breaks within the names.
    nlohmann::ordered_json start = {{"client", command.client}, {"project", command.project}};
    // Notes are sent only when the option was given; an explicit empty text is sent as an empty
    // string.
    if (command.notes) start["notes"] = *command.notes;
    body = start.dump();
  }
  // The length is in bytes, as HTTP requires, so accented letters count for more than one; it is 0
  // for showing and stopping.
  return line + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(config.port) + "\r\nAuthorization: Bearer " +
         config.token + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

std::optional<HttpAnswer> readHttpAnswer(std::string_view response) {
  const std::size_t headerEnd = response.find("\r\n\r\n");
  int status = 0;
  if (headerEnd == std::string_view::npos || !response.starts_with("HTTP/1.") ||
      std::sscanf(std::string(response.substr(0, 16)).c_str(), "HTTP/1.%*d %3d", &status) != 1) {
    return std::nullopt;
  }
  // Everything after the blank line is the body; the headers are not consulted, which relies on
  // the caller having read until the connection ended.
  return HttpAnswer{status, std::string(response.substr(headerEnd + 4))};
}

std::string describeTimer(std::string_view body, double nowMs) {
  const json state = json::parse(body, nullptr, false);
  // Text that is not JSON parses to a discarded value, which is no object, so it too reads as no
  // running timer.
  if (!state.is_object() || !state.value("running", false)) return "No timer is running.";
  const std::string project = state.value("project", "");
  const std::string client = state.value("client", "");
  std::string line = "Tracking " + (project.empty() ? std::string("a project") : project);
  if (!client.empty()) line += " for " + client;
  // Without a readable start the sentence simply omits the time. With one, a timer begun 3900
  // seconds ago ends in "(1:05 so far)".
  if (const auto start = utcSeconds(state.value("start", ""))) {
    line += " since " + localClock(*start) + " (" +
            hoursAndMinutes(static_cast<long long>(nowMs / 1000) - static_cast<long long>(*start)) + " so far)";
  }
  return line + ".";
}

Outcome outcomeOf(const TimerCommand& command, const HttpAnswer& answer, double nowMs) {
  if (answer.status == 200) {
    return {kDone, (command.json ? answer.body : describeTimer(answer.body, nowMs)) + "\n", ""};
  }
  const json error = json::parse(answer.body, nullptr, false);
  const std::string message = error.is_object() ? error.value("message", "") : "";
  // A 401 gets its own exit status, so scripts can tell a bad token from a refused command.
  const int status = answer.status == 401 ? kTokenRefused : kRefusedByOmbravel;
  // With --json the error body goes to standard output as well, so there the exit status is what
  // marks the failure.
  if (command.json) return {status, answer.body + "\n", ""};
  if (answer.status == 401) {
    return failure(status, "Ombravel refused the token in api.json. Regenerate it in Ombravel's Settings, then try again.");
  }
  return failure(status, message.empty() ? "Ombravel answered with status " + std::to_string(answer.status) + "."
                                         : message);
}

Outcome toggleOutcome(const Status& asked) {
  if (asked.ok()) return {kDone, "Asked Ombravel to start or stop the timer.\n", ""};
  return failure(kNotRunning, asked.error());
}

int runTimerCommand(const std::vector<std::string>& words, const std::function<Status()>& toggleInRunningProgram) {
  const auto parsed = readTimerCommand(words);
  if (const auto* usage = std::get_if<std::string>(&parsed)) {
    std::fputs(usage->c_str(), stderr);
    return kUsage;
  }
  const auto& command = std::get<TimerCommand>(parsed);
  // Prints both texts, one of which may be empty, and passes the status on so that each exit below
  // is a single return.
  const auto print = [](const Outcome& outcome) {
    std::fputs(outcome.out.c_str(), stdout);
    std::fputs(outcome.error.c_str(), stderr);
    return outcome.status;
  };
  if (command.action == TimerCommand::Action::Toggle) return print(toggleOutcome(toggleInRunningProgram()));

  const auto dataDir = platform::resolveDataFolder();
  if (!dataDir.ok()) return print(failure(kNotRunning, "Couldn't find Ombravel's data folder: " + dataDir.error()));
  const ApiConfig config = loadApiConfig(dataDir.value());
  if (!config.enabled) {
    return print(failure(kApiOff, "Ombravel's local API is off. Switch on \"Allow other apps\" in Ombravel's Settings."));
  }
  if (config.port < kLowestPort) {
    return print(failure(kApiOff, "Ombravel's local API is off: the port in api.json isn't between 1024 and 65535. "
                                  "Choose another in Ombravel's Settings."));
  }
  const std::string where = "127.0.0.1:" + std::to_string(config.port);
  // Connecting sends nothing by itself; the token first leaves in sendAll, after the owner of the
  // listener has been checked.
  auto connection = platform::connectToLoopback(config.port, kConnectTime);
  if (!connection.ok()) {
    return print(failure(kNotRunning, "Ombravel isn't running: nothing answers at " + where + "."));
  }
  // Any user may listen on a free port: the token goes only to a program of this user.
  const auto own = platform::listenerIsOwn(config.port);
  // An owner that cannot be determined is treated like a foreign one: the command ends without
  // sending.
  if (!own.ok()) {
    return print(failure(kNotRunning, "Couldn't tell whose program listens at " + where + " (" + own.error() +
                                          "), so the token was not sent."));
  }
  if (!own.value()) {
    return print(failure(kNotRunning, "Another user's program listens at " + where + ", so the token was not sent."));
  }
  if (!connection.value()->sendAll(timerRequest(command, config), kAnswerTime).ok()) {
    return print(failure(kNotRunning, "Ombravel closed the connection at " + where + "."));
  }
  std::string response;
  for (;;) {
    // The time limit applies to each receive, not to the response as a whole.
    const auto bytes = connection.value()->receive(65536, kAnswerTime);
    // A closed connection, an error and a timeout all end the reading; readHttpAnswer then judges
    // whatever has arrived, and an empty response gives none.
    if (!bytes.ok() || bytes.value().empty()) break;
    response += bytes.value();
  }
  const auto answer = readHttpAnswer(response);
  if (!answer) return print(failure(kNotRunning, "Something other than Ombravel answers at " + where + "."));
  return print(outcomeOf(command, *answer, nowMs()));
}

}  // namespace ombravel::api
