// The redirects that both HTTP clients follow by themselves, under one rule: at most ten in a
// row, each to an address the program may reach (network_address.h), the Authorization header
// on its own origin only, and a POST never sent on to another origin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/http_client.h"

namespace platform::http {

inline constexpr int kMaxRedirects = 10;

// Where one hop of an exchange goes and what it sends.
struct Hop {
  std::string url;
  Method method = Method::Get;
  std::string_view body;  // the request's own
  std::vector<Header> headers;
};

// The exchange's first hop, or why `request` is not sent: a header that smuggles in others, or
// an address the program may not reach.
Result<Hop> first_hop(const Request& request);

// True when an answer of `status` that names a Location is not handed on but followed.
bool is_followed_redirect(const Request& request, int status);

// Turns `hop`, answered with the redirect `status`, into the hop to `next` (absolute: the
// Location resolved against the hop's address), the `redirects`-th in a row; or says why the
// exchange ends there.
Result<void> follow_redirect(Hop& hop, int status, std::string next, int redirects);

}  // namespace platform::http
