// The router's whole state in one place: grid geometry and the paged window,
// the task parameters, the current net's pins, the run state, the output
// buffers and the search state. One RouterContext lives for one run; every
// routine of the router takes it by reference.
//
// Widths are kept as the files and the grid need them: cell codes are signed
// 16-bit, coordinates and parameters 32-bit floats. Counts that arrive from
// files are checked before they index anything.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "router/search_state.h"
#include "router/slots.h"

namespace corbeth {

// ---- cell codes ---------------------------------------------------------------
inline constexpr std::int16_t kFree = 10000;      // free cell
inline constexpr std::int16_t kObstacle = 9999;   // obstacle or finished trace
inline constexpr std::int16_t kTraceBase = 9990;  // 9990 + d: trace cell with direction d
inline constexpr std::int16_t kTraceH = 9991;     // horizontal trace (mode 1)
inline constexpr std::int16_t kTraceV = 9992;     // vertical trace (mode 1)
inline constexpr std::int16_t kCrossMark = 9995;  // crossing mark of the layer split
// Mode 1: a cell where a trace crosses an earlier net's trace. It belongs to
// two traces of different axes, so every move into it would run along one of
// them: the wave never enters it. 9980 + d while the trace is one of a net
// routed as a tree and not yet restamped (its tree cells hold 0), 9980 + d
// with d the later trace's direction once it is stamped; read as that trace's
// own code (0, 9990 + d) wherever a test looks for trace codes.
inline constexpr std::int16_t kCrossingBase = 9980;
inline constexpr bool is_crossing_cell(int v) { return v >= kCrossingBase && v <= kCrossingBase + 4; }
// The code the cell would hold without the crossing mark.
inline constexpr int laid_code(int v) {
  return !is_crossing_cell(v) ? v : v == kCrossingBase ? 0 : v + (kTraceBase - kCrossingBase);
}
inline constexpr std::int16_t kTreeCell = 0;      // trace of the net being routed (tree mode)
inline constexpr std::int16_t kWaveBase = 10000;  // 10000 + LF: reached cell
inline constexpr std::int16_t kCrossOpen = 20000; // trace cell opened for crossing
inline constexpr std::int16_t kAreaBase = 30000;  // 30000 + n: n-th hopeless search area
// What a read outside the grid returns: nothing may be laid there.
inline constexpr std::int16_t kOutside = 9999;

// End value of the net lists and of REV.DAT.
inline constexpr float kListEnd = 9888.0f;

// ---- fixed sizes -----------------------------------------------------------------
inline constexpr int kMaxPinValues = 500; // values of one net record
inline constexpr int kTraceSlots = 1024;  // trace buffer
inline constexpr int kOutSlots = 512;     // MRAK, BAD.I and layer buffers
inline constexpr int kSearchMargin = 100; // cells around the search ends
// Curve chords one board drawing may need in all (a full circle takes 41).
inline constexpr long kMaxDrawingChords = 1000000;

// Window of the paged grid, in cells. The historical window was 800 x 620;
// the default is large enough that boards of common size never page.
inline constexpr int kClassicWindowX = 800;
inline constexpr int kClassicWindowY = 620;
inline constexpr int kDefaultWindowX = 4000;
inline constexpr int kDefaultWindowY = 3100;

// Ends the run: the message has gone to the console and the log; main turns
// it into the exit status.
struct RouterStop : std::runtime_error {
  int exit_code;
  RouterStop(const std::string& message, int code = 2)
      : std::runtime_error(message), exit_code(code) {}
};

// Cell of board coordinate v with cell step s, in single precision:
// INT(v/s + 0.01/s + 1.501), truncated towards zero. Values that do not fit a
// 32-bit integer come back as INT32_MIN / INT32_MAX (always outside the grid).
int cell_of(float v, float s);
// Board coordinate of cell c: (c - 1) * s.
float coord_of(int c, float s);

// Checked narrowing to the 16-bit storage of the router (RouterStop on overflow).
std::int16_t to_i16(long long v, const char* what);

// ---- task parameters (rtprm) ----------------------------------------------------
struct RouteParams {
  std::array<float, 8> p{}; // p1 .. p8

