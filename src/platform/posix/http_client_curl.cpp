/*
 * Performs an HTTP request with libcurl's easy interface, hands the answer to the caller's
 * callbacks as it arrives, and follows redirects hop by hop. One curl handle and one Exchange
 * serve the whole chain: both are set up once, then each turn of the loop sets the hop's address,
 * headers and method, clears the hop's state and performs it. The callbacks run inside
 * curl_easy_perform and can end it only through their return value, so they leave the reason in
 * Exchange, which is examined before curl's own result.
 */
#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/http_client.h"
#include "platform/http_redirect.h"
#include "platform/network_address.h"

namespace platform::http {
namespace {

using Clock = std::chrono::steady_clock;
using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// curl_easy_init would otherwise do this setup itself, and with some builds of curl that is not
// safe from several threads at once.
void init_curl_once() {
  static std::once_flag ready;
  std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The address `location` names, read relative to `base` as curl reads it.
std::optional<std::string> resolve_location(const std::string& base, const std::string& location) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  char* text = nullptr;
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK ||
      curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) {
    return std::nullopt;
  }
  std::string resolved(text);
  curl_free(text);
  return resolved;
}

// One hop's state, shared with curl's callbacks.
struct Exchange {
  CURL* curl = nullptr;
  const Request* request = nullptr;
  const BodyStream* stream = nullptr;
  ResponseHead head;
  bool head_delivered = false;
  bool stopped = false;
  bool stalled = false;
  // A redirect to follow: its status and the Location as it stood; the hop ends at its head.
  std::optional<std::pair<int, std::string>> redirect;
  // Curl's own low-speed limit averages over several seconds; silence is timed here instead.
  Clock::time_point last_activity = Clock::now();
  curl_off_t bytes_seen = 0;
  std::chrono::seconds read_limit{1};

  // `stopped` and `stalled` are not cleared, as either one ends the whole chain. Curl counts bytes
  // anew for each transfer, hence the 0.
  void begin_hop() {
    head = {};
    head_delivered = false;
    redirect.reset();
    last_activity = Clock::now();
    bytes_seen = 0;
  }

  // Hands the head on once, when the first byte of the final answer's body (or its end) comes.
  bool deliver_head() {
    if (head_delivered) return true;
    // Set before on_head is asked, so it runs at most once per hop. The flag also tells whether a
    // later failure belongs to the request or to the body.
    head_delivered = true;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    head.status = static_cast<int>(status);
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // Curl gives -1 for an unknown length; content_length is then left unset.
    if (length >= 0) head.content_length = static_cast<std::uint64_t>(length);
    if (stream->on_head && !stream->on_head(head)) stopped = true;
    return !stopped;
  }
};

// Curl passes one whole header line at a time, including the empty one that ends the head. Any
// result other than the full size aborts the transfer. Trailers after a body come here too, but by
// then head_delivered keeps them from starting a redirect.
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  exchange.last_activity = Clock::now();
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // The head is complete: a redirect ends this hop here, its body unread.
  if (line.empty() && !exchange.head_delivered) {
    long status = 0;
    curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
    const auto location = exchange.head.header("Location");
    if (location && is_followed_redirect(*exchange.request, static_cast<int>(status))) {
      exchange.redirect.emplace(static_cast<int>(status), *location);
      // This makes curl_easy_perform return a write error, which is expected here: `stream` looks
      // at `redirect` before the result code.
      return 0;
    }
  }
  // Each answer, an interim 1xx one too, starts with its status line; only the last one's headers count.
  if (line.starts_with("HTTP/")) {
    exchange.head.headers.clear();
    return size * count;
  }
  if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    exchange.head.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  return size * count;
}

// The view given to on_chunk points into curl's buffer and holds only during the call. Returning 0
// aborts the transfer as a write error; `stopped` marks it as the caller's choice.
std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (!exchange.deliver_head()) return 0;
  if (exchange.stream->on_chunk && !exchange.stream->on_chunk(std::string_view(data, size * count))) {
    exchange.stopped = true;
    return 0;
  }
  return size * count;
}

// Curl calls this at least once a second, also while no byte arrives.
int on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto& exchange = *static_cast<Exchange*>(user);
  // A cancel leaves no flag: an abort by callback without `stalled` is what `stream` reports as
  // Cancelled.
  if (exchange.request->should_stop && exchange.request->should_stop()) return 1;
  const auto now = Clock::now();
  // Bytes in both directions count, so a slow upload is not taken for silence. The clock starts in
  // begin_hop, so time spent connecting counts as silence too.
  if (downloaded + uploaded != exchange.bytes_seen) {
    exchange.bytes_seen = downloaded + uploaded;
    exchange.last_activity = now;
  } else if (now - exchange.last_activity >= exchange.read_limit) {
    exchange.stalled = true;
    return 1;
  }
  return 0;
}

// Curl reads a connect timeout of 0 as its long default, so 0 becomes 1 second.
long seconds_at_least_one(std::chrono::seconds limit) { return std::max<long>(1, static_cast<long>(limit.count())); }

StreamOutcome failed(FailedAt at, std::string text) {
  return StreamOutcome{StreamEnd::Failed, Failure{at, std::move(text)}};
}

