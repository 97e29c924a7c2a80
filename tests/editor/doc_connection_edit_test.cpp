// Contacts picked into a connection, a contact taken out of its net, and a
// whole net highlighted and deleted, on a small model drawn in the text
// mapping (one logical unit a pixel).
#include "core_test_support.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "doc_net_fixture.h"
#include "doc_reader_support.h"

#include "editor/document/ElementRecords.h"
#include "editor/document/NetConnections.h"
#include "editor/render/NetHighlight.h"
#include "editor/document/NetFiles.h"
#include "editor/document/RouteTask.h"
#include "editor/render/ViewSettings.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/CoreMessages.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/recording_device_context.h"

using fx::Header;
using namespace docfx;
using gdi::RecordedPrimitive;

namespace {

class DocConnectionEdit : public NetModelTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(NetModelTest::SetUp());
    savedHook = g_removeContactFromNets;
  }
  void TearDown() override {
    g_removeContactFromNets = savedHook;
    NetModelTest::TearDown();
  }
  void contact(int owner, int pin, double x, double y) {
    entity_header h = Header(4, 0, 1016.0, ++g_doc.EntityCount);
    h.role = kRoleContact;
    h.owner = owner;
    h.ref1 = pin;
    auto s = fx::Segment(h, x, y, x, y);
    ASSERT_TRUE(vxpl_add_segment(db, &s));
  }
  void plain(double x) {
    auto s = fx::Segment(Header(0, 0, 0.0, ++g_doc.EntityCount), x, 500, x + 10, 510);
    ASSERT_TRUE(vxpl_add_segment(db, &s));
  }
  void segment(int net, int list, int e1, cpoint a, int e2, cpoint b) {
    entity_header h = Header(3, 0, 0.0, ++g_doc.EntityCount);
    h.grouped = 1;
    h.role = kRoleConnection;
    h.owner = net;
    h.owner_index = list;
    h.ref1 = e1;
    h.ref2 = 1;
    h.ref3 = e2;
    h.ref4 = 1;
    auto p = fx::Polyline(h, false, {{a.x, a.y}, {b.x, b.y}});
    ASSERT_TRUE(vxpl_add_polyline(db, p.as<plot_polyline>()));
  }
  // K1, K2, K3 (entities 1-3, pin 1 of elements 1-3) joined in one net by
  // the segments K1-K2 (4) and K2-K3 (5).
  void threeContactNet(cpoint k1, cpoint k2, cpoint k3) {
    contact(1, 1, k1.x, k1.y);
    contact(2, 1, k2.x, k2.y);
    contact(3, 1, k3.x, k3.y);
    WritePilmarNets({{{1, 2, 3}, 3, 5}});
    segment(2, 2, 1, k1, 2, k2);
    segment(2, 2, 2, k2, 3, k3);
  }
  // Live entities by number: kind, header and the polyline's two points.
  struct Seen {
    std::uint8_t kind;
    entity_header h;
    cpoint a, b;
  };
  std::map<int, Seen> byNumber() {
    std::map<int, Seen> out;
    for (const Ent& e : Entities(db)) {
      if (e.kind == VXPL_DELETED || e.kind == VXPL_PAIR) continue;
      Seen s{e.kind, e.h(), {}, {}};
      if (e.kind == VXPL_POLYLINE) {
        s.a = {e.get<double>(plotbytes::kPolyPoints), e.get<double>(plotbytes::kPolyPoints + 8)};
        s.b = {e.get<double>(plotbytes::kPolyPoints + 16), e.get<double>(plotbytes::kPolyPoints + 24)};
      }
      EXPECT_TRUE(out.emplace(s.h.number, s).second) << "number " << s.h.number << " twice";
    }
    return out;
  }
  std::int16_t indexWord(size_t at) {
    const std::string b = read("Model/Serv/Nvesk.ink");
    return at + 2 <= b.size() ? rec::get_i16(b.data() + at) : std::int16_t(-1);
  }
  RemoveContactHook savedHook = nullptr;
  gdi::RecordingDeviceContext dc;
};

