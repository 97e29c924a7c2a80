// Typed objects and lists of the process-wide store, run in poison mode so
// that a stale page address shows up as garbage.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <string>
#include <vector>

#include "objects/tessary/tessary.h"
#include "objects/tessary/tessary_debug.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

const int kPoisonOn = (vx_debug_set_poison(1), 0);

constexpr obj_type kItem = vx_make_type(7, 5);
constexpr obj_type kPair = vx_make_type(7, 3);
constexpr obj_type kNil = vx_make_type(7, 4);

vx_store_stats stats() {
  vx_store_stats s;
  vx_debug_stats(&s);
  return s;
}

obj_handle boxed(const std::string& bytes, obj_type type = kItem) {
  obj_handle h = vx_create_obj();
  EXPECT_FALSE(vx_is_null(h));
  EXPECT_EQ(vx_set_boxed_obj(h, type, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
  return h;
}

std::string data_of(obj_handle h) {
  const char* p = static_cast<const char*>(vx_get_obj_data_ptr(h));
  return std::string(p, vx_get_boxed_obj_size(h));
}

std::vector<std::string> walk(const list_db* l) {
  std::vector<std::string> out;
  for (obj_handle cur = l->head; vx_type_eq(vx_get_obj_type(cur), l->pair_type);
       cur = vx_get_second_obj(cur))
    out.push_back(data_of(vx_get_first_obj(cur)));
  return out;
}

// Uses up every free cell without letting the store grow (the page budget
// stays 0 until the test sets it back); the cells taken are returned.
std::vector<obj_handle> take_every_free_cell() {
  vx_debug_set_page_budget(0);
  std::vector<obj_handle> held;
  for (;;) {
    obj_handle h = vx_create_obj();
    if (vx_is_null(h)) break;
    held.push_back(h);
  }
  return held;
}

// The store is process-wide: every test checks that it leaves no object
// behind.
class TessaryObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)kPoisonOn;
    before_ = stats();
  }
  void TearDown() override {
    vx_debug_set_page_budget(-1);
    vx_store_stats after = stats();
    EXPECT_EQ(after.live_cells, before_.live_cells);
    EXPECT_EQ(after.live_blocks, before_.live_blocks);
    EXPECT_LE(after.cell_locked, 17);
    EXPECT_LE(after.data_locked, 17);
  }
  vx_store_stats before_{};
};

} // namespace

TEST_F(TessaryObjects, CellLayoutAndTheThreeForms) {
  obj_handle h = vx_create_obj();
  obj_cell* c = vx_get_obj_ptr(h);
  EXPECT_EQ(c->refcount, 1u);
  EXPECT_EQ(c->form, VX_UNBOXED);

  vx_set_unboxed_obj_NULL(h, vx_make_type(7, 4));
  std::memcpy(vx_get_obj_data_ptr(h), "sixteen bytes!!", 16);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(vx_get_obj_ptr(h));
  EXPECT_EQ(raw[0], 7); // family first, kind in byte 1
  EXPECT_EQ(raw[1], 4);
  EXPECT_EQ(std::memcmp(raw + 4, "sixteen bytes!!", 16), 0);

  ASSERT_EQ(vx_set_boxed_obj(h, kItem, "abcdef", 6), 1);
  EXPECT_EQ(vx_get_obj_type(h), kItem);
  EXPECT_EQ(vx_get_obj_ptr(h)->form, VX_BOXED);
  EXPECT_EQ(data_of(h), "abcdef");

  obj_handle a = boxed("a"), b = boxed("b");
  ASSERT_EQ(vx_set_pair_obj(h, kPair, a, b), 1); // the old block goes back
  EXPECT_TRUE(vx_handle_eq(vx_get_first_obj(h), a));
  EXPECT_TRUE(vx_handle_eq(vx_get_second_obj(h), b));
  EXPECT_EQ(vx_get_obj_ptr(a)->refcount, 2u);
  vx_untie_obj(a);
  vx_untie_obj(b);
  EXPECT_EQ(vx_untie_obj(h), 0u); // releases the pair and both parts
}

