// What the benchmarks share around their measurements: the best of several
// timed runs, and the A3 sheet view of the main window.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

#include "editor/render/ViewSettings.h"

namespace benchmix {

// The shortest of `runs` runs of f, in milliseconds.
inline double BestOf(int runs, const std::function<void()>& f) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

// The default pens and the whole 420 x 297 mm sheet in view.
inline void SheetView() {
  SetDefaultViewSettings(MainViewSettings);
  const std::int32_t sheet[4] = {0, 0, 420, 297};
  std::copy(sheet, sheet + 4, SheetFormat);
  RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);
}

} // namespace benchmix
