#pragma once
// Named commands from the interface: one JSON object of arguments in, one JSON value or
// one failure out (its code and display text, see failureText in base/json.h). Arguments are decoded
// before a command does anything, and a decoding failure names the argument and the command.
//
// Threads: commands are added during start-up, before the first dispatch; from then on
// dispatch is safe from any thread and runs the command on the calling thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "base/bytes.h"
#include "base/json.h"
#include "base/result.h"
#include "base/thread_safety.h"

namespace ombravel {

/** Thrown while decoding arguments; dispatch turns it into a failure with code `argument`. */
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/** Typed access to one command's arguments. */
class Args {
 public:
  Args(const Json& object, std::string_view command) : object_(object), command_(command) {}

  const std::string& text(std::string_view key) const;
  /** Text that names a file, refused when it holds a NUL: the system would end the name there. */
  const std::string& fileName(std::string_view key) const;
  std::optional<std::string> textOrNull(std::string_view key) const;
  bool flag(std::string_view key) const;
  std::uint64_t unsigned64(std::string_view key) const;
  std::uint16_t unsigned16(std::string_view key) const;
  double number(std::string_view key) const;
  Bytes bytes(std::string_view key) const;
  const Json& array(std::string_view key) const;

  /** Fails the call: the argument is not what the command expects. */
  [[noreturn]] void wrongType(std::string_view key, std::string_view expected) const;

  const std::string& command() const { return command_; }

 private:
  const Json& require(std::string_view key) const;

  const Json& object_;
  std::string command_;
};

/** Who called: the label of the calling window ("main" or "panel"). */
struct Call {
  std::string_view window;
  Args args;
};

using Handler = std::function<Result<Json>(const Call&)>;
/** Receives a command's answer; called exactly once. */
using Reply = std::function<void(Result<Json>)>;
/** A command that answers later (a dialog waits for the user); it decodes its arguments at once. */
using DeferredHandler = std::function<void(const Call&, Reply)>;
/** Work that runs after the arguments were decoded, away from the calling thread. */
using Job = std::function<Result<Json>()>;

/** Runs jobs one at a time, in order, on its own thread; the thread ends when the worker is destroyed. */
class CommandWorker {
 public:
  CommandWorker();
  ~CommandWorker();
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  /** Queues the work; safe from any thread. Work still queued at destruction runs first. */
  void post(std::function<void()> work) EXCLUDES(mutex_);

 private:
  /** Waits for the next work; none once stopping with nothing left. */
  std::function<void()> next() EXCLUDES(mutex_);

  Mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::function<void()>> queue_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

class CommandRouter {
 public:
  /** A name given twice ends the program: it is a mistake in the start-up code. */
  void add(std::string name, Handler handler);
  void addDeferred(std::string name, DeferredHandler handler);
  /**
   * A slow command (one that may wait for sockets or threads): `prepare` decodes the
   * arguments on the calling thread and returns the job, which runs on the worker and
   * answers from there. The worker must outlive every dispatch.
   */
  void addOnWorker(std::string name, CommandWorker& worker, std::function<Job(const Call&)> prepare);

  /**
   * Runs the request text {"command": name, "args": {...}} from the given window and
   * answers exactly once. Whatever a command throws becomes a failure with code `internal`
   * ("Internal error in <command>: <what>", also printed to standard error).
   *
   * A large text argument may come beside the request instead of inside it, so that neither
   * side escapes and unescapes megabytes: the request's "beside" names the argument it fills.
   */
  void dispatch(std::string_view window, std::string_view request, Reply reply,
                std::optional<std::string> beside = std::nullopt) const;

  /** The same for commands that answer at once. */
  Result<Json> dispatch(std::string_view window, std::string_view request,
                        std::optional<std::string> beside = std::nullopt) const;

  /** Prints each command's name, window and monotonic time in ms to standard error. */
  void enableTrace() { trace_ = true; }

 private:
  static void run(const DeferredHandler& handler, const Call& call, Reply reply);

  std::map<std::string, DeferredHandler, std::less<>> handlers_;
  bool trace_ = false;
};

/** The answer of a command that only succeeds or fails: null, or the failure text. */
Result<Json> done(const Status& status);

}  // namespace ombravel
