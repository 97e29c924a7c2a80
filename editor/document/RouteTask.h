// The routing task Veskd8.dat, rebuilt from the connection index and the
// connection segments of the drawing before the router runs, with the nets
// that touch joined and, on request, reordered by size. Records are 80
// columns and CR LF (record r at byte (r - 1) * 82); a net block is a count
// line and its values, "%8.2f" ten to a line: the pins' x, y in millimetres
// and the trace width last. An end block (1, then 9888.00) and one byte 0xFF
// close the file; the header's columns 65-72 name the end block's record.
// Each step copies the task into the start folder, where the router reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct list_db;

namespace netfiles {
struct Net;
}

// Rebuilds Veskd8.dat in the drawing's folder (the old one kept as
// Veskd7.dat). 1 when the task cannot be routed (no net, a negative value,
// a value too wide for the file, a damaged index), else 0; 0 and nothing
// changed when the index or the task file is missing.
int WriteRouteTask(list_db* db);

// The values of one net's block: the first point of each of its connection
// segments by number, both ends of the last one, then the width. Empty when
// fewer than 5 values were found. `negative` tells whether one is below 0.
std::vector<double> TaskCoordinates(const list_db* db, const netfiles::Net& net, bool& negative);

// Lines of one block (count line and value lines, each 80 columns, no line
// ends); false when a value does not fit its 8 columns.
bool FormatTaskBlock(const std::vector<double>& values, std::vector<std::string>& lines);

// Joins the nets that share a pin point and width into one net.
void PrepareRouteInput();

// Reorders the nets: mode 0 two-pin nets first, 1 the others first.
void SortConnectionsByLength(int mode);
