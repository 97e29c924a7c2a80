// Small picks near the cursor: the polyline edge nearest to a point, which
// end of a segment the cursor is on, how far the cursor lies from a
// segment, the neighbour segments of a dragged polyline node, and the
// nearest polyline vertex or point for fastened contours. Cursor points are
// logical units of the view's device context (world micrometres).
#pragma once

#include <cstdint>

#include "geometry/lumet.h"

struct list_db;

namespace gdi {
class DeviceContext;
}

// The open edge of `pl` nearest to p (the closing edge of a closed polyline
// is never tested; the earlier edge wins a tie; the scan stops at an edge
// nearer than the tolerance), measured with ko_dist_cpoint_segment in
// `mode`. Returns its distance with the edge in *edge and its index (0 for
// p0 p1) in *index. A polyline of fewer than two points has no edge: index
// -1, distance +infinity, *edge untouched.
double NearestPolylineEdge(segment* edge, std::int32_t* index, cpoint p, const polyline* pl, std::int32_t mode);

// 1 when `first` lies within the 4-pixel aperture of (x, y), else 2 when
// `second` does, else 3.
std::int32_t SegmentEndHit(std::int32_t x, std::int32_t y, cpoint first, cpoint second, gdi::DeviceContext& dc);

// 0 when (x, y) lies on the segment within the 4-pixel aperture; otherwise
// the distance to the nearer end when the cursor lies beyond the segment,
// else the signed distance from its line (positive to the left of p1 -> p2).
double PointSegmentDistance(const segment& s, std::int32_t x, std::int32_t y, gdi::DeviceContext& dc);

// 0 p on the segment's interior, 1 within `tolerance` of an end, 2 off it.
// A segment shorter than the tolerance counts as its first point.
std::uint8_t ClassifyPointSegment(cpoint p, const segment& s, double tolerance);

// The one or two segments next to the dragged node, from the node-edit state
// (NodeNeighbourPoints, NodeNeighbourCount, NodeEditStep); the number written,
// 0 for a combination that names none.
std::int32_t PolylineNodeSegments(segment* a, segment* b);

// out starts as (x, y) and becomes the nearest polyline vertex within the
// 8-pixel aperture, else the nearest point of any polyline's open edges,
// however far; a drawing without polylines leaves it.
void NearestReferencePoint(list_db* db, std::int32_t x, std::int32_t y, double out[2], gdi::DeviceContext& dc);
