/*
 * Feeds raw HTTP requests to readRequest and checks the verdict, then checks the bytes that
 * httpResponse and errorBody write. The request table runs through one parameterised test: each
 * Case is read whole, one byte at a time and in 8192-byte pieces, and outcome turns every reading
 * into one line of text, so all three are held against the same expectation. withToken and kAuth
 * put kToken, the token the table is read with, into a request, which leaves a case to spell out
 * the part it tests. Plain tests after the table cover an empty configured token and the replies.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/http_request.h"

namespace ombravel::api {
namespace {

// Sixty-four characters long, and the "token prefix" case relies on that: it cuts the token to 63,
// which would leave a shorter token whole and get the request accepted.
constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

/** What reading made of the bytes: "more", "accepted METHOD PATH BODY" or the reply's status and code. */
std::string outcome(const RequestReading& reading) {
  if (std::holds_alternative<NeedMore>(reading)) return "more";
  if (const auto* request = std::get_if<ApiRequest>(&reading)) {
    // The body comes last, so a request without one gives a text that ends in a space, as in
    // "accepted GET / ".
    return "accepted " + request->method + " " + request->path + " " + request->body;
  }
  const auto& reply = std::get<ApiReply>(reading);
  // The code starts at offset 10 because the reply body opens with the ten characters {"error":".
  // For too_large the closing quote is found at 19, and 19 - 10 gives its nine letters.
  const auto code = reply.body.substr(10, reply.body.find('"', 10) - 10);
  return std::to_string(reply.status) + " " + code;
}

/** Reads the bytes as a connection receives them, `piece` bytes at a time, parsing only when something can change. */
std::string readInPieces(std::string_view bytes, std::size_t piece, std::string_view token) {
  std::size_t received = 0;
  std::size_t atLeast = 0;
  while (received < bytes.size()) {
    received = std::min(bytes.size(), received + piece);
    // NeedMore says how many bytes must be there before the answer can change, so shorter prefixes
    // are not parsed. A reader that asks for too many makes the loop run out and give "more" where
    // the case expects a verdict, so this skip tests that number as well.
    if (received < atLeast) continue;
    const auto reading = readRequest(bytes.substr(0, received), token);
    if (const auto* more = std::get_if<NeedMore>(&reading)) {
      atLeast = more->atLeast;
      continue;
    }
    // The first verdict ends the reading. If a prefix is judged too early, the text differs from
    // that of the whole read and the case fails.
    return outcome(reading);
  }
  return "more";
}

// The head comes without its last line break, so a case can append header lines to it; they land
// before the Host and Authorization added here, which is how "two hosts" gets its second Host. No
// Content-Length is added for the body.
std::string withToken(std::string_view head, std::string_view body = "") {
  return std::string(head) + "\r\nHost: 127.0.0.1:47821\r\nAuthorization: Bearer " + std::string(kToken) + "\r\n\r\n" +
         std::string(body);
}

struct Case {
  const char* name;
  // May hold a NUL or invalid UTF-8. The "nul in value" case passes its length of 24 explicitly,
  // because a plain C string would end after 22 bytes.
  std::string bytes;
  std::string expected;
};

// GoogleTest finds this function through the namespace of Case, so the two must stay together.
// Without it a failure would show the raw bytes of the struct instead of the name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The table runs as the suite Requests/Reading, so the plain TEST further down can use the suite
// name Reading without deriving from this class.
class Reading : public testing::TestWithParam<Case> {};

TEST_P(Reading, GivesTheSameAnswerHoweverTheBytesArrive) {
  const auto& [name, bytes, expected] = GetParam();
  // The whole input includes bytes past the announced body: "abcdEXTRA" with a length of 4 must
  // give just abcd.
  EXPECT_EQ(outcome(readRequest(bytes, kToken)), expected);
  EXPECT_EQ(readInPieces(bytes, 1, kToken), expected) << "one byte at a time";
  // Most requests arrive in a single piece here; the 65536-byte body needs nine, because the
  // headers push it past eight.
  EXPECT_EQ(readInPieces(bytes, 8192, kToken), expected) << "as a socket reads";
}

// Ends with its line break, so a case that writes its own Host line can place this between other
// headers.
const std::string kAuth = "Authorization: Bearer " + std::string(kToken) + "\r\n";

