// One HTTP exchange at a time, over http or https (libcurl here, WinHTTP on Windows). Every
// exchange has a connect and a read time-out, and unless it is a download a total one as well:
// no request can hang its caller forever, not even a server that sends a byte now and then. Only
// addresses that network_address.h allows are reached, by the request and by every redirect.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

namespace platform::http {

struct Header {
  std::string name;
  std::string value;
};

enum class Method { Get, Post };

struct Timeouts {
  // Opening the connection, the secure channel included.
  std::chrono::seconds connect{15};
  // The longest silence while waiting for the answer's head or for more of its body.
  std::chrono::seconds read{30};
  // The whole exchange, redirects included. Zero leaves it to `read` alone: only for downloads,
  // which the user can cancel and which may rightly take long.
  std::chrono::seconds total{60};
};

struct Request {
  Method method = Method::Get;
  std::string url;
  std::vector<Header> headers;
  std::string body;  // sent as it stands with a POST; its Content-Type is one of `headers`
  Timeouts timeouts;
  // On: redirects are followed by the rule of http_redirect.h. Off: a redirect is answered as it
  // stands, with its 3xx status.
  bool follow_redirects = true;
  // Asked about once a second and after each piece of the body; true ends the exchange as
  // cancelled. Called on the thread that sends the request.
  std::function<bool()> should_stop;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The application/x-www-form-urlencoded text of `fields`, in their order (space as "+").
std::string form_encode(const FormFields& fields);

Request get_request(std::string url);
// A POST of `fields` as a form body.
Request form_post(std::string url, const FormFields& fields);
// A POST of `json` as an application/json body.
Request json_post(std::string url, std::string json);
// Adds "Authorization: Bearer <token>"; it is never sent on after a redirect to another origin.
void add_bearer(Request& request, std::string_view token);
// False when a header holds a line break (or NUL), which would let a value smuggle in headers of
// its own; such a request is never sent.
bool headers_are_safe(const Request& request);

struct ResponseHead {
  int status = 0;
  std::optional<std::uint64_t> content_length;  // as the server announced it
  std::vector<Header> headers;

  // The first header of that name, compared without letter case.
  std::optional<std::string> header(std::string_view name) const;
};

struct Response {
  ResponseHead head;
  std::string body;
};

// Where a failed exchange stopped.
enum class FailedAt {
  Request,  // before the answer's head was complete: not sent, no connection, no answer
  Body,     // while the body was read
};

struct Failure {
  FailedAt at;
  std::string text;  // the client's own description, for the user
};

// Sends `request` and reads its whole answer (at most 64 MiB of body); the status is not judged.
tl::expected<Response, Failure> fetch(const Request& request);

struct BodyStream {
  // The answer's head, before any of its body; false ends the exchange with the body unread.
  std::function<bool(const ResponseHead&)> on_head;
  // The next piece of the body, in order; false ends the exchange.
  std::function<bool(std::string_view)> on_chunk;
};

enum class StreamEnd {
  Complete,   // the whole body was delivered
  Stopped,    // a handler answered false
  Cancelled,  // the request's `should_stop` answered true
  Failed,     // see `failure`
};

struct StreamOutcome {
  StreamEnd end = StreamEnd::Complete;
  std::optional<Failure> failure;
};

// Sends `request` and hands its answer to `stream` as it arrives; only one chunk is held at once.
StreamOutcome stream(const Request& request, const BodyStream& stream);

}  // namespace platform::http
