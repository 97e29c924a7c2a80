// Placement of the page manager and the two allocators, on private instances
// so that every test starts from a fresh store.

#include <gtest/gtest.h>

#include <cstring>

#include "objects/tessary/tessary_debug.h"
#include "objects/tessary/vx_pages.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace tessary;

namespace {

bool same(Location a, Location b) { return vx_handle_eq(a, b); }
#define EXPECT_LOC(loc, pg, off) EXPECT_TRUE(same((loc), Location{(pg), (off)})) << (loc).page << ":" << (loc).offset

uint32_t size_word(VXVLCellManager& m, Location b) {
  uint32_t s;
  std::memcpy(&s, m.BlockAddress(b), 4);
  return s;
}

// Restores the process-wide page and chunk budgets whatever a test does.
struct BudgetGuard {
  ~BudgetGuard() {
    vx_debug_set_page_budget(-1);
    store_debug().chunk_budget = -1;
  }
};

// Restores the poison mode whatever a test does.
struct PoisonGuard {
  int32_t old;
  explicit PoisonGuard(int32_t on) : old(vx_debug_set_poison(on)) {}
  ~PoisonGuard() { vx_debug_set_poison(old); }
};

bool all_bytes(const uint8_t* p, std::size_t n, uint8_t v) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != v) return false;
  return true;
}

bool in_chunk_of(const uint8_t* p, const uint8_t* chunk_page) {
  const auto mask = ~(PagePool::kChunkBytes - 1);
  return (reinterpret_cast<std::uintptr_t>(p) & mask) == (reinterpret_cast<std::uintptr_t>(chunk_page) & mask);
}

} // namespace

TEST(TessaryCells, FreshStoreCarvesPagesOf512Cells) {
  VXFLCellManager m(24, 512, 16);
  for (uint32_t i = 0; i < 512; ++i) {
    Location c = m.Alloc();
    ASSERT_EQ(c.page, 0);
    ASSERT_EQ(c.offset, 24 * i);
  }
  EXPECT_EQ(m.PageCount(), 1);
  EXPECT_LOC(m.Alloc(), 1, 0u); // the 513th opens a new page
  EXPECT_EQ(m.PageCount(), 2);
  EXPECT_EQ(m.LiveCells(), 513);
}

TEST(TessaryCells, FreedCellsComeBackLastInFirstOut) {
  VXFLCellManager m(24, 512, 16);
  Location a = m.Alloc(), b = m.Alloc();
  m.Free(a);
  m.Free(b);
  EXPECT_LOC(m.Alloc(), b.page, b.offset);
  EXPECT_LOC(m.Alloc(), a.page, a.offset);
  EXPECT_LOC(m.Alloc(), 0, 48u); // then carving goes on where it stopped
}

TEST(TessaryBlocks, CarvingPlacesBlocksOfEightCPlusFourBytes) {
  VXVLCellManager m(1024, 16);
  struct Case {
    uint32_t size;
    int32_t page;
    uint32_t offset;
  };
  // 0 bytes is served as class 1, which can hold the free link.
  const Case cases[] = {{8, 0, 0}, {16, 0, 12}, {1, 0, 32}, {0, 0, 44}, {24, 0, 56}};
  for (const Case& c : cases) {
    Location b = m.Alloc(c.size);
    EXPECT_LOC(b, c.page, c.offset);
    EXPECT_EQ(size_word(m, b), c.size);
  }
  EXPECT_EQ(VXVLCellManager::SizeClass(0), 1u);
  EXPECT_EQ(VXVLCellManager::SizeClass(8), 1u);
  EXPECT_EQ(VXVLCellManager::SizeClass(9), 2u);
  EXPECT_EQ(VXVLCellManager::SizeClass(1016), 127u);
}

TEST(TessaryBlocks, ZeroByteBlockIsReusedThroughItsClass) {
  VXVLCellManager m(1024, 16);
  Location z = m.Alloc(0);
  m.Free(z);
  EXPECT_LOC(m.FreeHead(1), z.page, z.offset);
  Location again = m.Alloc(8);
  EXPECT_LOC(again, z.page, z.offset);
  EXPECT_EQ(size_word(m, again), 8u);
}

TEST(TessaryBlocks, BoundaryBetweenClassesAndOwnPages) {
  VXVLCellManager m(1024, 16);
  // 1016 bytes: class 127, 1020 bytes from the start of a fresh page; the
  // 4 bytes behind it are lost, so the next block needs a new page.
  EXPECT_LOC(m.Alloc(1016), 0, 0u);
  EXPECT_TRUE(is_null(m.CarveLocation()));
  EXPECT_LOC(m.Alloc(8), 1, 0u);
  // 1017 bytes: a page of its own of exactly 1021 bytes.
  Location big = m.Alloc(1017);
  EXPECT_LOC(big, 2, 0u);
  EXPECT_EQ(m.PageSize(2), 1021u);
  EXPECT_EQ(size_word(m, big), 1017u);
  m.Free(big);
  EXPECT_TRUE(m.IsFreed(2));
  EXPECT_EQ(m.PageCount(), 3); // the entry stays behind
  EXPECT_LOC(m.Alloc(2000), 3, 0u);
}

