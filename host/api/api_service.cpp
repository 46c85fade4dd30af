#include "api/api_service.h"

#include "platform/files.h"

namespace ombravel::api {

namespace {

constexpr int kBacklog = 128;

}  // namespace

ApiService::ApiService(std::filesystem::path dataDir, Shell& shell)
    : dataDir_(std::move(dataDir)), relay_(shell), config_(loadApiConfig(dataDir_)) {}

ApiService::~ApiService() {
  {
    MutexLock lock(listenerMutex_);
    listener_.reset();
  }
  relay_.close();
  // connections_ is destroyed next: it wakes what is still being served and waits for it.
}

Json ApiService::info() {
  const ApiConfig config = [&] {
    MutexLock lock(configMutex_);
    return config_;
  }();
  Json info = Json::object();
  info["enabled"] = config.enabled;
  info["port"] = config.port;
  info["token"] = config.token;
  MutexLock listenerLock(listenerMutex_);
  MutexLock errorLock(errorMutex_);
  info["listening"] = listener_ != nullptr;
  info["error"] = listenError_ ? Json(*listenError_) : Json(nullptr);
  return info;
}

Status ApiService::saveAndUse(ApiConfig config) {
  Status saved = saveApiConfig(dataDir_, config);
  if (saved.ok()) config_ = std::move(config);
  return saved;
}

Result<Json> ApiService::configure(bool enabled, std::uint16_t port) {
  if (port < kLowestPort) return Result<Json>::failure(std::string(kChoosePort));
  {
    MutexLock lock(configMutex_);
    ApiConfig next{enabled, port, config_.token};
    if (next.token.empty() && enabled) {
      auto token = newToken();
      if (!token.ok()) return Result<Json>::failure(token.error());
      next.token = std::move(token).value();
    }
    if (Status saved = saveAndUse(std::move(next)); !saved.ok()) return Result<Json>::failure(saved.error());
  }
  restartListener();
  return info();
}

Result<Json> ApiService::renewToken() {
  {
    MutexLock lock(configMutex_);
    auto token = newToken();
    if (!token.ok()) return Result<Json>::failure(token.error());
    if (Status saved = saveAndUse({config_.enabled, config_.port, std::move(token).value()}); !saved.ok()) {
      return Result<Json>::failure(saved.error());
    }
  }
  restartListener();
  return info();
}

std::string ApiService::token() {
  MutexLock lock(configMutex_);
  return config_.token;
}

void ApiService::restartListener() {
  MutexLock lock(listenerMutex_);
  listener_.reset();
  const auto [enabled, port] = [&] {
    MutexLock configLock(configMutex_);
    return std::pair{config_.enabled, config_.port};
  }();
  const auto setError = [&](std::optional<std::string> text) {
    MutexLock errorLock(errorMutex_);
    listenError_ = std::move(text);
  };
  setError(std::nullopt);
  if (!enabled) return;
  if (port < kLowestPort) {  // written into api.json by hand
    setError(std::string(kChoosePort));
    return;
  }
  auto listening = platform::TcpListener::listenOnLoopback(port, kBacklog);
  if (!listening.listener) {
    const std::string number = std::to_string(port);
    setError(listening.addressInUse ? "Port " + number + " is in use by another program."
                                    : "Couldn't listen on port " + number + ": " + listening.error + ".");
    return;
  }
  listener_ = std::make_unique<ApiListener>(
      std::move(listening.listener), connections_, [this] { return token(); },
      [this](const ApiRequest& request) { return relay_.relay(request); });
}

}  // namespace ombravel::api
