#include "host/error_report.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "host/app_identity.h"
#include "host/blank_text.h"
#include "host/error_log.h"
#include "host/http_status.h"
#include "host/secure_address.h"

namespace host {
namespace {

constexpr long kConnectTimeoutSeconds = 10;

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

std::size_t discard_body(char* /*data*/, std::size_t size, std::size_t count, void* /*unused*/) { return size * count; }

// POSTs `body` as JSON and answers the response's status code.
Result<long> post_json(const std::string& endpoint, const std::string& body) {
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return fail(curl_easy_strerror(CURLE_FAILED_INIT));
  curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
  // No "Expect: 100-continue" round trip before a large log.
  if (curl_slist* longer = list != nullptr ? curl_slist_append(list, "Expect:") : nullptr) list = longer;
  CurlList headers(list, &curl_slist_free_all);
  char error_text[CURL_ERROR_SIZE] = {};

  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, endpoint.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discard_body);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);

  if (const CURLcode done = curl_easy_perform(handle); done != CURLE_OK) {
    return fail(error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(done)));
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

Result<std::uint32_t> send_error_reports(const std::string& endpoint) {
  const std::string log = read_error_log();
  if (is_blank(log)) return 0;
  if (auto allowed = check_secure_address(endpoint); !allowed) return fail(allowed.error());

  Json reports = Json::array();
  for (const std::string_view line : split_log_lines(log)) {
    if (!is_blank(line)) reports.push_back(std::string(line));
  }
  const Json body{{"app_version", std::string(kAppVersion)}, {"reports", reports}};

  auto status = post_json(endpoint, to_compact_json(body));
  if (!status) return fail(status.error());
  if (*status < 200 || *status > 299) return fail("Server returned " + status_line(*status));
  discard_sent_log_text(log);
  return static_cast<std::uint32_t>(reports.size());
}

}  // namespace host
