// Lumet's own helpers, shared between its sources but not exported from the
// library. Only Lumet's sources include this header.
#pragma once

#include "geometry/lumet.h"
#include "platform/sys/sys.h"

#define KO_HIDDEN __attribute__((visibility("hidden")))

// The library's assertion: the report names the expression as written in
// `text` and the source by its module name (Ko_math, Ko_poly...).
#define KO_ASSERT(cond, text, source) ((cond) ? (void)0 : ::psys::assert_failed(text, source, __LINE__))

extern "C" {

// Intersection of two lines: 1 crossing (t along l1), 2 the same line (t of
// l2's origin on l1), 0 parallel.
KO_HIDDEN int ko_isct_lines(linepar* t, const line* l1, const line* l2);

// Sorted insert into k ascending values (room for k+1): 0 when a value within
// the tolerance is already there, else 1.
KO_HIDDEN int ko_insert_linepar(linepar* values, uint32_t k, linepar t);

typedef void (*ko_polyline_callback)(const polyline* member, void* context);
KO_HIDDEN void ko_foreach_polyline(const polylines* set, ko_polyline_callback callback, void* context);

// ko_isct_line_polyline into the caller's array, which must hold
// ko_maxn_isct_line_polyline values.
KO_HIDDEN uint32_t ko_isct_line_polyline_buf(linepar* out, const line* l, const polyline* pl, uint32_t all);
// Over every member of a set, each taken as closed, into one array that holds
// ko_maxn_isct_line_polylines values; duplicates are refused.
KO_HIDDEN uint32_t ko_isct_line_polylines_buf(linepar* out, const line* l, const polylines* set, uint32_t all);
// Only the parameters within the trline's range (ends kept when `all`).
KO_HIDDEN uint32_t ko_isct_trline_polyline_buf(linepar* out, const trline* tl, const polyline* pl, uint32_t all);
KO_HIDDEN uint32_t ko_count_isct_segment_polyline(linepar* buffer, const segment* s, const polyline* pl);
// Whether the polyline passes from one side of the line to the other at
// vertex `index`, which lies on the line.
KO_HIDDEN int ko_vertex_crosses_line(const line* l, const polyline* pl, uint32_t index);
// 0 points on both sides, 1 all on one side with one on the line, 2 all strictly on one side.
KO_HIDDEN int ko_side_of_points(const line* l, uint32_t count, const cpoint* pts);

// binom(n, k); 0 when it does not fit a signed 32-bit integer.
KO_HIDDEN int32_t ko_binomial(int32_t n, int32_t k);

} // extern "C"

namespace lumet {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// a - trunc(a / 2pi) * 2pi, the reduction the arc normal forms use; 0 for
// a value that is not finite.
KO_HIDDEN double reduce_angle(double a);

// A polyline of up to 5 points on the stack, for rectangle and text outlines.
struct SmallPolyline {
  alignas(8) unsigned char bytes[8 + 16 * 5];
  polyline* get() { return reinterpret_cast<polyline*>(bytes); }
};

} // namespace lumet
