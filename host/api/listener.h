#pragma once
// The local API's server: a thread accepting connections on 127.0.0.1, and one thread per
// connection (at most 32 at once) that reads one request, answers it and closes. When 32 are
// being served, the oldest one waiting for the rest of its request makes room for a new one, so
// clients holding half-sent requests cannot keep complete ones out.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include "api/http_request.h"
#include "base/thread_safety.h"
#include "platform/tcp.h"

namespace ombravel::api {

inline constexpr int kMostConnections = 32;
inline constexpr auto kRequestTime = std::chrono::seconds(10);
inline constexpr auto kSendTime = std::chrono::seconds(10);

/** Gives the reply to an accepted request; called on the connection's thread. */
using Answer = std::function<ApiReply(const ApiRequest&)>;
/** How far a connection is with its request. */
enum class Progress { Waiting, Read };
/**
 * Told on the connection's thread: Waiting before it first waits for the client's bytes,
 * Read once the whole request has arrived. False when the connection was closed meanwhile to
 * make room: its request is then neither acted on nor answered.
 */
using ReportProgress = std::function<bool(Progress)>;

/**
 * Reads one request from the connection within 10 seconds, checks it against the token and
 * sends the answer; a client that is too slow, breaks off or closes gets no reply.
 */
void serveConnection(platform::TcpConnection& connection, std::string_view token, const Answer& answer,
                     const ReportProgress& report);

/** The threads serving connections. They outlive any one listener: a restart lets them finish. */
class Connections {
 public:
  Connections() = default;
  /** Wakes every connection still being served and waits for its thread. */
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  /**
   * Serves the connection on a new thread. When 32 are being served, the oldest one waiting
   * for the rest of its request is shut down to make room; when none is waiting, the new
   * connection is closed instead and the answer is false. The work reports its progress.
   */
  bool serve(std::unique_ptr<platform::TcpConnection> connection,
             std::function<void(platform::TcpConnection&, const ReportProgress&)> work);

 private:
  struct Served {
    std::unique_ptr<platform::TcpConnection> connection;
    std::thread thread;
    bool waiting = false;     // waits for the rest of its request; a thread not started yet is not
    bool madeRoom = false;    // shut down for a newer connection; its thread is ending
    bool finished = false;
  };
  void joinFinished() EXCLUDES(mutex_);
  int countServed() const REQUIRES(mutex_);
  bool closeOldestWaiting() REQUIRES(mutex_);

  // Also guards the fields of each Served but its thread, which only the joining side touches.
  Mutex mutex_;
  std::list<Served> served_ GUARDED_BY(mutex_);
};

/** Accepts connections on its own thread until destroyed. */
class ApiListener {
 public:
  /**
   * Starts accepting. Each connection is served with the token `currentToken` gives when it
   * is accepted; connections and answer must outlive the listener.
   */
  ApiListener(std::unique_ptr<platform::TcpListener> socket, Connections& connections,
              std::function<std::string()> currentToken, Answer answer);
  /** Stops accepting; connections being served go on to their end. */
  ~ApiListener();
  ApiListener(const ApiListener&) = delete;
  ApiListener& operator=(const ApiListener&) = delete;

 private:
  void acceptLoop();

  std::unique_ptr<platform::TcpListener> socket_;
  Connections& connections_;
  std::function<std::string()> currentToken_;
  Answer answer_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace ombravel::api