TEST_F(DocConnectionEdit, PickingThreeContactsJoinsThemInOrder) {
  contact(1, 1, 100, 100);
  contact(2, 0, 300, 100); // pin 0: never picked, even under the aperture
  contact(2, 3, 302, 100);
  contact(3, 7, 300, 300);
  float params[8] = {1, 1, 2, 1, 5, 5, 3, 3};
  ASSERT_EQ(g_companions.podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params), 0);
  const std::int32_t clicks[][2] = {{103, 97}, {300, 100}, {297, 304}};
  for (int i = 0; i < 3; ++i) {
    g_ed.PointCount = i + 1;
    ASSERT_EQ(PickConnectionContact(db, dc, clicks[i]), 1) << i;
  }
  g_companions.zakrfile(0);
  const std::int32_t miss[2] = {200, 200};
  EXPECT_EQ(PickConnectionContact(db, dc, miss), 0);

  const std::int32_t pins[] = {1, 1, 2, 3, 3, 7};
  ASSERT_EQ(g_ed.ContactPinCount, 6);
  EXPECT_TRUE(std::equal(pins, pins + 6, g_ed.ContactPins));
  ASSERT_EQ(g_ed.ContactCoordCount, 6);
  EXPECT_FLOAT_EQ(g_ed.ContactCoords[2], 0.302f);
  EXPECT_FLOAT_EQ(g_ed.ContactCoords[5], 0.3f);
  EXPECT_EQ(g_ed.LastContactElement, 3);
  EXPECT_EQ(g_ed.LastContactPin, 7);

  // Two segments, the first starting at K1; numbered on, drawn in cyan.
  auto seen = byNumber();
  ASSERT_EQ(seen.size(), 6u);
  const Seen& s1 = seen.at(5);
  const Seen& s2 = seen.at(6);
  for (const Seen* s : {&s1, &s2}) {
    EXPECT_EQ(s->kind, VXPL_POLYLINE);
    EXPECT_EQ(s->h.role, kRoleConnection);
    EXPECT_EQ(s->h.pen, 3);
    EXPECT_EQ(s->h.grouped, 1);
    EXPECT_EQ(s->h.mark, 1);
    EXPECT_EQ(s->h.owner, 2);       // the first net's count record
    EXPECT_EQ(s->h.owner_index, 2); // the net list's first free record
  }
  EXPECT_EQ((std::vector<int>{s1.h.ref1, s1.h.ref2, s1.h.ref3, s1.h.ref4}), (std::vector<int>{1, 1, 2, 3}));
  EXPECT_EQ((std::vector<int>{s2.h.ref1, s2.h.ref2, s2.h.ref3, s2.h.ref4}), (std::vector<int>{2, 3, 3, 7}));
  EXPECT_EQ(s1.a.x, 100);
  EXPECT_EQ(s1.b.x, 302);
  EXPECT_EQ(s2.b.y, 300);
  EXPECT_EQ(g_doc.EntityCount, 6);
  const auto lines = dc.records_of(RecordedPrimitive::Kind::Line);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_EQ(l.pen.color, 0xFFFF00u);
}

TEST_F(DocConnectionEdit, WhatTheNetFilesCannotHoldIsRefused) {
  contact(1, 100, 100, 100);
  contact(2, 5, 300, 100);
  const std::int32_t pin100[2] = {100, 100}, k2[2] = {300, 100};
  struct Row {
    const char* name;
    const std::int32_t* at;
    int pinsBefore;
    int entityCount;
  } rows[] = {
      {"pin 100", pin100, 0, 2},
      {"a 51st contact", k2, 100, 2},
      {"segment number beyond 32767", k2, 2, 32767},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    messages.clear();
    g_ed.ContactPinCount = r.pinsBefore;
    g_ed.ContactCoordCount = r.pinsBefore;
    g_ed.PointCount = r.pinsBefore / 2 + 1;
    g_doc.EntityCount = r.entityCount;
    EXPECT_EQ(PickConnectionContact(db, dc, r.at), 0);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(g_ed.ContactPinCount, r.pinsBefore);
    EXPECT_EQ(g_doc.EntityCount, r.entityCount);
  }
  EXPECT_EQ(byNumber().size(), 2u);
  EXPECT_TRUE(dc.records().empty());
}

