// libFuzzer target for the local API's request reader: any bytes, read whole or as a
// connection receives them, give one and the same answer, and "more" always asks for
// more than it was given.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "api/http_request.h"

namespace {

using namespace ombravel::api;

constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::string outcome(const RequestReading& reading) {
  if (std::holds_alternative<NeedMore>(reading)) return "more";
  if (const auto* request = std::get_if<ApiRequest>(&reading)) return request->method + request->path + request->body;
  const auto& reply = std::get<ApiReply>(reading);
  return std::to_string(reply.status) + reply.body;
}

std::string readInPieces(std::string_view bytes, std::size_t piece) {
  std::size_t atLeast = 0;
  for (std::size_t received = 0; received < bytes.size();) {
    received = std::min(bytes.size(), received + piece);
    if (received < atLeast) continue;
    const auto reading = readRequest(bytes.substr(0, received), kToken);
    if (const auto* more = std::get_if<NeedMore>(&reading)) {
      if (more->atLeast <= received) std::abort();
      atLeast = more->atLeast;
      continue;
    }
    return outcome(reading);
  }
  return "more";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string whole = size == 0 ? "more" : outcome(readRequest(bytes, kToken));
  if (readInPieces(bytes, 8192) != whole || readInPieces(bytes, 977) != whole) std::abort();
  return 0;
}
