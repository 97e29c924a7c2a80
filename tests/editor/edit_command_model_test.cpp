// Moves and copies in a model: an element drags the ends of its connections
// and its element-list point along, and a copy becomes a new element with
// its own record, added through the copy store after one compaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/document/ElementRecords.h"
#include "editor/document/Handler1File.h"
#include "editor/state/CoreMessages.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/support/model_fixture.h"

namespace {

using modelfx::ContactPoint;
using modelfx::Live;
using modelfx::LiveEntities;
using modelfx::ModelFixture;

struct View : modelfx::EngineView {
  void call(double x, double y, int mode) { EngineView::call(g_doc.PlotDb, x, y, mode); }
};

class ModelEdit : public ::testing::Test {
protected:
  void SetUp() override {
    ResetEditorState();
    previous_ = SetCoreMessageHandler([this](std::string_view t) { messages_.emplace_back(t); });
  }
  void TearDown() override {
    SetCoreMessageHandler(previous_);
    ResetEditorState();
    ResetDocumentState();
  }

  // Picks element 2 by its third contact.
  void pickElement2(View& v) {
    const cpoint c = ContactPoint(2, 3);
    g_ed.PickFound = g_ed.PickCount = 0;
    v.call(c.x, c.y - 500, pickengine::kPick);
    ASSERT_NE(g_ed.PickFound, 0);
    ASSERT_EQ(g_ed.PickCount, 2);
  }

  static const Live* number(const std::vector<Live>& all, int n) {
    for (const Live& l : all)
      if (l.h.number == n) return &l;
    return nullptr;
  }

  std::vector<std::string> messages_;
  CoreMessageHandler previous_;
};

TEST_F(ModelEdit, MovingAnElementDragsItsConnectionEndsAndItsPoint) {
  ModelFixture m;
  const std::vector<Live> before = LiveEntities(m.db());
  View v;
  pickElement2(v);
  g_ed.MoveArmed = 1;
  v.call(1000, 500, pickengine::kApply);
  const std::vector<Live> after = LiveEntities(m.db());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    const Live& a = after[i];
    const Live& b = before[i];
    SCOPED_TRACE(a.h.number);
    ASSERT_EQ(a.h.number, b.h.number); // in place, in number order
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t k = 0; k < a.points.size(); ++k) {
      bool moves = a.h.owner == 2 && (a.h.role == 1 || a.h.role == 2);
      if (a.h.role == 6) {
        const bool first = k == 0, last = k + 1 == a.points.size();
        moves = (first && a.h.ref1 == 2) || (last && a.h.ref3 == 2);
      }
      EXPECT_DOUBLE_EQ(a.points[k].x, b.points[k].x + (moves ? 1000 : 0)) << k;
      EXPECT_DOUBLE_EQ(a.points[k].y, b.points[k].y + (moves ? 500 : 0)) << k;
    }
  }
  std::vector<ElementListLine> lines;
  ASSERT_TRUE(ReadElementList(lines));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].schemeX, 41000);
  EXPECT_EQ(lines[1].schemeY, 10500);
  EXPECT_EQ(lines[0].schemeX, 20000);
  EXPECT_EQ(lines[2].schemeX, 60000);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ModelEdit, CopyingAnElementAddsOneElementAndItsRecord) {
  ModelFixture m;
  View v;
  pickElement2(v);
  g_ed.CopyKind = 2;
  v.call(100000, 0, pickengine::kApply);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(g_doc.EntityCount, modelfx::kEntityCount + modelfx::kPerElement);
  const std::vector<Live> all = LiveEntities(m.db());
  ASSERT_EQ(all.size(), size_t(modelfx::kEntityCount + modelfx::kPerElement));
  // Every copy is a part of the new fourth element (record line 5), in the
  // place of its source moved by the displacement; the sources stay.
  for (int n = modelfx::kEntityCount + 1; n <= g_doc.EntityCount; ++n) {
    SCOPED_TRACE(n);
    const Live* copy = number(all, n);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->h.owner, 4);
    EXPECT_EQ(copy->h.owner_index, 5);
    EXPECT_EQ(copy->h.mark, 1);
    const Live* source = number(all, 7 + (n - modelfx::kEntityCount - 1));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->h.owner, 2);
    ASSERT_EQ(copy->points.size(), source->points.size());
    EXPECT_DOUBLE_EQ(copy->points[0].x, source->points[0].x + 100000);
    EXPECT_DOUBLE_EQ(copy->points[0].y, source->points[0].y);
  }
  // The copies were added after a compaction: the list runs from the newest.
  EXPECT_EQ(all.front().h.number, g_doc.EntityCount);
  // The connections stay with the source element.
  for (const Live& l : all)
    if (l.h.role == 6) { EXPECT_LE(l.h.number, modelfx::kEntityCount); }

  std::int32_t lastLine = 0;
  std::vector<ElementRecord> records;
  ASSERT_TRUE(ReadElementRecords(lastLine, records));
  EXPECT_EQ(lastLine, 5);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[3].last - records[3].first, records[1].last - records[1].first);
  std::vector<ElementListLine> lines;
  ASSERT_TRUE(ReadElementList(lines));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].path, modelfx::ElementPath(2));
  EXPECT_EQ(lines[3].schemeX, 140000);
}

// A copy whose element records or copy store cannot be opened makes no copy
// and says so; the drawing and the files stay as they were.
TEST_F(ModelEdit, CopyRefusedWhenItsFilesCannotBeOpened) {
  struct Case {
    const char* what;
    void (*spoil)(const ModelFixture&);
  };
  const Case cases[] = {
      {"element records", [](const ModelFixture& m) { std::remove(m.path("Model/Serv/Zapis.ink").c_str()); }},
      {"copy store",
       [](const ModelFixture& m) { ASSERT_TRUE(psys::create_dir(m.path("Model/") + kHandler1File)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    ModelFixture m;
    View v;
    pickElement2(v);
    c.spoil(m);
    const ModelFixture::Files files = m.files();
    const std::vector<Live> before = LiveEntities(m.db());
    g_ed.CopyKind = 2;
    v.call(100000, 0, pickengine::kApply);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(g_doc.EntityCount, modelfx::kEntityCount);
    const std::vector<Live> after = LiveEntities(m.db());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].h.number, before[i].h.number);
      EXPECT_EQ(after[i].points.size() ? after[i].points[0].x : 0, before[i].points.size() ? before[i].points[0].x : 0);
    }
    EXPECT_TRUE(m.files() == files);
    ResetEditorState();
  }
}

// The copy store is read back with the dump reader: an item cut short is
// dropped and said, and a count larger than the file never reads past it.
TEST_F(ModelEdit, CopyStoreCutShort) {
  ModelFixture m;
  g_doc.DrawingPath = m.path("Model/Untitl.i");
  // A polyline whose point count promises far more than the file holds.
  std::string store(1, char(VXPL_POLYLINE));
  const std::uint32_t n = 0x10000000;
  store.append(reinterpret_cast<const char*>(&n), 4);
  store.append(60, '\0');
  ASSERT_TRUE(psys::write_file(m.path("Model/") + kHandler1File, store));
  list_db* db = vxpl_create_db();
  EXPECT_TRUE(ReadHandler1File(db));
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(LiveEntities(db).empty());
  vxpl_destroy_db(db);
}

} // namespace
