// One running instance per user: a later launch hands its argument list and working
// directory to the running one over the platform's instance channel (a Unix socket in a
// private per-user folder, a named pipe on Windows).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/instance_channel.h"

namespace shell {

// What a second launch hands over.
struct Handover {
  std::vector<std::string> argv;  // program path first
  std::string working_dir;
};

// The frame body: a big-endian u32 count, each argument as a u32 length and its bytes, then
// the working directory the same way. The transport puts the body's u32 length before it.
std::string encode_handover(const Handover& handover);
// Reads a frame body; fails on a truncated body, trailing bytes or impossible lengths.
Result<Handover> decode_handover(std::string_view body);

// The private per-user folder where launches of `identifier` meet (see
// platform::instance_channel::private_dir).
Result<std::string> instance_dir(std::string_view identifier);

// The running instance's end: takes hand-overs from the same user's later launches, on a
// thread of its own; a slow or silent sender holds up no other (see instance_channel.h).
class InstanceServer {
 public:
  using OnHandover = std::function<void(Handover)>;  // called on the server's thread

  explicit InstanceServer(std::unique_ptr<platform::instance_channel::Listener> listener)
      : listener_(std::move(listener)) {}
  // Stops listening; the channel goes with it.
  ~InstanceServer() = default;

 private:
  std::unique_ptr<platform::instance_channel::Listener> listener_;
};

enum class ClaimOutcome {
  handed_over,  // the running instance took the hand-over: this launch ends
  unanswered,   // an instance listens but did not take it: this launch ends, never a second instance
  serving,      // no instance was running: this process is now the running one
};

struct InstanceClaim {
  ClaimOutcome outcome = ClaimOutcome::serving;
  std::unique_ptr<InstanceServer> server;  // when serving
};

// Hands `handover` to the instance listening in `dir`, or, when none listens there (nothing,
// or what a gone instance left), takes the channel over and serves later launches. A channel
// whose listener is alive is never taken over. Serialised by the channel's claim lock.
Result<InstanceClaim> claim_instance(const std::string& dir, const Handover& handover,
                                     InstanceServer::OnHandover on_handover);

}  // namespace shell
