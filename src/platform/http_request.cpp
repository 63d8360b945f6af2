// The parts of an HTTP request that are the same whatever client sends it, its redirects included.
#include <algorithm>

#include "common/ascii_case.h"
#include "common/percent_coding.h"
#include "platform/http_client.h"
#include "platform/http_redirect.h"
#include "platform/network_address.h"

namespace platform::http {
namespace {

// Exactly 67,108,864 bytes still pass in `fetch`; one more is refused. Its error text spells out
// "64 MiB" by hand, so the two must change together.
constexpr std::size_t kMaxFetchedBody = 64u << 20;

// Removes every header of that name, whatever its letter case, since a caller may have added the
// same one twice.
void drop_header(Hop& hop, std::string_view name) {
  std::erase_if(hop.headers, [&](const Header& header) { return common::ascii_iequals(header.name, name); });
}

}  // namespace

std::string form_encode(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // Each earlier field has left at least its "=" in `out`, so a first field with empty name and
    // value still gets its separator: {"", ""} and {"a", "b c"} give "=&a=b+c".
    if (!out.empty()) out += '&';
    common::append_form_encoded(out, name);
    out += '=';
    common::append_form_encoded(out, value);
  }
  return out;
}

Request get_request(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

Request form_post(std::string url, const FormFields& fields) {
  Request request;
  request.method = Method::Post;
  request.url = std::move(url);
  request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
  request.body = form_encode(fields);
  return request;
}

Request json_post(std::string url, std::string json) {
  Request request;
  request.method = Method::Post;
  request.url = std::move(url);
  request.headers.push_back({"Content-Type", "application/json"});
  request.body = std::move(json);
  return request;
}

void add_bearer(Request& request, std::string_view token) {
  request.headers.push_back({"Authorization", "Bearer " + std::string(token)});
}

bool headers_are_safe(const Request& request) {
  const auto safe = [](std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  };
  return std::all_of(request.headers.begin(), request.headers.end(),
                     [&](const Header& header) { return safe(header.name) && safe(header.value); });
}

// An empty string means the header came without a value; nullopt means it did not come at all.
std::optional<std::string> ResponseHead::header(std::string_view name) const {
  for (const Header& header : headers) {
    if (common::ascii_iequals(header.name, name)) return header.value;
  }
  return std::nullopt;
}

tl::expected<Response, Failure> fetch(const Request& request) {
  Response response;
  bool too_large = false;
  const BodyStream whole{[&](const ResponseHead& head) {
                           response.head = head;
                           return true;
                         },
                         [&](std::string_view chunk) {
                           // Tested before appending, so `response.body` never grows past the
                           // limit, whatever the size of the chunk.
                           too_large = response.body.size() + chunk.size() > kMaxFetchedBody;
                           if (!too_large) response.body.append(chunk);
                           return !too_large;
                         }};
  StreamOutcome outcome = stream(request, whole);
  // Must come first: the handler's false ends the stream as Stopped, not as Cancelled, and without
  // this test the cut-off body could be returned as a whole answer.
  if (too_large) return tl::unexpected(Failure{FailedAt::Body, "The answer is larger than 64 MiB"});
  if (outcome.end == StreamEnd::Cancelled) return tl::unexpected(Failure{FailedAt::Request, "Cancelled"});
  if (outcome.failure) return tl::unexpected(std::move(*outcome.failure));
  return response;
}

Result<Hop> first_hop(const Request& request) {
  if (!headers_are_safe(request)) return fail("A header of the request holds a line break");
  if (auto allowed = network::check_secure_address(request.url); !allowed) return fail(std::move(allowed.error()));
  // The hop's body is a view into `request`, which must therefore outlive the hop; the headers are
  // a copy, so dropping some on a redirect leaves the request as it was.
  return Hop{request.url, request.method, request.body, request.headers};
}

// Other 3xx statuses, such as 304, go back to the caller as ordinary answers.
bool is_followed_redirect(const Request& request, int status) {
  return request.follow_redirects &&
         (status == 301 || status == 302 || status == 303 || status == 307 || status == 308);
}

// All refusals come before the first change to `hop`, so a failed call leaves it as it was.
Result<void> follow_redirect(Hop& hop, int status, std::string next, int redirects) {
  // `redirects` counts from 1: the tenth is still followed, the eleventh ends the exchange.
  if (redirects > kMaxRedirects) return fail("Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed");
  if (auto allowed = network::check_secure_address(next); !allowed) {
    return fail(allowed.error().within("The redirect to " + next + " was refused: "));
  }
  const auto from = network::origin_of(hop.url);
  const auto to = network::origin_of(next);
  // An address whose origin cannot be determined counts as another origin, so the stricter rules
  // below apply.
  const bool same_origin = from && to && *from == *to;
  // What a POST carries (credentials, a code) was meant for its own origin, and so is its answer.
  if (hop.method == Method::Post && !same_origin) return fail("A POST is not sent on to another origin: " + next);
  // The header stays off for the rest of the chain, even if a later redirect leads back to the
  // first origin.
  if (!same_origin) drop_header(hop, "Authorization");
  // As browsers do: a 303, and a 301 or 302 after a POST, go on as a GET without the body.
  if (status == 303 || (hop.method == Method::Post && status <= 302)) {
    hop.method = Method::Get;
    hop.body = {};
    drop_header(hop, "Content-Type");
  }
  hop.url = std::move(next);
  return {};
}

}  // namespace platform::http
