// The polyline node edits applied by the edit engine (NodeEditKind 3):
// Move-uzel moves an end of the picked edge, Otrezok-polyline inserts a node
// into it.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/lumet.h"

struct list_db;
struct ViewSettings;

namespace gdi {
class DeviceContext;
}

// The node-edit branch of the engine's apply mode. The picked polyline (at
// PickFound) gets the point: with NodeEditStep 2 or 3 as the first or second
// end of the edge NodeEdgeIndex, with NodeEditStep 1 as a new node inside
// that edge. An insertion rebuilds the database with the longer polyline in
// the place of the old one (same header, same closed flag, the list order
// kept) and writes the working drawing; `db` is replaced then. Polylines of
// fewer than two points are left alone.
void NodeEditWalk(list_db*& db, gdi::DeviceContext& dc, const ViewSettings* vs, const double point[2]);

// The points after a node move or insertion on an edge picked as the
// engine's node pick reported it (edge index k, neighbour case 0..3). False
// when the edge does not lie in the points.
bool MoveNode(std::vector<cpoint>& pts, std::int32_t k, int neighbourCase, int step, cpoint q);
bool InsertNode(std::vector<cpoint>& pts, std::int32_t k, int neighbourCase, cpoint q);
