// The local API's real listener on real loopback sockets. The main window is played by a
// shell that answers the relayed requests itself.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "api/api_service.h"
#include "platform/tcp.h"
#include "temp_folder.h"

namespace ombravel::api {
namespace {

using namespace std::chrono_literals;

/** Receives api-request events like the main window and answers them through the relay. */
class WindowStandIn final : public Shell {
 public:
  // Called inside deliver, after `received` and without the lock, so it may reply at once.
  std::function<void(const Json& request)> onRequest;  // answers, or leaves the request waiting
  bool pageReady = true;                               // a page that listens for the requests

  void emit(std::string_view, const Json&, std::string_view) override {}
  void deliver(std::string_view event, const Json& payload, std::string_view window,
               std::function<void(bool)> received) override {
    {
      // Covers the recording only. A callback that takes its own lock or replies through the relay
      // therefore never runs under this one.
      std::lock_guard lock(mutex_);
      events.push_back({std::string(event), payload, std::string(window)});
    }
    changed_.notify_all();
    received(pageReady);
    if (pageReady && onRequest) onRequest(payload);
  }
  void showMainWindow() override {}
  void hideWindow(std::string_view) override {}
  void startPanel() override {}

  struct Event {
    std::string name;
    Json payload;
    std::string window;
  };
  // Written under `mutex_`; tests read it directly only once their exchange has returned.
  std::vector<Event> events;

