/*
 * Sends the log as one request and has lines removed only after a 2xx status; each failure returns
 * before that step, so the same lines go out again next time. No lock is held while the request
 * runs, so entries may be appended meanwhile. They survive because the text read at the start, not
 * the file's later content, is what discard_sent_log_text receives.
 */
#include "host/error_report.h"

#include <string_view>

#include "common/blank_text.h"
#include "common/json.h"
#include "host/app_identity.h"
#include "host/error_log.h"
#include "host/http_status.h"
#include "platform/http_client.h"
#include "platform/network_address.h"

namespace host {
namespace {

constexpr std::chrono::seconds kConnectTimeout{10};

// POSTs `body` as JSON and answers the response's status code.
Result<int> post_json(const std::string& endpoint, std::string body) {
  platform::http::Request request = platform::http::json_post(endpoint, std::move(body));
  request.timeouts.connect = kConnectTimeout;
  request.follow_redirects = false;  // the log goes to the address the page named, nowhere else
  auto response = platform::http::fetch(request);
  if (!response) return fail(std::move(response.error().text));
  return response->head.status;
}

}  // namespace

Result<std::uint32_t> send_error_reports(const std::string& endpoint) {
  const std::string log = read_error_log();
  if (common::is_blank(log)) return 0;
  // Comes after the blank test, so an empty log answers 0 whatever the address, and before the
  // body is built or anything is sent.
  if (auto allowed = platform::network::check_secure_address(endpoint); !allowed) return fail(allowed.error());

  Json reports = Json::array();
  for (const std::string_view line : split_log_lines(log)) {
    if (!common::is_blank(line)) reports.push_back(std::string(line));
  }
  const Json body{{"app_version", std::string(kAppVersion)}, {"reports", reports}};

  auto status = post_json(endpoint, common::to_compact_json(body));
  if (!status) return fail(status.error());
  // As redirects are not followed, a 302 arrives here as the final status and counts as a failure.
  if (*status < 200 || *status > 299) return fail("Server returned " + status_line(*status));
  discard_sent_log_text(log);
  // Blank lines are not counted, though they leave the log with the rest of the text.
  return static_cast<std::uint32_t>(reports.size());
}

}  // namespace host