// The headers of one hop as curl takes them, or nothing when memory ran out.
std::optional<CurlList> header_list(const Hop& hop) {
  CurlList list(nullptr, &curl_slist_free_all);
  const auto add = [&](const std::string& line) {
    // On failure curl leaves the old list intact and still owned by `list`. On success the pointer
    // is usually the same head, so a reset without the release would free the list just extended.
    curl_slist* longer = curl_slist_append(list.get(), line.c_str());
    if (longer == nullptr) return false;
    (void)list.release();  // the same list, now one longer
    list.reset(longer);
    return true;
  };
  for (const Header& header : hop.headers) {
    if (!add(header.name + ": " + header.value)) return std::nullopt;
  }
  // No "Expect: 100-continue" round trip before a larger body.
  if (hop.method == Method::Post && !add("Expect:")) return std::nullopt;
  return list;
}

// Pins the name localhost of `hop` to the loopback addresses, so that no resolver is asked.
std::optional<CurlList> pinned_localhost(const Hop& hop) {
  CurlList list(nullptr, &curl_slist_free_all);
  const auto origin = network::origin_of(hop.url);
  // A null list means there is nothing to pin; nullopt is kept for memory running out.
  if (!origin || !network::is_localhost_name(origin->host)) return list;
  list.reset(
      curl_slist_append(nullptr, (origin->host + ":" + std::to_string(origin->port) + ":127.0.0.1,[::1]").c_str()));
  if (!list) return std::nullopt;
  return list;
}

}  // namespace

StreamOutcome stream(const Request& request, const BodyStream& stream) {
  auto first = first_hop(request);
  if (!first) return failed(FailedAt::Request, first.error().text);
  Hop hop = std::move(*first);
  init_curl_once();
  CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return failed(FailedAt::Request, curl_easy_strerror(CURLE_FAILED_INIT));

  Exchange exchange;
  exchange.read_limit = std::max(request.timeouts.read, std::chrono::seconds(1));
  exchange.curl = curl.get();
  exchange.request = &request;
  exchange.stream = &stream;
  char error_text[CURL_ERROR_SIZE] = {};
  std::optional<Clock::time_point> deadline;
  // One deadline covers all hops together; a total of 0 sets none.
  if (request.timeouts.total.count() > 0) deadline = Clock::now() + request.timeouts.total;

  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed below, each by the rule of http_redirect.h.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, seconds_at_least_one(request.timeouts.connect));
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header_line);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body_bytes);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  // Without this curl never calls on_progress, and neither cancelling nor the silence limit would
  // work.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);

  for (int redirects = 0;; ++redirects) {
    // Curl keeps pointers to these lists without copying them, so they must live until the perform
    // returns. Each turn sets fresh ones before the handle is used again.
    auto headers = header_list(hop);
    auto pinned = pinned_localhost(hop);
    if (!headers || !pinned) return failed(FailedAt::Request, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
    curl_easy_setopt(handle, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(handle, CURLOPT_RESOLVE, pinned->get());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers->get());
    if (hop.method == Method::Post) {
      curl_easy_setopt(handle, CURLOPT_POST, 1L);
      // The body is not copied either, so hop.body must stay unchanged during the perform. The
      // explicit size lets it contain zero bytes.
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, hop.body.data());
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
    } else {
      // Needed on a reused handle: it undoes the POST of an earlier hop when a redirect continues
      // as GET.
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    if (deadline) {
      // With a total of 10 seconds and 4 used by earlier hops, this hop gets about 6000 ms. A
      // remainder of 0 must not reach curl, which would take it as no limit.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return failed(FailedAt::Request, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
      curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }
    exchange.begin_hop();
    // Curl need not write here on each failure, and a redirect's deliberate abort may have left
    // its text behind.
    error_text[0] = '\0';

    const CURLcode done = curl_easy_perform(handle);
    if (exchange.redirect) {
      const auto& [status, location] = *exchange.redirect;
      const auto next = resolve_location(hop.url, location);
      if (!next) return failed(FailedAt::Request, "The redirect's Location is not an address: " + location);
      // The next turn performs `hop`, so it is passed to be changed in place. The count includes
      // this redirect: 1 for the first.
      if (auto followed = follow_redirect(hop, status, *next, redirects + 1); !followed) {
        return failed(FailedAt::Request, followed.error().text);
      }
      continue;
    }
    // These checks go from specific to general: a stop also shows as a write error, and a stall as
    // the same abort code as a cancel, so testing `done` first would misreport both.
    if (exchange.stopped) return StreamOutcome{StreamEnd::Stopped, std::nullopt};
    if (exchange.stalled) {
      return failed(exchange.head_delivered ? FailedAt::Body : FailedAt::Request,
                    "No data arrived for " + std::to_string(exchange.read_limit.count()) + " seconds");
    }
    if (done == CURLE_ABORTED_BY_CALLBACK) return StreamOutcome{StreamEnd::Cancelled, std::nullopt};
    if (done != CURLE_OK) {
      return failed(exchange.head_delivered ? FailedAt::Body : FailedAt::Request,
                    error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(done)));
    }
    // An empty body: the head has not been handed on yet.
    if (!exchange.deliver_head()) return StreamOutcome{StreamEnd::Stopped, std::nullopt};
    return StreamOutcome{};
  }
}

}  // namespace platform::http