  float& operator()(int k) { return p.at(static_cast<std::size_t>(k - 1)); }
  float operator()(int k) const { return p.at(static_cast<std::size_t>(k - 1)); }
  // 0: 8 directions (p1 <= 0.5); 1: 4 directions with directed trace cells
  // (0.5 < p1 <= 1.5); 2: 4 directions (p1 > 1.5).
  int mode() const { return p[0] <= 0.5f ? 0 : (p[0] <= 1.5f ? 1 : 2); }
  bool single_pass() const { return p[0] > 0.5f && p[0] < 2.0f; }
};

// ---- pin list (pinlst / pinsav) ----------------------------------------------------
// The net's pins as x, y pairs, then the trailing value V; pin k is
// (pin(2k - 1), pin(2k)).
struct PinList {
  std::int16_t npin = 0;
  std::array<float, kMaxPinValues> values{};

  float& pin(int k);        // 1 <= k <= 500, else RouterStop
  float pin(int k) const;
  float trailing() const { return npin >= 1 ? pin(npin) : 0.0f; }
};

// ---- grid geometry (grdgeo) and window (grdwin) ---------------------------------
struct GridGeometry {
  std::int16_t nx = 0, ny = 0; // cells along X and Y
  float sx = 1.0f, sy = 1.0f;  // cell steps
  float xmax = 0.0f, ymax = 0.0f; // board rectangle (0, 0) .. (xmax, ymax)
};

// A tile held in memory besides the current one.
struct GridTile {
  bool valid = false;
  int ix0 = 0, iy0 = 0;
  bool dirty = false;
  unsigned long used = 0; // clock of the last access, for the least recently used
  std::vector<std::int16_t> cells;
};

struct GridWindow {
  // Configured tile size (cells); set before mopen. The tile actually used is
  // never larger than the grid, so small grids hold exactly one tile.
  int cfg_x = kDefaultWindowX, cfg_y = kDefaultWindowY;
  // Tiles kept in memory at once, the current one included (0: as many as
  // fit in about 96 MiB, 4 to 16). 1 is the historical single window.
  int cfg_resident = 0;
  int tile_x = 0, tile_y = 0; // tile size in use for this pass
  bool single = false;        // the grid is one tile: no residency test
  // The current tile: the one the last access went to.
  int ix0 = 0, iy0 = 0;       // origin of the tile in the window
  bool dirty = false;
  unsigned long used = 0;
  int ntx = 0;    // tiles per row
  int ntiles = 0;
  std::vector<std::int16_t> cells; // tile_x * tile_y codes, row by row (Y)
  std::vector<GridTile> others;    // the other resident tiles
  unsigned long clock = 0;
  // The tile that was current before the last paging, reached without paging
  // again: a search near a tile edge goes back and forth between the two.
  int alt_ix0 = -(1 << 30), alt_iy0 = -(1 << 30);
  std::int16_t* alt_cells = nullptr;
  bool* alt_dirty = nullptr;
  std::FILE* swap = nullptr;       // VESKM1.SCR
  std::string swap_path;
  long reads = 0, writes = 0; // tile exchanges (for benchmarks and tests)
  // Test hooks: fail the n-th next read or write of a tile (0 = off).
  long fail_read_at = 0, fail_write_at = 0;
  // Test hook: free bytes of the folder (-1: ask the file system).
  long long free_bytes = -1;
};

// ---- run state (runstate) ----------------------------------------------------------
struct FailedConn {
  std::int16_t count = 0, net = 0, pair = 0;
};

struct RunState {
  std::int16_t pass = 1;
  std::int16_t net_to_route = 1; // pass 1: net routed; later: net of the failed connection
  std::int16_t pair = 0;         // pair index (pass 1: polyline count of the net)
  FailedConn current;            // current failed connection (later passes)
  FailedConn next;               // read ahead
  std::int16_t net_counter = 1;  // number of the net last read
  std::int16_t idx = 5;          // connection index in the pin list
  // Shared with the search: the main program sets these per pass and per net;
  // the pick, search, trace-back and restamping read and update them here.
  std::int16_t tree_flag = 0;     // net routed as a tree
  std::int16_t tree_records = 0;  // records of the tree net in the trace buffer
  std::int16_t wave_failures = 0; // results 6 of the pass
  std::int16_t arrival_dir = 2;   // arrival direction of the search
  std::int16_t net_connections = 0; // connections picked in the current net
  std::int16_t polylines = 0;       // records of the net written so far
  // Pair index of each connection of the current net, in routing order
  // (later passes route pairs read from TRPOVT.DAT, one record each).
  std::array<std::int16_t, kMaxPinValues / 2> net_pairs{};
  // Report counters of the pass.
  std::int16_t connections = 0, finished_nets = 0, routed_nets = 0, unrouted_nets = 0,
               partly_nets = 0, failed_conns = 0;
  std::int16_t net_result = 0; // 12 routed, 11 not routed, 5 partly
  float total_length = 0.0f;   // whole run
  std::int32_t fix_time = 0;   // hundredths
  int nets_read = 0;           // net records read from the task in this pass
  // Cells the tree pick marked 0 for the current net's searches (start and
  // goal of each); the restamp gives any still 0 its obstacle code back.
  int tree_ends = 0;
  std::array<std::int16_t, 2 * kMaxPinValues> tree_end_x{}, tree_end_y{};
};

// A pin of the task: every net's pins block the other nets, whether or not
// the board drawing holds them.
struct TaskPin {
  float x = 0.0f, y = 0.0f;
  int net = 0; // ordinal of its net in the task, from 1
};

// A trace laid in the current pass, as it went to the result drawing.
struct LaidTrace {
  int net = 0;
  std::vector<std::pair<float, float>> pts;
};

// A connection whose trace shares a cell with another net: kept over the
// run, so the failure files of every later pass still name it.
struct ShortConnection {
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
};

// ---- stop signals ------------------------------------------------------------------
// A terminal's interrupt or a kill request ends the run through its ordinary
// stop, which removes the scratch files. Installed for the run's duration.
void install_stop_signals();
void restore_stop_signals();
// The signal that asked for a stop, 0 when none.
int stop_signal();

// ---- the context ------------------------------------------------------------------
struct RouterContext {
  std::string dir = "."; // folder of all files (the start folder)

