#include "shell/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/system_error.h"
#include "platform/posix/posix_fd.h"

namespace shell {
namespace {

constexpr std::uint32_t max_frame_bytes = 1 << 20;
constexpr int io_timeout_seconds = 5;
constexpr char ack_byte = 1;

using platform::UniqueFd;

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t get_u32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int at = 0; at < 4; ++at) value = (value << 8) | static_cast<unsigned char>(bytes[at]);
  return value;
}

// Reads a u32-prefixed text from the front of `body`, consuming it.
Result<std::string> take_text(std::string_view& body) {
  if (body.size() < 4) return fail("truncated hand-over");
  std::uint32_t length = get_u32(body);
  body.remove_prefix(4);
  if (length > body.size()) return fail("truncated hand-over");
  std::string text(body.substr(0, length));
  body.remove_prefix(length);
  return text;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool read_all(int fd, char* into, std::size_t size) {
  while (size > 0) {
    ssize_t got = ::recv(fd, into, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

void set_io_timeouts(int fd) {
  timeval timeout{io_timeout_seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool peer_is_same_user(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return fail("instance socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// True when an instance of the same user listens at `path` and acknowledged `handover`.
bool hand_over(const sockaddr_un& address, const Handover& handover) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return false;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
  if (!peer_is_same_user(fd.get())) return false;
  set_io_timeouts(fd.get());
  std::string body = encode_handover(handover);
  std::string frame;
  put_u32(frame, static_cast<std::uint32_t>(body.size()));
  frame += body;
  if (!write_all(fd.get(), frame)) return false;
  char ack = 0;
  return read_all(fd.get(), &ack, 1) && ack == ack_byte;
}

Result<int> listen_at(const sockaddr_un& address) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return fail("Cannot create instance socket: " + system_error_text(errno));
  ::unlink(address.sun_path);  // a stale socket of an instance that is gone
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), 8) != 0) {
    return fail("Cannot listen on instance socket: " + system_error_text(errno));
  }
  return fd.release();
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
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = runtime != nullptr && runtime[0] == '/'
                        ? std::string(runtime) + "/" + std::string(identifier)
                        : "/tmp/" + std::string(identifier) + "-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail("Cannot create " + dir + ": " + system_error_text(errno));
  }
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0) return fail("Cannot inspect " + dir + ": " + system_error_text(errno));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return fail(dir + " is not a folder of this user");
  if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return fail("Cannot make " + dir + " private: " + system_error_text(errno));
  }
  return dir;
}

InstanceServer::InstanceServer(int listen_fd, std::string socket_path, OnHandover on_handover)
    : listen_fd_(listen_fd), socket_path_(std::move(socket_path)), on_handover_(std::move(on_handover)) {
  if (::pipe2(wake_pipe_, O_CLOEXEC) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
  thread_ = std::thread([this] { serve(); });
}

InstanceServer::~InstanceServer() {
  if (wake_pipe_[1] >= 0) {
    char stop = 0;
    [[maybe_unused]] ssize_t ignored = ::write(wake_pipe_[1], &stop, 1);
  } else {
    ::shutdown(listen_fd_, SHUT_RDWR);
  }
  thread_.join();
  ::unlink(socket_path_.c_str());
  ::close(listen_fd_);
  for (int fd : wake_pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void InstanceServer::serve() {
  for (;;) {
    pollfd watched[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    int ready = ::poll(watched, wake_pipe_[0] >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (watched[1].revents & POLLIN) != 0) return;
    if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
    UniqueFd connection(::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() >= 0) serve_one(connection.get());
  }
}

void InstanceServer::serve_one(int connection) {
  if (!peer_is_same_user(connection)) return;
  set_io_timeouts(connection);
  char prefix[4];
  if (!read_all(connection, prefix, sizeof prefix)) return;
  std::uint32_t length = get_u32(std::string_view(prefix, sizeof prefix));
  if (length > max_frame_bytes) return;
  std::string body(length, '\0');
  if (!read_all(connection, body.data(), body.size())) return;
  auto handover = decode_handover(body);
  if (!handover) return;
  on_handover_(std::move(*handover));
  write_all(connection, std::string_view(&ack_byte, 1));
}

Result<InstanceClaim> claim_instance(const std::string& dir, const Handover& handover,
                                     InstanceServer::OnHandover on_handover) {
  const std::string socket_path = dir + "/instance.sock";
  auto address = socket_address(socket_path);
  if (!address) return fail(address.error());

  // Two launches at once must not both find no instance and both start listening.
  const std::string lock_path = dir + "/instance.lock";
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) return fail("Cannot open " + lock_path + ": " + system_error_text(errno));
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return fail("Cannot lock " + lock_path + ": " + system_error_text(errno));
  }

  InstanceClaim claim;
  if (hand_over(*address, handover)) {
    claim.handed_over = true;
    return claim;
  }
  auto listen_fd = listen_at(*address);
  if (!listen_fd) return fail(listen_fd.error());
  claim.server = std::make_unique<InstanceServer>(*listen_fd, socket_path, std::move(on_handover));
  return claim;
}

}  // namespace shell