TEST_F(TessaryObjects, HandleEqualityAndNullHandles) {
  struct Case {
    obj_handle a, b;
    bool equal;
  } cases[] = {
      {{-1, 0}, {-1, 77}, true},
      {{3, 24}, {3, 24}, true},
      {{3, 24}, {3, 48}, false},
      {{3, 24}, {4, 24}, false},
      {{-1, 0}, {0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(vx_handle_eq(c.a, c.b), c.equal);
  EXPECT_EQ(vx_get_obj_ptr(vx_null_handle()), nullptr);
  EXPECT_EQ(vx_get_obj_data_ptr(vx_null_handle()), nullptr);
  EXPECT_EQ(vx_tie_obj(vx_null_handle()), 0);
  EXPECT_EQ(vx_untie_obj(vx_null_handle()), 0u);
  EXPECT_EQ(vx_type_eq(0x0507, 0x0507), 1);
  EXPECT_EQ(vx_type_eq(0x0507, 0x0407), 0);
}

TEST_F(TessaryObjects, PermanentObjectSurvivesUnties) {
  obj_handle h = boxed("keep");
  vx_get_obj_ptr(h)->refcount = VX_PERMANENT_COUNT;
  EXPECT_EQ(vx_tie_obj(h), 0);
  for (int i = 0; i < 5; ++i) vx_untie_obj(h);
  EXPECT_EQ(data_of(h), "keep");
  // A pair holding it leaves it alone when released.
  obj_handle p = vx_create_obj();
  vx_set_pair_obj(p, kPair, h, vx_null_handle());
  vx_untie_obj(p);
  EXPECT_EQ(vx_get_obj_ptr(h)->refcount, VX_PERMANENT_COUNT);
  vx_get_obj_ptr(h)->refcount = 1;
  vx_untie_obj(h);
}

TEST_F(TessaryObjects, PairWithItselfAsPartTakesACopyOfTheOldValue) {
  obj_handle h = boxed("old value");
  ASSERT_EQ(vx_set_pair_obj(h, kPair, h, h), 1);
  obj_handle first = vx_get_first_obj(h), second = vx_get_second_obj(h);
  EXPECT_FALSE(vx_handle_eq(first, h));
  EXPECT_FALSE(vx_handle_eq(first, second)); // one copy per part
  EXPECT_EQ(data_of(first), "old value");
  EXPECT_EQ(data_of(second), "old value");
  EXPECT_EQ(vx_get_obj_ptr(first)->refcount, 1u);
  vx_untie_obj(h);
}

TEST_F(TessaryObjects, StaleAddressIsPoisonedAndDataSurvives) {
  std::string pattern(1000, 'x');
  obj_handle a = boxed(pattern);
  volatile char* stale = static_cast<char*>(vx_get_obj_data_ptr(a));
  std::vector<obj_handle> others;
  for (int i = 0; i < 20; ++i) others.push_back(boxed(std::string(1000, 'y')));
  for (obj_handle o : others) vx_get_obj_data_ptr(o);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(const_cast<char*>(stale)));
#else
  EXPECT_EQ(static_cast<uint8_t>(stale[0]), 0xDB);
#endif
  EXPECT_EQ(data_of(a), pattern);
  for (obj_handle o : others) vx_untie_obj(o);
  vx_untie_obj(a);
}

TEST_F(TessaryObjects, BoxingFromAnAddressInsideTheStoreSurvivesEviction) {
  // Make the source's page the oldest lock, so that the block for the copy
  // evicts it in the middle of the call.
  std::vector<obj_handle> pages;
  for (int i = 0; i < 40; ++i) pages.push_back(boxed(std::string(1000, char('A' + i % 26))));
  for (int i = 20; i < 40; ++i) vx_get_obj_data_ptr(pages[i]);
  const void* src = vx_get_obj_data_ptr(pages[0]);
  for (int i = 1; i <= 16; ++i) vx_get_obj_data_ptr(pages[i]);
  obj_handle copy = vx_create_obj();
  ASSERT_EQ(vx_set_boxed_obj(copy, kItem, src, 1000), 1);
  EXPECT_EQ(data_of(copy), std::string(1000, 'A'));
  vx_untie_obj(copy);
  for (obj_handle p : pages) vx_untie_obj(p);
}

TEST_F(TessaryObjects, ListAddsAtHeadAndWalksNewestFirst) {
  list_db* l = vx_create_list_db(kPair, kNil);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(vx_is_empty_list_db(l), 1);
  EXPECT_TRUE(vx_handle_eq(l->head, l->nil));
  for (const char* s : {"A", "B", "C"}) {
    obj_handle item = boxed(s);
    ASSERT_EQ(vx_head_list_db_add(l, item), 1);
    vx_untie_obj(item); // hand it over to the list
    EXPECT_EQ(vx_get_obj_ptr(item)->refcount, 1u);
  }
  EXPECT_EQ(vx_is_empty_list_db(l), 0);
  EXPECT_EQ(walk(l), (std::vector<std::string>{"C", "B", "A"}));
  // The chain ends in the nil object.
  obj_handle cur = l->head;
  while (vx_type_eq(vx_get_obj_type(cur), l->pair_type)) cur = vx_get_second_obj(cur);
  EXPECT_TRUE(vx_handle_eq(cur, l->nil));
  vx_destroy_list_db(l); // every item, block, pair and the nil object go back
}

// The one-call adder must leave the list and the counts as the four calls do.
TEST_F(TessaryObjects, OneCallAddMatchesCreateBoxAddAndUntie) {
  list_db* a = vx_create_list_db(kPair, kNil);
  list_db* b = vx_create_list_db(kPair, kNil);
  for (const std::string& s : std::vector<std::string>{"A", "BB", std::string(2000, 'c'), std::string()}) {
    obj_handle item = boxed(s);
    ASSERT_EQ(vx_head_list_db_add(a, item), 1);
    vx_untie_obj(item);
    ASSERT_EQ(vx_head_list_db_add_boxed(b, kItem, s.data(), static_cast<uint32_t>(s.size())), 1);
  }
  EXPECT_EQ(walk(b), walk(a));
  for (obj_handle pa = a->head, pb = b->head; vx_type_eq(vx_get_obj_type(pa), kPair);
       pa = vx_get_second_obj(pa), pb = vx_get_second_obj(pb)) {
    EXPECT_EQ(vx_get_obj_ptr(pb)->refcount, vx_get_obj_ptr(pa)->refcount);
    EXPECT_EQ(vx_get_obj_ptr(vx_get_first_obj(pb))->refcount, vx_get_obj_ptr(vx_get_first_obj(pa))->refcount);
    EXPECT_EQ(vx_get_obj_type(vx_get_first_obj(pb)), kItem);
  }
  EXPECT_EQ(vx_get_obj_ptr(b->nil)->refcount, vx_get_obj_ptr(a->nil)->refcount);
  // One free cell, none for the pair: nothing added, the object made for it
  // released.
  std::vector<obj_handle> held = take_every_free_cell();
  vx_untie_obj(held.back());
  held.pop_back();
  EXPECT_EQ(vx_head_list_db_add_boxed(b, kItem, "x", 1), 0);
  EXPECT_EQ(walk(b), walk(a));
  vx_debug_set_page_budget(-1);
  for (obj_handle h : held) vx_untie_obj(h);
  vx_destroy_list_db(a);
  vx_destroy_list_db(b); // TearDown: nothing left behind
}

// Taking head pairs off one list and pushing them on another moves items
// between lists without changing a count; what is refused changes nothing.
TEST_F(TessaryObjects, HeadPairsMoveBetweenListsWithoutCounting) {
  list_db* a = vx_create_list_db(kPair, kNil);
  list_db* b = vx_create_list_db(kPair, kNil);
  for (const char* s : {"A", "B", "C"}) ASSERT_EQ(vx_head_list_db_add_boxed(a, kItem, s, 1), 1);
  const uint32_t nilCount = vx_get_obj_ptr(a->nil)->refcount;

  obj_handle c = vx_list_db_take_head(a);
  ASSERT_FALSE(vx_is_null(c));
  EXPECT_TRUE(vx_is_null(vx_get_second_obj(c)));
  EXPECT_EQ(vx_get_obj_ptr(c)->refcount, 1u);
  EXPECT_EQ(walk(a), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(vx_list_db_push_pair(b, c), 1);
  EXPECT_EQ(vx_list_db_push_pair(b, c), 0); // linked already
  ASSERT_EQ(vx_list_db_push_pair(b, vx_list_db_take_head(a)), 1);
  EXPECT_EQ(walk(b), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(walk(a), (std::vector<std::string>{"A"}));
  EXPECT_EQ(vx_get_obj_ptr(a->nil)->refcount, nilCount); // still the end of a only

  // An item, or a pair of another list type, is refused; an empty list has
  // no head pair to give.
  obj_handle item = boxed("x");
  EXPECT_EQ(vx_list_db_push_pair(b, item), 0);
  vx_untie_obj(item);
  EXPECT_EQ(vx_list_db_push_pair(nullptr, c), 0);
  list_db* other = vx_create_list_db(kNil, kPair);
  obj_handle last = vx_list_db_take_head(a);
  EXPECT_EQ(vx_list_db_push_pair(other, last), 0);
  EXPECT_TRUE(vx_is_null(vx_list_db_take_head(a)));
  EXPECT_TRUE(vx_is_null(vx_list_db_take_head(other)));
  ASSERT_EQ(vx_list_db_push_pair(a, last), 1);
  EXPECT_EQ(walk(a), (std::vector<std::string>{"A"}));
  vx_destroy_list_db(other);
  EXPECT_EQ(walk(b), (std::vector<std::string>{"B", "C"}));
  vx_destroy_list_db(a);
  vx_destroy_list_db(b); // TearDown: every cell and block went back
}

TEST_F(TessaryObjects, ItemHeldElsewhereOutlivesTheList) {
  list_db* l = vx_create_list_db(kPair, kNil);
  obj_handle item = boxed("shared");
  vx_head_list_db_add(l, item);
  vx_destroy_list_db(l);
  EXPECT_EQ(vx_get_obj_ptr(item)->refcount, 1u);
  EXPECT_EQ(data_of(item), "shared");
  vx_untie_obj(item);
}

TEST_F(TessaryObjects, ExhaustedStoreFailsCleanly) {
  list_db* l = vx_create_list_db(kPair, kNil);
  obj_handle item = boxed("item");
  vx_head_list_db_add(l, item);
  vx_untie_obj(item);
  std::vector<obj_handle> held = take_every_free_cell();
  EXPECT_EQ(vx_create_list_db(kPair, kNil), nullptr);
  obj_handle extra = held.back();
  held.pop_back();
  vx_set_unboxed_obj_NULL(extra, kItem);
  // No cell is left for a copy of a self part or for the list's new pair.
  EXPECT_EQ(vx_set_pair_obj(extra, kPair, extra, vx_null_handle()), 0);
  EXPECT_EQ(vx_get_obj_type(extra), kItem);
  EXPECT_EQ(vx_head_list_db_add(l, extra), 0);
  EXPECT_EQ(walk(l), std::vector<std::string>{"item"});
  EXPECT_EQ(vx_get_obj_ptr(extra)->refcount, 1u);
  vx_debug_set_page_budget(-1);
  for (obj_handle h : held) vx_untie_obj(h);
  vx_untie_obj(extra);
  vx_destroy_list_db(l);
}

namespace {

struct BigList {
  list_db* list;
  int items;
};

void* destroy_on_thread(void* arg) {
  auto* big = static_cast<BigList*>(arg);
  vx_destroy_list_db(big->list);
  return nullptr;
}

} // namespace

TEST_F(TessaryObjects, LongListIsDestroyedOnASmallStack) {
  BigList big{vx_create_list_db(kPair, kNil), 100000};
  const double rec[2] = {1.5, 2.5};
  for (int i = 0; i < big.items; ++i) {
    obj_handle item = vx_create_obj();
    ASSERT_EQ(vx_set_boxed_obj(item, kItem, rec, sizeof rec), 1);
    ASSERT_EQ(vx_head_list_db_add(big.list, item), 1);
    vx_untie_obj(item);
  }
  EXPECT_EQ(stats().live_cells, before_.live_cells + 2 * big.items + 1);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 64 * 1024), 0);
  pthread_t t;
  ASSERT_EQ(pthread_create(&t, &attr, destroy_on_thread, &big), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

TEST_F(TessaryObjects, DeepNestingThroughFirstPartsIsReleasedOnASmallStack) {
  obj_handle inner = boxed("leaf");
  for (int i = 0; i < 50000; ++i) {
    obj_handle p = vx_create_obj();
    vx_set_pair_obj(p, kPair, inner, vx_null_handle());
    vx_untie_obj(inner);
    inner = p;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  pthread_t t;
  ASSERT_EQ(pthread_create(
                &t, &attr,
                [](void* h) -> void* {
                  vx_untie_obj(*static_cast<obj_handle*>(h));
                  return nullptr;
                },
                &inner),
            0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}
