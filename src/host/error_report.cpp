#include "host/error_report.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "host/app_identity.h"
#include "host/error_log.h"
#include "host/http_status.h"

namespace host {
namespace {

constexpr long kConnectTimeoutSeconds = 10;

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using CurlText = std::unique_ptr<char, decltype(&curl_free)>;

// Code point at the start of `text` and its length in bytes (text is valid UTF-8).
std::pair<char32_t, std::size_t> first_code_point(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length && i < text.size(); ++i) value = (value << 6) | (byte(i) & 0x3F);
  return {value, length};
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// True when `text` holds nothing but Unicode white space.
bool is_blank(std::string_view text) {
  while (!text.empty()) {
    const auto [code_point, length] = first_code_point(text);
    if (!is_unicode_space(code_point)) return false;
    text.remove_prefix(std::min(length, text.size()));
  }
  return true;
}

bool is_loopback_host(std::string host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (host == "localhost" || host == "localhost.") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return {};
  CurlText owned(raw, &curl_free);
  return raw;
}

// The reports leave the machine in the clear only to this computer itself.
Result<void> check_endpoint(const std::string& endpoint) {
  CurlUrl url(curl_url(), &curl_url_cleanup);
  if (!url) return fail(curl_easy_strerror(CURLE_OUT_OF_MEMORY));
  if (const CURLUcode parsed = curl_url_set(url.get(), CURLUPART_URL, endpoint.c_str(), 0); parsed != CURLUE_OK) {
    return fail(std::string("URL rejected: ") + curl_url_strerror(parsed));
  }
  const std::string scheme = url_part(url.get(), CURLUPART_SCHEME);
  if (scheme == "https") return {};
  if (scheme == "http" && is_loopback_host(url_part(url.get(), CURLUPART_HOST))) return {};
  return fail("Error reports need an https address (plain http only to this computer)");
}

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
  if (auto allowed = check_endpoint(endpoint); !allowed) return fail(allowed.error());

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
