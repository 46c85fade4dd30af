#pragma once
// A value or the text the user sees when the operation failed.

#include <optional>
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
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }

 private:
  Result() = default;
  std::optional<T> value_;
  std::string error_;
};

/** Success without a value, or the failure text. */
using Status = Result<std::monostate>;
inline Status success() { return Status(std::monostate{}); }

}  // namespace ombravel