TEST_F(DocConnectionEdit, DeletingTheMiddleContactBypassesIt) {
  const cpoint k1{100, 100}, k2{300, 100}, k3{300, 300};
  threeContactNet(k1, k2, k3);
  plain(600);                  // 6
  struct Call {
    std::int32_t number, pair0, pair1, net, shift;
  };
  static std::vector<Call> calls;
  calls.clear();
  g_removeContactFromNets = [](std::int32_t n, const std::int32_t pair[2], std::int32_t net, std::int32_t shift) {
    calls.push_back({n, pair[0], pair[1], net, shift});
    return true;
  };

  const std::int32_t beside[2] = {200, 200};
  EXPECT_EQ(DeleteContact(db, dc, beside), 0);
  EXPECT_EQ(g_doc.EntityCount, 6);
  EXPECT_TRUE(calls.empty());

  const std::int32_t atK2[2] = {302, 97};
  ASSERT_EQ(DeleteContact(db, dc, atK2), 1);
  EXPECT_EQ(g_doc.EntityCount, 5);
  auto seen = byNumber();
  ASSERT_EQ(seen.size(), 5u);
  const Seen& joined = seen.at(4);
  EXPECT_EQ(joined.kind, VXPL_POLYLINE);
  EXPECT_EQ(joined.a.x, k1.x);
  EXPECT_EQ(joined.b.x, k3.x);
  EXPECT_EQ(joined.b.y, k3.y);
  EXPECT_EQ((std::vector<int>{joined.h.ref1, joined.h.ref2, joined.h.ref3, joined.h.ref4}),
            (std::vector<int>{1, 1, 3, 1}));
  EXPECT_EQ(seen.at(5).kind, VXPL_SEGMENT); // the plain segment, one lower
  // The newest segment (K2-K3) went, its first end at K2.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].number, 5);
  EXPECT_EQ(calls[0].pair0, 2);
  EXPECT_EQ(calls[0].pair1, 0);
  EXPECT_EQ(calls[0].net, 2);
  EXPECT_EQ(calls[0].shift, 0);
  // Both segments were erased in white before the change.
  const auto lines = dc.records_of(RecordedPrimitive::Kind::Line);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_EQ(l.pen.color, 0xFFFFFFu);
}

// The same deletion with the net files edited for real: the net loses K2's
// pin (one word fewer, its last segment one lower) and K2's entry in the net
// list becomes 00000.
TEST_F(DocConnectionEdit, DeletingTheMiddleContactEditsTheNetFiles) {
  const cpoint k1{100, 100}, k2{300, 100}, k3{300, 300};
  threeContactNet(k1, k2, k3);
  auto zeros = [&] {
    const std::string list = read("Model/Serv/Shcepn.g");
    int n = 0;
    for (size_t at = list.find("00000"); at != std::string::npos; at = list.find("00000", at + 5)) ++n;
    return n;
  };
  netfiles::NetIndex before;
  ASSERT_TRUE(before.Load(path("Model/Serv/Nvesk.ink")) && before.ok()) << before.problem();
  ASSERT_EQ(before.nets().size(), 1u);
  const int zerosBefore = zeros();

  const std::int32_t atK2[2] = {302, 97};
  ASSERT_EQ(DeleteContact(db, dc, atK2), 1);
  netfiles::NetIndex after;
  ASSERT_TRUE(after.Load(path("Model/Serv/Nvesk.ink")) && after.ok()) << after.problem();
  ASSERT_EQ(after.nets().size(), 1u);
  EXPECT_EQ(after.nets()[0].wordCount, before.nets()[0].wordCount - 1);
  EXPECT_EQ(after.nets()[0].last, before.nets()[0].last - 1);
  EXPECT_EQ(after.nets()[0].elements, (std::vector<std::int16_t>{1, 3}));
  EXPECT_EQ(zeros(), zerosBefore + 1);
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
}

