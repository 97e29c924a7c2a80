// The routing task as a graph of how crowded it is: the pins of every net
// joined in their listed order, the points where those joins cross, and two
// curves of the crossings per strip of the board, along X and along Y.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "objects/quorn/quorn.h"

// Mode 0 shows the current task, 1 the previous one (its curves in pen 5).
// Reads the task file from its start and adds the graph to the database.
void ReadTaskGraph(std::FILE* task, list_db* db, std::int32_t mode);

// Adds the two curves for crossing points in millimetres: strips of p7/2
// along X and p8/2 along Y. A scale that is not positive, or so small that
// a curve would have more than kTaskGraphMaxStrips strips, gives a message
// and no curves (false).
bool PlotTaskGraph(const cpoint* crossings, std::size_t count, double p7, double p8, list_db* db,
                   std::int32_t mode);

constexpr double kTaskGraphMaxStrips = 10000.0;
// How far the graph's curve rises per crossing, in millimetres; the axes'
// ticks stand as far apart.
inline constexpr double kTaskGraphRiseMm = 10.0;
