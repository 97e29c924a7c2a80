/*
 * Hands out fixed-size cells and variable-size blocks, named by page index and offset, from pages
 * cut out of large aligned chunks. The pool supplies pages, the page manager keeps their table and
 * a first-in, first-out queue of locked ones, and the two cell managers built on it keep free
 * lists whose links lie inside the free memory itself. Locking one page may evict another, which
 * in poison mode moves it, so a raw address must not be kept across lookups in the same store. A
 * location stays good, because the table holds each page's current home.
 */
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

} // namespace

StoreDebug& store_debug() {
  static StoreDebug debug{poison_from_environment(), -1, -1};
  return debug;
}

// ---- PagePool ---------------------------------------------------------------------

PagePool::PagePool(uint32_t page_size)
    : page_size_(page_size), per_chunk_(page_size ? static_cast<uint32_t>(kChunkBytes / page_size) : 0) {}

PagePool::~PagePool() {
  while (!chunks_.empty()) Release(chunks_.size() - 1);
}

int64_t PagePool::PagesInUse() const {
  int64_t n = 0;
  for (const Chunk& c : chunks_) n += c.used;
  return n;
}

// The caller must know that the chunk has a page left. Both branches hand out zeroed pages: a
// returned one is cleared here, after its ASan poison is lifted, or the clearing itself would be
// reported.
uint8_t* PagePool::TakeFrom(Chunk& c) {
  uint8_t* page;
  if (!c.given_back.empty()) {
    page = c.base + std::size_t{c.given_back.back()} * page_size_;
    c.given_back.pop_back();
    VX_ASAN_UNPOISON(page, page_size_);
    std::memset(page, 0, page_size_);
  } else {
    // Never handed out: still the system's zeros, and not touched before
    // its owner writes it.
    page = c.base + std::size_t{c.carved++} * page_size_;
    VX_ASAN_UNPOISON(page, page_size_);
  }
  ++c.used;
  return page;
}

bool PagePool::AddChunk() {
  StoreDebug& debug = store_debug();
  if (debug.chunk_budget == 0) return false;
  auto* base = static_cast<uint8_t*>(psys::mem_map_aligned(kChunkBytes, kChunkBytes));
  if (!base) return false;
  Chunk c{base, 0, 0, {}};
  auto at = chunks_.begin();
  while (at != chunks_.end() && at->base < base) ++at;
  try {
    // Room for every page index is reserved now, so Give can push one back without allocating or
    // failing. The chunks are kept in address order for its binary search.
    c.given_back.reserve(per_chunk_);
    at = chunks_.insert(at, std::move(c));
  } catch (const std::bad_alloc&) {
    psys::mem_unmap(base, kChunkBytes);
    return false;
  }
  VX_ASAN_POISON(base, kChunkBytes);
  hint_ = static_cast<std::size_t>(at - chunks_.begin());
  if (debug.chunk_budget > 0) --debug.chunk_budget;
  return true;
}

uint8_t* PagePool::Take() {
  if (hint_ < chunks_.size() && chunks_[hint_].used < per_chunk_) return TakeFrom(chunks_[hint_]);
  for (std::size_t i = 0; i < chunks_.size(); ++i)
    if (chunks_[i].used < per_chunk_) {
      hint_ = i;
      return TakeFrom(chunks_[i]);
    }
  if (!AddChunk()) return nullptr;
  return TakeFrom(chunks_[hint_]);
}

void PagePool::Give(uint8_t* page) {
  // Chunks are mapped at multiples of their own size, so clearing the low address bits gives the
  // base of the chunk a page lies in.
  auto* base = reinterpret_cast<uint8_t*>(reinterpret_cast<std::uintptr_t>(page) & ~(kChunkBytes - 1));
  std::size_t lo = 0, hi = chunks_.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (chunks_[mid].base < base)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == chunks_.size() || chunks_[lo].base != base) return; // not one of ours
  Chunk& c = chunks_[lo];
  VX_ASAN_POISON(page, page_size_);
  c.given_back.push_back(static_cast<uint32_t>((page - base) / page_size_)); // room reserved
  // An emptied chunk goes back to the system only if another empty one exists; keeping one avoids
  // mapping and unmapping again and again when a single page is taken and given at the boundary.
  if (--c.used > 0) return;
  for (std::size_t i = 0; i < chunks_.size(); ++i)
    if (i != lo && chunks_[i].used == 0) {
      Release(lo);
      return;
    }
}

void PagePool::Release(std::size_t i) {
  VX_ASAN_UNPOISON(chunks_[i].base, kChunkBytes);
  psys::mem_unmap(chunks_[i].base, kChunkBytes);
  chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(i));
  hint_ = 0;
}

// ---- VXPageManager ------------------------------------------------------------

VXPageManager::VXPageManager(uint32_t page_size, int32_t max_locked)
    : max_locked_(max_locked < 0 ? 0 : max_locked >= kQueueRoom ? kQueueRoom - 1 : max_locked),
      page_size_(page_size),
      pool_(page_size) {}

VXPageManager::~VXPageManager() {
  FreeAll();
  for (const Grave& g : graveyard_) Exhume(g.home, g.size);
}

// A null block in the result marks a pool page, and DropHome chooses by it how to give the memory
// back. When the pool has no page, the request falls through to a block of its own.
VXPageManager::Home VXPageManager::NewHome(uint32_t bytes) {
  if (pool_.Serves(bytes))
    if (uint8_t* at = pool_.Take()) return Home{at, nullptr};
  // A block of its own never moves, so it stays locked for its whole life.
  psys::MemBlock* block = psys::mem_alloc(bytes, true);
  if (!block) return Home{};
  return Home{static_cast<uint8_t*>(psys::mem_lock(block)), block};
}

