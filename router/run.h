// The router's run: the files of a pass, the task reader, the grid build and
// rasteriser, the trace output and failure files, the layer split and the pass
// loop with its report.
#pragma once

#include <string>
#include <vector>

#include "router/context.h"
#include "router/fileio.h"

namespace corbeth {

// Files open during a pass (and the report and trace list of the run).
struct PassFiles {
  DrawingReader board; // RIS.I on pass 1, RIS2.I later
  TextIn task;         // VESKD8.DAT
  DrawingWriter mrak;  // MRAK.I
  DrawingWriter bad;   // BAD.I
  TextOut rev;         // REV.DAT
  TextOut badg;        // BAD.G
  TextOut burda;       // BURDA.DAT
  TextOut report;      // SCHET.DAT
  TextIn trpovt;       // TRPOVT.DAT on later passes
  std::string board_name = "RIS.I"; // drawing re-scanned after the build
};

// ---- task input --------------------------------------------------------------------
// Board size from gabar's first line: fixed columns 2F8.2, or two free-form
// numbers when the line has separators or decimal points. False when no two
// numbers can be read.
bool parse_gabar(const std::string& line, float& x, float& y);
// Opens the board drawing and the task, reads the board size.
void opnbrd(RouterContext& ctx, PassFiles& f);
// Opens the pass's output files, reads the parameters and the first k nets.
void opnnet(RouterContext& ctx, PassFiles& f, int k);
// Next net; on later passes forward to the net of the current failed connection.
void g5(RouterContext& ctx, PassFiles& f);
// Drops repeated pins, puts the rest in nearest-neighbour order, saves the list.
void duppin(PinList& pins, PinList& saved);
// Reads the whole task once: stops the run on a parameter or a value that is
// not a finite number, and keeps every net's pins (ctx.task_pins).
void scan_task(RouterContext& ctx);
// Every pin of the task becomes an obstacle of the grid.
void block_task_pins(RouterContext& ctx);
// Blocks the finished pins in the grid and, on pass 1, reads the next net.
void nxtnet(RouterContext& ctx, PassFiles& f);

// ---- grid build and rasteriser --------------------------------------------------
void grdbld(RouterContext& ctx, PassFiles& f);
// Rasterises the items of one point record.
void rasbrd(RouterContext& ctx, const PointSlot* slots, int n);
int clipsg(const RouterContext& ctx, float& x1, float& y1, float& x2, float& y2);
void rasln(RouterContext& ctx, int cx1, int cy1, int cx2, int cy2);
void opage(RouterContext& ctx, PassFiles& f);

// ---- trace output and failure files -----------------------------------------------
std::int32_t atrcod_pen(int code);
void atrcod(RouterContext& ctx, PointSlot& attr, PointSlot& end, int code);
// The 17 characters of a BAD.G point line (flag 1: ends in ",:").
std::string crdchr(float x, float y, int flag);
// "S" + the pass in four digits + ".I".
std::string result_name(int pass);
void g4_xyz(RouterContext& ctx, PassFiles& f);
void flmrak(RouterContext& ctx, PassFiles& f);
void endpas(RouterContext& ctx, PassFiles& f);
void respas(RouterContext& ctx, PassFiles& f);
void flush_bad(RouterContext& ctx, PassFiles& f);

// The traces of the pass against each other and the task's pins, by the
// checker's rule: a connection whose trace shares a cell with another net's
// trace (other than crossing it in the scheme mode) or with another net's
// pin is not counted as routed. Such connections go to the failure files
// and the report; the count of them found in this pass.
int check_shorts(RouterContext& ctx, PassFiles& f);

// ---- layer split --------------------------------------------------------------------
// Splits the pass's traces over the layer drawings when Sloitr.dat asks for
// it, and holds each layer to one net per cell (the nets of the pass's
// traces as the end-of-pass check kept them): each cell of a layer drawing
// that holds pieces of two nets is named in the log. Answers their count.
int laysw(RouterContext& ctx);

// ---- the run -------------------------------------------------------------------------
// Hundredths of a second from one clock reading (since midnight) to the next;
// a run across midnight wraps instead of going negative.
std::int64_t elapsed_hundredths(std::int64_t start, std::int64_t end);

// The per-connection steps of the search, replaceable for tests.
struct SearchSteps {
  void (*pick)(RouterContext&) = nullptr;     // pickpr
  void (*wave)(RouterContext&) = nullptr;     // wavrun
  void (*finish)(RouterContext&) = nullptr;   // trfin
  void (*restamp)(RouterContext&) = nullptr;  // fixnet
};
SearchSteps default_search_steps();

struct RunOptions {
  std::string dir = ".";
  int window_x = kDefaultWindowX, window_y = kDefaultWindowY;
  SearchSteps steps = default_search_steps();
  // Fault injection for tests: fail the n-th tile read or write (0: never).
  long fail_tile_read_at = 0, fail_tile_write_at = 0;
  // Free bytes of the folder as the swap-file check sees them (-1: ask).
  long long free_bytes = -1;
  // Tiles kept in memory (0: as the window size allows).
  int resident_tiles = 0;
  // The reference form of the open list, for tests that compare the two.
  bool literal_open_list = false;
};

// Measuring switches from the environment (results never depend on them):
// CORBETH_WINDOW="XxY" a smaller grid window, so the grid pages through its
// swap file; CORBETH_TILES=n tiles kept in memory at once (1: the single
// window of old).
void apply_environment(RunOptions& opts);

// Runs the router in opts.dir; returns the exit status (0 on its ordinary end).
int rtmain(const RunOptions& opts);

} // namespace corbeth
