// Paged memory of the object store and the two allocators built on it.
// Internal to Tessary: only the object functions use these classes (tests
// build private instances to check placement).
//
// A page is a movable memory block that is locked only while it is in use.
// At most max_locked + 1 pages are locked at a time; when one more is needed
// the page locked longest ago is unlocked, however recently it was used.
// An address handed out is therefore only good until the next store call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/tessary/tessary.h"
#include "platform/sys/sys.h"

namespace tessary {

using Location = obj_handle;

inline Location null_location() { return Location{-1, 0}; }
inline bool is_null(Location l) { return l.page < 0; }

// Fault injection and the poisoning of evicted pages, shared by every manager
// of the process. Set through the vx_debug_ functions.
struct StoreDebug {
  bool poison = false;     // an evicted page really moves; its old bytes are poisoned
  int32_t page_budget = -1; // pages that may still be added; -1 means no limit
  int32_t chunk_budget = -1; // chunks the system may still grant; -1 means no limit
};
StoreDebug& store_debug();

// Byte written over an evicted or freed page in poison mode.
constexpr uint8_t kPoisonByte = 0xDB;

// Pages of one size carved from chunks of 2 MB, each on a 2 MB boundary and
// advised for huge pages, so that a drawing's pages lie together and come in
// from the system a chunk at a time instead of 4 KB at a time. A page given
// back is the next one handed out; a chunk whose pages are all free goes
// back to the system, except one kept for the next pages.
class PagePool {
 public:
  static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;

  explicit PagePool(uint32_t page_size);
  ~PagePool();
  PagePool(const PagePool&) = delete;
  PagePool& operator=(const PagePool&) = delete;

  // Pages of other sizes, and sizes of which a chunk holds few, are not served.
  bool Serves(uint32_t bytes) const { return bytes == page_size_ && per_chunk_ >= 8; }
  // A zero-filled page; null when a fresh chunk is needed and the system (or
  // the debug chunk budget) refuses it.
  uint8_t* Take();
  void Give(uint8_t* page);

  int32_t ChunkCount() const { return static_cast<int32_t>(chunks_.size()); }
  int64_t PagesInUse() const;
  uint32_t PagesPerChunk() const { return per_chunk_; }

 private:
  struct Chunk {
    uint8_t* base;
    uint32_t carved; // slots handed out at least once, from the start
    uint32_t used;
    std::vector<uint32_t> given_back;
  };
  uint8_t* TakeFrom(Chunk& c);
  bool AddChunk();
  void Release(std::size_t i);

  uint32_t page_size_;
  uint32_t per_chunk_;
  std::vector<Chunk> chunks_; // in address order
  std::size_t hint_ = 0;      // the chunk that served last
};

class VXPageManager {
 public:
  struct PageLog {
    uint8_t* home = nullptr;         // the page's bytes; null once the page has been freed
    psys::MemBlock* block = nullptr; // the home's own block when it lies outside the pool
    uint32_t size = 0;
    uint8_t* locked = nullptr; // address while locked, null while unlocked
  };

  VXPageManager(uint32_t page_size, int32_t max_locked);
  ~VXPageManager();
  VXPageManager(const VXPageManager&) = delete;
  VXPageManager& operator=(const VXPageManager&) = delete;

  // Appends a zero-filled page of `bytes` (0: page_size). False when no
  // memory can be had; the table is then unchanged.
  bool AddPage(uint32_t bytes = 0);
  uint32_t PageSize(int32_t page) const;
  // The page's address, locking it first when it is not locked.
  uint8_t* PageAddress(int32_t page) {
    uint8_t* at = pages_[static_cast<std::size_t>(page)].locked;
    return at ? at : LockPage(page);
  }
  void FreePage(int32_t page);
  void FreeAll();

  // Introspection for tests and the debug counters.
  int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }
  bool IsLocked(int32_t page) const;
  bool IsFreed(int32_t page) const;
  int32_t LockedCount() const;
  int32_t MaxLocked() const { return max_locked_; }
  const PagePool& Pool() const { return pool_; }
  // The page's home whether or not it is locked; null once freed.
  const uint8_t* HomeForTest(int32_t page) const { return pages_[static_cast<std::size_t>(page)].home; }
  // True when [p, p + n) lies inside a page that is locked now (or was
  // locked and has since been freed: a harmless answer for its callers).
  bool Contains(const void* p, std::size_t n) const {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    bool in = false;
    for (int i = 0; i < kQueueRoom; ++i) in |= a >= lock_lo_[i] && a + n <= lock_hi_[i];
    return in;
  }

