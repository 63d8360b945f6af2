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
class InstanceServer {
 public:
  using OnHandover = std::function<void(Handover)>;  // called on the server's thread

  InstanceServer(int listen_fd, std::string socket_path, OnHandover on_handover);
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;
  // Stops accepting and removes the socket.
  ~InstanceServer();

 private:
  void serve();
  void serve_one(int connection);

  int listen_fd_;
  int wake_pipe_[2] = {-1, -1};
  std::string socket_path_;
  OnHandover on_handover_;
  std::thread thread_;
};

struct InstanceClaim {
  bool handed_over = false;                // true: the running instance took the hand-over
  std::unique_ptr<InstanceServer> server;  // otherwise: this process is now the running one
};

// Hands `handover` to the instance listening in `dir`, or, when none answers (no socket, a
// stale one), takes the socket over and serves later launches. Serialised by a lock file.
Result<InstanceClaim> claim_instance(const std::string& dir, const Handover& handover,
                                     InstanceServer::OnHandover on_handover);

}  // namespace shell
