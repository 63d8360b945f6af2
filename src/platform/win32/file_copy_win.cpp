// CopyFileExW does the copying: it takes the fastest way the volume offers (offloaded on
// network shares, cloned where the file system can), and its progress routine reports each
// chunk and cancels on a stop. The copy goes to a hidden temporary file that takes the
// target's place only once complete, with the source's modification time.
#include "platform/file_copy.h"
#include "platform/file_copy_attempt.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <memory>

#include "platform/temporary_name.h"
#include "platform/win32/file_attributes.h"
#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::file_copy {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What the progress routine needs and what it learns.
struct Progress {
  const Observer& observer;
  std::uint64_t reported = 0;
  bool target_created = false;
};

DWORD CALLBACK on_progress(LARGE_INTEGER, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD reason,
                           HANDLE, HANDLE target, LPVOID context) {
  auto& progress = *static_cast<Progress*>(context);
  if (reason == CALLBACK_STREAM_SWITCH && !progress.target_created) {
    progress.target_created = true;
    // Hidden while incomplete; the source's own attributes are put back once it is.
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(target, FileBasicInfo, &basic, sizeof basic)) {
      basic.FileAttributes |= FILE_ATTRIBUTE_HIDDEN;
      SetFileInformationByHandle(target, FileBasicInfo, &basic, sizeof basic);
    }
  }
  const auto total = static_cast<std::uint64_t>(transferred.QuadPart);
  if (total > progress.reported) {
    progress.observer.chunk_written(total - progress.reported);
    progress.reported = total;
  }
  return progress.observer.stop_requested() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

bool write_failure(DWORD code) {
  return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL || code == ERROR_FILE_TOO_LARGE ||
         code == ERROR_WRITE_FAULT;
}

// The source's size, times and attributes, to tell whether it was written to meanwhile.
struct SourceState {
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  bool operator==(const SourceState& other) const {
    return standard.EndOfFile.QuadPart == other.standard.EndOfFile.QuadPart &&
           basic.LastWriteTime.QuadPart == other.basic.LastWriteTime.QuadPart &&
           basic.ChangeTime.QuadPart == other.basic.ChangeTime.QuadPart;
  }
};

bool read_state(HANDLE source, SourceState& state) {
  return GetFileInformationByHandleEx(source, FileBasicInfo, &state.basic, sizeof state.basic) &&
         GetFileInformationByHandleEx(source, FileStandardInfo, &state.standard, sizeof state.standard);
}