// Nets at index records 2 (one segment), 4 (two) and 6 (one) after three
// plain objects.
class DocConnectionNets : public DocConnectionEdit {
protected:
  void SetUp() override {
    DocConnectionEdit::SetUp();
    plain(0);
    plain(20);
    plain(40);
    WritePilmarNets({{{1, 2}, 3, 4}, {{3, 4, 5}, 4, 6}, {{6, 7}, 6, 7}});
    segment(2, 2, 1, {0, 100}, 2, {100, 100});      // 4
    segment(4, 3, 3, {0, 200}, 4, {100, 200});      // 5
    segment(4, 3, 4, {100, 200}, 5, {200, 200});    // 6
    segment(6, 4, 6, {0, 300}, 7, {100, 300});      // 7
    plain(60);                                      // 8
  }
};

TEST_F(DocConnectionNets, HighlightAndRedrawTheNetUnderTheCursor) {
  const std::int32_t onNet4[2] = {150, 204}, beside[2] = {150, 250};
  EXPECT_EQ(HighlightConnection(db, dc, beside, &MainViewSettings, 0), -1);
  EXPECT_TRUE(dc.records().empty());
  EXPECT_EQ(HighlightConnection(db, dc, onNet4, &MainViewSettings, 0), 4);
  auto olive = dc.records();
  ASSERT_FALSE(olive.empty());
  for (const auto& r : olive) EXPECT_EQ(r.pen.color, 0x008080u);
  dc.clear();
  EXPECT_EQ(HighlightConnection(db, dc, onNet4, &MainViewSettings, 4), -1);
  ASSERT_FALSE(dc.records().empty());
  for (const auto& r : dc.records()) EXPECT_EQ(r.pen.color, 0xFFFF00u); // pen 3: cyan
}

TEST_F(DocConnectionNets, DeletingTheMiddleNetLowersOnlyTheLaterOnes) {
  const std::string listBefore = read("Model/Serv/Shcepn.g");
  ASSERT_EQ(DeleteConnection(db, dc, 4), 1);
  EXPECT_EQ(g_doc.EntityCount, 6);
  auto seen = byNumber();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen.at(4).h.owner, 2); // net 2 untouched
  EXPECT_EQ(seen.at(5).h.owner, 6); // net 6 lowered by two
  EXPECT_EQ(seen.at(6).kind, VXPL_SEGMENT);
  // The index: W = 4 at record 4, net 6's range lowered, net 2's kept.
  EXPECT_EQ(indexWord(3 * 240), 4);
  EXPECT_EQ(indexWord(2 * 240 + 4), 3);
  EXPECT_EQ(indexWord(2 * 240 + 6), 4);
  EXPECT_EQ(indexWord(6 * 240 + 4), 4);
  EXPECT_EQ(indexWord(6 * 240 + 6), 5);
  EXPECT_NE(read("Model/Serv/Shcepn.g"), listBefore);
  EXPECT_EQ(DeleteConnection(db, dc, 4), 0);
}

// The task is rebuilt from what the deletion's own walk gathered: it must be
// the one a rebuild of the changed drawing from scratch writes.
TEST_F(DocConnectionNets, DeletingANetRebuildsTheRoutingTaskWithoutIt) {
  write("Model/Veskd8.dat", std::string(80, ' ') + "\r\n");
  ASSERT_EQ(DeleteConnection(db, dc, 4), 1);
  const std::string task = read("Model/Veskd8.dat");
  EXPECT_NE(task.find("    0.00    0.10    0.10    0.10    0.00"), std::string::npos) << task; // net 2
  EXPECT_NE(task.find("    0.00    0.30    0.10    0.30    0.00"), std::string::npos) << task; // net 6
  EXPECT_EQ(task.find("0.20"), std::string::npos) << task;                                       // net 4 gone
  EXPECT_EQ(WriteRouteTask(db), 0);
  EXPECT_EQ(read("Model/Veskd8.dat"), task);
}

TEST_F(DocConnectionNets, WithoutAnIndexTheDrawingStillLosesTheNet) {
  ASSERT_TRUE(psys::delete_file(path("Model/Serv/Nvesk.ink")));
  ASSERT_EQ(DeleteConnection(db, dc, 4), 1);
  auto seen = byNumber();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen.at(5).h.owner, 6);
}

