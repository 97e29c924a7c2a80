// State of one wave search and the net's trace buffer.
//
// Everything here is fixed-size: the search allocates nothing. Words that the
// router keeps as 16-bit integers stay 16-bit; the trace buffer holds raw
// 32-bit words (see slots.h). The tree flag, the tree record count, the count
// of exhausted fronts and the arrival direction live in RunState (context.h),
// because the pass loop sets them; the search reads and updates them there.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "router/openlist.h"
#include "router/slots.h"

namespace corbeth {

// Result codes of one connection.
inline constexpr std::int16_t kRouted = 0;
inline constexpr std::int16_t kSameCell = 2;
inline constexpr std::int16_t kBoxedIn = 3;     // an end walled in, or a fixed buffer full
inline constexpr std::int16_t kBudgetSpent = 5; // 10000 steps without meeting the goal
inline constexpr std::int16_t kFrontEmpty = 6;  // the wave front ran out

inline constexpr int kRestartAt = mxopen / 2;
inline constexpr int mxlf = 9990;       // wave values LF stay below this

// wavst: the search of one connection.
struct WaveState {
  std::int16_t start_x = 0, start_y = 0; // where the wave begins
  std::int16_t goal_x = 0, goal_y = 0;   // where it must arrive
  std::int16_t meet_x = 0, meet_y = 0;   // goal-type cell that ended the search
  std::int16_t meet2_x = 0, meet2_y = 0, meet2_dir = 0; // same, after a restart
  // 0, or 1 once restarted; the trace-back then reuses the word (3 while it
  // walks the second half, and finally the slot before the new polyline).
  std::int16_t restarted = 0;
  std::int16_t steps = 0;
  std::int16_t result = 0;
  // Search box: the cells a move may enter.
  std::int16_t box_xmin = 0, box_ymin = 0, box_xmax = 0, box_ymax = 0;
  // Visited box: every in-grid cell the search tested; the clean-up works in it.
  std::int16_t vis_xmin = 1, vis_ymin = 1, vis_xmax = 0, vis_ymax = 0;
  std::int16_t in_list = 0;  // the last lookup found the cell in the open list
  std::int16_t list_pos = 0; // handle of that entry (0: none)
};

// Trace cells opened for crossing during the current search, with the code
// they held, so the clean-up gives each its own code back.
struct CrossedCells {
  static constexpr int kMax = 4096;
  int count = 0;
  std::int16_t x[kMax] = {}, y[kMax] = {}, code[kMax] = {};
};

// Cells the current search gave a wave value, each once, so the clean-up
// visits them instead of the whole area the search tested: only such cells
// (and the crossed ones above) hold anything the clean-up changes. A cell is
// valued at most once from a plain code, and each expansion values at most 8
// neighbours, so the room below always suffices; should it not, the clean-up
// falls back to sweeping the visited box.
struct TouchedCells {
  static constexpr int kMax = 8 * mxopen + 64;
  // Set by the pick: the cells since then are all listed here. A clean-up
  // without it (a search state set up by other means) sweeps the box.
  bool active = false;
  bool overflow = false;
  int count = 0;
  // x << 16 | y. Left unset: only the first `count` are read, and a page
  // of it is touched only when a search's list reaches it.
  std::unique_ptr<std::uint32_t[]> cell{new std::uint32_t[kMax]};

  void reset() {
    active = true;
    overflow = false;
    count = 0;
  }
  void add(int x, int y) {
    if (count < kMax)
      cell[static_cast<std::size_t>(count++)] =
          static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) << 16 | static_cast<std::uint16_t>(y);
    else
      overflow = true;
  }
};

// Figures of the last search, for the optional diagnostics.
struct SearchStats {
  std::int32_t expansions = 0;
  std::int32_t cells_reached = 0;
  std::int32_t peak_open = 0; // entries
  std::int32_t crossings_refused = 0; // moves into a cell where two traces cross
};

struct SearchState {
  WaveState wavst;
  OpenList opnlst;
  // trbuf: the records of the current net (traces, failures, junctions);
  // npt is trbuf.n. Slots are addressed from 1.
  SlotBuffer<1024> trbuf;
  CrossedCells crossed;
  TouchedCells touched;
  SearchStats stats;
};

} // namespace corbeth
