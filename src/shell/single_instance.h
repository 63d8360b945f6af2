// One running instance per user: a later launch hands its argument list and working
// directory to the running one over a Unix socket in a private per-user folder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/result.h"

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

// The folder for the socket of `identifier`: `$XDG_RUNTIME_DIR/<identifier>`, else
// `/tmp/<identifier>-<uid>`; created with mode 0700, refused unless it is ours and private.
Result<std::string> instance_dir(std::string_view identifier);

// The running instance's end: accepts hand-overs from the same user on a thread of its own.
// Several clients are read at once, so one that sends slowly (or not at all) holds up no
// other; each must deliver its whole frame within a deadline and under a size cap.
class InstanceServer {
 public:
  using OnHandover = std::function<void(Handover)>;  // called on the server's thread

  // Takes `listen_fd`, a listening socket.
  InstanceServer(int listen_fd, std::string socket_path, OnHandover on_handover);
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;
  // Stops accepting and removes the socket.
  ~InstanceServer();

 private:
  struct Loop;  // the descriptors and the clients being read, used by the thread only

  std::unique_ptr<Loop> loop_;
  std::thread thread_;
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

// Hands `handover` to the instance listening in `dir`, or, when none listens there (no
// socket, or a stale one nobody listens on), takes the socket over and serves later launches.
// A socket whose listener is alive is never taken over. Serialised by a lock file.
Result<InstanceClaim> claim_instance(const std::string& dir, const Handover& handover,
                                     InstanceServer::OnHandover on_handover);

}  // namespace shell
