// ReadDirectoryChangesW on overlapped handles: one on the folder for its entries, one on its
// parent for the folder's own removal or move (the folder's own handle hears nothing of a
// move), and an event that interrupts a wait.
#include "platform/folder_events.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "common/path_rules.h"
#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform {
namespace {

// What a folder listing shows changes with.
constexpr DWORD entry_changes = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

FolderChange::Kind kind_of_action(DWORD action) {
  switch (action) {
    case FILE_ACTION_ADDED: return FolderChange::Kind::created;
    case FILE_ACTION_REMOVED: return FolderChange::Kind::removed;
    case FILE_ACTION_RENAMED_OLD_NAME: return FolderChange::Kind::moved_out;
    case FILE_ACTION_RENAMED_NEW_NAME: return FolderChange::Kind::moved_in;
    default: return FolderChange::Kind::modified;
  }
}

// A folder deleted while it is held reports nothing until it is let go: between changes it is
// looked at this often.
constexpr std::chrono::milliseconds delete_check_interval{500};

bool same_name(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// One folder's changes, read into a buffer by an overlapped request that is always pending
// between two waits. Not movable: the system holds the addresses of its request and buffer.
class Watch {
 public:
  struct Record {
    DWORD action;
    std::wstring_view name;
  };

  Watch(win32::UniqueHandle folder, DWORD filter) : folder_(std::move(folder)), filter_(filter) {
    overlapped_.hEvent = done_.get();
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch() {
    if (!pending_) return;
    CancelIoEx(folder_.get(), &overlapped_);
    DWORD ignored = 0;
    GetOverlappedResult(folder_.get(), &overlapped_, &ignored, TRUE);
  }

  HANDLE done() const { return done_.get(); }
  // True once the folder was deleted while held: it goes only when the last handle is closed.
  bool delete_pending() const {
    FILE_STANDARD_INFO standard{};
    return GetFileInformationByHandleEx(folder_.get(), FileStandardInfo, &standard, sizeof standard) &&
           standard.DeletePending;
  }
  bool ready() const { return WaitForSingleObject(done_.get(), 0) == WAIT_OBJECT_0; }

  // Asks for the next changes; false with the system's error when it cannot.
  bool start() {
    ResetEvent(done_.get());
    pending_ = ReadDirectoryChangesW(folder_.get(), buffer_, sizeof buffer_, FALSE, filter_, nullptr, &overlapped_,
                                     nullptr) != 0;
    return pending_;
  }

  // The records of the finished request; none when the system dropped them (`overflowed`).
  // Fails with the Win32 code when the request failed otherwise.
  tl::expected<std::vector<Record>, DWORD> finish(bool& overflowed) {
    pending_ = false;
    overflowed = false;
    DWORD bytes = 0;
    if (!GetOverlappedResult(folder_.get(), &overlapped_, &bytes, FALSE)) {
      const DWORD code = GetLastError();
      if (code != ERROR_NOTIFY_ENUM_DIR) return tl::unexpected(code);
      bytes = 0;
    }
    std::vector<Record> records;
    overflowed = bytes == 0;
    for (DWORD at = 0; bytes > 0;) {
      const auto& record = *reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
      records.push_back({record.Action, std::wstring_view(record.FileName, record.FileNameLength / sizeof(wchar_t))});
      if (record.NextEntryOffset == 0) break;
      at += record.NextEntryOffset;
    }
    return records;
  }

 private:
  win32::UniqueHandle folder_;
  win32::UniqueHandle done_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  DWORD filter_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
  alignas(DWORD) unsigned char buffer_[64 * 1024];
};

win32::UniqueHandle open_watched(const std::wstring& path) {
  return win32::UniqueHandle(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
}

}  // namespace

struct FolderEvents::Handles {
  std::unique_ptr<Watch> own;
  // None for a drive's root, which cannot be moved.
  std::unique_ptr<Watch> parent;
  std::wstring name;  // the folder's name in its parent
  win32::UniqueHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  bool gone = false;

  void end(std::vector<FolderChange>& changes) {
    gone = true;
    changes.push_back({FolderChange::Kind::folder_gone, {}});
    // Let a deleted folder go now rather than when the watch ends.
    own.reset();
    parent.reset();
  }

  void read_own(std::vector<FolderChange>& changes) {
    bool overflowed = false;
    auto records = own->finish(overflowed);
    // The request fails once the folder is deleted.
    if (!records) return end(changes);
    if (overflowed) changes.push_back({FolderChange::Kind::overflow, {}});
    for (const auto& record : *records)
      changes.push_back({kind_of_action(record.action), win32::name_to_utf8(record.name)});
    if (!own->start()) end(changes);
  }

  void read_parent(std::vector<FolderChange>& changes) {
    bool overflowed = false;
    auto records = parent->finish(overflowed);
    if (!records) {
      parent.reset();
      return;
    }
    for (const auto& record : *records) {
      const bool away = record.action == FILE_ACTION_REMOVED || record.action == FILE_ACTION_RENAMED_OLD_NAME;
      // A moved folder would go on reporting under its old path: the watch ends here.
      if (away && same_name(record.name, name)) return end(changes);
    }
    if (!parent->start()) parent.reset();
  }
};

FolderEvents::FolderEvents(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

FolderEvents::~FolderEvents() = default;

Result<std::unique_ptr<FolderEvents>> FolderEvents::open(const std::string& path) {
  const std::wstring wide = win32::long_path(path);
  win32::UniqueHandle folder = open_watched(wide);
  if (!folder.valid()) return fail("cannot watch " + path + ": " + win32::last_error_text());
  BY_HANDLE_FILE_INFORMATION record{};
  if (!GetFileInformationByHandle(folder.get(), &record)) {
    return fail("cannot watch " + path + ": " + win32::last_error_text());
  }
  if ((record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return fail("not a folder: " + path);

  auto handles = std::make_unique<Handles>();
  handles->own = std::make_unique<Watch>(std::move(folder), entry_changes);
  if (!handles->own->start()) return fail("cannot watch " + path + ": " + win32::last_error_text());
  const std::string user = win32::user_path(wide);
  if (const auto parent_path = common::path_rules::parent(user)) {
    win32::UniqueHandle parent = open_watched(win32::long_path(*parent_path));
    if (parent.valid()) {
      handles->parent = std::make_unique<Watch>(std::move(parent), FILE_NOTIFY_CHANGE_DIR_NAME);
      handles->name = win32::to_wide(common::path_rules::file_name(user));
      if (!handles->parent->start()) handles->parent.reset();
    }
  }
  return std::unique_ptr<FolderEvents>(new FolderEvents(std::move(handles)));
}

Result<std::vector<FolderChange>> FolderEvents::wait(std::optional<std::chrono::milliseconds> timeout) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  std::vector<FolderChange> changes;
  Handles& h = *handles_;
  const auto deadline = timeout ? std::optional(steady_clock::now() + *timeout) : std::nullopt;
  for (;;) {
    HANDLE waited[3];
    DWORD count = 0;
    waited[count++] = h.wake.get();
    std::optional<milliseconds> slice;  // none: without end
    if (!h.gone) {
      waited[count++] = h.own->done();
      if (h.parent) waited[count++] = h.parent->done();
      slice = delete_check_interval;
    }
    if (deadline) {
      const auto left = std::chrono::ceil<milliseconds>(std::max(*deadline - steady_clock::now(), {}));
      slice = std::min({slice.value_or(left), left, milliseconds(INFINITE - 1)});
    }
    const DWORD wait_ms = slice ? static_cast<DWORD>(slice->count()) : INFINITE;
    const DWORD ready = WaitForMultipleObjects(count, waited, FALSE, wait_ms);
    if (ready == WAIT_FAILED) return fail("cannot wait for folder changes: " + win32::last_error_text());
    if (ready == WAIT_OBJECT_0) return changes;
    if (ready == WAIT_TIMEOUT) {
      if (!h.gone && h.own->delete_pending()) {
        h.end(changes);
        return changes;
      }
      if (deadline && steady_clock::now() >= *deadline) return changes;
      continue;
    }
    if (h.own->ready()) h.read_own(changes);
    if (!h.gone && h.parent && h.parent->ready()) h.read_parent(changes);
    return changes;
  }
}

void FolderEvents::interrupt() { SetEvent(handles_->wake.get()); }

}  // namespace platform