// The codes also fix the order of the checks: a missing Host or a present Origin gives 403 even
// without a token, and 401 appears only once both are in order. Lengths are judged from the
// headers alone, so 65537 is refused with no body sent, and 25 digits, too many for 64 bits, still
// count as too large rather than malformed. Header blocks are accepted at 16380 bytes, blank line
// included, while an unfinished one of 16423 bytes is refused without waiting for its end.
INSTANTIATE_TEST_SUITE_P(
    Requests, Reading,
    testing::Values(
        Case{"get", withToken("GET /v1/timer HTTP/1.1"), "accepted GET /v1/timer "},
        Case{"query kept", withToken("GET /v1/timer?x=1 HTTP/1.1"), "accepted GET /v1/timer?x=1 "},
        Case{"http 1.0", withToken("GET /v1/timer HTTP/1.0"), "accepted GET /v1/timer "},
        Case{"body", "POST /v1/timer/start HTTP/1.1\r\nHost: localhost\r\n" + kAuth + "Content-Length: 4\r\n\r\nabcdEXTRA",
             "accepted POST /v1/timer/start abcd"},
        Case{"plus length", "POST / HTTP/1.1\r\nHost: localhost\r\n" + kAuth + "Content-Length: +2\r\n\r\nab",
             "accepted POST / ab"},
        Case{"spaced length", "POST / HTTP/1.1\r\nHost: localhost\r\n" + kAuth + "Content-Length:  2\r\n\r\nab",
             "accepted POST / ab"},
        Case{"body waits", "POST / HTTP/1.1\r\nHost: localhost\r\n" + kAuth + "Content-Length: 5\r\n\r\nab", "more"},
        Case{"headers wait", "GET / HTTP/1.1\r\nHost: localhost\r\n", "more"},
        Case{"bare line feeds wait", "GET / HTTP/1.1\nHost: localhost\n\n", "more"},
        Case{"invalid utf-8 body replaced", "POST / HTTP/1.1\r\nHost: localhost\r\n" + kAuth + "Content-Length: 2\r\n\r\na\xff",
             "accepted POST / a\xEF\xBF\xBD"},
        // The request line.
        Case{"lower-case method", withToken("get /v1/timer HTTP/1.1"), "400 bad_request"},
        Case{"target without slash", withToken("GET v1/timer HTTP/1.1"), "400 bad_request"},
        Case{"two spaces", withToken("GET  /v1/timer HTTP/1.1"), "400 bad_request"},
        Case{"http 2", withToken("GET / HTTP/2.0"), "400 bad_request"},
        Case{"short version", withToken("GET / HTTP/1"), "400 bad_request"},
        Case{"bare version prefix", withToken("GET / HTTP/1."), "accepted GET / "},
        Case{"no version", withToken("GET /"), "400 bad_request"},
        // Header lines and smuggling forms.
        Case{"folded line", withToken("GET / HTTP/1.1\r\n continued"), "400 bad_request"},
        Case{"line without colon", withToken("GET / HTTP/1.1\r\nnonsense"), "400 bad_request"},
        Case{"empty name", withToken("GET / HTTP/1.1\r\n: value"), "400 bad_request"},
        Case{"space in name", withToken("GET / HTTP/1.1\r\nX Y: 1"), "400 bad_request"},
        Case{"no-break space in name", withToken("GET / HTTP/1.1\r\nX\xC2\xA0Y: 1"), "400 bad_request"},
        Case{"non-ascii name", withToken("GET / HTTP/1.1\r\nX-\xC3\xA9t\xC3\xA9: 1"), "accepted GET / "},
        Case{"nul in value", withToken(std::string_view("GET / HTTP/1.1\r\nX-A: a\0b", 24)), "accepted GET / "},
        Case{"transfer encoding", withToken("POST / HTTP/1.1\r\nTransfer-Encoding: chunked"), "400 bad_request"},
        Case{"transfer encoding with length", withToken("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 0"),
             "400 bad_request"},
        Case{"two lengths", withToken("POST / HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 0"), "400 bad_request"},
        Case{"hex length", withToken("POST / HTTP/1.1\r\nContent-Length: 0x5"), "400 bad_request"},
        Case{"negative length", withToken("POST / HTTP/1.1\r\nContent-Length: -1"), "400 bad_request"},
        Case{"letters length", withToken("POST / HTTP/1.1\r\nContent-Length: five"), "400 bad_request"},
        Case{"empty length", withToken("POST / HTTP/1.1\r\nContent-Length:"), "400 bad_request"},
        // Sizes.
        Case{"largest body", "POST / HTTP/1.1\r\nHost: localhost\r\n" + kAuth + "Content-Length: 65536\r\n\r\n" +
                                 std::string(65536, 'a'),
             "accepted POST / " + std::string(65536, 'a')},
        Case{"body too long", withToken("POST / HTTP/1.1\r\nContent-Length: 65537"), "413 too_large"},
        Case{"25-digit length", withToken("POST / HTTP/1.1\r\nContent-Length: 1234567890123456789012345"), "413 too_large"},
        Case{"leading zeros", "POST / HTTP/1.1\r\nHost: localhost\r\n" + kAuth + "Content-Length: 0000000000002\r\n\r\nab",
             "accepted POST / ab"},
        Case{"headers too long", withToken("GET / HTTP/1.1\r\nX-Pad: " + std::string(16384, 'a')), "413 too_large"},
        Case{"headers too long, unfinished", "GET / HTTP/1.1\r\nX-Pad: " + std::string(16400, 'a'), "413 too_large"},
        Case{"headers just fit", "GET / HTTP/1.1\r\nHost: localhost\r\n" + kAuth + "X-Pad: " +
                                     std::string(16384 - 41 - kAuth.size() - 7, 'a') + "\r\n\r\n",
             "accepted GET / "},
        // Where the request comes from.
        Case{"no headers", "GET / HTTP/1.1\r\n\r\n", "403 forbidden_origin"},
        Case{"no host", "GET / HTTP/1.1\r\n" + kAuth + "\r\n", "403 forbidden_origin"},
        Case{"origin with token", withToken("GET / HTTP/1.1\r\nOrigin: http://127.0.0.1"), "403 forbidden_origin"},
        Case{"null origin", withToken("GET / HTTP/1.1\r\nOrigin: null"), "403 forbidden_origin"},
        Case{"preflight", "OPTIONS /v1/timer HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: https://example.com\r\n\r\n",
             "403 forbidden_origin"},
        Case{"two hosts", withToken("GET / HTTP/1.1\r\nHost: 127.0.0.1"), "403 forbidden_origin"},
        Case{"LOCALHOST with port", "GET / HTTP/1.1\r\nHost: LOCALHOST:47821\r\n" + kAuth + "\r\n", "accepted GET / "},
        Case{"address without port", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + kAuth + "\r\n", "accepted GET / "},
        Case{"other name", "GET / HTTP/1.1\r\nHost: evil.example\r\n" + kAuth + "\r\n", "403 forbidden_origin"},
        Case{"rebinding name", "GET / HTTP/1.1\r\nHost: 127.0.0.1.evil.example\r\n" + kAuth + "\r\n", "403 forbidden_origin"},
        Case{"ipv6 loopback", "GET / HTTP/1.1\r\nHost: [::1]:47821\r\n" + kAuth + "\r\n", "403 forbidden_origin"},
        Case{"trailing dot", "GET / HTTP/1.1\r\nHost: localhost.\r\n" + kAuth + "\r\n", "403 forbidden_origin"},
        Case{"short address", "GET / HTTP/1.1\r\nHost: 127.1\r\n" + kAuth + "\r\n", "403 forbidden_origin"},
        Case{"empty port", "GET / HTTP/1.1\r\nHost: localhost:\r\n" + kAuth + "\r\n", "403 forbidden_origin"},
        // The token.
        Case{"no authorization", "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n", "401 unauthorized"},
        Case{"lower-case scheme, spaces", "GET / HTTP/1.1\r\nHost: localhost\r\nAuthorization: bearer    " +
                                              std::string(kToken) + "\r\n\r\n",
             "accepted GET / "},
        Case{"other scheme", "GET / HTTP/1.1\r\nHost: localhost\r\nAuthorization: Basic " + std::string(kToken) + "\r\n\r\n",
             "401 unauthorized"},
        Case{"token prefix", "GET / HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                                 std::string(kToken.substr(0, 63)) + "\r\n\r\n",
             "401 unauthorized"},
        Case{"token longer", "GET / HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + std::string(kToken) +
                                 "0\r\n\r\n",
             "401 unauthorized"},
        Case{"scheme only", "GET / HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer\r\n\r\n", "401 unauthorized"}));