// Del connection as separate steps, each walking the drawing on its own:
// the drawing's range of the net, the net files, a walk that erases,
// deletes and renumbers, the element records, then a rebuild of the routing
// task from a walk of its own. The single walk must leave every byte as
// this does.
int StepwiseDeleteConnection(list_db* db, gdi::DeviceContext& dc, std::int32_t net) {
  auto header = [](obj_handle item) {
    entity_header h{};
    vxpl_read_entity(item, &h, sizeof h);
    return h;
  };
  auto connection = [](obj_handle item, const entity_header& h) {
    return vxpl_entity_kind(item) == VXPL_POLYLINE && h.role == kRoleConnection;
  };
  std::vector<obj_handle> live;
  std::int32_t lowest = 0, count = 0;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    live.push_back(item);
    const entity_header h = header(item);
    if (connection(item, h) && h.owner == net && (count++ == 0 || h.number < lowest)) lowest = h.number;
  }
  if (count == 0) return 0;
  std::int32_t first = 0, last = 0;
  if (!RemoveConnectionFromNets(net, &first, &last)) {
    first = lowest - 1;
    last = first + count;
  }
  for (obj_handle item : live) {
    entity_header h = header(item);
    if (connection(item, h) && h.owner == net) {
      std::vector<double> buf((vx_get_boxed_obj_size(item) + 7) / 8 + 1);
      vxpl_read_entity(item, buf.data(), vx_get_boxed_obj_size(item));
      gdi::GdiObject* pen = gdi::create_pen(gdi::PenStyle::Solid, 0, 0xFFFFFF);
      gdi::GdiObject* old = dc.select_object(pen);
      ko_polyline_draw(&reinterpret_cast<plot_polyline*>(buf.data())->pl, &dc);
      dc.select_object(old);
      gdi::delete_object(pen);
      vxpl_delete_entity(item);
      --g_doc.EntityCount;
      continue;
    }
    if ((connection(item, h) && h.owner > net) || h.number > first) {
      h.number -= last - first;
      vxpl_write_entity(item, &h, sizeof h);
    }
  }
  ShiftElementRecords(first, last - first);
  WriteRouteTask(db);
  return 1;
}

// Four nets between plain objects: record 2 (segment 4), 4 (5, 6),
// 6 (7, 8) and 8 (9), element records around them and a routing task.
class DocDelConnectionWalk : public DocConnectionEdit {
protected:
  void TearDown() override {
    locked(false);
    DocConnectionEdit::TearDown();
  }
  // Serv made immutable, so that no file in it can be replaced even for
  // root; false where the file system or the rights do not allow it.
  bool locked(bool on) {
    const int fd = ::open(path("Model/Serv").c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  struct Outcome {
    int result = 0;
    std::int32_t entityCount = 0;
    std::vector<std::pair<int, std::string>> drawing; // kind and bytes, in the order added
    std::map<std::string, std::string> files;
    std::vector<std::string> messages;
    std::vector<std::string> erased; // the primitives drawn, pen colour and points
    std::string folder;              // the current folder afterwards
  };
  void build() {
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    locked(false);
    std::filesystem::remove_all(path("Model"));
    makeModel();
    ASSERT_TRUE(psys::set_current_dir(path("Model")));
    g_doc.EntityCount = 0;
    for (double x : {0, 20, 40}) plain(x);
    WritePilmarNets({{{1, 2}, 3, 4}, {{3, 4, 5}, 4, 6}, {{6, 7, 8}, 6, 8}, {{9, 10}, 8, 9}});
    segment(2, 2, 1, {0, 100}, 2, {100, 100});
    segment(4, 3, 3, {0, 200}, 4, {100, 200});
    segment(4, 3, 4, {100, 200}, 5, {200, 200});
    segment(6, 4, 6, {0, 300}, 7, {100, 300});
    segment(6, 4, 7, {100, 300}, 8, {200, 300});
    segment(8, 5, 9, {0, 400}, 10, {100, 400});
    for (double x : {60, 80}) plain(x);
    ASSERT_TRUE(WriteEmptyElementRecords());
    for (const ElementRecord& r : {ElementRecord{0, 3}, ElementRecord{4, 6}, ElementRecord{9, 11}})
      ASSERT_TRUE(AppendElementRecord(r));
    write("Model/Veskd8.dat", std::string(80, ' ') + "\r\n");
    // Where the commands leave it: a miss must not move it.
    ASSERT_TRUE(psys::set_current_dir(dir_));
    messages.clear();
    dc.clear();
  }
  // The entity numbered `number` deleted from the drawing in place.
  void lose(std::int32_t number) {
    obj_handle cursor = db->head;
    for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS))
      if (plotbytes::GetHeaderWord(item, plotbytes::kNumber) == number) vxpl_delete_entity(item);
  }
  template <class Tweak, class Delete>
  Outcome run(Tweak tweak, Delete del, std::int32_t net) {
    build();
    tweak();
    Outcome o;
    o.result = del(db, dc, net);
    o.entityCount = g_doc.EntityCount;
    for (const Ent& e : Entities(db)) o.drawing.emplace_back(e.kind, e.bytes);
    for (const char* f : {"Model/Serv/Nvesk.ink", "Model/Serv/Shcepn.g", "Model/Serv/Zapis.ink",
                          "Model/Veskd8.dat", "Model/Veskd7.dat", "Veskd8.dat"})
      o.files[f] = psys::file_exists(path(f)) ? read(f) : "(none)";
    o.messages = messages;
    for (const auto& r : dc.records()) o.erased.push_back(::testing::PrintToString(r.pen.color) + " " +
                                                          ::testing::PrintToString(r.points));
    o.folder = psys::current_dir();
    return o;
  }
};

