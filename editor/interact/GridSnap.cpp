/*
 * Moves an entered point onto the grid or onto a drawing object. Both RoundToGridKnot forms go
 * through to_knot, and the integer form also clamps the result to 32 bits.
 */
#include "editor/interact/GridSnap.h"

#include <cmath>
#include <limits>

#include "editor/interact/Privyazka.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"

namespace {

// With step 500, 1260 is 2.52 steps and goes to 1500, while -1250 is exactly halfway and goes to
// -1500. The last trunc drops a fractional knot: step 2.5 takes 3 to 2, not 2.5.
double to_knot(double v, double step) {
  if (!(step != 0.0) || !std::isfinite(step) || !std::isfinite(v)) return v;
  const double q = v / step;
  const double t = std::trunc(q);
  const double d = std::fabs(q - t) < 0.5 ? 0.0 : (v >= 0 ? 1.0 : -1.0);
  return std::trunc((t + d) * step);
}

std::int32_t clamp32(double v) {
  // The negated comparison also catches NaN, which becomes the minimum instead of reaching the
  // undefined cast.
  if (!(v >= std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (!(v <= std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

} // namespace

void RoundToGridKnot(double point[2]) {
  point[0] = to_knot(point[0], g_ed.GridWorldStep.x);
  point[1] = to_knot(point[1], g_ed.GridWorldStep.y);
}

void RoundToGridKnot(std::int32_t point[2]) {
  point[0] = clamp32(to_knot(point[0], g_ed.GridWorldStep.x));
  point[1] = clamp32(to_knot(point[1], g_ed.GridWorldStep.y));
}

void SnapByMode(gdi::DeviceContext& dc, std::int32_t point[2]) {
  const std::int32_t mode = g_ed.SnapMode;
  switch (mode) {
  case 1: SnapToNearestPoint(g_doc.PlotDb, dc, point, mode); break;
  case 2: SnapToEndPoint(g_doc.PlotDb, dc, point, mode); break;
  case 3: SnapToMiddle(g_doc.PlotDb, dc, point, mode); break;
  case 4: SnapToCentre(g_doc.PlotDb, dc, point, mode); break;
  default: break;
  }
}