  /** Waits until `count` events have arrived. */
  bool waitForEvents(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The condition is checked before waiting, so events that came earlier count. After 5 s
    // without enough of them the answer is false.
    return changed_.wait_for(lock, 5s, [&] { return events.size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

/** A port no one listens on right now. */
std::uint16_t freePort() {
  // Starting from the process id keeps test processes running side by side apart: id 12345 starts
  // at 42345.
  for (std::uint16_t port = 40000 + static_cast<std::uint16_t>(::getpid() % 5000);; ++port) {
    // The trial listener is a temporary that is gone before the return, leaving the port for the
    // caller.
    if (platform::TcpListener::listenOnLoopback(port, 1).listener) return port;
  }
}

/** Sends the bytes (in pieces, with pauses, when asked) and returns everything received until the server closes. */
std::string exchange(std::uint16_t port, const std::vector<std::string>& pieces, std::chrono::milliseconds pause = 0ms) {
  auto connection = platform::connectToLoopback(port, 1000ms);
  EXPECT_TRUE(connection.ok()) << connection.error();
  if (!connection.ok()) return "";
  // A failed send is ignored on purpose: the server may answer and close before it has taken all
  // the bytes, as with an oversized body, and that answer is what the test wants.
  for (const auto& piece : pieces) {
    (void)connection.value()->sendAll(piece, 1000ms);
    std::this_thread::sleep_for(pause);
  }
  std::string received;
  for (;;) {
    // Empty bytes mean the server closed the connection. An error or 15 s of silence ends the loop
    // too, and what came so far is returned, so "" means no reply at all.
    const auto bytes = connection.value()->receive(65536, 15000ms);
    if (!bytes.ok() || bytes.value().empty()) return received;
    received += bytes.value();
  }
}

// The exact bytes of a reply, headers in order; for the body "{}" the Content-Length is 2.
std::string response(int status, std::string_view reason, std::string_view body) {
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(body);
}

class ApiServer : public tests::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    port = freePort();
    api = std::make_unique<ApiService>(root, window);
    const auto info = api->configure(true, port);
    ASSERT_TRUE(info.ok()) << info.error();
    // Checked apart from ok(), because configure also succeeds when the port can't be opened.
    ASSERT_TRUE(info.value()["listening"].get<bool>()) << info.value().dump();
    token = info.value()["token"].get<std::string>();
  }
  void TearDown() override {
    // The service goes first, while the window it delivers to and its folder still exist.
    api.reset();
    TempFolderTest::TearDown();
  }

  // `head` is the request line, optionally with more header lines after it. Content-Length is
  // added only for a body, so a test that writes its own length headers leaves `body` empty.
  std::string request(std::string_view head, std::string_view body = "") const {
    std::string text(head);
    text += "\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nAuthorization: Bearer " + token;
    if (!body.empty()) text += "\r\nContent-Length: " + std::to_string(body.size());
    return text + "\r\n\r\n" + std::string(body);
  }

  /** The window answers every request with its method and path. */
  void answerEveryRequest() {
    window.onRequest = [this](const Json& payload) {
      // Method and path go in unescaped, so tests must use paths without quotes or backslashes.
      const std::string body = R"({"saw":")" + payload["method"].get<std::string>() + " " +
                               payload["path"].get<std::string>() + "\"}";
      // Replies before deliver has returned, so the relay must already know the id by the time it
      // hands the request over.
      api->relay().reply(payload["id"].get<std::uint64_t>(), {200, body});
    };
  }

  WindowStandIn window;
  std::uint16_t port = 0;
  std::string token;
  std::unique_ptr<ApiService> api;
};

TEST_F(ApiServer, RelaysAnAcceptedRequestToTheMainWindowAndWritesItsAnswer) {
  answerEveryRequest();
  EXPECT_EQ(exchange(port, {request("POST /v1/timer/start?x=1 HTTP/1.1", R"({"client":"A"})")}),
            response(200, "OK", R"({"saw":"POST /v1/timer/start?x=1"})"));
  ASSERT_EQ(window.events.size(), 1u);
  const auto& [name, payload, target] = window.events.front();
  EXPECT_EQ(name, "api-request");
  EXPECT_EQ(target, "main");
  std::vector<std::string> keys;
  for (const auto& [key, value] : payload.items()) keys.push_back(key);
  // The order counts. `deadline` is checked by its key alone, as its value differs from run to
  // run.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "deadline", "method", "path", "body"}));
  // Ids start at 1 for each service; the silent-window test relies on this for its late answer.
  EXPECT_EQ(payload["id"], 1);
  EXPECT_EQ(payload["body"], R"({"client":"A"})");
}

TEST_F(ApiServer, AnswersHostileRequestsByTheRulesWithoutAskingTheWindow) {
  // The window would answer anything, so a request let through by mistake would show up as a 200.
  answerEveryRequest();
  const std::string forbidden = R"({"error":"forbidden_origin","message":"The local API answers apps on this computer only, not web pages."})";
  const std::string bad = R"({"error":"bad_request","message":"That isn't a request the local API understands."})";
  const std::string tooLarge = R"({"error":"too_large","message":"Requests are limited to 64 KB."})";
  const std::string unauthorized =
      R"({"error":"unauthorized","message":"Send the token from Ombravel's Settings as \"Authorization: Bearer <token>\"."})";
  // Cases built with request() carry a valid host and token, so only the named defect can refuse
  // them. The rebinding host has the right token and the preflight has none, yet both get 403:
  // host and origin come before the token. The sizes are one byte over: 16385 against 16384, and
  // 65537 against 65536. Bare line feeds don't end the headers, so that request runs on into the
  // header limit.
  const struct {
    const char* name;
    std::string bytes;
    std::string reply;
  } cases[] = {
      {"smuggled length and encoding", request("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5"),
       response(400, "Bad Request", bad)},
      {"two lengths", request("POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2"), response(400, "Bad Request", bad)},
      {"rebinding host", "GET /v1/timer HTTP/1.1\r\nHost: 127.0.0.1.evil.example\r\nAuthorization: Bearer " + token + "\r\n\r\n",
       response(403, "Forbidden", forbidden)},
      {"preflight", "OPTIONS /v1/timer HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: null\r\n\r\n", response(403, "Forbidden", forbidden)},
      {"wrong token", "GET /v1/timer HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer nope\r\n\r\n",
       response(401, "Unauthorized", unauthorized)},
      {"headers over 16 KB", request("GET / HTTP/1.1\r\nX-Pad: " + std::string(16385, 'a')), response(413, "Content Too Large", tooLarge)},
      {"body over 64 KB", request("POST / HTTP/1.1", std::string(65537, 'a')), response(413, "Content Too Large", tooLarge)},
      {"bare line feeds", "GET / HTTP/1.1\nHost: localhost\n\n" + std::string(16400, '\n'), response(413, "Content Too Large", tooLarge)},
  };
  for (const auto& [name, bytes, reply] : cases) EXPECT_EQ(exchange(port, {bytes}), reply) << name;
  EXPECT_TRUE(window.events.empty());
}

TEST_F(ApiServer, ARequestArrivingInPiecesIsReadToTheEnd) {
  answerEveryRequest();
  const std::string whole = request("POST /v1/timer/stop HTTP/1.1", "{}");
  std::vector<std::string> pieces;
  // Cutting every 7 bytes ignores line ends, so header names, values and the break before the body
  // can be split anywhere.
  for (std::size_t at = 0; at < whole.size(); at += 7) pieces.push_back(whole.substr(at, 7));
  EXPECT_EQ(exchange(port, pieces, 1ms), response(200, "OK", R"({"saw":"POST /v1/timer/stop"})"));
}

TEST_F(ApiServer, ASilentWindowMeansUnavailableAfterFiveSeconds) {
  const auto started = std::chrono::steady_clock::now();
  // No onRequest is set: the window takes the request but never answers, which only the relay's
  // time limit can end.
  EXPECT_EQ(exchange(port, {request("GET /v1/timer HTTP/1.1")}),
            response(503, "Service Unavailable",
                     R"({"error":"unavailable","message":"Ombravel can't answer right now. Try again in a moment."})"));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 5s);
  // A late answer for that request finds no one waiting and changes nothing.
  api->relay().reply(1, {200, "{}"});
  // An id that was never handed out is ignored like one that is over.
  api->relay().reply(99, {200, "{}"});
}

TEST_F(ApiServer, AWindowWithoutAPageToTakeTheRequestMeansUnavailableAtOnce) {
  // deliver now reports false through `received`, which ends the wait at once.
  window.pageReady = false;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange(port, {request("GET /v1/timer HTTP/1.1")}),
            response(503, "Service Unavailable",
                     R"({"error":"unavailable","message":"Ombravel can't answer right now. Try again in a moment."})"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "without the five seconds' wait";
}

TEST_F(ApiServer, ServesThirtyTwoConnectionsAtOnceAndClosesTheRest) {
  std::mutex mutex;
  std::vector<std::uint64_t> waiting;
  // Only notes the id, so each request keeps its connection occupied until the test replies.
  window.onRequest = [&](const Json& payload) {
    std::lock_guard lock(mutex);
    waiting.push_back(payload["id"].get<std::uint64_t>());
  };
  std::vector<std::future<std::string>> clients;
  for (int i = 0; i < 40; ++i) {
    // Each client needs a thread of its own, since exchange blocks until the server closes.
    clients.push_back(std::async(std::launch::async, [&] { return exchange(port, {request("GET /v1/timer HTTP/1.1")}); }));
  }
  ASSERT_TRUE(window.waitForEvents(32));
  std::this_thread::sleep_for(200ms);  // the others have been accepted and turned away by now
  {
    std::lock_guard lock(mutex);
    // Exactly 32: the 8 extra clients aren't queued and never reach the window.
    EXPECT_EQ(waiting.size(), 32u);
    for (const auto id : waiting) api->relay().reply(id, {200, "{}"});
  }
  int served = 0, closed = 0;
  for (auto& client : clients) {
    const std::string received = client.get();
    // The comparisons add 0 or 1. A client with any other reply counts in neither sum, so it would
    // break the totals below.
    served += received == response(200, "OK", "{}");
    closed += received.empty();
  }
  EXPECT_EQ(served, 32);
  EXPECT_EQ(closed, 8);
}

TEST_F(ApiServer, ClientsHoldingHalfSentRequestsCannotKeepCompleteOnesOut) {
  answerEveryRequest();
  std::atomic<bool> stop{false};
  // Counts holders, not connections: each thread adds itself once, after its first half request,
  // so 40 means that all have begun.
  std::atomic<int> holding{0};
  // Each holder sends half a request, waits until the server closes it, and comes straight back.
  const auto hold = [&] {
    bool counted = false;
    while (!stop) {
      auto connection = platform::connectToLoopback(port, 1000ms);
      if (!connection.ok()) continue;
      (void)connection.value()->sendAll("GET /v1/timer HTTP/1.1\r\nHost: local", 1000ms);
      // std::exchange returns the old value, so only the first round finds false here.
      if (!std::exchange(counted, true)) ++holding;
      while (!stop) {
        // The short wait lets the thread notice `stop` soon; a timeout just goes round again,
        // while empty bytes mean the server has closed.
        const auto bytes = connection.value()->receive(1, 100ms);
        if (bytes.ok() && bytes.value().empty()) break;
      }
    }
  };
  // Declared after `stop` and `holding`, so the threads are joined before these go away. `stop`
  // must be set by then, or the joins would never end.
  std::vector<std::jthread> holders;
  // More holders than the 32 connections served at once, so they would fill every place if nothing
  // made room.
  for (int i = 0; i < 40; ++i) holders.emplace_back(hold);
  while (holding < 40) std::this_thread::sleep_for(10ms);

  int answered = 0;
  for (int i = 0; i < 100; ++i) {
    answered += exchange(port, {request("GET /v1/timer HTTP/1.1")}) == response(200, "OK", R"({"saw":"GET /v1/timer"})");
  }
  stop = true;
  // Up to five misses are allowed, because the holders keep competing for the same places
  // throughout.
  EXPECT_GE(answered, 95);
}

TEST_F(ApiServer, AClientThatSendsHalfARequestIsClosedWithoutAReply) {
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange(port, {"GET /v1/timer HTTP/1.1\r\nHost: local"}), "");
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 9500ms);
  // Below the 15 s after which exchange itself gives up, so the empty result must come from the
  // server closing.
  EXPECT_LT(waited, 14s);
}

TEST_F(ApiServer, ARequestBeingReadWhenTheTokenChangesKeepsTheOldToken) {
  answerEveryRequest();
  auto connection = platform::connectToLoopback(port, 1000ms);
  ASSERT_TRUE(connection.ok());
  const std::string whole = request("GET /v1/timer HTTP/1.1");
  // The first 20 bytes are "GET /v1/timer HTTP/1", so the token hasn't been sent when it is
  // renewed. The later 200 shows that a connection is judged by the token valid when it was
  // accepted.
  ASSERT_TRUE(connection.value()->sendAll(whole.substr(0, 20), 1000ms).ok());
  std::this_thread::sleep_for(100ms);  // accepted with the old token
  const auto renewed = api->renewToken();
  ASSERT_TRUE(renewed.ok()) << renewed.error();
  EXPECT_NE(renewed.value()["token"], token);
  EXPECT_TRUE(renewed.value()["listening"].get<bool>());
  ASSERT_TRUE(connection.value()->sendAll(whole.substr(20), 1000ms).ok());
  const auto reply = connection.value()->receive(65536, 5000ms);
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.value(), response(200, "OK", R"({"saw":"GET /v1/timer"})"));
  // A new connection with the old token is refused.
  EXPECT_TRUE(exchange(port, {whole}).starts_with("HTTP/1.1 401 Unauthorized\r\n"));
}

TEST_F(ApiServer, APortBelow1024WrittenByHandKeepsTheApiOffAndSaysWhy) {
  const auto folder = root / "by-hand";
  // A folder of its own, so the running service's settings stay untouched.
  std::filesystem::create_directories(folder);
  // 80 is read as it stands, the other three as 0; all of them lie outside the range and give the
  // same sentence.
  for (const char* port : {"80", "0", "70000", "\"47821\""}) {
    tests::writeText(folder / "api.json", std::string(R"({"enabled":true,"token":"ab","port":)") + port + "}");
    ApiService handWritten(folder, window);
    handWritten.restartListener();
    const Json info = handWritten.info();
    // The file's wish is still reported as on; only `listening` and `error` tell that it isn't
    // met.
    EXPECT_TRUE(info["enabled"].get<bool>()) << port;
    EXPECT_FALSE(info["listening"].get<bool>()) << port;
    EXPECT_EQ(info["error"], "Choose a port between 1024 and 65535.") << port;
  }
}

TEST_F(ApiServer, SettingsChangesKeepTheirRules) {
  const auto low = api->configure(true, 1023);
  ASSERT_FALSE(low.ok());
  EXPECT_EQ(low.error(), "Choose a port between 1024 and 65535.");

  const auto off = api->configure(false, port);
  ASSERT_TRUE(off.ok());
  // Switching off keeps the port and the token, so clients still fit when it is switched on again.
  EXPECT_EQ(off.value().dump(),
            R"({"enabled":false,"port":)" + std::to_string(port) + R"(,"token":")" + token + R"(","listening":false,"error":null})");
  EXPECT_FALSE(platform::connectToLoopback(port, 1000ms).ok()) << "nothing listens once switched off";

  // Another program holds the port: the settings are kept, the reason is reported.
  const std::uint16_t held = freePort();
  // Has to live until configure has tried the port, or the port would be free again.
  const auto holder = platform::TcpListener::listenOnLoopback(held, 1);
  ASSERT_TRUE(holder.listener);
  const auto inUse = api->configure(true, held);
  ASSERT_TRUE(inUse.ok()) << inUse.error();
  EXPECT_FALSE(inUse.value()["listening"].get<bool>());
  EXPECT_EQ(inUse.value()["error"], "Port " + std::to_string(held) + " is in use by another program.");
  // The file already has the new port although nothing listens on it, and the token is unchanged.
  EXPECT_EQ(loadApiConfig(root), (ApiConfig{true, held, token}));
}

}  // namespace
}  // namespace ombravel::api
