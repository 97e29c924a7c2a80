// Tools around the router: a board and task author, a drawing dumper and a
// checker of routing results. Used by the router's tests and its benchmark.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace routetools {

// Writes RIS.I, RIS2.I, VESKD8.DAT, gabar and Sloitr.dat into `dir` from a
// description, one directive a line ('#' starts a comment):
//   board W H            board size (gabar)
//   mode P1              0 (45 degrees), 1 (scheme) or 2 (90 degrees)
//   costs P2 P3 P4 P5 P6 the other task parameters
//   step SX SY           cell steps
//   layers Y|N           the layer switch
//   line x1 y1 x2 y2 ... an open polyline obstacle
//   poly x1 y1 x2 y2 ... a closed polyline obstacle
//   circle cx cy r       a circle obstacle
//   arc cx cy r a0 a1    a circular arc obstacle (degrees)
//   contact x y          a contact (one cell)
//   net V x1 y1 x2 y2 .. a net: its trailing value and its pins
// Every pin also gets a contact item in the board drawing.
// Returns an empty string on success, else the reason.
std::string author(const std::string& description, const std::string& dir);

// The records and items of a drawing file as text.
std::string dump(const std::string& path);

struct CheckReport {
  int nets = 0;            // nets of the task with two pins or more
  int nets_connected = 0;  // all pins joined by traces
  int connections = 0;     // pins - 1 over all nets
  int traces = 0;          // trace items in the result drawings
  int failed = 0;          // connections in BAD.I
  int passes = 0;          // result drawings S0001.I ...
  double length = 0.0;     // total trace length
  double bound = 0.0;      // sum over the nets of the chained pin distances (Manhattan or octile)
  // Over the connected nets only: their trace length, and a lower bound of it:
  // per net the rectilinear Steiner tree where it is exact (two or three pins,
  // 4-direction modes: half the pins' box perimeter), else the minimum
  // spanning tree of the pins (Manhattan, or octile in the 8-direction mode).
  double connected_length = 0.0;
  double tree_bound = 0.0;
  int bends = 0;
  int crossings = 0;       // cells where traces of two nets cross (mode 1)
  int vias = 0;            // via items of the layer drawings
  // Clearance measured from the outlines as the editor's Gerber export
  // draws them: each trace as its centre line widened by half its width
  // (its pen's width where the task gives none), each pad as the circles and
  // contacts of the board drawings (RIS.I, RIS_M.I) on a pin, at their
  // widths or their pens' (a pin without either is a point). The least distance between copper of two nets (traces of
  // one result drawing, or a trace and a pad), within the search radius.
  bool clearance_found = false;  // some copper of two nets within the radius
  double clearance = 0.0;        // the least clearance found
  double clearance_radius = 0.0; // how far was looked
  std::string clearance_where;   // which nets, where
  int violations = 0;
  std::vector<std::string> problems; // one line per violation (the first 50)
};

// The usage text of one of the tools ("routecheck", "routeauthor", "routedump").
std::string usage(const std::string& tool);

struct CheckOptions {
  // Least clearance copper of two nets must keep (board units); a place
  // below it is a violation. Negative: measured and reported only.
  double min_clearance = -1.0;
  // Widths of the pens 0 to 7 (board units), for items drawn without a
  // width of their own: the editor's pens as it starts.
  std::array<double, 8> pens = {0.3, 1.4, 0.64, 0.28, 1.0, 3.0, 1.0, 1.0};
};

// Reads the task, the board and the results in `dir`.
CheckReport check(const std::string& dir, std::string& error);
CheckReport check(const std::string& dir, std::string& error, const CheckOptions& options);
std::string format(const CheckReport& r);

} // namespace routetools