void VXPageManager::DropHome(Home home) {
  if (home.block) {
    psys::mem_unlock(home.block);
    psys::mem_free(home.block);
  } else if (home.at) {
    pool_.Give(home.at);
  }
}

void VXPageManager::Bury(Home home, uint32_t bytes) {
  std::memset(home.at, kPoisonByte, bytes);
  VX_ASAN_POISON(home.at, bytes);
}

void VXPageManager::Exhume(Home home, uint32_t bytes) {
  VX_ASAN_UNPOISON(home.at, bytes);
  DropHome(home);
}

bool VXPageManager::AddPage(uint32_t bytes) {
  if (bytes == 0) bytes = page_size_;
  StoreDebug& debug = store_debug();
  if (debug.page_budget == 0) return false;
  Home home = NewHome(bytes);
  if (!home.at) return false;
  // The table grows geometrically, so that a drawing of many pages does not
  // copy it over and over.
  try {
    pages_.push_back(PageLog{home.at, home.block, bytes, nullptr});
  } catch (const std::bad_alloc&) {
    DropHome(home);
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
  return page >= 0 && page < PageCount() && !pages_[static_cast<std::size_t>(page)].home;
}

int32_t VXPageManager::LockedCount() const {
  int32_t n = 0;
  for (const PageLog& p : pages_)
    if (p.locked) ++n;
  return n;
}

// There is no check for room here: max_locked_ is capped at kQueueRoom - 1 and LockPage evicts
// first, so the queue holds at most kQueueRoom entries.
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
  if (!log.locked || !log.home) return; // freed meanwhile: simply dropped
  log.locked = nullptr;
  if (!store_debug().poison) return;
  // Really move the page, as a movable block may move while unlocked, and
  // poison its old home.
  Home moved = NewHome(log.size);
  if (!moved.at) return;
  std::memcpy(moved.at, log.home, log.size);
  Grave old{Home{log.home, log.block}, log.size};
  log.home = moved.at;
  log.block = moved.block;
  Bury(old.home, old.size);
  if (graveyard_.size() < kGraveyardRoom) {
    graveyard_.push_back(old);
  } else {
    // Once 64 graves exist, graveyard_next_ names the oldest: the 65th burial returns the home in
    // slot 0, the 66th the one in slot 1, and so on round.
    Exhume(graveyard_[graveyard_next_].home, graveyard_[graveyard_next_].size);
    graveyard_[graveyard_next_] = old;
    graveyard_next_ = (graveyard_next_ + 1) % kGraveyardRoom;
  }
}

uint8_t* VXPageManager::LockPage(int32_t page) {
  // Strictly in locking order, however recently the oldest page was used.
  if (queue_count_ >= max_locked_ + 1) Evict(QueuePop());
  PageLog& fresh = pages_[static_cast<std::size_t>(page)];
  fresh.locked = fresh.home;
  const int slot = (queue_head_ + queue_count_) % kQueueRoom;
  QueuePush(page);
  lock_lo_[slot] = reinterpret_cast<std::uintptr_t>(fresh.locked);
  lock_hi_[slot] = lock_lo_[slot] + fresh.size;
  return fresh.locked;
}

// The table entry stays with a null home, so other page indexes keep their meaning; a queue entry
// for this page is dropped when Evict reaches it.
void VXPageManager::FreePage(int32_t page) {
  PageLog& log = pages_[static_cast<std::size_t>(page)];
  if (!log.home) return;
  log.locked = nullptr;
  if (store_debug().poison) std::memset(log.home, kPoisonByte, log.size);
  DropHome(Home{log.home, log.block});
  log.home = nullptr;
  log.block = nullptr;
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

// Carves a new cell only when the free list is empty. With 24-byte cells, 512 to a page, the last
// lies at offset 12264; the next step reaches 12288, the page size, and ends carving there. The
// cell's first bytes still hold a link, so the caller must initialise it.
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

// The link overwrites the start of the cell, so its contents must be done with. A cell may be
// freed only once, or the list would hand it out twice.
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

// A 1024-byte page gives 128 heads, with classes up to 127, whose block of 8 * 127 + 4 = 1020
// bytes still fits in a page. Entry 0 stays unused, since SizeClass returns at least 1.
VXVLCellManager::VXVLCellManager(uint32_t page_size, int32_t max_locked)
    : VXPageManager(page_size, max_locked),
      heads_(page_size / 8, null_location()),
      carve_(null_location()) {}

// Rounds up to units of 8 bytes: 0 to 8 give class 1, 9 gives 2. Testing the remainder instead of
// adding 7 first keeps sizes near the 32-bit limit from wrapping.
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
  // With carve_ at offset 924, 100 bytes remain, which make a block of class 12 using all 100.
  // Since tails under 12 bytes are not kept for carving, the class is at least 1.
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
    // The requested size is stored, not the rounded one; Free works out the same class from it.
    // The link at byte 4 has been read by now and is left for the caller to overwrite.
    std::memcpy(at, &size, 4);
    ++live_;
    return block;
  }
  // Larger blocks get a page to themselves with the size word in front, so size + 4 must not wrap.
  if (size > UINT32_MAX - 4) return null_location();
  Retire();
  if (!AddPage(size + 4)) return null_location();
  Location block{PageCount() - 1, 0};
  std::memcpy(BlockAddress(block), &size, 4);
  ++live_;
  return block;
}

// The stored size leads to the same choice as in Alloc: a classed block joins its free list, a
// large one gives back its whole page. The size word must therefore be intact.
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
  // The cell size must equal sizeof(obj_cell), 24 bytes; each page then holds 12288 bytes.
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
