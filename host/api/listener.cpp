/*
 * Accepts connections on one thread and hands each to a thread of its own, which collects bytes
 * until readRequest reaches a verdict, then sends one reply. The served list and its flags are
 * shared under one mutex: a connection thread reports its progress there, and serve uses those
 * reports to choose which connection gives way. Threads are joined only with the mutex released,
 * because each takes it once more before it ends.
 */
#include "api/listener.h"

#include <algorithm>
#include <chrono>

namespace ombravel::api {

namespace {

using std::chrono::steady_clock;

constexpr std::size_t kReadSize = 8192;

}  // namespace

void serveConnection(platform::TcpConnection& connection, std::string_view token, const Answer& answer,
                     const ReportProgress& report) {
  // One deadline covers the whole request, so a client sending a byte at a time gains no extra
  // time.
  const auto deadline = steady_clock::now() + kRequestTime;
  std::string received;
  std::size_t atLeast = 0;
  report(Progress::Waiting);
  for (;;) {
    // Rounded up, so that 0.4 ms left still waits 1 ms instead of counting as expired.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return;
    const auto bytes = connection.receive(kReadSize, left);
    if (!bytes.ok() || bytes.value().empty()) return;
    received += bytes.value();
    if (received.size() < atLeast) continue;  // nothing can change yet: no need to read it again
    const RequestReading reading = readRequest(received, token);
    if (const auto* more = std::get_if<NeedMore>(&reading)) {
      atLeast = more->atLeast;
      continue;
    }
    // From this report on the connection no longer counts as waiting and cannot be picked to make
    // room. If it was picked before, the request is dropped here, before answer can act on it.
    if (!report(Progress::Read)) return;
    const auto* request = std::get_if<ApiRequest>(&reading);
    const ApiReply reply = request ? answer(*request) : std::get<ApiReply>(reading);
    (void)connection.sendAll(httpResponse(reply), kSendTime);  // a client gone is no one to tell
    connection.shutDown();
    return;
  }
}

Connections::~Connections() {
  std::list<Served> remaining;
  {
    MutexLock lock(mutex_);
    for (auto& served : served_) {
      if (served.connection) served.connection->shutDown();
    }
    // Swapping moves the list nodes without copying them, so the references held by the running
    // threads stay valid.
    remaining.swap(served_);
  }
  for (auto& served : remaining) served.thread.join();
}

bool Connections::serve(std::unique_ptr<platform::TcpConnection> connection,
                        std::function<void(platform::TcpConnection&, const ReportProgress&)> work) {
  // Must come before the lock, since joinFinished takes the same mutex.
  joinFinished();
  MutexLock lock(mutex_);
  if (countServed() >= kMostConnections && !closeOldestWaiting()) return false;
  // The thread keeps a reference to this element, which holds because a std::list never relocates
  // its elements.
  auto& served = served_.emplace_back();
  served.connection = std::move(connection);
  // Started with the mutex held: the thread cannot mark itself finished before its handle is
  // stored, so joinFinished never meets a finished entry without a thread to join.
  served.thread = std::thread([this, &served, work = std::move(work)] {
    work(*served.connection, [this, &served](Progress progress) {
      MutexLock reported(mutex_);
      served.waiting = progress == Progress::Waiting;
      return !served.madeRoom;
    });
    MutexLock done(mutex_);
    // Done under the mutex together with the finished flag, so closeOldestWaiting and the
    // destructor never shut down a connection that is already gone.
    served.connection.reset();  // closed now, not when the thread is joined
    served.finished = true;
  });
  return true;
}

// Connections that made room are not counted although their threads may still be ending, so the
// list can briefly hold more than 32 entries.
int Connections::countServed() const {
  return static_cast<int>(std::ranges::count_if(served_, [](const Served& served) {
    return !served.finished && !served.madeRoom;
  }));
}

bool Connections::closeOldestWaiting() {
  // The list is in the order of arrival.
  for (auto& served : served_) {
    if (served.finished || served.madeRoom || !served.waiting) continue;
    served.connection->shutDown();  // its receive returns now and the thread ends without a reply
    served.madeRoom = true;
    return true;
  }
  return false;
}

void Connections::joinFinished() {
  std::list<Served> finished;
  {
    MutexLock lock(mutex_);
    for (auto it = served_.begin(); it != served_.end();) {
      // Taken before the splice, after which the iterator belongs to the other list.
      const auto next = std::next(it);
      if (it->finished) finished.splice(finished.end(), served_, it);
      it = next;
    }
  }
  for (auto& served : finished) served.thread.join();
}

ApiListener::ApiListener(std::unique_ptr<platform::TcpListener> socket, Connections& connections,
                         std::function<std::string()> currentToken, Answer answer)
    : socket_(std::move(socket)),
      connections_(connections),
      currentToken_(std::move(currentToken)),
      answer_(std::move(answer)),
      thread_([this] { acceptLoop(); }) {}

ApiListener::~ApiListener() {
  // Set before the shutdown, so that the accept it wakes finds the flag and the loop ends.
  stopping_ = true;
  socket_->shutDown();
  thread_.join();
}

void ApiListener::acceptLoop() {
  for (;;) {
    auto accepted = socket_->accept();
    if (stopping_) return;
    if (!accepted.ok()) {
      // Out of descriptors or a network hiccup: wait a little rather than spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // The work holds its own copies: a connection may still be served after a restart ended this listener.
    connections_.serve(std::move(accepted).value(),
                       [answer = answer_, token = currentToken_()](platform::TcpConnection& connection,
                                                                   const ReportProgress& report) {
                         serveConnection(connection, token, answer, report);
                       });
  }
}

}  // namespace ombravel::api
