// Del contact on a small model whose pins are not all 1: the segment that
// bypasses the contact takes the element and pin of the far end, the element
// records after the removed segment move down with the numbers, and when the
// net files cannot be written the drawing stays as it was.
#include "core_test_support.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core_plot_fixtures.h"
#include "doc_net_fixture.h"
#include "doc_reader_support.h"
#include "tests/support/file_size_limit.h"

#include "editor/document/CompanionBinding.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/NetConnections.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/CoreMessages.h"
#include "platform/gdi/recording_device_context.h"

using namespace docfx;

namespace {

struct Obj {
  std::uint8_t kind;
  entity_header h;
  std::vector<double> xy;
};

class PinNetEdit : public NetModelTest {
protected:

  // Contacts K1 (element 1, pin 3), K2 (element 2, pin 5), K3 (element 3,
  // pin 7) as objects 1-3, joined in one net by K1-K2 (4) and K2-K3 (5), each
  // segment's first end at the contact picked before; element 4, placed
  // after, is objects 6 and 7. The list holds the newest first, or, as after
  // a compaction, in number order.
  void build(bool numberOrder) {
    const cpoint k[3] = {{100, 100}, {300, 100}, {300, 300}};
    const int pins[3] = {3, 5, 7};
    std::vector<std::function<void()>> adds;
    for (int i = 0; i < 3; ++i)
      adds.push_back([=, this] {
        entity_header h = fx::Header(4, 0, 1016.0, i + 1);
        h.role = 2;
        h.owner = i + 1;
        h.ref1 = pins[i];
        auto s = fx::Segment(h, k[i].x, k[i].y, k[i].x, k[i].y);
        ASSERT_TRUE(vxpl_add_segment(db, &s));
      });
    for (int i = 0; i < 2; ++i)
      adds.push_back([=, this] {
        entity_header h = fx::Header(3, 0, 0.0, i + 4);
        h.mark = 1;
        h.grouped = 1;
        h.role = 6;
        h.owner = 2;
        h.owner_index = 2;
        h.ref1 = i + 1;
        h.ref2 = pins[i];
        h.ref3 = i + 2;
        h.ref4 = pins[i + 1];
        auto p = fx::Polyline(h, false, {{k[i].x, k[i].y}, {k[i + 1].x, k[i + 1].y}});
        ASSERT_TRUE(vxpl_add_polyline(db, p.as<plot_polyline>()));
      });
    for (int i = 0; i < 2; ++i)
      adds.push_back([=, this] {
        entity_header h = fx::Header(1, 0, 0.0, i + 6);
        h.grouped = 1;
        h.role = 1;
        h.owner = 4;
        h.owner_index = 5;
        auto s = fx::Segment(h, 600 + 10 * i, 600, 650, 650);
        ASSERT_TRUE(vxpl_add_segment(db, &s));
      });
    if (numberOrder)
      for (auto a = adds.rbegin(); a != adds.rend(); ++a) (*a)();
    else
      for (auto& a : adds) a();
    g_doc.EntityCount = 7;
    WritePilmarNets({{{1, 2, 3}, 3, 5}});
    ASSERT_TRUE(WriteEmptyElementRecords());
    for (ElementRecord r : {ElementRecord{0, 1}, ElementRecord{1, 2}, ElementRecord{2, 3}, ElementRecord{5, 7}})
      ASSERT_TRUE(AppendElementRecord(r));
  }

  std::map<int, Obj> byNumber() {
    std::map<int, Obj> out;
    for (const Ent& e : Entities(db)) {
      if (e.kind == VXPL_DELETED || e.kind == VXPL_PAIR) continue;
      Obj o{e.kind, e.h(), {}};
      if (e.kind == VXPL_POLYLINE)
        for (size_t at = plotbytes::kPolyPoints; at + 8 <= e.bytes.size(); at += 8) o.xy.push_back(e.get<double>(at));
      out[o.h.number] = o;
    }
    return out;
  }
  std::vector<std::pair<int, int>> records() {
    std::int32_t last = 0;
    std::vector<ElementRecord> rs;
    EXPECT_TRUE(ReadElementRecords(last, rs));
    std::vector<std::pair<int, int>> out;
    for (const ElementRecord& r : rs) out.emplace_back(r.first, r.last);
    return out;
  }
  std::string netFiles() { return read("Model/Serv/Nvesk.ink") + "|" + read("Model/Serv/Shcepn.g"); }

  gdi::RecordingDeviceContext dc;
};

TEST_F(PinNetEdit, TheBypassTakesTheFarEndsPinAndTheLaterRecordsMoveDown) {
  for (bool numberOrder : {false, true}) {
    SCOPED_TRACE(numberOrder ? "list in number order" : "newest first");
    ASSERT_NO_FATAL_FAILURE(build(numberOrder));
    messages.clear();
    const std::int32_t atK2[2] = {302, 97};
    ASSERT_EQ(DeleteContact(db, dc, atK2), 1) << ::testing::PrintToString(messages);
    EXPECT_EQ(g_doc.EntityCount, 6);
    auto seen = byNumber();
    ASSERT_EQ(seen.size(), 6u);
    const Obj& joined = seen.at(4);
    ASSERT_EQ(joined.kind, VXPL_POLYLINE);
    EXPECT_EQ(joined.xy, (std::vector<double>{100, 100, 300, 300}));
    EXPECT_EQ((std::vector<int>{joined.h.ref1, joined.h.ref2, joined.h.ref3, joined.h.ref4}),
              (std::vector<int>{1, 3, 3, 7}));
    // Element 4's parts are one lower, and so is its record.
    EXPECT_EQ(seen.at(5).h.owner, 4);
    EXPECT_EQ(seen.at(6).h.owner, 4);
    EXPECT_EQ(records(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}, {4, 6}}));
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    vxpl_destroy_db(db);
    db = vxpl_create_db();
  }
}

// The net files change first; when they cannot be written, the drawing and
// the element records stay as they were, and the user is told.
TEST_F(PinNetEdit, NetFilesThatCannotBeWrittenLeaveTheDrawing) {
  ASSERT_NO_FATAL_FAILURE(build(false));
  const std::string nets = netFiles(), zapis = read("Model/Serv/Zapis.ink");
  const auto before = byNumber();
  messages.clear();
  const std::int32_t atK2[2] = {302, 97};
  {
    FileSizeLimit limit(64);
    ASSERT_TRUE(limit.ok());
    EXPECT_EQ(DeleteContact(db, dc, atK2), 0);
  }
  EXPECT_FALSE(messages.empty());
  EXPECT_EQ(g_doc.EntityCount, 7);
  const auto after = byNumber();
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [n, o] : before) {
    EXPECT_EQ(after.at(n).kind, o.kind) << n;
    EXPECT_EQ(after.at(n).xy, o.xy) << n;
    EXPECT_EQ(after.at(n).h.ref3, o.h.ref3) << n;
  }
  EXPECT_EQ(netFiles(), nets);
  EXPECT_EQ(read("Model/Serv/Zapis.ink"), zapis);
}

} // namespace
