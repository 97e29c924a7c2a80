// Stebbon: the drawing-file writer. The editor hands a drawing over item by
// item (points, then kind, pen, line type and width) and Stebbon writes it as
// a segmented record file of record pairs: a count record (16-bit n) and a
// pair record of n (X, Y) entries of 32 bits each.
//
// Bound by export number (see stebbon_exports):
//   1 _MMM  data      2 _kkk  data (the point buffer)
//   3 crinpf          4 konblk
//   5 naqpr           7 perev
//
// Calling order: naqpr; perev per item (several times for an item of more
// than 100 points); then crinpf (drawings: one record pair per buffer) or
// konblk (blocs: one record pair per item). Not re-entrant.
#pragma once

#include "companions/common/exports.h"

#include <cstdint>

extern "C" {

// Entries a buffer holds; an item of p <= kStebbonItemMax points fits in one.
constexpr int kStebbonBufferEntries = 511;
constexpr int kStebbonItemMax = 509;
constexpr int kStebbonChunk = 100;

// The point buffer. Entries are raw 32-bit words: coordinates as floats, the
// attribute and end pairs as the bits they are written with.
struct StebbonBuffer {
  std::int32_t current; // buffer number (from 1) held now
  std::int32_t highest; // highest buffer number stored; 0 before the first spill
  std::int32_t count;   // entries held, 0..511
  std::uint32_t x[512];
  std::uint32_t y[512];
};
static_assert(sizeof(StebbonBuffer) == 12 + 2 * 512 * 4, "point buffer layout");

extern std::int16_t stebbon_MMM;      // export 1: set to 5 by naqpr, read by nobody
extern StebbonBuffer stebbon_kkk;     // export 2

// Export 5. Starts a drawing file; `name` is a NUL-ended path of at most 256
// characters. The new drawing is written beside the old one and takes its
// place only when crinpf or konblk completes it, so the old drawing stays
// whole after any failure. Returns 0 or a record-file error code.
std::int32_t stebbon_naqpr(const char* name);
// Export 7. Appends up to 100 points of an item; `n` is the number of the
// item's points still to come, these included. The call whose n is 100 or
// less ends the item with its attribute and end pairs. Returns 0 or the
// failure of the drawing file (nothing is done then).
std::int32_t stebbon_perev(const float* x, const float* y, std::int16_t n, std::int16_t kind, std::int16_t pen,
                           std::int16_t ltype, float width);
// Export 3: writes one record pair per buffer and puts the drawing file in
// place. Returns 0 or the first failure of the drawing file (open, write or
// close); after a failure the old drawing is left as it was.
std::int32_t stebbon_crinpf(void);
// Export 4: writes one record pair per item and puts the drawing file in place.
std::int32_t stebbon_konblk(void);

extern const CompanionExport stebbon_exports[];
extern const std::int32_t stebbon_export_count;

} // extern "C"

// Signatures for binding by number.
using stebbon_naqpr_fn = std::int32_t (*)(const char*);
using stebbon_perev_fn = std::int32_t (*)(const float*, const float*, std::int16_t, std::int16_t, std::int16_t,
                                          std::int16_t, float);
using stebbon_crinpf_fn = std::int32_t (*)(void);
using stebbon_konblk_fn = std::int32_t (*)(void);

// X of the end pair that closes every item: 99999.0 as a 32-bit float.
constexpr std::uint32_t kStebbonEndMark = 0x47C34F80u;
