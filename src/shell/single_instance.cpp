/*
 * Decides whether this launch serves or passes its arguments to an instance already listening, and
 * defines the bytes that travel between them. claim_instance holds the claim lock while it sends
 * the encoded hand-over; when nothing listens it opens a listener, whose callback decodes the
 * frames of later launches. Encoder and decoder mirror each other, so a change to the layout must
 * be made in both.
 */
#include "shell/single_instance.h"

#include "common/big_endian.h"

namespace shell {
namespace {

using common::get_u32;
using common::put_u32;

// Reads a u32-prefixed text from the front of `body`, consuming it.
Result<std::string> take_text(std::string_view& body) {
  if (body.size() < 4) return fail("truncated hand-over");
  std::uint32_t length = get_u32(body);
  body.remove_prefix(4);
  // Compared with what is left after the prefix: a length of 10 with 3 bytes remaining fails here,
  // where substr would quietly give a shorter text.
  if (length > body.size()) return fail("truncated hand-over");
  std::string text(body.substr(0, length));
  body.remove_prefix(length);
  return text;
}

}  // namespace

std::string encode_handover(const Handover& handover) {
  std::string body;
  put_u32(body, static_cast<std::uint32_t>(handover.argv.size()));
  for (const std::string& argument : handover.argv) {
    put_u32(body, static_cast<std::uint32_t>(argument.size()));
    body += argument;
  }
  put_u32(body, static_cast<std::uint32_t>(handover.working_dir.size()));
  body += handover.working_dir;
  return body;
}

Result<Handover> decode_handover(std::string_view body) {
  if (body.size() < 4) return fail("truncated hand-over");
  std::uint32_t count = get_u32(body);
  body.remove_prefix(4);
  // Every argument needs at least its length, so a larger count cannot be genuine.
  if (count > body.size() / 4) return fail("truncated hand-over");
  Handover handover;
  // The bound above keeps this reservation in proportion to the body: 40 remaining bytes allow a
  // count of at most 10.
  handover.argv.reserve(count);
  for (std::uint32_t index = 0; index < count; ++index) {
    auto argument = take_text(body);
    if (!argument) return fail(argument.error());
    handover.argv.push_back(std::move(*argument));
  }
  auto working_dir = take_text(body);
  if (!working_dir) return fail(working_dir.error());
  if (!body.empty()) return fail("trailing bytes after hand-over");
  handover.working_dir = std::move(*working_dir);
  return handover;
}

Result<std::string> instance_dir(std::string_view identifier) {
  return platform::instance_channel::private_dir(identifier);
}

Result<InstanceClaim> claim_instance(const std::string& dir, const Handover& handover,
                                     InstanceServer::OnHandover on_handover) {
  namespace channel = platform::instance_channel;
  // Two launches at once must not both find no instance and both start listening.
  auto lock = channel::ClaimLock::take(dir);
  if (!lock) return fail(lock.error());

  InstanceClaim claim;
  switch (channel::send_frame(dir, encode_handover(handover))) {
    case channel::Delivery::taken: claim.outcome = ClaimOutcome::handed_over; return claim;
    case channel::Delivery::unanswered: claim.outcome = ClaimOutcome::unanswered; return claim;
    case channel::Delivery::no_listener: break;
  }
  auto listener = channel::Listener::open(dir, [on_handover = std::move(on_handover)](std::string_view body) {
    auto received = decode_handover(body);
    // A body that does not decode is answered with false and never reaches on_handover.
    if (!received) return false;
    on_handover(std::move(*received));
    return true;
  });
  if (!listener) return fail(listener.error());
  claim.server = std::make_unique<InstanceServer>(std::move(*listener));
  // outcome still has its default, serving, and the lock has been held until the listener was
  // open.
  return claim;
}

}  // namespace shell
