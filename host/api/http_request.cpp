#include "api/http_request.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utf8.h"

namespace ombravel::api {

namespace {

constexpr std::string_view kEndOfHeaders = "\r\n\r\n";
constexpr std::string_view kLineEnd = "\r\n";

ApiReply badRequest() {
  return errorReply(400, "bad_request", "That isn't a request the local API understands.");
}
ApiReply tooLarge() { return errorReply(413, "too_large", "Requests are limited to 64 KB."); }
ApiReply forbiddenOrigin() {
  return errorReply(403, "forbidden_origin", "The local API answers apps on this computer only, not web pages.");
}
ApiReply unauthorized() {
  return errorReply(401, "unauthorized", "Send the token from Ombravel's Settings as \"Authorization: Bearer <token>\".");
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(separator, from);
    pieces.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return pieces;
    from = at + separator.size();
  }
}

bool isCapitalLetters(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool isDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](char c) { return asciiLower(c); });
  return lower;
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

std::string_view trimSpacesAndTabs(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

/** The text without Unicode white space at either end; the text is valid UTF-8. */
std::string_view trimWhiteSpace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!utf8::isWhiteSpace(utf8::next(text, next))) break;
    start = next;
  }
  std::size_t end = start;
  for (std::size_t pos = start; pos < text.size();) {
    if (!utf8::isWhiteSpace(utf8::next(text, pos))) end = pos;
  }
  return text.substr(start, end - start);
}

bool containsWhiteSpace(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (utf8::isWhiteSpace(utf8::next(text, pos))) return true;
  }
  return false;
}

bool validRequestLine(std::string_view line) {
  const auto parts = split(line, " ");
  if (parts.size() != 3) return false;
  const auto [method, target, version] = std::tie(parts[0], parts[1], parts[2]);
  return isCapitalLetters(method) && target.starts_with('/') && version.size() > 6 && version.starts_with("HTTP/1.");
}

/** Header names in lower case with their values; a repeated name joins its values with ", ". */
using Headers = std::map<std::string, std::string, std::less<>>;

std::optional<Headers> readHeaderLines(const std::vector<std::string_view>& lines) {
  Headers headers;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = lines[i].substr(0, colon);
    if (name.empty() || containsWhiteSpace(name)) return std::nullopt;
    const std::string_view value = trimSpacesAndTabs(lines[i].substr(colon + 1));
    auto [entry, added] = headers.try_emplace(asciiLower(name), value);
    if (!added) entry->second.append(", ").append(value);
  }
  return headers;
}

const std::string* find(const Headers& headers, std::string_view name) {
  const auto found = headers.find(name);
  return found == headers.end() ? nullptr : &found->second;
}

struct BodyLength {
  bool readable;
  std::size_t bytes;  // beyond kLongestBody when too long
};

/** An optional "+" then decimal digits only; lengths of any size are read without overflow. */
BodyLength bodyLength(const std::string* value) {
  if (!value) return {true, 0};
  std::string_view digits = *value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (!isDigits(digits)) return {false, 0};
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() > 6) return {true, kLongestBody + 1};
  return {true, std::stoul(std::string(digits))};
}

/** Only this computer's own address or name; no origin a browser would send. */
bool fromThisComputer(const Headers& headers) {
  const std::string* host = find(headers, "host");
  if (headers.empty() || !host || find(headers, "origin")) return false;
  std::string_view name = trimWhiteSpace(*host);
  const std::size_t colon = name.rfind(':');
  if (colon != std::string_view::npos && isDigits(name.substr(colon + 1))) name = name.substr(0, colon);
  return name == "127.0.0.1" || sameIgnoringAsciiCase(name, "localhost");
}

/** Compares every byte up to the longer length, so the time taken says nothing about the token. */
bool sameToken(std::string_view presented, std::string_view configured) {
  const std::size_t length = std::max(presented.size(), configured.size());
  unsigned difference = presented.size() != configured.size() ? 1u : 0u;
  for (std::size_t i = 0; i < length; ++i) {
    const auto a = static_cast<unsigned char>(i < presented.size() ? presented[i] : 0);
    const auto b = static_cast<unsigned char>(i < configured.size() ? configured[i] : 0);
    difference |= static_cast<unsigned>(a ^ b);
  }
  return difference == 0 && !configured.empty();
}

bool authorized(const Headers& headers, std::string_view token) {
  const std::string* authorization = find(headers, "authorization");
  if (!authorization) return false;
  const std::string_view value = trimWhiteSpace(*authorization);
  const std::size_t space = value.find(' ');
  if (space == std::string_view::npos || !sameIgnoringAsciiCase(value.substr(0, space), "Bearer")) return false;
  return sameToken(trimWhiteSpace(value.substr(space + 1)), token);
}

}  // namespace

RequestReading readRequest(std::string_view received, std::string_view token) {
  if (received.size() < kEndOfHeaders.size()) return NeedMore{kEndOfHeaders.size()};
  const std::size_t headerEnd = received.find(kEndOfHeaders);
  if (headerEnd == std::string_view::npos) {
    if (received.size() <= kLongestHeaderSection) return NeedMore{received.size() + 1};
    return tooLarge();
  }
  if (headerEnd > kLongestHeaderSection) return tooLarge();

  const std::string section = utf8::repaired(received.substr(0, headerEnd));
  const auto lines = split(section, kLineEnd);
  if (!validRequestLine(lines.front())) return badRequest();
  const auto headers = readHeaderLines(lines);
  if (!headers || find(*headers, "transfer-encoding")) return badRequest();

  const BodyLength length = bodyLength(find(*headers, "content-length"));
  if (!length.readable) return badRequest();
  if (length.bytes > kLongestBody) return tooLarge();
  const std::size_t bodyStart = headerEnd + kEndOfHeaders.size();
  if (received.size() - bodyStart < length.bytes) return NeedMore{bodyStart + length.bytes};

  if (!fromThisComputer(*headers)) return forbiddenOrigin();
  if (!authorized(*headers, token)) return unauthorized();
  const auto requestLine = split(lines.front(), " ");
  return ApiRequest{std::string(requestLine[0]), std::string(requestLine[1]),
                    utf8::repaired(received.substr(bodyStart, length.bytes))};
}

std::string errorBody(std::string_view code, std::string_view message) {
  nlohmann::ordered_json body;
  body["error"] = code;
  body["message"] = message;
  return body.dump();
}

ApiReply errorReply(std::uint16_t status, std::string_view code, std::string_view message) {
  return {status, errorBody(code, message)};
}

std::string httpResponse(const ApiReply& reply) {
  static const std::map<std::uint16_t, std::string_view> kReasons = {
      {200, "OK"},        {400, "Bad Request"},        {401, "Unauthorized"},
      {403, "Forbidden"}, {404, "Not Found"},          {405, "Method Not Allowed"},
      {409, "Conflict"},  {413, "Content Too Large"},  {503, "Service Unavailable"}};
  const auto reason = kReasons.find(reply.status);
  std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                         std::string(reason == kReasons.end() ? "Error" : reason->second) + "\r\n";
  response += "Content-Type: application/json\r\nContent-Length: " + std::to_string(reply.body.size()) +
              "\r\nConnection: close\r\n\r\n";
  return response + reply.body;
}

}  // namespace ombravel::api
