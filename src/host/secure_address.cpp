/*
 * Lets libcurl's URL parser split the address and then decides by scheme and host alone. https
 * passes with every host, http only with a loopback one, and whatever matches neither falls
 * through to the refusal at the end.
 */
#include "host/secure_address.h"

#include <curl/curl.h>

#include <memory>

#include "platform/network_address.h"

namespace host {
namespace {

using CurlUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;
using CurlText = std::unique_ptr<char, decltype(&curl_free)>;

bool is_loopback_host(std::string host) {
  // A URL carries an IPv6 host in brackets, so "[::1]" becomes "::1" for the loopback test.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return host == "localhost" || host == "localhost." || platform::network::is_loopback_address(host);
}

std::string url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return {};
  // libcurl allocated the text; `owned` frees it after the return value has been copied from it.
  CurlText owned(raw, &curl_free);
  return raw;
}

}  // namespace

Result<void> check_secure_address(const std::string& address) {
  CurlUrl url(curl_url(), &curl_url_cleanup);
  if (!url) return fail(curl_easy_strerror(CURLE_OUT_OF_MEMORY));
  // With no flags set, an address without a scheme is an error and not completed by a guess.
  if (const CURLUcode parsed = curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0); parsed != CURLUE_OK) {
    return fail(std::string("URL rejected: ") + curl_url_strerror(parsed));
  }
  const std::string scheme = url_part(url.get(), CURLUPART_SCHEME);
  if (scheme == "https") return {};
  // A part that cannot be read comes back empty and matches nothing here, so it leads to the
  // refusal.
  if (scheme == "http" && is_loopback_host(url_part(url.get(), CURLUPART_HOST))) return {};
  return fail("Only https addresses, or http to this computer, are allowed");
}

}  // namespace host
