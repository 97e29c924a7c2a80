// The routing task Veskd8.dat, rebuilt from the connection index and the
// connection segments of the drawing before the router runs, with the nets
// that touch joined and, on request, reordered by size. Records are 80
// columns and CR LF (record r at byte (r - 1) * 82); a net block is a count
// line and its values, "%8.2f" ten to a line: the pins' x, y in millimetres
// and the trace width last. An end block (1, then 9888.00) and one byte 0xFF
// close the file; the header's columns 65-72 name the end block's record.
// Each step copies the task into the start folder, where the router reads it.
#pragma once

#include <climits>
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
// The same for a task file just created with no net recorded (next free
// record 2, as the reader's default task is): its nets come from the index
// all the same, where the rebuild of a task that says so writes none.
int WriteRouteTaskFromIndex(list_db* db);

// The connection segments the task is built from, gathered by a walk of the
// drawing: each number taken from the first segment in list order that
// carries it. A command that walks the whole drawing anyway offers every
// live entity as it leaves it and spares the rebuild a walk of its own.
class RouteTaskSegments {
public:
  struct Segment {
    std::int32_t number = 0;
    double ends[4] = {}; // x, y of the first two points, micrometres
    double width = 0.0;
  };
  // Only numbers in (above, upTo] are kept.
  explicit RouteTaskSegments(std::int32_t above = INT32_MIN, std::int32_t upTo = INT32_MAX)
      : above_(above), upTo_(upTo) {}
  // One entity as it now stands in the list, in list order.
  void Offer(std::uint8_t kind, const void* data, std::uint32_t size);
  // By number, the first offered of each number only.
  const std::vector<Segment>& ByNumber();
  // The connection index as the caller has just written it to `path`, so
  // the rebuild need not read it back; the bytes must outlive the rebuild.
  void IndexWritten(std::string path, const std::string* bytes) {
    indexPath_ = std::move(path);
    indexBytes_ = bytes;
  }
  const std::string* WrittenIndex(const std::string& path) const {
    return indexBytes_ && indexPath_ == path ? indexBytes_ : nullptr;
  }

private:
  std::int32_t above_, upTo_;
  std::vector<Segment> items_;
  bool sorted_ = true;
  std::string indexPath_;
  const std::string* indexBytes_ = nullptr;
};

// The same with the segments already gathered after the drawing's last
// change.
int WriteRouteTask(list_db* db, RouteTaskSegments& segments);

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
