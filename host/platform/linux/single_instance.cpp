// The first launch takes an exclusive lock on a file in the user's runtime folder and
// listens on a Unix socket beside it; a later launch finds the lock taken, connects and
// says "activate", with its activation token ("ombravel timer toggle" says "toggle-timer";
// lib/hand_over.h). Only connections from the same user are heeded, and their message is
// read beside the main loop's other work, for two seconds at most.

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "lib/app_info.h"
#include "lib/hand_over.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/single_instance.h"

namespace ombravel::platform {

namespace {

namespace fs = std::filesystem;
using Claimed = Result<std::unique_ptr<SingleInstance>>;

/** A later launch's message is short and sent at once; more, or a longer wait, is not one. */
constexpr gsize kLongestMessage = kLongestHandOver;
constexpr guint kLongestWaitMs = 2000;

/** $XDG_RUNTIME_DIR, or a private folder in /tmp that only this user may use. */
Result<fs::path> runtimeFolder() {
  // An empty or relative value is ignored and the folder in /tmp is used.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') return fs::path(runtime);
  const fs::path folder = "/tmp/" + std::string(kAppId) + "-" + std::to_string(getuid());
  // A folder that exists already is accepted here, as an earlier launch may have made it; the
  // checks below decide whether it may be used.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Result<fs::path>::failure(std::strerror(errno));
  struct stat info {};
  // lstat does not follow a symbolic link, so a link fails the folder test. The mask keeps the
  // rights of group and others: 0700 leaves 0 and passes, 0755 leaves 055 and is refused.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    return Result<fs::path>::failure(folder.string() + " is not a private folder");
  }
  return folder;
}

// Holds neither lock nor socket; claim() returns it once the message has been written to the first
// launch.
class HandedOver final : public SingleInstance {
 public:
  Role role() const override { return Role::HandedOver; }
};

// Owns the lock's descriptor and the listening service. The lock lasts as long as the descriptor
// is open, so this object must live as long as the program is to count as the first.
class FirstInstance final : public SingleInstance {
 public:
  FirstInstance(int lockFd, GObjectRef<GSocketService> service) : lockFd_(lockFd), service_(std::move(service)) {}
  ~FirstInstance() override {
    // Accepting stops before the lock is given up, so a launch that gets the lock next does not
    // overlap with this service.
    g_socket_service_stop(service_.get());
    close(lockFd_);
  }
  Role role() const override { return Role::First; }

 private:
  int lockFd_;
  GObjectRef<GSocketService> service_;
};

// Unavailable credentials count as another user. So does a failed lookup of the user id, as its -1
// equals no real user's id.
bool sameUser(GSocketConnection* connection) {
  const GObjectRef<GCredentials> peer(g_socket_get_credentials(g_socket_connection_get_socket(connection), nullptr));
  return peer && g_credentials_get_unix_user(peer.get(), nullptr) == getuid();
}

using OnRequest = std::shared_ptr<const std::function<void(const HandOver&)>>;

/** One later launch's message being read: what arrived so far and the deadline that ends the wait. */
struct HandOverReading {
  GObjectRef<GSocketConnection> connection;
  OnRequest onRequest;
  GObjectRef<GCancellable> cancellable{g_cancellable_new()};
  char message[kLongestMessage] = {};
  gsize received = 0;
  guint deadline = 0;
};

void readMore(HandOverReading* reading);

/** Heeds the message once the sender has closed its end; anything longer or slower is dropped. */
void onRead(GObject* input, GAsyncResult* result, gpointer data) {
  auto* reading = static_cast<HandOverReading*>(data);
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(input), result, nullptr);
  if (read > 0) {
    reading->received += read;
    if (reading->received < kLongestMessage) return readMore(reading);
  }
  if (reading->deadline != 0) g_source_remove(reading->deadline);
  if (read == 0) {
    if (const auto request = readHandOver(std::string_view(reading->message, reading->received))) {
      (*reading->onRequest)(*request);
    }
  }
  delete reading;
}

void readMore(HandOverReading* reading) {
  GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(reading->connection.get()));
  g_input_stream_read_async(input, reading->message + reading->received, kLongestMessage - reading->received,
                            G_PRIORITY_DEFAULT, reading->cancellable.get(), onRead, reading);
}