// The source's attributes and its `kept` times (as they were before the copy read it) on the
// finished copy; the rest of its times are fresh.
bool finish(const std::wstring& temporary, const FILE_BASIC_INFO& source, item_times::Kept kept) {
  const win32::UniqueHandle file(CreateFileW(temporary.c_str(), FILE_WRITE_ATTRIBUTES, share_all, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return false;
  FILETIME now_time{};
  GetSystemTimeAsFileTime(&now_time);
  LARGE_INTEGER now{};
  now.LowPart = now_time.dwLowDateTime;
  now.HighPart = static_cast<LONG>(now_time.dwHighDateTime);
  FILE_BASIC_INFO basic{};
  basic.CreationTime = basic.ChangeTime = now;
  basic.LastWriteTime = source.LastWriteTime;
  basic.LastAccessTime = kept == item_times::Kept::ModificationAndAccess ? source.LastAccessTime : now;
  const DWORD attributes = source.FileAttributes & ~DWORD{FILE_ATTRIBUTE_DIRECTORY};
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
}

// Gives the finished `temporary` its place at `to`: Made; Taken, where `to` replaces nothing
// and every name it offered was taken (`temporary` is still there); or Failed, with the
// thread's last error set.
Claim move_into_place(const std::wstring& temporary, const EntryTarget& to) {
  const auto placed = claim_name(to, [&](const std::string& path) {
    if (MoveFileExW(temporary.c_str(), win32::long_path(path).c_str(), 0)) return Claim::Made;
    const DWORD code = GetLastError();
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? Claim::Taken : Claim::Failed;
  });
  if (placed.outcome != Claim::Taken || !to.replaces()) return placed.outcome;
  const bool replaced = MoveFileExW(temporary.c_str(), win32::long_path(to.path).c_str(), MOVEFILE_REPLACE_EXISTING);
  return replaced ? Claim::Made : Claim::Failed;
}

}  // namespace

tl::expected<Outcome, Failure> copy_once(const std::string& from, const EntryTarget& to, const Observer& observer,
                                         item_times::Kept kept, bool& changed) {
  changed = false;
  const std::wstring source_path = win32::long_path(from);
  // Held through the copy, sharing everything: it proves the source readable and answers
  // whether it changed.
  const win32::UniqueHandle source(CreateFileW(source_path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!source.valid()) return tl::unexpected(Failure{Stage::Open, win32::last_error_text()});
  SourceState before;
  if (!read_state(source.get(), before)) return tl::unexpected(Failure{Stage::Open, win32::last_error_text()});
  if (before.standard.Directory) return tl::unexpected(Failure{Stage::Read, win32::error_text(ERROR_DIRECTORY)});
  if (observer.stop_requested()) return Outcome::Stopped;

  for (;;) {
    const std::wstring temporary = win32::long_path(temporary_path_for(to.path));
    Progress progress{observer};
    if (CopyFileExW(source_path.c_str(), temporary.c_str(), on_progress, &progress, nullptr,
                    COPY_FILE_FAIL_IF_EXISTS)) {
      SourceState after;
      changed = !read_state(source.get(), after) || !(after == before);
      const auto discard = [&](tl::expected<Outcome, Failure> outcome) {
        DeleteFileW(temporary.c_str());
        return outcome;
      };
      if (changed) return discard(Outcome::Completed);
      if (!finish(temporary, before.basic, kept)) {
        return discard(tl::unexpected(Failure{Stage::Write, win32::last_error_text()}));
      }
      const Claim placed = move_into_place(temporary, to);
      if (placed == Claim::Failed) return discard(tl::unexpected(Failure{Stage::Create, win32::last_error_text()}));
      // Wine calls no progress routine: what it did not report is told in one.
      const auto size = static_cast<std::uint64_t>(before.standard.EndOfFile.QuadPart);
      if (progress.reported < size) observer.chunk_written(size - progress.reported);
      return placed == Claim::Made ? Outcome::Completed : discard(Outcome::Taken);
    }
    const DWORD code = GetLastError();
    // A cancelled copy removes its target itself; a failed one may leave part of it.
    DeleteFileW(temporary.c_str());
    if (code == ERROR_FILE_EXISTS && !progress.target_created) continue;
    if (code == ERROR_REQUEST_ABORTED) return Outcome::Stopped;
    const Stage stage = !progress.target_created ? Stage::Create : write_failure(code) ? Stage::Write : Stage::Read;
    return tl::unexpected(Failure{stage, win32::error_text(code)});
  }
}

namespace {

// The layout of a link's reparse data: symbolic links carry flags, junctions do not.
struct LinkData {
  ULONG tag;
  USHORT data_length;
  USHORT reserved;
  USHORT substitute_offset;
  USHORT substitute_length;
  USHORT print_offset;
  USHORT print_length;
};

struct LinkTarget {
  std::wstring path;
  bool folder = false;
};

Result<LinkTarget> read_link(const std::wstring& path) {
  const win32::UniqueHandle link(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!link.valid()) return fail(win32::last_error_text());
  const auto buffer = std::make_unique<unsigned char[]>(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD length = 0;
  if (!DeviceIoControl(link.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.get(), MAXIMUM_REPARSE_DATA_BUFFER_SIZE,
                       &length, nullptr)) {
    return fail(win32::last_error_text());
  }
  LinkData data{};
  if (length < sizeof data) return fail(win32::error_text(ERROR_INVALID_REPARSE_DATA));
  std::memcpy(&data, buffer.get(), sizeof data);
  std::size_t names_at = sizeof data;
  if (data.tag == IO_REPARSE_TAG_SYMLINK) {
    names_at += sizeof(ULONG);
  } else if (data.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return fail(win32::error_text(ERROR_NOT_A_REPARSE_POINT));
  }
  // The name the user gave is the one kept; a relative link stays relative.
  const bool printed = data.print_length > 0;
  const std::size_t offset = names_at + (printed ? data.print_offset : data.substitute_offset);
  const std::size_t bytes = printed ? data.print_length : data.substitute_length;
  if (offset + bytes > length) return fail(win32::error_text(ERROR_INVALID_REPARSE_DATA));
  LinkTarget target;
  target.path.resize(bytes / sizeof(wchar_t));
  std::memcpy(target.path.data(), buffer.get() + offset, bytes);
  if (!printed && target.path.starts_with(L"\\??\\")) target.path.erase(0, 4);
  const auto entry = win32::entry_attributes(path);
  target.folder = entry && (entry->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return target;
}

}  // namespace

Result<Outcome> copy_link(const std::string& from, const EntryTarget& to, item_times::Kept kept) {
  auto times = item_times::read(from);
  if (!times) return fail(times.error());
  auto target = read_link(win32::long_path(from));
  if (!target) return fail(target.error());
  // A junction is made again as a link to its folder: making links needs no privilege in
  // developer mode, mounting a folder would.
  const DWORD flags =
      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (target->folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  for (;;) {
    const std::string temporary_name = temporary_path_for(to.path);
    const std::wstring temporary = win32::long_path(temporary_name);
    if (!CreateSymbolicLinkW(temporary.c_str(), target->path.c_str(), flags)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return fail(win32::last_error_text());
    }
    // Where the file system lets it: the link is made either way. Its name carries them over.
    [[maybe_unused]] auto ignored = item_times::apply(temporary_name, *times, kept);
    const Claim placed = move_into_place(temporary, to);
    if (placed == Claim::Made) return Outcome::Completed;
    const std::string cause = win32::last_error_text();
    target->folder ? RemoveDirectoryW(temporary.c_str()) : DeleteFileW(temporary.c_str());
    if (placed == Claim::Taken) return Outcome::Taken;
    return fail(cause);
  }
}

// Windows has no FIFOs in its file systems: whatever is neither a file, a folder nor a link
// there is a device or a reparse point of another kind.
Result<SpecialCopy> copy_special(const std::string&, const EntryTarget&, item_times::Kept) {
  return SpecialCopy{false, "only files, folders and links are copied"};
}

}  // namespace platform::file_copy
