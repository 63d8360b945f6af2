#include "fs_services/zip_entry_times.h"

#include <limits>

namespace fs_services {
namespace {

// The field's first byte tells which times follow; the modification time always comes first.
constexpr std::uint8_t has_modification_time = 0x01;
// 2038-01-01 00:00 UTC. The signed reading ends on 2038-01-19; a day's zone offset either way
// keeps the local DOS date of any later time in 2038 or after.
constexpr std::int64_t first_of_2038 = 2145916800;

}  // namespace

DosDateTime dos_date_time(const LocalDateTime& local) {
  if (local.year < 1980) return {};
  constexpr LocalDateTime last{2107, 12, 31, 23, 59, 58};
  const LocalDateTime& t = local.year > last.year ? last : local;
  return {static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2)),
          static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day)};
}

std::optional<std::string> extended_timestamp_field(std::int64_t seconds) {
  if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(seconds));
  std::string field(1, static_cast<char>(has_modification_time));
  for (int byte = 0; byte < 4; ++byte) field.push_back(static_cast<char>((bits >> (8 * byte)) & 0xff));
  return field;
}

std::optional<std::int64_t> extended_timestamp_seconds(const std::uint8_t* data, std::size_t length,
                                                       std::optional<std::int64_t> dos_seconds) {
  if (data == nullptr || length < 5 || (data[0] & has_modification_time) == 0) return std::nullopt;
  std::uint32_t bits = 0;
  for (int byte = 0; byte < 4; ++byte) bits |= static_cast<std::uint32_t>(data[1 + byte]) << (8 * byte);
  if (dos_seconds && *dos_seconds >= first_of_2038) return bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace fs_services
