// Shared helpers of the drawing tests: polyline buffers and a look at what a
// recording device context received.
#pragma once

#include "geometry/lumet.h"
#include "platform/gdi/recording_device_context.h"

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace gdi {
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
} // namespace gdi

namespace graph_test {

using gdi::Point;
using gdi::RecordedPrimitive;
using Kind = gdi::RecordedPrimitive::Kind;

// A polyline record in an 8-aligned buffer.
class PolylineBuf {
public:
  PolylineBuf(bool closed, std::initializer_list<cpoint> pts) : words_(1 + 2 * (pts.size() ? pts.size() : 1)) {
    polyline* pl = get();
    pl->closed = closed ? 1u : 0u;
    pl->n = static_cast<uint32_t>(pts.size());
    uint32_t i = 0;
    for (const cpoint& p : pts) pl->p[i++] = p;
  }
  polyline* get() { return reinterpret_cast<polyline*>(words_.data()); }

private:
  std::vector<double> words_;
};

// A curve_font of any length in an aligned buffer.
class FontBuf {
public:
  FontBuf(std::initializer_list<float> lens) : words_(2 + lens.size() + 6) {
    curve_font* f = get();
    f->n = static_cast<uint32_t>(lens.size());
    float* v = reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(f) + 4);
    for (float x : lens) *v++ = x;
  }
  curve_font* get() { return reinterpret_cast<curve_font*>(words_.data()); }

private:
  std::vector<double> words_;
};

inline std::vector<std::pair<Point, Point>> lines_of(const gdi::RecordingDeviceContext& dc) {
  std::vector<std::pair<Point, Point>> out;
  for (const RecordedPrimitive& r : dc.records())
    if (r.kind == Kind::Line) out.emplace_back(r.points[0], r.points[1]);
  return out;
}

inline double drawn_length(const gdi::RecordingDeviceContext& dc) {
  double sum = 0;
  for (const auto& [a, b] : lines_of(dc)) sum += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
  return sum;
}

using Lines = std::vector<std::pair<Point, Point>>;

} // namespace graph_test
