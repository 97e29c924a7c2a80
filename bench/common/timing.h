// Wall-clock timing for the whole-program benchmarks: seconds since a
// start and the median of a few runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchtime {

inline double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace benchtime
