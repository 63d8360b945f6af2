/*
 * Exercises how a launch becomes the running instance or passes its arguments and working
 * directory to the one already running. A private folder holds a Unix socket named instance.sock;
 * claim_instance either serves on it, hands over to whoever serves there, or reports that the
 * listener gave no answer. The tests use real sockets in scratch folders: one helper plays slow
 * clients and another collects what the server's callback receives. A claim that serves has to
 * stay in scope for as long as later launches should reach it, since its server goes with it.
 */
#include "shell/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using shell::Handover;
using test_support::ScratchFolder;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value unsets the variable. The name is kept as a bare pointer, so it has to outlive
  // this object; the tests pass literals.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied now, because the setenv below may overwrite or free the text that
    // getenv points to.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that was not set before is unset again, which is different from being set to an
    // empty text.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Collects what the running instance receives.
struct Received {
  // The callback runs on another thread while the test waits inside claim_instance, so handovers
  // is read and written under this lock.
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Handover> handovers;

  shell::InstanceServer::OnHandover callback() {
    // The callback holds a pointer to this object, so a Received has to outlive the server it was
    // given to. The tests declare it before the claim, which makes it the later of the two to be
    // destroyed.
    return [this](Handover handover) {
      std::lock_guard lock(mutex);
      handovers.push_back(std::move(handover));
      arrived.notify_all();
    };
  }
};

sockaddr_un address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // snprintf cuts a path that does not fit and still ends it with a NUL, so the folder has to be
  // short enough for the whole path to fit in sun_path.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  return address;
}

