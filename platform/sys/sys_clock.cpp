/*
 * Reads the local time of day from the system clock, split into fields or folded into one count of
 * hundredths.
 */
#include "platform/sys/sys.h"

#include <ctime>
#include <sys/time.h>

namespace psys {

WallClock wall_clock() {
  timeval tv{};
  ::gettimeofday(&tv, nullptr);
  std::time_t t = tv.tv_sec;
  std::tm tm{};
  ::localtime_r(&t, &tm);
  WallClock c;
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  c.second = tm.tm_sec;
  c.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return c;
}

std::int64_t hundredths_since_midnight() {
  WallClock c = wall_clock();
  // For example, 01:02:03.04 gives 372304.
  return ((static_cast<std::int64_t>(c.hour) * 60 + c.minute) * 60 + c.second) * 100 + c.hundredths;
}

} // namespace psys
