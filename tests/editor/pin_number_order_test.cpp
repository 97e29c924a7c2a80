// The number order every edit and pick checks first: in a model a list out
// of order is refused and left as it is (the record files name entities by
// number), and a count that does not match the list is no order, whether
// the numbers come from the pick's kept boxes or from the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_plot_fixtures.h"
#include "editor/edit/NumberOrder.h"
#include "editor/edit/PickBoxes.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"

namespace {

class PinNumberOrder : public ::testing::Test {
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
    pickboxes::SetEnabled(true);
    ResetDocumentState();
  }
  // Segments numbered as given, the first at the head of the list.
  void list(const std::vector<int>& numbers) {
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = vxpl_create_db();
    for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) {
      plot_segment s = fx::Segment(fx::Header(0, 0, 0.0, *n), *n, 0, *n + 5, 5);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
    }
    g_doc.EntityCount = static_cast<std::int32_t>(numbers.size());
  }
  std::vector<int> numbers() const {
    std::vector<int> out;
    obj_handle cursor = g_doc.PlotDb->head;
    for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_LIVE_KINDS))
      out.push_back(vxpl_get<entity_header>(item).number);
    return out;
  }
  std::vector<std::string> messages;
  CoreMessageHandler quiet_;
};

TEST_F(PinNumberOrder, AModelsListOutOfOrderIsRefusedNeverRenumbered) {
  struct Row {
    const char* name;
    int regime, filesActive;
    bool done;
    std::vector<int> after;
  } rows[] = {
      {"a plain drawing", 0, 0, true, {1, 2, 3}},
      {"a model", 1, 1, false, {1, 3, 2}},
      {"a drawing with the model's files in use", 0, 1, false, {1, 3, 2}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(list({1, 3, 2}));
    g_doc.ModelRegime = r.regime;
    g_doc.ModelFilesActive = r.filesActive;
    messages.clear();
    EXPECT_EQ(PutInNumberOrder(), r.done);
    EXPECT_EQ(numbers(), r.after);
    EXPECT_EQ(messages.size(), r.done ? 0u : 1u);
    EXPECT_EQ(g_doc.EntityCount, 3);
  }
}

TEST_F(PinNumberOrder, ACountThatDoesNotMatchTheListIsNoOrder) {
  struct Row {
    std::vector<int> numbers;
    std::int32_t count;
    NumberOrder order;
  } rows[] = {
      {{1, 2, 3}, 3, NumberOrder::Ascending},
      {{3, 2, 1}, 3, NumberOrder::Descending},
      {{1, 2, 3}, 4, NumberOrder::Broken}, // one entity fewer than counted
      {{1, 2, 3}, 2, NumberOrder::Broken},
      {{2, 1}, 3, NumberOrder::Broken},
  };
  for (bool boxes : {true, false}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(::testing::PrintToString(r.numbers) + " counted " + std::to_string(r.count) +
                   (boxes ? ", kept boxes" : ", store"));
      pickboxes::SetEnabled(boxes);
      ASSERT_NO_FATAL_FAILURE(list(r.numbers));
      g_doc.EntityCount = r.count;
      ASSERT_EQ(pickboxes::For(g_doc.PlotDb) != nullptr, boxes);
      EXPECT_EQ(ReadNumberOrder(g_doc.PlotDb), r.order);
    }
  }
}

} // namespace
