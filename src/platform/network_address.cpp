// The address is read by RFC 3986's generic syntax, as far as the scheme and the host need: both
// builds give the same answers without a URL library of their own. Numeric hosts are parsed with
// inet_pton on both systems; only its header differs.
#include "platform/network_address.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <algorithm>
#include <string_view>

#include "common/ascii_case.h"
#include "common/hex_digits.h"

namespace platform::network {
namespace {

constexpr std::string_view kRefused = "Only https addresses, or http to this computer, are allowed";

// A name, an IPv4 address or a percent-encoded one; bytes above ASCII are an international name.
bool is_host_name_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || common::is_ascii_alnum(c) ||
         std::string_view("-._~%!$&'()*+,;=").find(c) != std::string_view::npos;
}

bool is_loopback_host(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string folded = common::ascii_lower(host);
  return is_localhost_name(folded) || is_loopback_address(folded);
}

// ":" and up to five digits, at most 65535, or nothing at all.
bool is_port(std::string_view text) {
  if (text.empty()) return true;
  if (text.front() != ':') return false;
  text.remove_prefix(1);
  if (text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return text.empty() || std::stoul(std::string(text)) <= 65535;
}

tl::unexpected<Failure> rejected(std::string_view why) { return fail("URL rejected: " + std::string(why)); }

}  // namespace

bool has_url_scheme(std::string_view reference) {
  const std::size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0 || !common::is_ascii_letter(reference[0])) return false;
  return std::all_of(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return common::is_ascii_alnum(c) || c == '+' || c == '-' || c == '.'; });
}

Result<Origin> origin_of(const std::string& address) {
  // A backslash is a separator to some parsers and not to others: the host would be in doubt.
  if (std::any_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f || c == '\\';
      })) {
    return rejected("Malformed input to a URL function");
  }
  if (!has_url_scheme(address)) return rejected("No scheme in the URL");
  const std::size_t colon = address.find(':');
  const std::string scheme = common::ascii_lower(std::string_view(address).substr(0, colon));
  if (scheme != "http" && scheme != "https") return fail(std::string(kRefused));

  const std::string_view rest = std::string_view(address).substr(colon + 1);
  if (!rest.starts_with("//")) return rejected("No host part in the URL");
  std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host;
  if (authority.starts_with("[")) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return rejected("Bad IPv6 address");
    host = authority.substr(0, close + 1);
    const std::string_view inside = host.substr(1, host.size() - 2);
    if (inside.empty() || !std::all_of(inside.begin(), inside.end(), [](char c) {
          return common::hex_digit_value(c) >= 0 || c == ':' || c == '.';
        })) {
      return rejected("Bad IPv6 address");
    }
  } else {
    host = authority.substr(0, authority.find(':'));
    if (!std::all_of(host.begin(), host.end(), is_host_name_char)) return rejected("Bad hostname");
  }
  if (host.empty()) return rejected("No host part in the URL");
  const std::string_view port = authority.substr(host.size());
  if (!is_port(port)) return rejected("Port number was not a decimal number between 0 and 65535");
  // "host:" names the scheme's own port, as no port at all does.
  const unsigned number = port.size() > 1 ? static_cast<unsigned>(std::stoul(std::string(port.substr(1))))
                                          : (scheme == "https" ? 443u : 80u);
  return Origin{scheme, common::ascii_lower(host), number};
}

Result<void> check_secure_address(const std::string& address) {
  auto origin = origin_of(address);
  if (!origin) return fail(std::move(origin.error()));
  if (origin->scheme == "https" || is_loopback_host(origin->host)) return {};
  return fail(std::string(kRefused));
}

bool is_localhost_name(std::string_view host) { return common::ascii_lower(host) == "localhost"; }

bool is_loopback_address(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace platform::network
