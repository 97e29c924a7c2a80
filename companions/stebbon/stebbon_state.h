// State shared by the writer's two halves (filling and finishing).
#pragma once

#include "companions/common/record_files.h"
#include "companions/stebbon/drawing_output.h"
#include "companions/stebbon/stebbon.h"

#include <vector>

namespace stebbon {

// A spilled buffer. Spills stay in memory: a drawing of any size costs a few
// kilobytes per 511 entries, and no scratch file of a fixed name is left in
// (or shared through) the drawing's folder.
struct SpilledBuffer {
  std::int32_t count = 0;
  std::uint32_t x[512] = {};
  std::uint32_t y[511] = {};
};

struct Writer {
  DrawingOutput file;
  bool active = false; // between a successful naqpr and crinpf/konblk
  int failure = 0;     // failure of the last naqpr, reported by later calls
  std::vector<SpilledBuffer> spills;
};

Writer& writer();

void bufwr();  // stores the buffer as spill number `current`
void bufrd();  // loads spill number `current`, or an empty buffer
void bufnxt(); // stores, moves to the next buffer, loads it
// Puts the written drawing in place of the old one and forgets the spills;
// returns the file's first failure (the old drawing then stays).
std::int32_t finish();

} // namespace stebbon
