#include "objects/tessary/vx_pages.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VX_ASAN_POISON(p, n) __asan_poison_memory_region((p), (n))
#define VX_ASAN_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define VX_ASAN_POISON(p, n) ((void)(p), (void)(n))
#define VX_ASAN_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tessary {

namespace {

bool poison_from_environment() {
#ifndef NDEBUG
  return true;
#else
  const char* v = std::getenv("ORV_TESSARY_POISON");
  return v && v[0] == '1';
#endif
}

// Old homes of moved pages stay poisoned until this many newer ones exist.
constexpr std::size_t kGraveyardRoom = 64;

void bury(psys::MemBlock* block) {
  void* p = psys::mem_lock(block);
  std::memset(p, kPoisonByte, psys::mem_size(block));
  VX_ASAN_POISON(p, psys::mem_size(block));
  psys::mem_unlock(block);
}

void exhume_and_free(psys::MemBlock* block) {
  void* p = psys::mem_lock(block);
  VX_ASAN_UNPOISON(p, psys::mem_size(block));
  psys::mem_unlock(block);
  psys::mem_free(block);
}

} // namespace

StoreDebug& store_debug() {
  static StoreDebug debug{poison_from_environment(), -1};
  return debug;
}

// ---- VXPageManager ------------------------------------------------------------

VXPageManager::VXPageManager(uint32_t page_size, int32_t max_locked)
    : max_locked_(max_locked < 0 ? 0 : max_locked >= kQueueRoom ? kQueueRoom - 1 : max_locked),
      page_size_(page_size) {}

VXPageManager::~VXPageManager() {
  FreeAll();
  for (psys::MemBlock* b : graveyard_)
    if (b) exhume_and_free(b);
}

bool VXPageManager::AddPage(uint32_t bytes) {
  if (bytes == 0) bytes = page_size_;
  StoreDebug& debug = store_debug();
  if (debug.page_budget == 0) return false;
  psys::MemBlock* block = psys::mem_alloc(bytes, true);
  if (!block) return false;
  // The table grows geometrically, so that a drawing of many pages does not
  // copy it over and over.
  try {
    pages_.push_back(PageLog{block, bytes, nullptr});
  } catch (const std::bad_alloc&) {
    psys::mem_free(block);
    return false;
  }
  if (debug.page_budget > 0) --debug.page_budget;
  return true;
}

uint32_t VXPageManager::PageSize(int32_t page) const {
  if (page < 0) return page_size_;
  return pages_[static_cast<std::size_t>(page)].size;
}

bool VXPageManager::IsLocked(int32_t page) const {
  return page >= 0 && page < PageCount() && pages_[static_cast<std::size_t>(page)].locked;
}

bool VXPageManager::IsFreed(int32_t page) const {
  return page >= 0 && page < PageCount() && !pages_[static_cast<std::size_t>(page)].handle;
}

int32_t VXPageManager::LockedCount() const {
  int32_t n = 0;
  for (const PageLog& p : pages_)
    if (p.locked) ++n;
  return n;
}

void VXPageManager::QueuePush(int32_t page) {
  queue_[(queue_head_ + queue_count_) % kQueueRoom] = page;
  ++queue_count_;
}

int32_t VXPageManager::QueuePop() {
  int32_t page = queue_[queue_head_];
  lock_lo_[queue_head_] = lock_hi_[queue_head_] = 0;
  queue_head_ = (queue_head_ + 1) % kQueueRoom;
  --queue_count_;
  return page;
}

void VXPageManager::Evict(int32_t page) {
  PageLog& log = pages_[static_cast<std::size_t>(page)];
  if (!log.locked || !log.handle) return; // freed meanwhile: simply dropped
  psys::mem_unlock(log.handle);
  log.locked = nullptr;
  if (!store_debug().poison) return;
  // Really move the page, as a movable block may move while unlocked, and
  // poison its old home.
  psys::MemBlock* moved = psys::mem_alloc(log.size, false);
  if (!moved) return;
  std::memcpy(psys::mem_lock(moved), psys::mem_lock(log.handle), log.size);
  psys::mem_unlock(moved);
  psys::mem_unlock(log.handle);
  psys::MemBlock* old = log.handle;
  log.handle = moved;
  bury(old);
  if (graveyard_.size() < kGraveyardRoom) {
    graveyard_.push_back(old);
  } else {
    exhume_and_free(graveyard_[graveyard_next_]);
    graveyard_[graveyard_next_] = old;
    graveyard_next_ = (graveyard_next_ + 1) % kGraveyardRoom;
  }
}

uint8_t* VXPageManager::LockPage(int32_t page) {
  // Strictly in locking order, however recently the oldest page was used.
  if (queue_count_ >= max_locked_ + 1) Evict(QueuePop());
  PageLog& fresh = pages_[static_cast<std::size_t>(page)];
  fresh.locked = static_cast<uint8_t*>(psys::mem_lock(fresh.handle));
  const int slot = (queue_head_ + queue_count_) % kQueueRoom;
  QueuePush(page);
  lock_lo_[slot] = reinterpret_cast<std::uintptr_t>(fresh.locked);
  lock_hi_[slot] = lock_lo_[slot] + fresh.size;
  return fresh.locked;
}

