#include "platform/sys/sys.h"

#include <cstdlib>
#include <cstring>

namespace psys {

// A movable block never moves here: locking hands out the same address and
// only counts, which is all the callers rely on.
struct MemBlock {
  void* data;
  std::size_t size;
  int locks;
};

MemBlock* mem_alloc(std::size_t bytes, bool zero) {
  auto* b = static_cast<MemBlock*>(std::malloc(sizeof(MemBlock)));
  if (!b) return nullptr;
  b->data = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!b->data) {
    std::free(b);
    return nullptr;
  }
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

void mem_free(MemBlock* block) {
  if (!block) return;
  std::free(block->data);
  std::free(block);
}

} // namespace psys