  RouteParams rtprm;
  float board_x = 0.0f, board_y = 0.0f; // board size; after the grid build NX, NY
  std::int16_t mrgn = kSearchMargin;
  PinList pinlst;
  PinList pinsav;
  GridGeometry geo;
  GridWindow win;
  RunState run;
  SlotBuffer<kOutSlots> mrkbuf;
  SlotBuffer<kOutSlots> badbuf;
  SearchState search;

  std::string log_path; // console messages are mirrored here when set
  std::FILE* log = nullptr; // opened at the first message
  // Messages that may come once per cell or per connection: counted here and
  // written once each, with their count, at the end of the pass.
  std::vector<std::pair<std::string, long>> repeated;
  std::unordered_map<std::string, std::size_t> repeated_at;
  // Messages written at most once per run (pins off the board), by their text.
  std::unordered_set<std::string> said_once;
  // Connections whose wave could not take its first step for the cost
  // ceiling, each counted once over the run (a failed one comes back on
  // later passes), and the longest of them; said once at the end of the run.
  struct BeyondReach {
    std::unordered_set<std::string> seen;
    int longest = -1;         // span |dx| + |dy| in cells
    std::string longest_text; // which connection that is
  } beyond;

  std::vector<TaskPin> task_pins;     // read once at the start of the run
  float task_sx = 0.0f, task_sy = 0.0f; // the task's cell steps, as read then
  // The task as read then, and the values of each net it read whole: a pass
  // takes a net's values from here when its lines still read the same, so
  // the task's numbers are taken apart once per run, not once per pass.
  struct TaskNet {
    long long count = 0;             // values of the net
    std::size_t text_begin = 0, text_end = 0; // its value lines in task_text
    std::size_t first = 0;           // its first value in task_values
  };
  std::string task_text;
  std::vector<TaskNet> task_nets;
  std::vector<float> task_values;
  std::vector<LaidTrace> laid;        // traces of the current pass
  std::vector<int> split_nets;        // their nets, for the layer split's check
  // Per net of the current pass: routed traces and failed connections, and
  // the result the net was counted with in the report (0: not counted).
  struct NetTally {
    int routed = 0, failed = 0, counted = 0;
  };
  std::unordered_map<int, NetTally> tallies;
  std::vector<ShortConnection> shorts; // over the run
  std::vector<std::uint32_t> check_bits; // the end-of-pass check's bits on a grid too large to borrow for them

