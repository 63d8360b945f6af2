// A Unix socket "instance.sock" in the private folder, serialised by "instance.lock" beside it;
// peers are checked with SO_PEERCRED.
#include "platform/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "common/big_endian.h"
#include "common/system_error.h"
#include "platform/confined_folder.h"
#include "platform/file_info.h"
#include "platform/posix/posix_fd.h"
#include "platform/posix/private_folder_fd.h"

namespace platform::instance_channel {
namespace {

using common::get_u32;
using common::put_u32;

constexpr char kAckByte = 1;

using Clock = std::chrono::steady_clock;

constexpr const char* kSocketName = "instance.sock";

// The private folder `dir`, checked once more as it is opened; everything in it is reached
// through the descriptor, never by the path again, which may name another folder by then.
Result<UniqueFd> open_dir(const std::string& dir) {
  auto folder = posix::open_private_folder(dir, confined_folder::PrivateRule::RepairOpen);
  if (!folder) return fail(dir + " " + folder.error().text);
  return folder;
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
  timeval timeout{static_cast<time_t>(kSendTimeout.count()), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool peer_is_same_user(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

// The socket's address in the folder held by `folder`: reached through the descriptor, as a
// socket is bound and connected to by a path alone.
sockaddr_un socket_address(const UniqueFd& folder) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folder.get(), kSocketName);
  return address;
}

// The socket in `folder`, or none when something else or nothing has its name.
std::optional<FileId> socket_in(const UniqueFd& folder) {
  struct stat info {};
  if (::fstatat(folder.get(), kSocketName, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(info.st_mode))
    return std::nullopt;
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

Result<UniqueFd> listen_in(const UniqueFd& folder) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return fail("Cannot create instance socket: " + common::system_error_text(errno));
  // A stale socket of an instance that is gone; anything else of that name stays, and binding fails.
  if (socket_in(folder)) ::unlinkat(folder.get(), kSocketName, 0);
  const sockaddr_un address = socket_address(folder);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), 8) != 0) {
    return fail("Cannot listen on instance socket: " + common::system_error_text(errno));
  }
  return fd;
}

}  // namespace

Result<std::string> private_dir(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = runtime != nullptr && runtime[0] == '/'
                        ? std::string(runtime) + "/" + std::string(identifier)
                        : "/tmp/" + std::string(identifier) + "-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail("Cannot create " + dir + ": " + common::system_error_text(errno));
  }
  if (auto why = confined_folder::private_folder_objection(dir, confined_folder::PrivateRule::RepairOpen))
    return fail(dir + " " + *why);
  return dir;
}

struct ClaimLock::Held {
  UniqueFd fd;
};

ClaimLock::ClaimLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
ClaimLock::ClaimLock(ClaimLock&&) noexcept = default;
ClaimLock& ClaimLock::operator=(ClaimLock&&) noexcept = default;
ClaimLock::~ClaimLock() = default;