TEST(TessaryBlocks, RetiredTailGoesToTheLargestClassThatFits) {
  VXVLCellManager m(1024, 16);
  EXPECT_LOC(m.Alloc(1000), 0, 0u); // class 125, 1004 bytes; 20 remain
  // A class-3 block (28 bytes) does not fit: the 20-byte tail becomes a
  // class-2 block and a fresh page is carved.
  EXPECT_LOC(m.Alloc(24), 1, 0u);
  EXPECT_LOC(m.FreeHead(2), 0, 1004u);
  EXPECT_LOC(m.Alloc(16), 0, 1004u);
  // A block that would end exactly at the page end does not fit either.
  VXVLCellManager n(1024, 16);
  n.Alloc(1000);
  EXPECT_LOC(n.Alloc(16), 1, 0u);
  EXPECT_LOC(n.Alloc(16), 0, 1004u);
}

TEST(TessaryBlocks, LargeRequestRetiresTheCarvingPage) {
  VXVLCellManager m(1024, 16);
  m.Alloc(8); // carving goes on at 12; 1012 bytes remain
  EXPECT_LOC(m.Alloc(5000), 1, 0u);
  EXPECT_TRUE(is_null(m.CarveLocation()));
  EXPECT_LOC(m.FreeHead(126), 0, 12u); // 8 * 126 + 4 = 1012
}

TEST(TessaryBlocks, RefusedPageLeavesFreeListsIntact) {
  BudgetGuard guard;
  VXVLCellManager m(1024, 16);
  Location small = m.Alloc(8);
  m.Alloc(992); // class 124, 996 bytes at 12: 16 bytes remain
  m.Free(small);
  vx_debug_set_page_budget(0);
  EXPECT_TRUE(is_null(m.Alloc(24))); // retires the tail, then is refused
  EXPECT_TRUE(is_null(m.Alloc(3000)));
  // The retired 16-byte tail is a class-1 block on top of the freed one,
  // each on the list exactly once.
  EXPECT_LOC(m.FreeHead(1), 0, 1008u);
  vx_debug_set_page_budget(-1);
  EXPECT_LOC(m.Alloc(8), 0, 1008u);
  EXPECT_LOC(m.Alloc(8), small.page, small.offset);
  EXPECT_LOC(m.Alloc(8), 1, 0u);

  VXFLCellManager cells(24, 512, 16);
  vx_debug_set_page_budget(0);
  EXPECT_TRUE(is_null(cells.Alloc()));
  vx_debug_set_page_budget(-1);
  EXPECT_LOC(cells.Alloc(), 0, 0u);
}

TEST(TessaryPages, EvictionIsStrictlyInLockingOrder) {
  VXPageManager m(64, 16);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(m.AddPage());
  for (int i = 0; i <= 16; ++i) m.PageAddress(i);
  EXPECT_EQ(m.LockedCount(), 17);
  m.PageAddress(0); // used a moment ago, yet still the oldest lock
  m.PageAddress(17);
  EXPECT_FALSE(m.IsLocked(0));
  EXPECT_TRUE(m.IsLocked(1));
  EXPECT_TRUE(m.IsLocked(17));
  m.PageAddress(0);
  EXPECT_FALSE(m.IsLocked(1));
  EXPECT_TRUE(m.IsLocked(0));
  EXPECT_EQ(m.LockedCount(), 17);

  // A freed page still in the queue is dropped when its turn comes.
  m.FreePage(2);
  EXPECT_EQ(m.LockedCount(), 16);
  m.PageAddress(18); // the queue is full: the oldest entry (page 2) goes
  EXPECT_TRUE(m.IsLocked(3));
  EXPECT_EQ(m.LockedCount(), 17);
  m.FreePage(2); // already freed: left alone
  EXPECT_TRUE(m.IsFreed(2));
}

// Stale addresses read poison, or are reported by the address sanitizer.
void expect_poisoned(const uint8_t* stale) {
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(stale));
#else
  EXPECT_EQ(*stale, kPoisonByte);
#endif
}

TEST(TessaryPages, PoisonModeInvalidatesEvictedAndFreedPages) {
  BudgetGuard budget;
  PoisonGuard poison(1);
  // Pages from the pool, and pages of their own when the system refuses chunks.
  for (int32_t chunks : {-1, 0}) {
    SCOPED_TRACE(chunks);
    store_debug().chunk_budget = chunks;
    VXPageManager m(64, 16);
    for (int i = 0; i < 18; ++i) ASSERT_TRUE(m.AddPage());
    EXPECT_EQ(m.Pool().ChunkCount(), chunks < 0 ? 1 : 0);
    uint8_t* stale = m.PageAddress(0);
    stale[5] = 42;
    for (int i = 1; i < 18; ++i) m.PageAddress(i);
    ASSERT_FALSE(m.IsLocked(0));
    expect_poisoned(stale + 5);
    uint8_t* fresh = m.PageAddress(0);
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(fresh[5], 42); // the page's bytes moved with it

    uint8_t* freed = m.PageAddress(17);
    m.FreePage(17);
    expect_poisoned(freed + 3);
    ASSERT_TRUE(m.AddPage()); // a page taken again starts zero-filled
    EXPECT_TRUE(all_bytes(m.PageAddress(18), 64, 0));
  }
}