 protected:
  static constexpr int kQueueRoom = 20;
  int32_t max_locked_;
  uint32_t page_size_;

 private:
  uint8_t* LockPage(int32_t page);
  void Evict(int32_t page);
  void QueuePush(int32_t page);
  int32_t QueuePop();

  struct Home {
    uint8_t* at = nullptr;
    psys::MemBlock* block = nullptr;
  };
  // Pages of the manager's own size come from the pool; others, and every
  // page when the pool has no chunk to give, are blocks of their own.
  Home NewHome(uint32_t bytes);
  void DropHome(Home home);
  void Bury(Home home, uint32_t bytes);
  void Exhume(Home home, uint32_t bytes);

  PagePool pool_;
  std::vector<PageLog> pages_;
  int32_t queue_[kQueueRoom];
  // The address range of the page in each queue slot, empty for a free slot:
  // the store's own addresses are told from a caller's in a few compares.
  std::uintptr_t lock_lo_[kQueueRoom] = {};
  std::uintptr_t lock_hi_[kQueueRoom] = {};
  int queue_head_ = 0;
  int queue_count_ = 0;
  // Old homes of moved pages, kept poisoned for a while so that a stale
  // address reads garbage instead of someone else's memory.
  struct Grave {
    Home home;
    uint32_t size;
  };
  std::vector<Grave> graveyard_;
  std::size_t graveyard_next_ = 0;
};

// Fixed-size cells, freed cells reused last in, first out.
class VXFLCellManager : public VXPageManager {
 public:
  VXFLCellManager(uint32_t cell_size, uint32_t cells_per_page, int32_t max_locked);
  Location Alloc();
  void Free(Location cell);
  uint8_t* Address(Location cell) { return is_null(cell) ? nullptr : PageAddress(cell.page) + cell.offset; }
  int64_t LiveCells() const { return live_; }

 private:
  uint32_t cell_size_;
  Location free_head_;
  Location carve_;
  int64_t live_ = 0;
};

// Variable-size blocks in size classes of 8 bytes; a block of class c takes
// 8c + 4 bytes: the requested size, then the data. Requests of more than
// page_size - 8 bytes get a page of their own.
class VXVLCellManager : public VXPageManager {
 public:
  VXVLCellManager(uint32_t page_size, int32_t max_locked);
  Location Alloc(uint32_t size);
  void Free(Location block);
  uint8_t* DataAddress(Location block) { return is_null(block) ? nullptr : BlockAddress(block) + 4; }
  uint8_t* BlockAddress(Location block) { return is_null(block) ? nullptr : PageAddress(block.page) + block.offset; }
  uint32_t ClassCount() const { return static_cast<uint32_t>(heads_.size()); }
  Location FreeHead(uint32_t size_class) const { return heads_[size_class]; }
  Location CarveLocation() const { return carve_; }
  int64_t LiveBlocks() const { return live_; }
  // The class that serves a request: ceil(size / 8), but never 0, because a
  // free block keeps its link in the 8 bytes behind its size word.
  static uint32_t SizeClass(uint32_t size);

 private:
  void Retire();
  void Push(uint32_t size_class, Location block);

  std::vector<Location> heads_;
  Location carve_;
  int64_t live_ = 0;
};

// The process-wide instances: built when the library is loaded (cells
// first), destroyed in reverse order when it is unloaded.
// Set once, while the library is loaded, before anything else runs.
extern VXFLCellManager* g_obj_cell_manager;
extern VXVLCellManager* g_obj_data_manager;
inline VXFLCellManager& obj_cell_manager() { return *g_obj_cell_manager; }
inline VXVLCellManager& obj_data_manager() { return *g_obj_data_manager; }

// Counts one change to the chain of a list (vx_list_changes).
void note_list_change();

} // namespace tessary
