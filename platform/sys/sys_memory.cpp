#include "platform/sys/sys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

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

// Mapped with room to spare and trimmed, since mmap itself promises only the
// system page's alignment; a huge page can back only an aligned stretch.
void* mem_map_aligned(std::size_t bytes, std::size_t align) {
  if (bytes == 0 || align == 0 || bytes > SIZE_MAX - align) return nullptr;
  const std::size_t span = bytes + align;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = (at + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
  if (start > at) munmap(raw, start - at);
  const std::uintptr_t end = start + bytes;
  if (at + span > end) munmap(reinterpret_cast<void*>(end), at + span - end);
#ifdef MADV_HUGEPAGE
  // Only advice: where huge pages are off, the region works with small ones.
  madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(start);
}

void mem_unmap(void* region, std::size_t bytes) {
  if (region && bytes) munmap(region, bytes);
}

} // namespace psys
