#include "platform/sys/sys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace psys {

// A movable block never moves here: locking hands out the same address and
// only counts, which is all the callers rely on. The block's record sits just
// before its bytes, in one allocation: a lock touches memory its caller is
// about to use anyway, not a record somewhere else.
struct alignas(std::max_align_t) MemBlock {
  void* data;
  std::size_t size;
  int locks;
};

MemBlock* mem_alloc(std::size_t bytes, bool zero) {
  const std::size_t want = bytes ? bytes : 1;
  if (want > SIZE_MAX - sizeof(MemBlock)) return nullptr;
  void* raw = zero ? std::calloc(sizeof(MemBlock) + want, 1) : std::malloc(sizeof(MemBlock) + want);
  if (!raw) return nullptr;
  auto* b = static_cast<MemBlock*>(raw);
  b->data = b + 1;
  b->size = bytes;
  b->locks = 0;
  return b;
}

void* mem_lock(MemBlock* block) {
  if (!block) return nullptr;
  ++block->locks;
  return block->data;
}

bool mem_unlock(MemBlock* block) {
  if (!block || block->locks <= 0) return false;
  --block->locks;
  return true;
}

int mem_lock_count(const MemBlock* block) { return block ? block->locks : 0; }

std::size_t mem_size(const MemBlock* block) { return block ? block->size : 0; }

void mem_free(MemBlock* block) { std::free(block); }

} // namespace psys