TEST_F(DocDelConnectionWalk, OneWalkLeavesWhatTheStepsLeave) {
  auto none = [] {};
  auto breakIndex = [this] { write("Model/Serv/Nvesk.ink", std::string(2, '\0')); };
  auto dropIndex = [this] { ASSERT_TRUE(psys::delete_file(path("Model/Serv/Nvesk.ink"))); };
  bool canLock = true;
  auto lockMissingSegment = [&] {
    lose(5);
    canLock = locked(true);
  };
  const struct {
    const char* name;
    std::int32_t net;
    int result;
    bool message;
    std::function<void()> tweak;
  } cases[] = {
      {"first net, one segment", 2, 1, false, none},
      {"middle net", 4, 1, false, none},
      {"net before the last", 6, 1, false, none},
      {"last net, one segment", 8, 1, false, none},
      {"a record with no net", 10, 0, false, none},
      {"a net the drawing lost", 6, 0, false, [this] { lose(7), lose(8); }},
      {"a net missing a segment: the index's range holds", 4, 1, false, [this] { lose(5); }},
      {"a damaged index: the drawing's range holds", 4, 1, true, breakIndex},
      {"no index", 6, 1, false, dropIndex},
      {"net files that cannot be written: nothing changes", 4, 0, true, lockMissingSegment},
  };
  // What the drawing and the files were before any command.
  auto nothing = [](list_db*, gdi::DeviceContext&, std::int32_t) { return 0; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome walked = run(c.tweak, DeleteConnection, c.net);
    // The net files are written before the drawing changes: when they
    // cannot be, the drawing stays as it was.
    const bool refused = c.tweak.target<decltype(lockMissingSegment)>() != nullptr;
    Outcome stepped = refused ? run(c.tweak, nothing, c.net) : run(c.tweak, StepwiseDeleteConnection, c.net);
    if (refused) stepped.messages = walked.messages;
    if (!canLock) {
      std::printf("skipped \"%s\": the folder cannot be made immutable here\n", c.name);
      continue;
    }
    EXPECT_EQ(walked.result, c.result);
    EXPECT_EQ(walked.messages.empty(), !c.message) << ::testing::PrintToString(walked.messages);
    EXPECT_EQ(walked.result, stepped.result);
    EXPECT_EQ(walked.entityCount, stepped.entityCount);
    EXPECT_TRUE(walked.drawing == stepped.drawing);
    for (const auto& [name, bytes] : walked.files) EXPECT_EQ(bytes, stepped.files.at(name)) << name;
    EXPECT_EQ(walked.messages, stepped.messages);
    EXPECT_EQ(walked.erased, stepped.erased);
    EXPECT_EQ(walked.folder, stepped.folder);
  }
}

} // namespace
