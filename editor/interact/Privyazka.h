// Snapping to drawing objects ("Tie current point"): a point taken from the
// mouse moves onto the nearest point, end, middle or centre of the nearest
// object of the plot database, when that object lies within an aperture of
// 5 device pixels round it. Points are in the logical units of the view's
// device context, which the view mapping makes world micrometres; a snapped
// point is truncated toward zero.
//
// Callers test SnapMode themselves and call only the function of the mode
// in force; each function acts as its own mode whatever `mode` says.
#pragma once

#include <cstdint>

struct list_db;

namespace gdi {
class DeviceContext;
}

// Mode 1: the nearest point of the nearest object.
void SnapToNearestPoint(list_db* db, gdi::DeviceContext& dc, std::int32_t point[2], std::int32_t mode);
// Mode 2: the nearest end of a segment, arc or elliptic arc, or vertex of a polyline.
void SnapToEndPoint(list_db* db, gdi::DeviceContext& dc, std::int32_t point[2], std::int32_t mode);
// Mode 3: the middle of a segment, polyline edge, arc or elliptic arc.
void SnapToMiddle(list_db* db, gdi::DeviceContext& dc, std::int32_t point[2], std::int32_t mode);
// Mode 4: the centre of a circle or ellipse, the centre or middle of an arc,
// the middle of a segment or polyline edge.
void SnapToCentre(list_db* db, gdi::DeviceContext& dc, std::int32_t point[2], std::int32_t mode);

// The Arc command's end: turns the end angle of g_ed.NewArc so that the arc
// ends on, or points at, the nearest object within the aperture of `point`
// (the arc's current end). Flag 0 is the only use; the centre, radius and
// start angle never change.
void SnapArcEndToObjects(list_db* db, gdi::DeviceContext& dc, const std::int32_t point[2], std::int32_t flag);

// A vertex of the "nearest point" (mode 1) or "nearest end" (mode 2)
// polyline: out starts as (x, y) and becomes the nearest point, or end, of
// the nearest arc, circle, ellipse, elliptic arc or polyline within the
// aperture; segments are passed over. Not truncated.
void PickPolylinePoint(list_db* db, std::int32_t x, std::int32_t y, double out[2], std::int32_t mode,
                       gdi::DeviceContext& dc);