/** Reads without waiting on the main loop: a launch that connects and stays silent must not stop it. */
gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  if (!sameUser(connection)) return TRUE;
  auto* reading = new HandOverReading{.connection = GObjectRef<GSocketConnection>(g_object_ref(connection)),
                                      .onRequest = *static_cast<OnRequest*>(data)};
  reading->deadline = g_timeout_add(kLongestWaitMs, [](gpointer data) -> gboolean {
    auto* waiting = static_cast<HandOverReading*>(data);
    waiting->deadline = 0;
    g_cancellable_cancel(waiting->cancellable.get());  // onRead then ends the reading
    return G_SOURCE_REMOVE;
  }, reading);
  readMore(reading);
  return TRUE;
}

/** Tells the first launch what is asked; it may still be starting, so try for a while. */
bool handOver(const fs::path& socketPath, std::string_view message) {
  const GObjectRef<GSocketAddress> address(g_unix_socket_address_new(socketPath.c_str()));
  const GObjectRef<GSocketClient> client(g_socket_client_new());
  bool delivered = false;
  for (int attempt = 0; attempt < 50 && !delivered; ++attempt) {
    const GObjectRef<GSocketConnection> connection(
        g_socket_client_connect(client.get(), G_SOCKET_CONNECTABLE(address.get()), nullptr, nullptr));
    if (connection) {
      GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(connection.get()));
      delivered = g_output_stream_write_all(output, message.data(), message.size(), nullptr, nullptr, nullptr);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return delivered;
}

Claimed listen(int lockFd, const fs::path& socketPath, std::function<void(const HandOver&)> onRequest) {
  unlink(socketPath.c_str());
  GObjectRef<GSocketService> service(g_socket_service_new());
  const GObjectRef<GSocketAddress> address(g_unix_socket_address_new(socketPath.c_str()));
  GError* error = nullptr;
  const bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(service.get()), address.get(),
                                                       G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                                       nullptr, &error);
  const GErrorRef failure(error);
  if (!listening) {
    close(lockFd);
    return Claimed::failure(failure->message);
  }
  // The service shares the callback with the readings under way and drops its share with itself.
  g_signal_connect_data(service.get(), "incoming", G_CALLBACK(onIncoming),
                        new OnRequest(std::make_shared<const std::function<void(const HandOver&)>>(std::move(onRequest))),
                        [](gpointer callback, GClosure*) { delete static_cast<OnRequest*>(callback); },
                        GConnectFlags(0));
  g_socket_service_start(service.get());
  return Claimed(std::make_unique<FirstInstance>(lockFd, std::move(service)));
}

fs::path lockPath(const fs::path& folder) { return folder / (std::string(kAppId) + ".lock"); }
fs::path socketPath(const fs::path& folder) { return folder / (std::string(kAppId) + ".socket"); }

}  // namespace

Claimed SingleInstance::claim(std::function<void(const HandOver&)> onRequest, const std::string& activationToken) {
  const auto folder = runtimeFolder();
  if (!folder.ok()) return Claimed::failure(folder.error());
  const auto lock = lockPath(folder.value());

  const int lockFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return Claimed::failure(lock.string() + ": " + std::strerror(errno));
  if (flock(lockFd, LOCK_EX | LOCK_NB) == 0) return listen(lockFd, socketPath(folder.value()), std::move(onRequest));

  close(lockFd);
  if (!handOver(socketPath(folder.value()), handOverMessage(activationToken))) {
    return Claimed::failure("another Ombravel is running but does not answer");
  }
  return Claimed(std::make_unique<HandedOver>());
}

Status SingleInstance::toggleTimer() {
  const auto folder = runtimeFolder();
  if (!folder.ok()) return Status::failure(folder.error());
  // A free lock means nothing runs: say so at once instead of knocking for seconds.
  const int lockFd = open(lockPath(folder.value()).c_str(), O_RDONLY | O_CLOEXEC);
  const bool running = lockFd >= 0 && flock(lockFd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (lockFd >= 0) close(lockFd);
  if (!running) return Status::failure(std::string(kNotRunning));
  if (!handOver(socketPath(folder.value()), kToggleTimerMessage)) {
    return Status::failure("Ombravel is running but does not answer.");
  }
  return success();
}

}  // namespace ombravel::platform
