// The https client on libcurl: https only, also after redirects.

#include <curl/curl.h>

#include <string_view>

#include "platform/https.h"

namespace ombravel::platform {

namespace {

// Fetches one address into memory with a blocking libcurl transfer, bounded in size and time and
// stoppable from another thread. While the transfer runs, libcurl calls back into two captureless
// functions: one gathers the body and enforces the size limit, the other polls the cancel flag.
// What they return can end the transfer with a code of its own, which is then turned into a
// message for the caller.
constexpr std::string_view kQuitting = "Ombravel is quitting";

class CurlHttps final : public Https {
 public:
  Result<std::string> get(const std::string& url, const std::string& caFile, HttpsLimits limits,
                          const std::atomic<bool>& cancelled) override {
    if (cancelled) return Result<std::string>::failure(std::string(kQuitting));
    struct Body {
      std::string text;
      std::size_t limit;
    } body{{}, limits.bytes};
    CURL* curl = curl_easy_init();
    if (!curl) return Result<std::string>::failure("the network library could not start");
    // Starts empty, so that a failure for which libcurl wrote no text can be told apart below and
    // gets the general one.
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.seconds);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // The plus turns the lambda into a plain function pointer, which a variadic call needs. With a
    // limit of 100 bytes and 90 held, a chunk of 10 is kept; one of 11 returns 0, and the transfer
    // ends with CURLE_WRITE_ERROR.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* target) {
      auto* into = static_cast<Body*>(target);
      if (into->text.size() + size * count > into->limit) return std::size_t{0};  // too large: stop
      into->text.append(data, size * count);
      return size * count;
    });
    // Progress is off by default, and the function that watches the cancel flag would then not be
    // called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION,
                     +[](void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                       return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;  // non-zero aborts
                     });
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (result == CURLE_WRITE_ERROR) return Result<std::string>::failure("the download is larger than any release");
    if (result == CURLE_ABORTED_BY_CALLBACK) return Result<std::string>::failure(std::string(kQuitting));
    if (result != CURLE_OK) {
      return Result<std::string>::failure(error[0] ? std::string(error) : std::string(curl_easy_strerror(result)));
    }
    // An HTTP error page still ends as CURLE_OK, so the status is checked apart; after redirects
    // it is that of the last answer.
    if (status != 200) return Result<std::string>::failure("the update server answered with status " + std::to_string(status));
    return std::move(body.text);
  }
};

}  // namespace

std::unique_ptr<Https> Https::create() { return std::make_unique<CurlHttps>(); }

}  // namespace ombravel::platform
