#pragma once
// A value, or the text the user sees when the operation failed and what kind of failure it is.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace ombravel {

/**
 * What kind of failure a result is, so that the interface tells failures apart by kind
 * rather than by sentence. The page sees each as its name: "failed", "stale", ….
 */
enum class FailureCode {
  failed,    // anything else; the sentence says what went wrong
  stale,     // a write based on an old revision of the store
  argument,  // the request or one of its arguments is not what the command expects
  internal,  // a fault in the program
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  static Result failure(std::string text, FailureCode code = FailureCode::failed) {
    Result result;
    result.error_ = std::move(text);
    result.code_ = code;
    return result;
  }
  /** Another result's failure, its sentence and its code. */
  template <class U>
  static Result failureOf(const Result<U>& failed) {
    return failure(failed.error(), failed.code());
  }

  bool ok() const { return value_.has_value(); }
  /** The value; asking a failure for one is a programming error, never undefined. */
  const T& value() const& { return checked(), *value_; }
  T& value() & { return checked(), *value_; }
  T&& value() && { return checked(), std::move(*value_); }
  const std::string& error() const { return error_; }
  FailureCode code() const { return code_; }

 private:
  Result() = default;

  /** Debug builds stop at once; others throw, which the command boundary answers. */
  void checked() const {
    if (ok()) return;
#ifndef NDEBUG
    std::fprintf(stderr, "Result::value() called on a failure: %s\n", error_.c_str());
    std::abort();
#else
    throw std::logic_error("value of a failed result: " + error_);
#endif
  }

  std::optional<T> value_;
  std::string error_;
  FailureCode code_ = FailureCode::failed;
};

/** Success without a value, or the failure text. */
using Status = Result<std::monostate>;
inline Status success() { return Status(std::monostate{}); }

}  // namespace ombravel
