/*
 * Turns a request text into one call of a registered handler, and the handler's outcome into one
 * reply. dispatch parses the text, finds the handler, wraps the arguments in Args and passes both
 * to run, which converts exceptions into failures. The router stores a single kind of handler, the
 * deferred one: add wraps a function that returns its result, and addOnWorker wraps one that
 * decodes first and leaves the rest to a CommandWorker. The handler map is read without a lock, so
 * registration has to be finished before the first dispatch.
 */
#include "bridge/commands.h"

#include "base/base64.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdlib>

#include <simdjson.h>

namespace ombravel {

namespace {

std::string backticked(std::string_view name) {
  std::string text(1, '`');
  text.append(name).push_back('`');
  return text;
}

// In bytes. A request of exactly 1048576 bytes already counts as large, because parseRequest
// compares with less-than.
constexpr std::size_t kLargeRequest = 1024 * 1024;

// Copies the tree recursively into values that own their strings, so the result stays valid when
// the parser's buffers are reused or freed. When a key occurs twice, the later member overwrites
// the earlier one.
Json fromDom(simdjson::dom::element value) {
  switch (value.type()) {
    case simdjson::dom::element_type::OBJECT: {
      Json object = Json::object();
      for (auto [key, member] : simdjson::dom::object(value)) object[std::string(key)] = fromDom(member);
      return object;
    }
    case simdjson::dom::element_type::ARRAY: {
      Json array = Json::array();
      for (auto element : simdjson::dom::array(value)) array.push_back(fromDom(element));
      return array;
    }
    case simdjson::dom::element_type::STRING: return Json(std::string(std::string_view(value)));
    // simdjson reports every integer that fits as signed, and UINT64 only above
    // 9223372036854775807. A plain 5 therefore becomes a signed number here, whereas nlohmann's
    // own parser would make it unsigned; the integer getters of Args have to accept both.
    case simdjson::dom::element_type::INT64: return Json(std::int64_t(value));
    case simdjson::dom::element_type::UINT64: return Json(std::uint64_t(value));
    case simdjson::dom::element_type::DOUBLE: return Json(double(value));
    case simdjson::dom::element_type::BOOL: return Json(bool(value));
    case simdjson::dom::element_type::NULL_VALUE: return Json(nullptr);
  }
  return Json(nullptr);
}

/**
 * The request as JSON. A store travels inside it as one long string, which simdjson reads
 * many times faster than nlohmann; the rare text simdjson cannot represent (integers beyond
 * 64 bits, deep nesting) goes through nlohmann, so its arguments still get their own error.
 */
Json parseRequest(std::string_view request) {
  // Small requests reuse one parser per thread; a large one (a whole store) gets its own,
  // so that its store-sized buffers are freed again instead of kept for good.
  static thread_local simdjson::dom::parser reused;
  simdjson::dom::parser once;
  simdjson::dom::parser& parser = request.size() < kLargeRequest ? reused : once;
  simdjson::dom::element root;
  // The true lets simdjson copy the text into a padded buffer: it reads a little past the end of
  // its input, and a string_view promises no spare bytes there.
  if (parser.parse(request.data(), request.size(), true).get(root) == simdjson::SUCCESS) return fromDom(root);
  // Without exceptions, malformed text yields a discarded value. That is not an object, so
  // dispatch answers it as a malformed request.
  return Json::parse(request, nullptr, /*allow_exceptions=*/false);
}

}  // namespace

// A key whose value is null counts as present; only an absent key fails here.
const Json& Args::require(std::string_view key) const {
  const auto found = object_.find(key);
  if (found == object_.end()) {
    throw ArgumentError("missing argument " + backticked(key) + " for command " + backticked(command_));
  }
  return *found;
}

// Always throws, so the getters can end with this call and need no return value after it.
void Args::wrongType(std::string_view key, std::string_view expected) const {
  throw ArgumentError("invalid argument " + backticked(key) + " for command " + backticked(command_) + ": expected " +
                      std::string(expected));
}

// The reference points into the arguments object, so work that outlives the handler needs its own
// copy.
const std::string& Args::text(std::string_view key) const {
  const auto& value = require(key);
  if (!value.is_string()) wrongType(key, "a string");
  return value.get_ref<const std::string&>();
}

const std::string& Args::fileName(std::string_view key) const {
  const std::string& name = text(key);
  if (name.find('\0') != std::string::npos) throw ArgumentError("The file name contains a character that isn't allowed.");
  return name;
}

// The key itself is still mandatory: null gives nullopt, an empty string stays an empty string,
// and a missing key fails.
std::optional<std::string> Args::textOrNull(std::string_view key) const {
  const auto& value = require(key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) wrongType(key, "a string or null");
  return value.get<std::string>();
}

bool Args::flag(std::string_view key) const {
  const auto& value = require(key);
  if (!value.is_boolean()) wrongType(key, "a boolean");
  return value.get<bool>();
}

std::uint64_t Args::unsigned64(std::string_view key) const {
  const auto& value = require(key);
  // Numbers beyond the 64-bit range arrive as floating point: refused like any other float.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // Reached by numbers held as signed. The sign is tested before the conversion, which would turn
  // -1 into 18446744073709551615. The unsigned case has to be handled first, since values above
  // the signed range would look negative in this test.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::uint64_t>();
  wrongType(key, "an unsigned 64-bit integer");
}

std::uint16_t Args::unsigned16(std::string_view key) const {
  const auto& value = require(key);
  // Unsigned values above the signed 64-bit range turn negative in this conversion and are refused
  // too, so nothing wraps into the valid range. 65535 passes; 65536 and -1 do not.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= 65535) {
    return static_cast<std::uint16_t>(value.get<std::int64_t>());
  }
  wrongType(key, "an unsigned 16-bit integer");
}