  // Curve chords of the board drawing being rasterised, and their limit: a
  // damaged drawing cannot keep the grid build busy for ever.
  long curve_chords = 0;
  long max_curve_chords = kMaxDrawingChords;
  std::string board_drawing = "RIS.I"; // name for the messages of the grid build

  // Whether the diagnostics are on: looked up at the first connection of the
  // run (-1 until then), not once per connection, which would ask the file
  // system each time.
  int diag_on = -1;

  RouterContext();
  ~RouterContext();
  RouterContext(const RouterContext&) = delete;
  RouterContext& operator=(const RouterContext&) = delete;

  // Path of a file of the start folder.
  std::string path(const std::string& name) const;

  int mode() const { return rtprm.mode(); }
  // Cells of board coordinates with the grid's steps.
  int cell_x(float x) const { return cell_of(x, geo.sx); }
  int cell_y(float y) const { return cell_of(y, geo.sy); }
  float coord_x(int c) const { return coord_of(c, geo.sx); }
  float coord_y(int c) const { return coord_of(c, geo.sy); }
  bool in_grid(int ix, int iy) const {
    return ix >= 1 && iy >= 1 && ix <= geo.nx && iy <= geo.ny;
  }

  // Grid: opens the swap file and sets the window for an nx x ny grid.
  void mopen(int nx, int ny);
  // Cell (ix, iy), 1-based; outside the grid: kOutside.
  std::int16_t mget(int ix, int iy) {
    if (!in_grid(ix, iy)) return kOutside;
    return *cell_ptr(ix, iy, false);
  }
  // Cell (ix, iy) known to lie in the grid: the search's own cells and
  // their neighbours that passed the grid test.
  std::int16_t mget_inside(int ix, int iy) {
    if (win.single)
      return win.cells[static_cast<std::size_t>(iy - 1) * static_cast<std::size_t>(win.tile_x) +
                       static_cast<std::size_t>(ix - 1)];
    return *cell_ptr(ix, iy, false);
  }
  // Outside the grid the write is ignored.
  void mput(int ix, int iy, std::int16_t code) {
    if (!in_grid(ix, iy)) return;
    *cell_ptr(ix, iy, true) = code;
  }
  // The cell of an in-grid (ix, iy) in memory, paging its tile in when needed;
  // `write` marks its tile changed.
  std::int16_t* cell_ptr(int ix, int iy, bool write) {
    const std::size_t w = static_cast<std::size_t>(win.tile_x);
    if (win.single) {
      win.dirty = win.dirty || write;
      return &win.cells[static_cast<std::size_t>(iy - 1) * w + static_cast<std::size_t>(ix - 1)];
    }
    const unsigned tx = static_cast<unsigned>(win.tile_x), ty = static_cast<unsigned>(win.tile_y);
    unsigned a = static_cast<unsigned>(ix - win.ix0 - 1), b = static_cast<unsigned>(iy - win.iy0 - 1);
    if (a < tx && b < ty) {
      win.dirty = win.dirty || write;
      return &win.cells[b * w + a];
    }
    a = static_cast<unsigned>(ix - win.alt_ix0 - 1), b = static_cast<unsigned>(iy - win.alt_iy0 - 1);
    if (a < tx && b < ty) {
      if (write) *win.alt_dirty = true;
      return &win.alt_cells[b * w + a];
    }
    std::int16_t* c = paged_ptr(ix, iy);
    win.dirty = win.dirty || write;
    return c;
  }
  std::int16_t* paged_ptr(int ix, int iy);
  // Closes the swap file and deletes it (harmless when closed).
  void mclose_delete();

  // A console message: standard error and the log.
  void say(const std::string& text);
  // A message that may repeat many times: counted, written by flush_repeated.
  void say_repeated(const std::string& text);
  // Writes every counted message once, with its count when above 1.
  void flush_repeated();
  // A message written only the first time this run.
  void say_once(const std::string& text);
  // Ends the run when a stop signal arrived (polled between steps).
  void check_signal();
  // Ends the run with this message; the run's entry writes it to the console
  // and the log before it returns the exit code.
  [[noreturn]] void stop(const std::string& text, int exit_code = 2);
};

} // namespace corbeth
