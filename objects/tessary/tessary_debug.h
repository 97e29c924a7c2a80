// Test and debug controls of the object store.
//
// Poison mode: an evicted page really moves to a new block when it is locked
// again, and its old bytes are overwritten with 0xDB, so a caller that kept
// an address across store calls reads garbage at once. It is on by default in
// builds without NDEBUG and when the environment variable
// ORV_TESSARY_POISON is 1.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vx_store_stats {
  int64_t live_cells;   // object cells in use
  int64_t live_blocks;  // data blocks in use
  int32_t cell_pages;   // pages of the cell store (freed ones included)
  int32_t data_pages;   // pages of the data store (freed ones included)
  int32_t cell_locked;  // cell pages locked now
  int32_t data_locked;  // data pages locked now
} vx_store_stats;

void vx_debug_stats(vx_store_stats* out);
// 1: poison evicted and freed pages; 0: plain bookkeeping. Returns the old mode.
int32_t vx_debug_set_poison(int32_t on);
// Pages that may still be added to either store before the system "refuses"
// one; -1 removes the limit.
void vx_debug_set_page_budget(int32_t pages);

#ifdef __cplusplus
}
#endif