// Moved pages' old homes stay taken only while the graveyard keeps them.
TEST(TessaryPages, PoisonModeGivesOldHomesBackToThePool) {
  PoisonGuard poison(1);
  VXPageManager m(4096, 16);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(m.AddPage());
  for (int round = 0; round < 10; ++round)
    for (int i = 0; i < 20; ++i) m.PageAddress(i)[round] = static_cast<uint8_t>(i + round);
  // 200 locks of 20 pages with 17 held: every lock past the 17th moved a page.
  EXPECT_EQ(m.Pool().PagesInUse(), 20 + 64);
  for (int i = 0; i < 20; ++i)
    for (int round = 0; round < 10; ++round) ASSERT_EQ(m.PageAddress(i)[round], i + round);
  m.FreeAll();
  EXPECT_EQ(m.Pool().PagesInUse(), 64);
}

// A drawing's pages lie side by side in chunks on a chunk boundary; a page
// freed is the next one taken; an empty chunk goes back, but one is kept.
TEST(TessaryPool, ChunksAreFilledReusedAndGivenBack) {
  PoisonGuard poison(0); // pages stay where they are
  constexpr uint32_t kPage = 64 * 1024; // 32 pages a chunk
  VXPageManager m(kPage, 16);
  ASSERT_EQ(m.Pool().PagesPerChunk(), 32u);
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(m.AddPage());
  EXPECT_EQ(m.Pool().ChunkCount(), 2);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m.HomeForTest(0)) % PagePool::kChunkBytes, 0u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(m.HomeForTest(i), m.HomeForTest(0) + std::size_t{kPage} * i);
  EXPECT_FALSE(in_chunk_of(m.HomeForTest(32), m.HomeForTest(0)));

  std::memset(m.PageAddress(5), 0x5A, kPage);
  const uint8_t* home5 = m.HomeForTest(5);
  m.FreePage(5);
  ASSERT_TRUE(m.AddPage());
  EXPECT_EQ(m.HomeForTest(64), home5);
  EXPECT_TRUE(all_bytes(m.PageAddress(64), kPage, 0));
  EXPECT_EQ(m.Pool().ChunkCount(), 2);

  for (int i = 32; i < 64; ++i) m.FreePage(i); // the second chunk empties: kept
  EXPECT_EQ(m.Pool().ChunkCount(), 2);
  for (int i = 0; i < 32; ++i) m.FreePage(i);
  m.FreePage(64); // the first empties too: one of the two goes back
  EXPECT_EQ(m.Pool().ChunkCount(), 1);
  EXPECT_EQ(m.Pool().PagesInUse(), 0);
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(m.AddPage());
  EXPECT_EQ(m.Pool().ChunkCount(), 1); // the kept chunk serves a whole chunk's pages
  ASSERT_TRUE(m.AddPage());
  EXPECT_EQ(m.Pool().ChunkCount(), 2);
  m.FreeAll();
  EXPECT_EQ(m.Pool().ChunkCount(), 1);
}

// When the system refuses a chunk, the pages come from blocks of their own;
// the page budget counts either way.
TEST(TessaryPool, RefusedChunkFallsBackToPagesOfTheirOwn) {
  BudgetGuard guard;
  PoisonGuard poison(0); // pages stay where they are
  constexpr uint32_t kPage = 64 * 1024;
  struct Case {
    int32_t chunks, pages, add, added, chunks_mapped, in_first_chunk;
  };
  const Case cases[] = {
      {0, -1, 3, 3, 0, 0},   // no chunk at all
      {1, -1, 40, 40, 1, 32}, // one chunk, then blocks
      {0, 2, 3, 2, 0, 0},    // the page budget still refuses
      {-1, 0, 1, 0, 0, 0},   // refused before any memory is asked for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chunks << " " << c.pages << " " << c.add);
    store_debug().chunk_budget = c.chunks;
    vx_debug_set_page_budget(c.pages);
    VXPageManager m(kPage, 16);
    int added = 0;
    for (int i = 0; i < c.add; ++i) added += m.AddPage() ? 1 : 0;
    vx_debug_set_page_budget(-1);
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(m.PageCount(), c.added);
    EXPECT_EQ(m.Pool().ChunkCount(), c.chunks_mapped);
    int in_first = 0;
    for (int i = 0; i < added; ++i) {
      if (c.chunks_mapped && in_chunk_of(m.HomeForTest(i), m.HomeForTest(0))) ++in_first;
      uint8_t* p = m.PageAddress(i);
      ASSERT_TRUE(all_bytes(p, kPage, 0)) << i;
      std::memset(p, i + 1, kPage);
    }
    EXPECT_EQ(in_first, c.in_first_chunk);
    for (int i = 0; i < added; ++i) ASSERT_TRUE(all_bytes(m.PageAddress(i), kPage, static_cast<uint8_t>(i + 1))) << i;
    m.FreeAll();
    EXPECT_EQ(m.Pool().PagesInUse(), 0);
  }
}
