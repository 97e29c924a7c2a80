// State shared by the writer's two halves (filling and finishing).
#pragma once

#include "companions/common/record_files.h"
#include "companions/stebbon/drawing_output.h"
#include "companions/stebbon/stebbon.h"

#include <vector>

namespace stebbon {

// Spilled buffers stay in memory, only their filled entries, X then Y of
// each: a drawing costs about its own size, and no scratch file of a fixed
// name is left in (or shared through) the drawing's folder. The room is kept
// from one drawing to the next, so rewriting a drawing allocates nothing.
struct Spills {
  // X and Y in turn, up to starts.back(); what lies beyond is room kept from
  // earlier drawings, so it is never filled with zeros again.
  std::vector<std::uint32_t> entries;
  std::vector<std::size_t> starts; // first entry of each spill, and the end
  std::size_t count() const { return starts.empty() ? 0 : starts.size() - 1; }
  void clear() { starts.assign(1, 0); }
};

struct Writer {
  DrawingOutput file;
  bool active = false; // between a successful naqpr and crinpf/konblk
  int failure = 0;     // failure of the last naqpr, reported by later calls
  Spills spills;
};

Writer& writer();

void bufwr();  // stores the buffer as spill number `current` (the next one, or the last again)
void bufrd();  // loads spill number `current`, or an empty buffer
void bufnxt(); // stores, moves to the next buffer, loads it
// Puts the written drawing in place of the old one and forgets the spills;
// returns the file's first failure (the old drawing then stays).
std::int32_t finish();

} // namespace stebbon
