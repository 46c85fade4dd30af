/*
 * Turns the JSON text of a command request into a handler call and its answer. The dispatcher
 * parses the text, finds the handler by name and wraps the request's "args" object in an Args. Its
 * typed readers fetch a value through require and then check its type. A missing or mistyped
 * argument throws ArgumentError, which dispatch turns into a failed result, so handlers can read
 * arguments one after another without checking each.
 */
#include "lib/commands.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ombravel {

namespace {

std::string backticked(std::string_view name) { return "`" + std::string(name) + "`"; }

}  // namespace

const Json& Args::require(std::string_view key) const {
  const auto found = object_.find(key);
  if (found == object_.end()) {
    throw ArgumentError("missing argument " + backticked(key) + " for command " + backticked(command_));
  }
  return *found;
}

// Leaves by throwing, which is why the readers below can end with this call and no return value.
void Args::wrongType(std::string_view key, std::string_view expected) const {
  throw ArgumentError("invalid argument " + backticked(key) + " for command " + backticked(command_) + ": expected " +
                      std::string(expected));
}

std::string Args::text(std::string_view key) const {
  const auto& value = require(key);
  if (!value.is_string()) wrongType(key, "a string");
  return value.get<std::string>();
}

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
  // The parser stores non-negative integers as unsigned, but a Json built in code from an int is
  // signed: 5 held that way passes here, while -1 goes on to the error.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::uint64_t>();
  wrongType(key, "an unsigned 64-bit integer");
}

std::uint16_t Args::unsigned16(std::string_view key) const {
  const auto& value = require(key);
  // An unsigned value above the signed 64-bit range turns negative in this conversion and is
  // refused too. 65535 passes, 65536 does not.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
      value.get<std::int64_t>() <= std::numeric_limits<std::uint16_t>::max()) {
    return static_cast<std::uint16_t>(value.get<std::int64_t>());
  }
  wrongType(key, "an unsigned 16-bit integer");
}

double Args::number(std::string_view key) const {
  // Integers are accepted as well and come back as doubles, so beyond 2^53 they may be rounded.
  const auto& value = require(key);
  if (!value.is_number() || !std::isfinite(value.get<double>())) wrongType(key, "a number");
  return value.get<double>();
}

Bytes Args::bytes(std::string_view key) const {
  const auto& value = require(key);
  if (!value.is_array()) wrongType(key, "an array of integers 0 to 255");
  Bytes bytes;
  bytes.reserve(value.size());
  for (const auto& element : value) {
    // One bad element refuses the whole array: -1, 256 and also 1.0, which is a floating-point
    // number in JSON.
    if (!element.is_number_integer() || element.get<std::int64_t>() < 0 || element.get<std::int64_t>() > 255) {
      wrongType(key, "an array of integers 0 to 255");
    }
    bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
  }
  return bytes;
}

// A second registration under the same name replaces the first without notice.
void CommandRouter::add(std::string name, Handler handler) { handlers_[std::move(name)] = std::move(handler); }

Result<Json> CommandRouter::dispatch(std::string_view window, std::string_view request) const {
  const auto parsed = Json::parse(request, nullptr, /*allow_exceptions=*/false);
  // Text that does not parse gives a discarded value, which is no object. The contains test must
  // come before the lookup, since reading a missing key of a const Json is undefined.
  if (!parsed.is_object() || !parsed.contains("command") || !parsed["command"].is_string()) {
    return Result<Json>::failure("malformed command request");
  }
  const auto name = parsed["command"].get<std::string>();
  if (trace_) {
    const auto now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch());
    std::fprintf(stderr, "ombravel-trace %.1f %.*s %s\n", now.count(), static_cast<int>(window.size()), window.data(),
                 name.c_str());
  }
  const auto handler = handlers_.find(name);
  if (handler == handlers_.end()) return Result<Json>::failure("command " + name + " not found");

  // Static, so that the reference below has a lasting object to bind to when the request has no
  // "args".
  static const Json kNoArguments = Json::object();
  const auto args = parsed.find("args");
  const Json& arguments = args == parsed.end() ? kNoArguments : *args;
  if (!arguments.is_object()) {
    return Result<Json>::failure("invalid arguments for command " + backticked(name) + ": expected an object");
  }
  try {
    return handler->second(Call{window, Args(arguments, name)});
  } catch (const ArgumentError& error) {
    return Result<Json>::failure(error.what());
  }
}

// Invalid UTF-8 becomes U+FFFD; by default dump would throw on it.
std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace ombravel