Result<ClaimLock> ClaimLock::take(const std::string& dir) {
  const std::string lock_path = dir + "/instance.lock";
  auto folder = open_dir(dir);
  if (!folder) return fail(folder.error());
  auto held = std::make_unique<Held>();
  held->fd.reset(::openat(folder->get(), "instance.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!held->fd.valid()) return fail("Cannot open " + lock_path + ": " + common::system_error_text(errno));
  while (::flock(held->fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return fail("Cannot lock " + lock_path + ": " + common::system_error_text(errno));
  }
  return ClaimLock(std::move(held));
}

Delivery send_frame(const std::string& dir, std::string_view body) {
  // A folder that is not the user's alone holds no listener of theirs; listening there fails too.
  auto folder = open_dir(dir);
  if (!folder) return Delivery::no_listener;
  const sockaddr_un address = socket_address(*folder);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Delivery::no_listener;
  // Also bounds the connect itself, which waits while the listener's backlog is full.
  set_io_timeouts(fd.get());
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Only these say that nobody listens; anything else may be a live instance that is busy.
    return errno == ECONNREFUSED || errno == ENOENT ? Delivery::no_listener : Delivery::unanswered;
  }
  if (!peer_is_same_user(fd.get())) return Delivery::unanswered;
  std::string frame;
  put_u32(frame, static_cast<std::uint32_t>(body.size()));
  frame += body;
  char ack = 0;
  if (!write_all(fd.get(), frame) || !read_all(fd.get(), &ack, 1) || ack != kAckByte) return Delivery::unanswered;
  return Delivery::taken;
}

struct Listener::Loop {
  struct Client {
    UniqueFd fd;
    Clock::time_point deadline;
    std::string received;  // the frame's length prefix and as much of its body as arrived
  };

  UniqueFd folder;
  std::optional<FileId> socket;  // the one bound, removed at the end where it is still there
  UniqueFd listen_fd;
  UniqueFd wake_read;
  UniqueFd wake_write;
  OnFrame on_frame;
  std::vector<Client> clients;
  std::thread thread;

  ~Loop();
  void run();
  void accept_client();
  // Reads what `client` sent; false once it is done with (served, broken or refused).
  bool receive(Client& client);
  // Milliseconds until the nearest deadline, or -1 when no client is being read.
  int poll_timeout() const;
};

Listener::Listener(std::unique_ptr<Loop> loop) : loop_(std::move(loop)) {}
Listener::~Listener() = default;

Result<std::unique_ptr<Listener>> Listener::open(const std::string& dir, OnFrame on_frame) {
  auto loop = std::make_unique<Loop>();
  auto folder = open_dir(dir);
  if (!folder) return fail(folder.error());
  loop->folder = std::move(*folder);
  auto listen_fd = listen_in(loop->folder);
  if (!listen_fd) return fail(listen_fd.error());
  loop->listen_fd = std::move(*listen_fd);
  loop->socket = socket_in(loop->folder);
  loop->on_frame = std::move(on_frame);
  if (int ends[2]; ::pipe2(ends, O_CLOEXEC) == 0) {
    loop->wake_read.reset(ends[0]);
    loop->wake_write.reset(ends[1]);
  }
  loop->thread = std::thread([raw = loop.get()] { raw->run(); });
  return std::unique_ptr<Listener>(new Listener(std::move(loop)));
}

Listener::Loop::~Loop() {
  // A listener that failed to open has no thread to stop.
  if (thread.joinable()) {
    if (wake_write.valid()) {
      char stop = 0;
      [[maybe_unused]] ssize_t ignored = ::write(wake_write.get(), &stop, 1);
    } else {
      ::shutdown(listen_fd.get(), SHUT_RDWR);
    }
    thread.join();
  }
  if (socket && socket_in(folder) == socket) ::unlinkat(folder.get(), kSocketName, 0);
}

int Listener::Loop::poll_timeout() const {
  if (clients.empty()) return -1;
  auto nearest = clients.front().deadline;
  for (const Client& client : clients) nearest = std::min(nearest, client.deadline);
  auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}

void Listener::Loop::run() {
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

void Listener::Loop::accept_client() {
  UniqueFd connection(::accept4(listen_fd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (!connection.valid() || !peer_is_same_user(connection.get()) || clients.size() >= kMaxClients) return;
  clients.push_back(Client{std::move(connection), Clock::now() + kFrameDeadline, {}});
}

bool Listener::Loop::receive(Client& client) {
  char chunk[16 * 1024];
  ssize_t got = ::recv(client.fd.get(), chunk, sizeof chunk, 0);
  if (got < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
  if (got == 0) return false;
  client.received.append(chunk, static_cast<std::size_t>(got));
  if (client.received.size() < 4) return true;
  const std::uint32_t length = get_u32(client.received);
  const std::size_t body_size = client.received.size() - 4;
  if (length > kMaxFrameBytes || body_size > length) return false;
  if (body_size < length) return true;
  if (!on_frame(std::string_view(client.received).substr(4))) return false;
  // A fresh socket always has room for one byte, so this does not block.
  ::send(client.fd.get(), &kAckByte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  return false;
}

}  // namespace platform::instance_channel