TEST(Reading, AnEmptyConfiguredTokenRefusesEveryRequest) {
  // The scheme is followed by a space and no credential, so a bare comparison with an empty token
  // would find the two equal. The second request shows that a full token does not help either.
  const std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer \r\n\r\n";
  EXPECT_EQ(outcome(readRequest(request, "")), "401 unauthorized");
  EXPECT_EQ(outcome(readRequest(withToken("GET / HTTP/1.1"), "")), "401 unauthorized");
}

TEST(Replies, CarryTheStatusTheThreeHeadersAndTheCompactBody) {
  // 418 covers a status without a phrase of its own, which falls back to "Error".
  const std::string cases[][2] = {
      {"200", "HTTP/1.1 200 OK\r\n"},           {"401", "HTTP/1.1 401 Unauthorized\r\n"},
      {"405", "HTTP/1.1 405 Method Not Allowed\r\n"}, {"413", "HTTP/1.1 413 Content Too Large\r\n"},
      {"503", "HTTP/1.1 503 Service Unavailable\r\n"}, {"418", "HTTP/1.1 418 Error\r\n"}};
  for (const auto& [status, line] : cases) {
    const auto wire = httpResponse({static_cast<std::uint16_t>(std::stoi(status)), "{}"});
    // Comparing the whole text fixes the order of the headers and the blank line too.
    EXPECT_EQ(wire, line + "Content-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
  }
  // outcome depends on this layout: "error" is the first key and no spaces surround the colon.
  EXPECT_EQ(errorBody("too_large", "Requests are limited to 64 KB."),
            R"({"error":"too_large","message":"Requests are limited to 64 KB."})");
  // One character but two bytes in UTF-8; a length counted in characters would be 1 and cut the
  // body short.
  EXPECT_EQ(httpResponse({200, "\xC3\xA9"}).find("Content-Length: 2\r\n") != std::string::npos, true);
}

}  // namespace
}  // namespace ombravel::api
