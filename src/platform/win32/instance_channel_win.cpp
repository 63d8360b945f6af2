// A named pipe per user and folder, "\\.\pipe\zemrath-tovimark-instance-<SID>-<digest>": its
// DACL admits the current user only, the first instance is created with
// FILE_FLAG_FIRST_PIPE_INSTANCE so that nobody's pipe of that name is joined, and a sender
// checks that the pipe's server runs as the same user. The listener keeps kMaxClients pipe
// instances in overlapped I/O, so one slow sender holds up no other. The claim lock is the
// folder lock (a named mutex).
#include "platform/instance_channel.h"

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "common/big_endian.h"
#include "platform/confined_folder.h"
#include "platform/folder_lock.h"
#include "platform/win32/instance_pipe.h"
#include "platform/win32/long_path.h"
#include "platform/win32/object_name.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::instance_channel {
namespace {

using common::get_u32;
using common::put_u32;
using win32::UniqueHandle;
using Clock = std::chrono::steady_clock;

constexpr char kAckByte = 1;
constexpr DWORD kPipeBuffer = 16 * 1024;

std::optional<std::wstring> token_user(HANDLE token) {
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return std::nullopt;
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return std::nullopt;
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

std::optional<std::wstring> process_user(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  UniqueHandle owned(token);
  return token_user(token);
}

// Waits for an overlapped read or write to end, cancelling it after `timeout`; the bytes moved.
std::optional<DWORD> finish_io(HANDLE handle, OVERLAPPED& overlapped, BOOL started, DWORD timeout_ms) {
  if (!started && GetLastError() != ERROR_IO_PENDING) return std::nullopt;
  DWORD moved = 0;
  if (WaitForSingleObject(overlapped.hEvent, timeout_ms) != WAIT_OBJECT_0) {
    CancelIoEx(handle, &overlapped);
    GetOverlappedResult(handle, &overlapped, &moved, TRUE);
    return std::nullopt;
  }
  if (!GetOverlappedResult(handle, &overlapped, &moved, FALSE)) return std::nullopt;
  return moved;
}

DWORD send_timeout_ms() { return static_cast<DWORD>(std::chrono::milliseconds(kSendTimeout).count()); }

bool write_all(HANDLE pipe, std::string_view bytes) {
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  while (!bytes.empty()) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kPipeBuffer));
    const auto written =
        finish_io(pipe, overlapped, WriteFile(pipe, bytes.data(), size, nullptr, &overlapped), send_timeout_ms());
    if (!written || *written == 0) return false;
    bytes.remove_prefix(*written);
  }
  return true;
}

bool read_ack(HANDLE pipe) {
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OVERLAPPED overlapped{};
  overlapped.hEvent = event.get();
  char ack = 0;
  const auto read = finish_io(pipe, overlapped, ReadFile(pipe, &ack, 1, nullptr, &overlapped), send_timeout_ms());
  return read && *read == 1 && ack == kAckByte;
}

bool server_is_user(HANDLE pipe, const std::wstring& user) {
  ULONG server_pid = 0;
  if (!GetNamedPipeServerProcessId(pipe, &server_pid)) return false;
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, server_pid));
  if (!process.valid()) return false;
  return process_user(process.get()) == user;
}

// A pipe open to the current user only.
struct PipeSecurity {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{};
  explicit PipeSecurity(const std::wstring& user) {
    const std::wstring sddl = L"D:P(A;;GA;;;" + user + L")";
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
      attributes = {sizeof attributes, descriptor, FALSE};
    }
  }
  PipeSecurity(const PipeSecurity&) = delete;
  PipeSecurity& operator=(const PipeSecurity&) = delete;
  ~PipeSecurity() {
    if (descriptor != nullptr) LocalFree(descriptor);
  }
};

}  // namespace
}  // namespace platform::instance_channel

namespace platform::win32 {

std::optional<std::wstring> current_user_sid() { return instance_channel::process_user(GetCurrentProcess()); }

std::wstring instance_pipe_name(const std::string& dir, const std::wstring& user_sid) {
  return L"\\\\.\\pipe\\zemrath-tovimark-instance-" + user_sid + L"-" + folded_path_digest(long_path(dir));
}

}  // namespace platform::win32

namespace platform::instance_channel {

Result<std::string> private_dir(std::string_view identifier) {
  wchar_t* local = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &local))) {
    CoTaskMemFree(local);
    return fail("The local application data folder is unknown");
  }
  const std::string dir = win32::to_utf8(local) + "\\" + std::string(identifier);
  CoTaskMemFree(local);
  const std::wstring wide = win32::long_path(dir);
  if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return fail("Cannot create " + dir + ": " + win32::last_error_text());
  }
  if (auto why = confined_folder::private_folder_objection(dir, confined_folder::PrivateRule::RepairOpen))
    return fail(dir + " " + *why);
  return dir;
}