// A client of the instance socket that is not a launch: it connects and sends what it is told.
class RawClient {
 public:
  explicit RawClient(const std::string& socket_path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_un address = address_of(socket_path);
    connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  // A copy would close the same descriptor a second time.
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  ~RawClient() { close(fd_); }

  bool connected() const { return connected_; }
  bool send_bytes(std::string_view bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default SIGPIPE
    // would end the whole test program. A partial send counts as a failure.
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // True when the server closed the connection within `wait`.
  bool closed_within(std::chrono::milliseconds wait) {
    pollfd watched{fd_, POLLIN, 0};
    // A closed connection becomes readable, so poll returns 1 and recv then gives 0, or -1 after a
    // reset. A timeout means it is still open, and so does a real byte from the server.
    if (poll(&watched, 1, static_cast<int>(wait.count())) != 1) return false;
    char byte = 0;
    return recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// The frame prefix of a 1 MiB body.
const std::string one_mib_prefix("\x00\x10\x00\x00", 4);

TEST(HandoverFrame, KeepsEveryArgumentWhole) {
  // Bars, spaces, backslashes, empty arguments and a NUL inside one would each break a format that
  // joins arguments with a separator. The NUL case needs its explicit length of 10, and FF FE
  // shows that arguments need not be UTF-8.
  const std::vector<Handover> cases = {
      {{}, ""},
      {{"/usr/bin/app"}, "/"},
      {{"/usr/bin/app", "a|b|c", "", "two words", "/select,C:\\a\\b.txt"}, "/home/user"},
      {{"app", std::string("nul\0inside", 10), "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0", "\xff\xfe"},
       "/tmp/\xC3\xA9"},
  };
  for (const Handover& handover : cases) {
    auto decoded = shell::decode_handover(shell::encode_handover(handover));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text;
    EXPECT_EQ(decoded->argv, handover.argv);
    EXPECT_EQ(decoded->working_dir, handover.working_dir);
  }
}

TEST(HandoverFrame, RefusesBrokenBodies) {
  const std::string body = shell::encode_handover({{"/usr/bin/app", "/home/user/Documents"}, "/home/user"});
  // Every cut of a valid body is incomplete.
  for (std::size_t length = 0; length < body.size(); ++length) {
    EXPECT_FALSE(shell::decode_handover(body.substr(0, length)).has_value()) << "cut at " << length;
  }
  // A byte left over is refused as well: the fields have to use up the body exactly.
  EXPECT_FALSE(shell::decode_handover(body + "x").has_value());
  // A count or a length larger than what follows is not believed (and allocates nothing).
  EXPECT_FALSE(shell::decode_handover(std::string("\xff\xff\xff\xff", 4)).has_value());
  // One argument is announced with a length of 0x7fffffff, or 2147483647 bytes, but only three
  // follow: 4 + 4 + 3 = 11 bytes in all. The literal is split because \xff followed directly by
  // abc would be read as one longer hex escape.
  EXPECT_FALSE(shell::decode_handover(std::string("\x00\x00\x00\x01\x7f\xff\xff\xff"
                                                  "abc",
                                                  11))
                   .has_value());
}

TEST(InstanceDir, IsAPrivateFolderOfThisUser) {
  ScratchFolder runtime;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.root().c_str());
  auto dir = shell::instance_dir("com.example.app");
  ASSERT_TRUE(dir.has_value()) << dir.error().text;
  EXPECT_EQ(*dir, runtime.root() + "/com.example.app");
  struct stat info {};
  // lstat looks at the entry itself, so a link to a folder would not pass the check for a
  // directory below.
  ASSERT_EQ(lstat(dir->c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A folder left open to others is closed again.
  chmod(dir->c_str(), 0755);
  // The folder exists already with mode 0755, so this call shows that the mode is enforced on a
  // folder found as well as on one just made.
  ASSERT_TRUE(shell::instance_dir("com.example.app").has_value());
  ASSERT_EQ(lstat(dir->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(InstanceDir, RefusesALinkInItsPlace) {
  ScratchFolder runtime;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.root().c_str());
  fs::create_directory(runtime.root() + "/elsewhere");
  // The link leads to a real folder that this user owns, so a check that followed links would
  // accept it.
  fs::create_directory_symlink(runtime.root() + "/elsewhere", runtime.root() + "/com.example.app");
  EXPECT_FALSE(shell::instance_dir("com.example.app").has_value());
}

TEST(InstanceDir, FallsBackToAFolderNamedForTheUser) {
  ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
  // The process id keeps test runs at the same time apart, since the fallback folder lies in the
  // shared /tmp and not in a scratch folder. For the same reason the test has to remove it itself.
  const std::string identifier = "com.example.fallback-" + std::to_string(getpid());
  auto dir = shell::instance_dir(identifier);
  ASSERT_TRUE(dir.has_value()) << dir.error().text;
  EXPECT_EQ(*dir, "/tmp/" + identifier + "-" + std::to_string(getuid()));
  fs::remove_all(*dir);
}

TEST(ClaimInstance, TheSecondLaunchHandsOverToTheFirst) {
  ScratchFolder dir;
  Received first;
  auto running = shell::claim_instance(dir.root(), {{"app"}, "/"}, first.callback());
  ASSERT_TRUE(running.has_value()) << running.error().text;
  ASSERT_EQ(running->outcome, shell::ClaimOutcome::serving);
  // The server lives inside running, which stays in scope so that the launch below finds somebody
  // to hand over to.
  ASSERT_NE(running->server, nullptr);

  // The bar and the empty last argument have to survive the trip through the socket, not just the
  // encoding.
  const Handover second{{"/usr/bin/app", "/home/user/a|b", ""}, "/home/user"};
  Received unused;
  auto later = shell::claim_instance(dir.root(), second, unused.callback());
  ASSERT_TRUE(later.has_value()) << later.error().text;
  EXPECT_EQ(later->outcome, shell::ClaimOutcome::handed_over);
  EXPECT_EQ(later->server, nullptr);

  // The acknowledgement comes after the callback, so it has run by now.
  std::lock_guard lock(first.mutex);
  ASSERT_EQ(first.handovers.size(), 1u);
  EXPECT_EQ(first.handovers[0].argv, second.argv);
  EXPECT_EQ(first.handovers[0].working_dir, second.working_dir);
}

TEST(ClaimInstance, AStaleSocketIsTakenOver) {
  ScratchFolder dir;
  const std::string socket_path = dir.root() + "/instance.sock";
  {
    // What an instance that was killed leaves behind: a bound socket nobody listens on.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = address_of(socket_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing the descriptor does not remove the file that bind created. A connection to it is
    // refused, and that is what tells a dead socket from a live one.
    close(fd);
  }
  ASSERT_TRUE(fs::exists(socket_path));

  Received first;
  auto claim = shell::claim_instance(dir.root(), {{"app"}, "/"}, first.callback());
  ASSERT_TRUE(claim.has_value()) << claim.error().text;
  EXPECT_EQ(claim->outcome, shell::ClaimOutcome::serving);
  ASSERT_NE(claim->server, nullptr);

  Received unused;
  // A second launch shows that the socket taken over is really served, not just reported as such.
  auto later = shell::claim_instance(dir.root(), {{"app", "x"}, "/"}, unused.callback());
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->outcome, shell::ClaimOutcome::handed_over);
}

TEST(ClaimInstance, ASlowClientHoldsUpNoHandOver) {
  ScratchFolder dir;
  Received first;
  auto running = shell::claim_instance(dir.root(), {{"app"}, "/"}, first.callback());
  ASSERT_TRUE(running.has_value()) << running.error().text;

  // Announces a large frame and then sends almost nothing of it.
  RawClient slow(dir.root() + "/instance.sock");
  ASSERT_TRUE(slow.connected());
  // The prefix announces 0x00100000 = 1048576 bytes, most significant byte first, and one follows,
  // so the server is left waiting for 1048575 more.
  ASSERT_TRUE(slow.send_bytes(one_mib_prefix + "x"));

  Received unused;
  // A server that finished each client before it took the next would keep this launch waiting
  // behind the slow one.
  auto later = shell::claim_instance(dir.root(), {{"app", "/home/user"}, "/"}, unused.callback());
  ASSERT_TRUE(later.has_value()) << later.error().text;
  EXPECT_EQ(later->outcome, shell::ClaimOutcome::handed_over);
  std::lock_guard lock(first.mutex);
  ASSERT_EQ(first.handovers.size(), 1u);
  EXPECT_EQ(first.handovers[0].argv, (std::vector<std::string>{"app", "/home/user"}));
}

TEST(ClaimInstance, AClientThatDribblesIsDroppedWhenItsFrameIsLate) {
  ScratchFolder dir;
  Received first;
  auto running = shell::claim_instance(dir.root(), {{"app"}, "/"}, first.callback());
  ASSERT_TRUE(running.has_value()) << running.error().text;

  RawClient slow(dir.root() + "/instance.sock");
  ASSERT_TRUE(slow.connected());
  ASSERT_TRUE(slow.send_bytes(one_mib_prefix));
  // A byte a second keeps every single read short; the whole frame still has a deadline.
  bool dropped = false;
  // closed_within waits up to a second and so sets the pace. Twelve rounds make about twelve
  // seconds, within which the deadline for the whole frame has to fall; a timeout that started
  // again with each byte would never fire. A send that fails counts as dropped too.
  for (int second = 0; second < 12 && !dropped; ++second) {
    dropped = !slow.send_bytes("x") || slow.closed_within(std::chrono::seconds(1));
  }
  EXPECT_TRUE(dropped);
}

TEST(ClaimInstance, ASocketWhoseListenerLivesIsNeverTakenOver) {
  ScratchFolder dir;
  const std::string socket_path = dir.root() + "/instance.sock";
  // An instance that listens but answers nothing (stopped, or hung before it reads).
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = address_of(socket_path);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // The kernel completes connections into the backlog without any accept, so the launch below
  // connects and can send, but no acknowledgement ever comes.
  ASSERT_EQ(listen(listener, 8), 0);
  struct stat before {};
  ASSERT_EQ(stat(socket_path.c_str(), &before), 0);

  Received unused;
  auto claim = shell::claim_instance(dir.root(), {{"app", "/home/user"}, "/"}, unused.callback());
  ASSERT_TRUE(claim.has_value()) << claim.error().text;
  // This is neither an error nor a claim: the outcome has a value but no server, and the caller
  // has to handle it as a third case.
  EXPECT_EQ(claim->outcome, shell::ClaimOutcome::unanswered);
  EXPECT_EQ(claim->server, nullptr);
  struct stat after {};
  ASSERT_EQ(stat(socket_path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same socket, still the live one's
  close(listener);
}

TEST(ClaimInstance, TheSocketGoesWithTheRunningInstance) {
  ScratchFolder dir;
  Received first;
  {
    // The claim ends with this block and takes its server along, which has to remove the socket
    // file as it goes.
    auto claim = shell::claim_instance(dir.root(), {{"app"}, "/"}, first.callback());
    ASSERT_TRUE(claim.has_value());
    ASSERT_NE(claim->server, nullptr);
  }
  EXPECT_FALSE(fs::exists(dir.root() + "/instance.sock"));
  Received next;
  auto claim = shell::claim_instance(dir.root(), {{"app"}, "/"}, next.callback());
  ASSERT_TRUE(claim.has_value());
  // The folder can be claimed afresh, so nothing left by the first instance stands in the way.
  EXPECT_EQ(claim->outcome, shell::ClaimOutcome::serving);
}

TEST(ClaimInstance, FailsForAFolderItCannotUse) {
  Received unused;
  EXPECT_FALSE(shell::claim_instance("/nonexistent/folder", {{"app"}, "/"}, unused.callback()).has_value());
  // Besides not existing, this folder is 125 characters long, more than the 108 bytes a socket
  // address holds on Linux, even before the socket's name is added.
  EXPECT_FALSE(shell::claim_instance("/tmp/" + std::string(120, 'x'), {{"app"}, "/"}, unused.callback()).has_value());
}

}  // namespace