void VXPageManager::FreePage(int32_t page) {
  PageLog& log = pages_[static_cast<std::size_t>(page)];
  if (!log.handle) return;
  if (log.locked) {
    psys::mem_unlock(log.handle);
    log.locked = nullptr;
  }
  if (store_debug().poison) {
    std::memset(psys::mem_lock(log.handle), kPoisonByte, log.size);
    psys::mem_unlock(log.handle);
  }
  psys::mem_free(log.handle);
  log.handle = nullptr;
}

void VXPageManager::FreeAll() {
  for (std::size_t i = 0; i < pages_.size(); ++i) FreePage(static_cast<int32_t>(i));
  pages_.clear();
  queue_head_ = 0;
  queue_count_ = 0;
  for (int i = 0; i < kQueueRoom; ++i) lock_lo_[i] = lock_hi_[i] = 0;
}

// ---- VXFLCellManager -------------------------------------------------------------

VXFLCellManager::VXFLCellManager(uint32_t cell_size, uint32_t cells_per_page, int32_t max_locked)
    : VXPageManager(cell_size * cells_per_page, max_locked),
      cell_size_(cell_size),
      free_head_(null_location()),
      carve_(null_location()) {}

static void write_link(uint8_t* at, Location next) { std::memcpy(at, &next, sizeof next); }

static Location read_link(const uint8_t* at) {
  Location l;
  std::memcpy(&l, at, sizeof l);
  return l;
}

Location VXFLCellManager::Alloc() {
  if (is_null(free_head_)) {
    if (is_null(carve_)) {
      if (!AddPage(0)) return null_location();
      carve_ = Location{PageCount() - 1, 0};
    }
    write_link(Address(carve_), null_location());
    free_head_ = carve_;
    carve_.offset += cell_size_;
    if (carve_.offset == page_size_) carve_ = null_location();
  }
  Location cell = free_head_;
  free_head_ = read_link(Address(cell));
  ++live_;
  return cell;
}

void VXFLCellManager::Free(Location cell) {
  if (is_null(cell)) return;
  write_link(Address(cell), free_head_);
  free_head_ = cell;
  --live_;
}

// ---- VXVLCellManager -------------------------------------------------------------

namespace {
constexpr uint32_t kMinTail = 12; // a size word and a free link
uint32_t block_bytes(uint32_t size_class) { return 8 * size_class + 4; }
} // namespace

VXVLCellManager::VXVLCellManager(uint32_t page_size, int32_t max_locked)
    : VXPageManager(page_size, max_locked),
      heads_(page_size / 8, null_location()),
      carve_(null_location()) {}

uint32_t VXVLCellManager::SizeClass(uint32_t size) {
  uint32_t c = size / 8 + (size % 8 != 0 ? 1 : 0);
  return c == 0 ? 1 : c;
}

void VXVLCellManager::Push(uint32_t size_class, Location block) {
  write_link(BlockAddress(block) + 4, heads_[size_class]);
  heads_[size_class] = block;
}

// The tail of the carving page (at least 12 bytes) goes to the largest class
// that fits in it; after that there is no carving page.
void VXVLCellManager::Retire() {
  if (is_null(carve_)) return;
  uint32_t rest = page_size_ - carve_.offset;
  Push((rest - 4) / 8, carve_);
  carve_ = null_location();
}

Location VXVLCellManager::Alloc(uint32_t size) {
  uint32_t c = SizeClass(size);
  if (c < ClassCount()) {
    if (is_null(heads_[c])) {
      uint32_t b = block_bytes(c);
      if (is_null(carve_) || carve_.offset + b >= page_size_) {
        Retire();
        if (!AddPage(0)) return null_location();
        carve_ = Location{PageCount() - 1, 0};
      }
      Location block = carve_;
      carve_.offset += b;
      if (page_size_ - carve_.offset < kMinTail) carve_ = null_location();
      Push(c, block);
    }
    Location block = heads_[c];
    uint8_t* at = BlockAddress(block);
    heads_[c] = read_link(at + 4);
    std::memcpy(at, &size, 4);
    ++live_;
    return block;
  }
  if (size > UINT32_MAX - 4) return null_location();
  Retire();
  if (!AddPage(size + 4)) return null_location();
  Location block{PageCount() - 1, 0};
  std::memcpy(BlockAddress(block), &size, 4);
  ++live_;
  return block;
}

void VXVLCellManager::Free(Location block) {
  if (is_null(block)) return;
  uint32_t size;
  std::memcpy(&size, BlockAddress(block), 4);
  --live_;
  uint32_t c = SizeClass(size);
  if (c < ClassCount())
    Push(c, block);
  else
    FreePage(block.page);
}

// ---- the process-wide instances ------------------------------------------------------

namespace {
// Built in this order when the library is loaded, destroyed in reverse.
struct Stores {
  VXFLCellManager cells{24, 512, 16};
  VXVLCellManager data{1024, 16};
};
Stores& stores() {
  static Stores s;
  return s;
}
} // namespace

// Both stores are built while the library is loaded, not at first use.
VXFLCellManager* g_obj_cell_manager = &stores().cells;
VXVLCellManager* g_obj_data_manager = &stores().data;

} // namespace tessary