double Args::number(std::string_view key) const {
  const auto& value = require(key);
  // Integers pass as well, so 3 is read as 3.0. The type is tested first because get<double>
  // throws on a string, which would surface as an internal error instead of an argument failure.
  if (!value.is_number() || !std::isfinite(value.get<double>())) wrongType(key, "a number");
  return value.get<double>();
}

Bytes Args::bytes(std::string_view key) const {
  const auto& value = require(key);
  // A value that is not a string and a string that does not decode both end as nullopt, and so
  // share one message.
  const auto bytes = value.is_string() ? fromBase64(value.get_ref<const std::string&>()) : std::nullopt;
  if (!bytes) wrongType(key, "bytes as Base64 text");
  return *bytes;
}

// Only the container is checked; the caller has to check the elements.
const Json& Args::array(std::string_view key) const {
  const auto& value = require(key);
  if (!value.is_array()) wrongType(key, "an array");
  return value;
}

namespace {

/** What a command that threw answers, also printed to standard error. */
Result<Json> internalError(std::string_view command, std::string_view what) {
  std::string text = "Internal error in " + std::string(command) + ": " + std::string(what);
  std::fprintf(stderr, "%s\n", text.c_str());
  return Result<Json>::failure(std::move(text), FailureCode::internal);
}

Result<Json> argumentError(std::string text) { return Result<Json>::failure(std::move(text), FailureCode::argument); }

// Jobs run after the try block in run has been left, and an exception escaping the worker's thread
// function would end the program. An ArgumentError thrown this late is reported as internal, so
// decoding belongs in prepare.
Result<Json> runJob(std::string_view command, const Job& job) {
  try {
    return job();
  } catch (const std::exception& error) {
    return internalError(command, error.what());
  } catch (...) {
    return internalError(command, "an unknown exception");
  }
}

}  // namespace

// The thread may call next at once, so thread_ is declared after the mutex, condition, queue and
// flag: members are constructed in that order. The loop ends at the first empty function.
CommandWorker::CommandWorker() : thread_([this] {
  while (auto work = next()) work();
}) {}

