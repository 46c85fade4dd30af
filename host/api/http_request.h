#pragma once
// The local API's HTTP: reading one request from the bytes received so far, with its size
// limits, the refusal of anything a web page could send and the bearer-token check, and
// writing the one JSON reply. Pure functions over bytes; safe from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace ombravel::api {

inline constexpr std::size_t kLongestHeaderSection = 16384;
inline constexpr std::size_t kLongestBody = 65536;

/** A request that passed every check: the method in capitals, the target as received, the body. */
struct ApiRequest {
  std::string method;
  std::string path;
  std::string body;
};

struct ApiReply {
  std::uint16_t status;
  std::string body;  // JSON
};

/** The request is not complete: nothing can change before `atLeast` bytes have arrived. */
struct NeedMore {
  std::size_t atLeast;
};

/** A reply to send at once (the request was refused), or the accepted request, or more to read. */
using RequestReading = std::variant<NeedMore, ApiReply, ApiRequest>;

/**
 * Reads the request from everything received on the connection so far. `token` is the
 * configured bearer token; an empty one refuses every request. Linear in the input.
 */
RequestReading readRequest(std::string_view received, std::string_view token);

/** The compact error body: {"error":code,"message":message}. */
std::string errorBody(std::string_view code, std::string_view message);
ApiReply errorReply(std::uint16_t status, std::string_view code, std::string_view message);

/** The reply as it goes on the wire: status line, three headers, blank line, body. */
std::string httpResponse(const ApiReply& reply);

}  // namespace ombravel::api