struct ClaimLock::Held {
  explicit Held(const std::string& dir) : lock(dir) {}
  FolderLock lock;
};

ClaimLock::ClaimLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
ClaimLock::ClaimLock(ClaimLock&&) noexcept = default;
ClaimLock& ClaimLock::operator=(ClaimLock&&) noexcept = default;
ClaimLock::~ClaimLock() = default;

Result<ClaimLock> ClaimLock::take(const std::string& dir) {
  auto held = std::make_unique<Held>(dir);
  if (!held->lock.held()) return fail("Cannot lock the instance folder " + dir);
  return ClaimLock(std::move(held));
}

Delivery send_frame(const std::string& dir, std::string_view body) {
  const auto user = win32::current_user_sid();
  if (!user) return Delivery::unanswered;
  const std::wstring name = win32::instance_pipe_name(dir, *user);
  const auto give_up = Clock::now() + kSendTimeout;
  UniqueHandle pipe;
  for (;;) {
    pipe.reset(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (pipe.valid()) break;
    const DWORD error = GetLastError();
    // Only this says that nobody listens; anything else may be a live instance that is busy.
    if (error == ERROR_FILE_NOT_FOUND) return Delivery::no_listener;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now()).count();
    if (error != ERROR_PIPE_BUSY || left <= 0) return Delivery::unanswered;
    // Every instance is busy with a sender: wait for one to be free.
    if (!WaitNamedPipeW(name.c_str(), static_cast<DWORD>(left)) && GetLastError() != ERROR_FILE_NOT_FOUND)
      return Delivery::unanswered;
  }
  if (!server_is_user(pipe.get(), *user)) return Delivery::unanswered;
  std::string frame;
  put_u32(frame, static_cast<std::uint32_t>(body.size()));
  frame += body;
  return write_all(pipe.get(), frame) && read_ack(pipe.get()) ? Delivery::taken : Delivery::unanswered;
}

struct Listener::Loop {
  // One pipe instance and the sender it serves.
  struct Instance {
    enum class State { connecting, reading, acknowledged };
    UniqueHandle pipe;
    UniqueHandle event;
    OVERLAPPED overlapped{};
    State state = State::connecting;
    bool pending = false;  // an overlapped call is in flight
    Clock::time_point deadline;
    std::string received;  // the frame's length prefix and as much of its body as arrived
    std::string chunk = std::string(kPipeBuffer, '\0');
  };

  std::wstring name;
  OnFrame on_frame;
  UniqueHandle stop;
  std::vector<std::unique_ptr<Instance>> instances;  // not moved: the system holds their OVERLAPPED
  std::thread thread;

  ~Loop();
  void run();
  // Waits for the next sender on `instance`.
  void arm(Instance& instance);
  // Drops the sender of `instance` and waits for the next.
  void recycle(Instance& instance);
  void start_read(Instance& instance);
  // Handles the end of the call in flight on `instance`.
  void complete(Instance& instance);
  // Acts on what arrived: reads on, hands the frame over, or drops the sender.
  void take_bytes(Instance& instance);
  DWORD wait_timeout() const;
};

Listener::Listener(std::unique_ptr<Loop> loop) : loop_(std::move(loop)) {}
Listener::~Listener() = default;

Result<std::unique_ptr<Listener>> Listener::open(const std::string& dir, OnFrame on_frame) {
  const auto user = win32::current_user_sid();
  if (!user) return fail("Cannot tell the current user: " + win32::last_error_text());
  PipeSecurity security(*user);
  if (security.descriptor == nullptr)
    return fail("Cannot describe the instance pipe's access: " + win32::last_error_text());

  auto loop = std::make_unique<Loop>();
  loop->name = win32::instance_pipe_name(dir, *user);
  loop->on_frame = std::move(on_frame);
  loop->stop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  for (std::size_t index = 0; index < kMaxClients; ++index) {
    auto instance = std::make_unique<Loop::Instance>();
    // The first instance makes the pipe: if anyone's pipe of that name exists, this fails.
    const DWORD first = index == 0 ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0;
    instance->pipe.reset(CreateNamedPipeW(loop->name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | first,
                                          PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                          static_cast<DWORD>(kMaxClients), kPipeBuffer, kPipeBuffer, 0,
                                          &security.attributes));
    instance->event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!instance->pipe.valid() || !instance->event.valid() || !loop->stop.valid()) {
      return fail("Cannot listen on the instance pipe: " + win32::last_error_text());
    }
    instance->overlapped.hEvent = instance->event.get();
    loop->instances.push_back(std::move(instance));
  }
  for (auto& instance : loop->instances) loop->arm(*instance);
  loop->thread = std::thread([raw = loop.get()] { raw->run(); });
  return std::unique_ptr<Listener>(new Listener(std::move(loop)));
}

