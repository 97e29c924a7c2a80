// The relink a commit makes in a model: a list whose numbers are exactly
// 1..n comes out running 1..n from the head whatever order the commit left
// it in, each entity once and still itself; a list with a number twice,
// missing or out of range is left exactly as it was, and the edit's own
// check then refuses it. A lost or doubled entity would leave the model's
// record files naming the wrong entities.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core_plot_fixtures.h"
#include "editor/document/ListNumberOrder.h"
#include "editor/edit/NumberOrder.h"
#include "editor/edit/PickBoxes.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"

namespace {

class PinRelink : public ::testing::Test {
protected:
  void SetUp() override {
    ResetDocumentState();
    ResetEditorState();
    quiet_ = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
  }
  void TearDown() override {
    SetCoreMessageHandler(quiet_);
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    ResetDocumentState();
  }
  // Segments numbered as given, the first at the head of the list; each
  // segment starts at x = 10 * its number, so that an entity keeps its
  // place in the check below only while it is still itself.
  void list(const std::vector<int>& numbers) {
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = vxpl_create_db();
    for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) {
      plot_segment s = fx::Segment(fx::Header(0, 0, 0.0, *n), 10.0 * *n, 0, 10.0 * *n + 5, 5);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
    }
  }
  // The live entities from the head: number and start x.
  std::vector<std::pair<int, double>> walk() const {
    std::vector<std::pair<int, double>> out;
    obj_handle cursor = g_doc.PlotDb->head;
    for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_LIVE_KINDS)) {
      plot_segment s{};
      vxpl_read_entity(item, &s, sizeof s);
      out.emplace_back(s.h.number, s.s.p1.x);
      if (out.size() > 100) break; // a list relinked into a ring
    }
    return out;
  }
  static std::vector<std::pair<int, double>> expected(const std::vector<int>& numbers) {
    std::vector<std::pair<int, double>> out;
    for (int n : numbers) out.emplace_back(n, 10.0 * n);
    return out;
  }
  std::vector<std::string> messages;
  CoreMessageHandler quiet_;
};

// Every order a commit can leave a list of 1..n in: relinked into 1..n
// where it runs neither way, left alone where it already runs one way.
TEST_F(PinRelink, NumbersOneToNComeOutOnceEachInOrder) {
  const std::vector<int> up = {1, 2, 3, 4, 5, 6};
  struct Row {
    const char* name;
    std::vector<int> numbers;
    bool relinked;
  } rows[] = {
      {"ascending", {1, 2, 3, 4, 5, 6}, false},
      {"descending", {6, 5, 4, 3, 2, 1}, false},
      {"one pair out of an ascending list", {1, 2, 4, 3, 5, 6}, true},
      {"one pair out of a descending list", {6, 5, 3, 4, 2, 1}, true},
      {"the first pair out", {2, 1, 3, 4, 5, 6}, true},
      {"the last pair out", {1, 2, 3, 4, 6, 5}, true},
      {"ascending, the last entity at the head", {6, 1, 2, 3, 4, 5}, true},
      {"descending, the last entity at the tail", {5, 4, 3, 2, 1, 6}, true},
      {"ascending, the first entity at the tail", {2, 3, 4, 5, 6, 1}, true},
      {"descending, the first entity at the head", {1, 6, 5, 4, 3, 2}, true},
      {"shuffled", {3, 6, 1, 5, 2, 4}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(list(r.numbers));
    EXPECT_EQ(RelinkInNumberOrder(g_doc.PlotDb, 6), r.relinked);
    EXPECT_EQ(walk(), expected(r.relinked ? up : r.numbers));
    // The edit that follows finds its order; an entity added after the
    // relink lands at the head as in any list.
    g_doc.EntityCount = 6;
    EXPECT_NE(ReadNumberOrder(g_doc.PlotDb), NumberOrder::Broken);
    plot_segment s = fx::Segment(fx::Header(0, 0, 0.0, 7), 70, 0, 75, 5);
    ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
    EXPECT_EQ(walk().size(), 7u);
    EXPECT_EQ(walk().front().first, 7);
  }
}

// A list whose numbers are not 1..n each once is no list the relink can
// put right: it stays as it was, and in a model the edit then refuses it
// with one message instead of taking places for numbers.
TEST_F(PinRelink, ANumberTwiceOrMissingIsLeftAloneAndRefused) {
  struct Row {
    const char* name;
    std::vector<int> numbers;
    std::int32_t count;
  } rows[] = {
      {"a number twice", {1, 2, 2, 4, 5}, 5},
      {"a number twice, out of order", {3, 1, 3, 2, 5}, 5},
      {"the last number twice", {1, 2, 3, 5, 5}, 5},
      {"a number missing, one entity fewer", {1, 3, 2, 4}, 5},
      {"a number past the count", {1, 2, 3, 6, 4}, 5},
      {"number 0", {1, 0, 2, 3, 4}, 5},
      {"one entity more than counted", {1, 2, 4, 3, 5, 6}, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(list(r.numbers));
    EXPECT_FALSE(RelinkInNumberOrder(g_doc.PlotDb, r.count));
    EXPECT_EQ(walk(), expected(r.numbers));
    g_doc.ModelRegime = 1;
    g_doc.ModelFilesActive = 1;
    g_doc.EntityCount = r.count;
    messages.clear();
    pickboxes::SetEnabled(false);
    EXPECT_FALSE(PutInNumberOrder());
    pickboxes::SetEnabled(true);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(walk(), expected(r.numbers));
  }
}

} // namespace
