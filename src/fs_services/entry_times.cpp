/*
 * Turns file times into local date and time text. An instant gets the local offset from UTC added,
 * and integer calendar arithmetic then splits the sum into fields that a small pattern writer
 * prints. The C library is asked only for the offset, which the formatter keeps for a quarter hour
 * at a time, so files with nearby times need no further lookups. No lock guards that cache, so
 * threads need formatters of their own.
 */
#include "fs_services/entry_times.h"

#include <ctime>
#include <string_view>

namespace fs_services {
namespace {

constexpr std::int64_t quarter_hour = 15 * 60;

// Rounds down where C++ rounds toward zero: -1 by 86400 gives -1, so an instant just before 1970
// falls on the day before.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
  return quotient;
}

// Days since 1970-01-01 of a proleptic Gregorian date; the inverse of `civil_from_days`.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Years start in March here, which puts the leap day last; 1970-01-01 becomes day 306 of 1969,
  // and its sum of 719468 comes out as 0.
  if (month <= 2) --year;
  const std::int64_t era = floor_div(year, 400);
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// Proleptic Gregorian date of a day count since 1970-01-01.
void civil_from_days(std::int64_t days, LocalDateTime& out) {
  days += 719468;
  const std::int64_t era = floor_div(days, 146097);
  const std::int64_t day_of_era = days - era * 146097;
  // Taking out the leap days first keeps the last day of an era in its year: 146096 becomes
  // 145999, and by 365 that is 399, not 400.
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  out.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  // Index 0 is March, so 10 and 11 are January and February of the next year.
  out.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  out.year = static_cast<int>(year_of_era + era * 400 + (out.month <= 2 ? 1 : 0));
}

// The local time's offset from UTC at `seconds`: the local fields read back as if they were UTC
// (the C library's own offset field is not everywhere).
std::int64_t offset_at(std::int64_t seconds) {
  const std::time_t at = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time the library cannot convert is shown as UTC.
  if (localtime_r(&at, &local) == nullptr) return 0;
  const std::int64_t days = days_from_civil(local.tm_year + std::int64_t{1900}, local.tm_mon + 1, local.tm_mday);
  return days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec - seconds;
}

// Digits come out lowest first and are written back reversed. The sign is outside the width, so -5
// at width 4 gives "-0005".
void append_digits(std::string& out, int value, int width) {
  char digits[12];
  int length = 0;
  unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out += '-';
  for (int pad = length; pad < width; ++pad) out += '0';
  while (length > 0) out += digits[--length];
}

// `t` by a pattern of %d, %m, %Y, %H, %M and %S (all zero-padded, the year to four digits) and
// literal characters.
std::string format_fields(const LocalDateTime& t, std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 4);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    switch (pattern[++i]) {
      case 'd': append_digits(out, t.day, 2); break;
      case 'm': append_digits(out, t.month, 2); break;
      case 'Y': append_digits(out, t.year, 4); break;
      case 'H': append_digits(out, t.hour, 2); break;
      case 'M': append_digits(out, t.minute, 2); break;
      case 'S': append_digits(out, t.second, 2); break;
      default: out += pattern[i];
    }
  }
  return out;
}

}  // namespace

LocalDateTime LocalTimeFormatter::local(const platform::FileTime& instant) {
  const std::int64_t seconds = instant.seconds.time_since_epoch().count();
  const std::int64_t quarter = floor_div(seconds, quarter_hour);
  std::int64_t offset;
  if (quarter == cached_quarter_) {
    offset = cached_offset_;
  } else {
    const std::int64_t start = quarter * quarter_hour;
    const std::int64_t at_start = offset_at(start);
    // Equal offsets at the first and last second stand for the whole quarter; for an instant at
    // 1000 seconds these are 900 and 1799.
    if (at_start == offset_at(start + quarter_hour - 1)) {
      cached_quarter_ = quarter;
      cached_offset_ = offset = at_start;
    } else {
      offset = offset_at(seconds);  // a change of offset inside this quarter hour
    }
  }
  const std::int64_t local_seconds = seconds + offset;
  const std::int64_t days = floor_div(local_seconds, 86400);
  // Never negative: one second before 1970 at offset 0 gives day -1 and 86399, which is 23:59:59.
  const std::int64_t of_day = local_seconds - days * 86400;
  LocalDateTime out;
  civil_from_days(days, out);
  out.hour = static_cast<int>(of_day / 3600);
  out.minute = static_cast<int>(of_day % 3600 / 60);
  out.second = static_cast<int>(of_day % 60);
  return out;
}

std::string LocalTimeFormatter::display(const platform::FileTime& instant) {
  return format_fields(local(instant), "%d.%m.%Y %H:%M");
}

// With the year first and zero padding, text order is the order of the local times for years 0 to
// 9999.
std::string LocalTimeFormatter::sort(const platform::FileTime& instant) {
  return format_fields(local(instant), "%Y-%m-%d %H:%M:%S");
}

std::string format_display_time(const platform::FileTime& instant) { return LocalTimeFormatter().display(instant); }

std::string format_sort_time(const platform::FileTime& instant) { return LocalTimeFormatter().sort(instant); }

}  // namespace fs_services
