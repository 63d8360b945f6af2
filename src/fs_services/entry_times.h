// Local date-time texts of file times. Converting many times at once is the listing's hot
// path, so a formatter remembers the local offset of the quarter hour it last saw.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_info.h"

namespace fs_services {

struct LocalDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Keeps the offset cache of one batch; make a new one when the time zone may have changed.
class LocalTimeFormatter {
 public:
  // `instant` in local time, with the offset in force at that instant.
  LocalDateTime local(const platform::FileTime& instant);
  // "%d.%m.%Y %H:%M"
  std::string display(const platform::FileTime& instant);
  // "%Y-%m-%d %H:%M:%S"
  std::string sort(const platform::FileTime& instant);

 private:
  std::int64_t cached_quarter_ = INT64_MIN;
  std::int64_t cached_offset_ = 0;
};

// `instant` as "%d.%m.%Y %H:%M" in local time (05.03.2024 09:07).
std::string format_display_time(const platform::FileTime& instant);
// `instant` as "%Y-%m-%d %H:%M:%S" in local time (2024-03-05 09:07:42).
std::string format_sort_time(const platform::FileTime& instant);

}  // namespace fs_services
