/*
 * Reads and sets the access and modification times of a file, folder or link through a handle to
 * it. Both directions open the entry with just the attribute right they need and convert between
 * FILETIME and Instant, which holds seconds since 1970 plus nanoseconds. A failure comes back as
 * the system's error text.
 */
#include "platform/item_times.h"

#include <windows.h>

#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"

namespace platform::item_times {
namespace {

constexpr std::int64_t ticks_per_second = 10'000'000;  // a FILETIME counts 100 ns steps
constexpr std::int64_t seconds_from_1601_to_1970 = 11'644'473'600;

Instant instant_of(const FILETIME& time) {
  const auto ticks =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
  // For a time between 1601 and 1970 the seconds are negative while the nanoseconds still count
  // forward: half a second before 1970 gives -1 and 500,000,000.
  return {ticks / ticks_per_second - seconds_from_1601_to_1970, ticks % ticks_per_second * 100};
}

FILETIME filetime_of(const Instant& instant) {
  // The division drops what is finer than a tick: 1,999 ns becomes 19 ticks, read back as 1,900
  // ns.
  const auto ticks = static_cast<std::uint64_t>((instant.seconds + seconds_from_1601_to_1970) * ticks_per_second +
                                                instant.nanoseconds / 100);
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The entry itself, a link's own entry rather than its target, and a folder too.
win32::UniqueHandle open_entry(const std::string& path, DWORD access) {
  return win32::UniqueHandle(CreateFileW(win32::long_path(path).c_str(), access,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

}  // namespace

Result<Times> read(const std::string& path) {
  const auto entry = open_entry(path, FILE_READ_ATTRIBUTES);
  FILETIME accessed{}, modified{};
  if (!entry.valid() || !GetFileTime(entry.get(), nullptr, &accessed, &modified)) return fail(win32::last_error_text());
  return Times{instant_of(accessed), instant_of(modified)};
}

Result<void> apply(const std::string& path, const Times& times, Kept kept) {
  const auto entry = open_entry(path, FILE_WRITE_ATTRIBUTES);
  const FILETIME accessed = filetime_of(times.accessed);
  const FILETIME modified = filetime_of(times.modified);
  // A null time leaves that stamp as it is: creation always, access unless `kept` is
  // ModificationAndAccess.
  if (!entry.valid() ||
      !SetFileTime(entry.get(), nullptr, kept == Kept::ModificationAndAccess ? &accessed : nullptr, &modified)) {
    return fail(win32::last_error_text());
  }
  return {};
}

}  // namespace platform::item_times
