#pragma once
// "ombravel timer …": the running program's timer from a terminal, through the local API.
// Needs no display: it reads the port and token from "api.json" and makes one request.
//
//   ombravel timer [--json]                                      what is running
//   ombravel timer start --client NAME --project NAME [--notes TEXT] [--json]
//   ombravel timer stop [--json]
//   ombravel timer toggle                                        what the timer shortcut does
//
// "toggle" needs neither the API nor api.json: it asks the running program through its
// hand-over socket, so a desktop's keyboard settings can run it in place of a global shortcut.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/api_config.h"
#include "lib/result.h"

namespace ombravel::api {

/** Exit statuses, for scripts. */
enum ExitStatus : int {
  kDone = 0,
  kRefusedByOmbravel = 1,  // the API answered with an error (unknown project, away time to answer…)
  kNotRunning = 2,
  kApiOff = 3,
  kTokenRefused = 4,
  kUsage = 64,
};

struct TimerCommand {
  enum class Action { Show, Start, Stop, Toggle } action = Action::Show;
  std::string client;
  std::string project;
  std::optional<std::string> notes;
  bool json = false;
};

/** The command from the words after "timer", or the usage text when they make no sense. */
std::variant<TimerCommand, std::string> readTimerCommand(const std::vector<std::string>& words);

/** The HTTP request the command sends. */
std::string timerRequest(const TimerCommand& command, const ApiConfig& config);

struct HttpAnswer {
  int status;
  std::string body;
};
/** The status and body of a complete HTTP response, or none when it is not one. */
std::optional<HttpAnswer> readHttpAnswer(std::string_view response);

/** One line for people about the timer state in a successful body; `nowMs` for the time so far. */
std::string describeTimer(std::string_view body, double nowMs);

struct Outcome {
  int status;
  std::string out;    // for standard output, with its line end
  std::string error;  // for standard error, with its line end
};
/** What to print and the exit status, given the answer to the request. */
Outcome outcomeOf(const TimerCommand& command, const HttpAnswer& answer, double nowMs);

/** What "toggle" prints, given what asking the running program gave. */
Outcome toggleOutcome(const Status& asked);

/**
 * Runs "ombravel timer …" with the words after "timer"; prints and returns the exit status.
 * `toggleInRunningProgram` asks the running program to start or stop its timer.
 */
int runTimerCommand(const std::vector<std::string>& words, const std::function<Status()>& toggleInRunningProgram);

}  // namespace ombravel::api