Listener::Loop::~Loop() {
  if (thread.joinable()) {
    SetEvent(stop.get());
    thread.join();
  }
  for (auto& instance : instances) {
    if (!instance->pending) continue;
    DWORD moved = 0;
    CancelIoEx(instance->pipe.get(), &instance->overlapped);
    GetOverlappedResult(instance->pipe.get(), &instance->overlapped, &moved, TRUE);
  }
}

void Listener::Loop::arm(Instance& instance) {
  instance.state = Instance::State::connecting;
  instance.received.clear();
  ResetEvent(instance.event.get());
  if (ConnectNamedPipe(instance.pipe.get(), &instance.overlapped)) {
    SetEvent(instance.event.get());
  } else if (const DWORD error = GetLastError(); error == ERROR_PIPE_CONNECTED) {
    SetEvent(instance.event.get());  // a sender came between the instance's creation and now
    return;
  } else if (error == ERROR_NO_DATA) {
    DisconnectNamedPipe(instance.pipe.get());  // a sender came and went already
    SetEvent(instance.event.get());
    instance.state = Instance::State::acknowledged;
    return;
  } else if (error != ERROR_IO_PENDING) {
    return;  // this instance serves nobody; the others still do
  }
  instance.pending = true;
}

void Listener::Loop::recycle(Instance& instance) {
  if (instance.pending) {
    DWORD moved = 0;
    CancelIoEx(instance.pipe.get(), &instance.overlapped);
    GetOverlappedResult(instance.pipe.get(), &instance.overlapped, &moved, TRUE);
    instance.pending = false;
  }
  DisconnectNamedPipe(instance.pipe.get());
  arm(instance);
}

void Listener::Loop::start_read(Instance& instance) {
  ResetEvent(instance.event.get());
  if (!ReadFile(instance.pipe.get(), instance.chunk.data(), kPipeBuffer, nullptr, &instance.overlapped) &&
      GetLastError() != ERROR_IO_PENDING) {
    recycle(instance);
    return;
  }
  instance.pending = true;  // the event is set when it ends, at once or later
}

DWORD Listener::Loop::wait_timeout() const {
  std::optional<Clock::time_point> nearest;
  for (const auto& instance : instances) {
    if (instance->state == Instance::State::connecting) continue;
    nearest = nearest ? std::min(*nearest, instance->deadline) : instance->deadline;
  }
  if (!nearest) return INFINITE;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*nearest - Clock::now()).count();
  return static_cast<DWORD>(std::max<decltype(left)>(left, 0));
}

void Listener::Loop::run() {
  std::vector<HANDLE> watched;
  for (;;) {
    watched.assign({stop.get()});
    for (const auto& instance : instances) watched.push_back(instance->event.get());
    const DWORD woke =
        WaitForMultipleObjects(static_cast<DWORD>(watched.size()), watched.data(), FALSE, wait_timeout());
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) return;
    const auto now = Clock::now();
    for (auto& instance : instances) {
      if (WaitForSingleObject(instance->event.get(), 0) == WAIT_OBJECT_0) {
        complete(*instance);
      } else if (instance->state != Instance::State::connecting && instance->deadline <= now) {
        recycle(*instance);
      }
    }
  }
}

void Listener::Loop::complete(Instance& instance) {
  DWORD moved = 0;
  const bool ok = !instance.pending || GetOverlappedResult(instance.pipe.get(), &instance.overlapped, &moved, FALSE);
  instance.pending = false;
  ResetEvent(instance.event.get());
  switch (instance.state) {
    case Instance::State::connecting:
      if (!ok) {
        recycle(instance);
        return;
      }
      instance.state = Instance::State::reading;
      instance.deadline = Clock::now() + kFrameDeadline;
      start_read(instance);
      return;
    case Instance::State::reading:
      if (!ok || moved == 0) {
        recycle(instance);
        return;
      }
      instance.received.append(instance.chunk.data(), moved);
      take_bytes(instance);
      return;
    case Instance::State::acknowledged:
      // The sender has read its acknowledgement and closed (or sent more, which is not read).
      recycle(instance);
      return;
  }
}

void Listener::Loop::take_bytes(Instance& instance) {
  if (instance.received.size() < 4) return start_read(instance);
  const std::uint32_t length = get_u32(instance.received);
  const std::size_t body_size = instance.received.size() - 4;
  if (length > kMaxFrameBytes || body_size > length) return recycle(instance);
  if (body_size < length) return start_read(instance);
  if (!on_frame(std::string_view(instance.received).substr(4))) return recycle(instance);
  // A fresh pipe has room for one byte, so this does not wait. The instance is disconnected
  // only once the sender has gone, since disconnecting drops what it has not read yet.
  DWORD written = 0;
  OVERLAPPED ack{};
  UniqueHandle ack_event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ack.hEvent = ack_event.get();
  if (!finish_io(instance.pipe.get(), ack, WriteFile(instance.pipe.get(), &kAckByte, 1, &written, &ack), 0))
    return recycle(instance);
  instance.state = Instance::State::acknowledged;
  start_read(instance);
}

}  // namespace platform::instance_channel
