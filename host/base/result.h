#pragma once
// A value or the text the user sees when the operation failed.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace ombravel {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  static Result failure(std::string text) {
    Result result;
    result.error_ = std::move(text);
    return result;
  }

  bool ok() const { return value_.has_value(); }
  /** The value; asking a failure for one is a programming error, never undefined. */
  const T& value() const& { return checked(), *value_; }
  T& value() & { return checked(), *value_; }
  T&& value() && { return checked(), std::move(*value_); }
  const std::string& error() const { return error_; }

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
};

/** Success without a value, or the failure text. */
using Status = Result<std::monostate>;
inline Status success() { return Status(std::monostate{}); }

}  // namespace ombravel