CommandWorker::~CommandWorker() {
  {
    // Setting the flag under the lock keeps the worker from testing its condition just before the
    // change and then sleeping through the notification.
    MutexLock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The join keeps the other members alive until the worker has finished with them. A thread
  // cannot join itself, so a job must not destroy its own worker.
  thread_.join();
}

std::function<void()> CommandWorker::next() {
  MutexLock lock(mutex_);
  wake_.wait(mutex_, [this]() REQUIRES(mutex_) { return stopping_ || !queue_.empty(); });
  // After the wait, an empty queue can only mean stopping. Testing the queue rather than the flag
  // drains what is left: with two jobs queued at shutdown, the next two calls return them and the
  // third returns nullptr.
  if (queue_.empty()) return nullptr;
  // The work is moved out and run by the caller after the lock is released, so a long job does not
  // block post, and a job may post further work itself.
  auto work = std::move(queue_.front());
  queue_.pop_front();
  return work;
}

void CommandWorker::post(std::function<void()> work) {
  {
    MutexLock lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_all();
}

void CommandRouter::addOnWorker(std::string name, CommandWorker& worker, std::function<Job(const Call&)> prepare) {
  addDeferred(name, [&worker, name, prepare = std::move(prepare)](const Call& call, const Reply& reply) {
    // prepare runs while this closure is being built, still on the calling thread and inside the
    // try block of run, so its ArgumentError is answered as an argument failure and nothing is
    // queued. The job must own its data, because call is gone by the time it runs.
    worker.post([name, job = prepare(call), reply] { reply(runJob(name, job)); });
  });
}

// The reply is made before the wrapped handler returns, which is what lets the value-returning
// dispatch find its answer.
void CommandRouter::add(std::string name, Handler handler) {
  addDeferred(std::move(name), [handler = std::move(handler)](const Call& call, const Reply& reply) {
    reply(handler(call));
  });
}

void CommandRouter::addDeferred(std::string name, DeferredHandler handler) {
  const auto [existing, added] = handlers_.emplace(std::move(name), std::move(handler));
  // Two parts of the program claiming one name would leave one of them unreachable.
  if (!added) {
    // The name may have been moved from even though nothing was inserted, so the message takes it
    // from the existing entry.
    std::fprintf(stderr, "error while running Ombravel: the command %s is registered twice\n", existing->first.c_str());
    std::abort();
  }
}

Result<Json> done(const Status& status) {
  return status.ok() ? Result<Json>(nullptr) : Result<Json>::failureOf(status);
}

void CommandRouter::dispatch(std::string_view window, std::string_view request, Reply reply,
                             std::optional<std::string> beside) const {
  auto parsed = parseRequest(request);
  if (!parsed.is_object() || !parsed.contains("command") || !parsed["command"].is_string()) {
    return reply(argumentError("malformed command request"));
  }
  const auto name = parsed["command"].get<std::string>();
  if (trace_) {
    const auto now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch());
    // The window label is a string_view without a guaranteed terminator, hence the explicit
    // length.
    std::fprintf(stderr, "ombravel-trace %.1f %.*s %s\n", now.count(), static_cast<int>(window.size()), window.data(),
                 name.c_str());
  }
  const auto handler = handlers_.find(name);
  if (handler == handlers_.end()) return reply(argumentError("command " + name + " not found"));

  const auto args = parsed.find("args");
  // Moved rather than copied, as the arguments can be large. A request without "args" gets an
  // empty object, but an explicit null is refused below.
  Json arguments = args == parsed.end() ? Json::object() : std::move(*args);
  if (!arguments.is_object()) {
    return reply(argumentError("invalid arguments for command " + backticked(name) + ": expected an object"));
  }
  const auto besideName = parsed.find("beside");
  if (beside || besideName != parsed.end()) {
    // The text and the name of its argument must come together, and the name must not be taken
    // already. With args {"a":1} and "beside":"b", the text becomes argument b; "beside":"a" is
    // refused, as is a name without a text or a text without a name.
    const bool fills = beside && besideName != parsed.end() && besideName->is_string() &&
                       !arguments.contains(besideName->get_ref<const std::string&>());
    if (!fills) return reply(argumentError("malformed command request"));
    arguments[besideName->get<std::string>()] = std::move(*beside);
  }
  // Args refers to the local arguments object and window is a view, so both are valid only until
  // the handler returns. A handler that answers later has to copy what it needs first.
  run(handler->second, Call{window, Args(arguments, name)}, std::move(reply));
}

void CommandRouter::run(const DeferredHandler& handler, const Call& call, Reply reply) {
  // The reply goes out once: a handler that answered and then threw has nothing left to say.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  // std::function copies its target, so the flag is shared through a pointer and all copies see
  // the same one. The atomic exchange lets a single caller win, even when two threads answer
  // together.
  auto answerOnce = [answered, reply = std::move(reply)](Result<Json> result) {
    if (!answered->exchange(true)) reply(std::move(result));
  };
  // Nothing a command throws may cross into the event loop that called it.
  try {
    // Passed as a copy, so that the catch blocks can still use answerOnce.
    handler(call, answerOnce);
  } catch (const ArgumentError& error) {
    // ArgumentError is itself a std::exception, so this clause has to come first, or bad arguments
    // would be reported as internal errors.
    answerOnce(argumentError(error.what()));
  } catch (const std::exception& error) {
    answerOnce(internalError(call.args.command(), error.what()));
  } catch (...) {
    answerOnce(internalError(call.args.command(), "an unknown exception"));
  }
}

Result<Json> CommandRouter::dispatch(std::string_view window, std::string_view request,
                                     std::optional<std::string> beside) const {
  std::optional<Result<Json>> answer;
  dispatch(window, request, [&answer](Result<Json> result) { answer = std::move(result); }, std::move(beside));
  return answer ? std::move(*answer) : Result<Json>::failure("the command answers later", FailureCode::internal);
}

}  // namespace ombravel
