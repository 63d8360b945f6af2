/*
 * Translates what Win32 reports about files into the program's own times, kinds and metadata, and
 * system clock times back into FILETIME. Attributes and reparse tag together decide the kind; a
 * caller can get both from the directory entry, then pass the kind in when a handle's record is
 * turned into a FileInfo. Nothing is kept between calls.
 */
#include "platform/win32/file_attributes.h"

namespace platform::win32 {
namespace {
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
// The seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 11'644'473'600;
}  // namespace

FileTime to_file_time(const FILETIME& time) {
  // Widened before the shift, as shifting a 32-bit value by 32 is undefined.
  const std::uint64_t ticks = static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
  // For 116444736005000000 ticks this gives 11644473600 - 11644473600 = 0 seconds, and the
  // remainder of 5000000 ticks becomes 500000000 ns. Before 1970 the seconds are negative while
  // the nanoseconds still count forward.
  const auto seconds = static_cast<std::int64_t>(ticks / kTicksPerSecond) - kEpochDifference;
  return FileTime{std::chrono::sys_seconds(std::chrono::seconds(seconds)),
                  static_cast<std::uint32_t>(ticks % kTicksPerSecond * 100)};
}

std::chrono::system_clock::time_point to_time_point(const FileTime& time) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(time.seconds) +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(time.nanoseconds));
}

FILETIME to_filetime(std::chrono::system_clock::time_point time) {
  // Floor rounds to the earlier tick on both sides of 1970: 50 ns before it becomes tick -1, where
  // truncation would give 0.
  const auto ticks =
      std::chrono::floor<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(time.time_since_epoch())
          .count() +
      kEpochDifference * static_cast<std::int64_t>(kTicksPerSecond);
  return FILETIME{static_cast<DWORD>(ticks & 0xffffffff), static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
}

bool is_link(DWORD attributes, DWORD reparse_tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  return reparse_tag == 0 || reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT;
}

FileKind kind_of(DWORD attributes, DWORD reparse_tag) {
  // Links come first: a link to a folder also carries the directory attribute and would otherwise
  // pass for a real folder.
  if (is_link(attributes, reparse_tag)) return FileKind::Symlink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::Directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileKind::Other;
  return FileKind::File;
}

std::optional<EntryAttributes> entry_attributes(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  const bool reparse = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Windows fills dwReserved0 with the tag only for reparse points; otherwise its content means
  // nothing.
  return EntryAttributes{found.dwFileAttributes, reparse ? found.dwReserved0 : 0};
}

FileInfo info_of_record(const BY_HANDLE_FILE_INFORMATION& record, FileKind kind) {
  FileInfo info;
  info.kind = kind;
  if (kind == FileKind::File) info.size = static_cast<std::uint64_t>(record.nFileSizeHigh) << 32 | record.nFileSizeLow;
  info.modified = to_file_time(record.ftLastWriteTime);
  info.created = to_file_time(record.ftCreationTime);
  info.readonly = (record.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.hidden = (record.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  // A file index is unique only within its volume, so the serial number belongs to the identity.
  info.id = FileId{record.dwVolumeSerialNumber,
                   static_cast<std::uint64_t>(record.nFileIndexHigh) << 32 | record.nFileIndexLow};
  return info;
}

}  // namespace platform::win32
