#include "shell/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/system_error.h"
#include "platform/posix/posix_fd.h"

namespace shell {
namespace {

// Room for the longest argument list Linux starts a program with (a quarter of the default
// 8 MiB stack limit), twice over.
constexpr std::uint32_t max_frame_bytes = 4 << 20;
// A whole frame must arrive within this; one that dribbles in is dropped when it runs out.
constexpr auto frame_deadline = std::chrono::seconds(5);
// Clients read at once; more are refused until one is done. A real launch takes milliseconds.
constexpr std::size_t max_clients = 16;
constexpr int io_timeout_seconds = 5;
constexpr char ack_byte = 1;

using platform::UniqueFd;
using Clock = std::chrono::steady_clock;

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

enum class Delivery { taken, no_listener, unanswered };

// Whether an instance of the same user listens at `address` and acknowledged `handover`.
Delivery hand_over(const sockaddr_un& address, const Handover& handover) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Delivery::no_listener;
  // Also bounds the connect itself, which waits while the listener's backlog is full.
  set_io_timeouts(fd.get());
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Only these say that nobody listens; anything else may be a live instance that is busy.
    return errno == ECONNREFUSED || errno == ENOENT ? Delivery::no_listener : Delivery::unanswered;
  }
  if (!peer_is_same_user(fd.get())) return Delivery::unanswered;
  std::string body = encode_handover(handover);
  std::string frame;
  put_u32(frame, static_cast<std::uint32_t>(body.size()));
  frame += body;
  char ack = 0;
  if (!write_all(fd.get(), frame) || !read_all(fd.get(), &ack, 1) || ack != ack_byte) return Delivery::unanswered;
  return Delivery::taken;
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

struct InstanceServer::Loop {
  struct Client {
    UniqueFd fd;
    Clock::time_point deadline;
    std::string received;  // the frame's length prefix and as much of its body as arrived
  };

  UniqueFd listen_fd;
  UniqueFd wake_read;
  UniqueFd wake_write;
  std::string socket_path;
  OnHandover on_handover;
  std::vector<Client> clients;

  void run();
  void accept_client();
  // Reads what `client` sent; false once it is done with (served, broken or refused).
  bool receive(Client& client);
  // Milliseconds until the nearest deadline, or -1 when no client is being read.
  int poll_timeout() const;
};

InstanceServer::InstanceServer(int listen_fd, std::string socket_path, OnHandover on_handover)
    : loop_(std::make_unique<Loop>()) {
  loop_->listen_fd.reset(listen_fd);
  loop_->socket_path = std::move(socket_path);
  loop_->on_handover = std::move(on_handover);
  if (int ends[2]; ::pipe2(ends, O_CLOEXEC) == 0) {
    loop_->wake_read.reset(ends[0]);
    loop_->wake_write.reset(ends[1]);
  }
  thread_ = std::thread([loop = loop_.get()] { loop->run(); });
}

InstanceServer::~InstanceServer() {
  if (loop_->wake_write.valid()) {
    char stop = 0;
    [[maybe_unused]] ssize_t ignored = ::write(loop_->wake_write.get(), &stop, 1);
  } else {
    ::shutdown(loop_->listen_fd.get(), SHUT_RDWR);
  }
  thread_.join();
  ::unlink(loop_->socket_path.c_str());
}

int InstanceServer::Loop::poll_timeout() const {
  if (clients.empty()) return -1;
  auto nearest = clients.front().deadline;
  for (const Client& client : clients) nearest = std::min(nearest, client.deadline);
  auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}

void InstanceServer::Loop::run() {
  std::vector<pollfd> watched;
  for (;;) {
    watched.assign({{listen_fd.get(), POLLIN, 0}, {wake_read.get(), POLLIN, 0}});
    for (const Client& client : clients) watched.push_back({client.fd.get(), POLLIN, 0});
    int ready = ::poll(watched.data(), watched.size(), poll_timeout());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (watched[1].revents & POLLIN) != 0) return;
    if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;

    const auto now = Clock::now();
    std::size_t kept = 0;
    for (std::size_t index = 0; index < clients.size(); ++index) {
      Client& client = clients[index];
      const bool readable = watched[2 + index].revents != 0;
      if (client.deadline <= now || (readable && !receive(client))) continue;
      if (kept != index) clients[kept] = std::move(client);
      ++kept;
    }
    clients.resize(kept);
    if ((watched[0].revents & POLLIN) != 0) accept_client();
  }
}

void InstanceServer::Loop::accept_client() {
  UniqueFd connection(::accept4(listen_fd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (!connection.valid() || !peer_is_same_user(connection.get()) || clients.size() >= max_clients) return;
  clients.push_back(Client{std::move(connection), Clock::now() + frame_deadline, {}});
}

bool InstanceServer::Loop::receive(Client& client) {
  char chunk[16 * 1024];
  ssize_t got = ::recv(client.fd.get(), chunk, sizeof chunk, 0);
  if (got < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
  if (got == 0) return false;
  client.received.append(chunk, static_cast<std::size_t>(got));
  if (client.received.size() < 4) return true;
  const std::uint32_t length = get_u32(client.received);
  const std::size_t body_size = client.received.size() - 4;
  if (length > max_frame_bytes || body_size > length) return false;
  if (body_size < length) return true;
  auto handover = decode_handover(std::string_view(client.received).substr(4));
  if (!handover) return false;
  on_handover(std::move(*handover));
  // A fresh socket always has room for one byte, so this does not block.
  ::send(client.fd.get(), &ack_byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  return false;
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
  switch (hand_over(*address, handover)) {
    case Delivery::taken: claim.outcome = ClaimOutcome::handed_over; return claim;
    case Delivery::unanswered: claim.outcome = ClaimOutcome::unanswered; return claim;
    case Delivery::no_listener: break;
  }
  auto listen_fd = listen_at(*address);
  if (!listen_fd) return fail(listen_fd.error());
  claim.server = std::make_unique<InstanceServer>(*listen_fd, socket_path, std::move(on_handover));
  return claim;
}

}  // namespace shell
