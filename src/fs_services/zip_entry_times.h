// The dates of zip entries as zip tools keep them: the DOS date and time (local time, to two
// seconds, 1980 to 2107) and the extended timestamp field (Info-ZIP's "UT": UTC seconds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fs_services/entry_times.h"

namespace fs_services {

struct DosDateTime {
  std::uint16_t time = 0;
  std::uint16_t date = 0x0021;  // 1980-01-01
};

// `local` as DOS fields; a time before 1980 or after 2107 as the nearest one they hold.
DosDateTime dos_date_time(const LocalDateTime& local);

constexpr std::uint16_t extended_timestamp_id = 0x5455;

// The field's data holding the modification time `seconds` since 1970; none where its 32 bits
// cannot hold it.
std::optional<std::string> extended_timestamp_field(std::int64_t seconds);
// The modification time the field's data holds, as seconds since 1970; none when it holds none.
// Its 32 bits are read as Info-ZIP reads them: signed (before 1970 when the top bit is set)
// unless the entry's DOS date, `dos_seconds` as the reader gives it, is after 2037, when they
// are unsigned (2038 to 2106). DOS fields cannot hold a year before 1980, so the two cannot
// be mistaken for each other.
std::optional<std::int64_t> extended_timestamp_seconds(const std::uint8_t* data, std::size_t length,
                                                       std::optional<std::int64_t> dos_seconds);

}  // namespace fs_services
