/*
 * Saves a drawing's connections to a list file, swaps the drawing for one whose contacts have
 * moved, then restores the connections and checks their numbers, net ranges and end points.
 * Contacts and connections go into the fixture's database, while net() writes the matching index
 * records in the model folder. A connection names its ends by element and pin, so the restored end
 * points come from the new contacts. New numbers continue from the shared g_doc.EntityCount, which
 * has to be set before objects are added or restored.
 */
#include "core_test_support.h"

#include <unistd.h>
#include "doc_reader_support.h"

#include "companions/pilmar/pilmar.h"
#include "editor/document/ConnectionList.h"
#include "editor/state/CoreMessages.h"

using fx::Header;
using namespace docfx;

namespace {

class DocConnectionList : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    makeModel();
    model = path("Model");
    db = vxpl_create_db();
    // The handler captures this fixture, so the previous one is kept in quiet and put back in
    // TearDown before the fixture goes away.
    quiet = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
  }
  void TearDown() override {
    SetCoreMessageHandler(quiet);
    vxpl_destroy_db(db);
    CoreTempDir::TearDown();
  }
  // pairs is flat, element then pin, and each pin takes one 16-bit word in the index. The range
  // leaves out first and includes last: 6, 8 covers connections 7 and 8. The file names are
  // relative, so the model folder has to be current.
  void net(std::vector<std::int32_t> pairs, int first, int last) {
    ASSERT_TRUE(psys::set_current_dir(model));
    float params[8] = {1, 1, 2, 1, 5, 5, 3, 3};
    ASSERT_EQ(pilmar_podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params), 0);
    std::vector<float> coords(pairs.size(), 1.0f);
    std::int16_t rec = pilmar_IKZC;
    ASSERT_GT(pilmar_zpcepn(pairs.data(), static_cast<int>(pairs.size()), rec), 0);
    ASSERT_GT(pilmar_zpkoor(coords.data(), static_cast<int>(coords.size()), pilmar_IKZNZ), 0);
    ASSERT_EQ(pilmar_crtnt(pairs.data(), static_cast<int>(pairs.size()), static_cast<std::int16_t>(first),
                           static_cast<std::int16_t>(last), rec), 0);
    ASSERT_EQ(pilmar_zakrfile(1), 0);
  }
  // A contact of element `owner`, pin `pin`, at (x, y).
  void contact(list_db* into, int owner, int pin, double x, double y) {
    entity_header h = Header(1, 0, 508.0, ++g_doc.EntityCount);
    h.role = 2;
    h.owner = owner;
    h.ref1 = pin;
    auto s = fx::Segment(h, x, y, x, y);
    ASSERT_TRUE(vxpl_add_segment(into, &s));
  }
  // The number is passed in, so connections can be added in any order; EntityCount still rises by
  // one for each.
  void connection(int number, int netRecord, int e1, int p1, int e2, int p2) {
    entity_header h = Header(3, 0, 500.0, number);
    h.role = 6;
    h.owner = netRecord;
    h.ref1 = e1;
    h.ref2 = p1;
    h.ref3 = e2;
    h.ref4 = p2;
    auto p = fx::Polyline(h, true, {{0, 0}, {1, 1}});
    ASSERT_TRUE(vxpl_add_polyline(db, p.as<plot_polyline>()));
    ++g_doc.EntityCount;
  }
  std::string model;
  list_db* db = nullptr;
  CoreMessageHandler quiet;
  std::vector<std::string> messages;
};

TEST_F(DocConnectionList, ARebuildRenumbersAndFollowsTheContacts) {
  // Before: contacts of elements 1..3 numbered 1..6, nets 2 (segments 7, 8)
  // and 4 (segments 9..11); one segment joins a contact to itself.
  for (int e = 1; e <= 3; ++e)
    for (int pin = 1; pin <= 2; ++pin) contact(db, e, pin, e * 1000.0, pin * 100.0);
  net({1, 1, 2, 1, 3, 1}, 6, 8);
  net({1, 2, 2, 2, 3, 2, 3, 2}, 8, 11);
  // Added last first, so the list (newest first) holds net 2's segments first.
  connection(11, 4, 3, 2, 3, 2);
  connection(10, 4, 2, 2, 3, 2);
  connection(9, 4, 1, 2, 2, 2);
  connection(8, 2, 2, 1, 3, 1);
  connection(7, 2, 1, 1, 2, 1);
  const std::string indexBefore = read("Model/Serv/Nvesk.ink");
  ASSERT_TRUE(SaveConnections(db, model));
  const std::string list = read("Model/Handler1.dat");
  // Per connection 4 bytes of point count, 56 of header and 32 for two x, y pairs, then 4 for the
  // number of connections: 5 * 92 + 4 = 464.
  ASSERT_EQ(list.size(), 5 * (4 + 56 + 32) + 4u);
  EXPECT_EQ(rec::get_u32(list.data() + list.size() - 4), 5u);

  // After: 40 element objects, the contacts moved.
  vxpl_destroy_db(db);
  db = vxpl_create_db();
  // Contacts are numbered from 1 again; the jump to 40 after them makes the restored connections
  // start at 41.
  g_doc.EntityCount = 0;
  for (int e = 1; e <= 3; ++e)
    for (int pin = 1; pin <= 2; ++pin) contact(db, e, pin, e * 1000.0 + 7, pin * 100.0 + 9);
  g_doc.EntityCount = 40;
  ASSERT_TRUE(RestoreConnections(db, model));
  EXPECT_FALSE(psys::file_exists(path("Model/Handler1.dat")));
  EXPECT_EQ(g_doc.EntityCount, 45);

  std::string index = read("Model/Serv/Nvesk.ink");
  ASSERT_EQ(index.size(), indexBefore.size());
  auto word = [&](const std::string& b, size_t at) { return rec::get_i16(b.data() + at); };
  // Net 1 (records 2, 3): three pins, trailer from word 4; net 2 (4, 5): four pins.
  EXPECT_EQ(word(index, 2 * 240 + 6), 40);
  // The ranges join end to end: two segments give 40 + 2 = 42, and the other net's three give 42 +
  // 3 = 45.
  EXPECT_EQ(word(index, 2 * 240 + 8), 42);
  EXPECT_EQ(word(index, 4 * 240 + 8), 42);
  EXPECT_EQ(word(index, 4 * 240 + 10), 45);
  for (size_t i = 0; i < index.size(); ++i) {
    bool trailer = (i >= 2 * 240 + 6 && i < 2 * 240 + 10) || (i >= 4 * 240 + 8 && i < 4 * 240 + 12);
    if (!trailer) {
      ASSERT_EQ(index[i], indexBefore[i]) << "byte " << i;
    }
  }

  std::vector<Ent> ents = Entities(db);
  ASSERT_EQ(ents.size(), 11u);
  struct Want {
    int number;
    double x1, y1, x2, y2;
  } want[] = {{41, 1007, 109, 2007, 109}, {42, 2007, 109, 3007, 109}, {43, 1007, 209, 2007, 209},
              {44, 2007, 209, 3007, 209}, {45, 3007, 209, 3007, 209}};
  for (int i = 0; i < 5; ++i) {
    // The six contacts come first, so connections start at entry 6.
    const Ent& e = ents[6 + static_cast<size_t>(i)];
    SCOPED_TRACE(want[i].number);
    EXPECT_EQ(e.h().number, want[i].number);
    EXPECT_EQ(e.get<std::uint32_t>(plotbytes::kPolyClosed), 0u);
    EXPECT_EQ(e.get<double>(plotbytes::kPolyPoints), want[i].x1);
    EXPECT_EQ(e.get<double>(plotbytes::kPolyPoints + 8), want[i].y1);
    EXPECT_EQ(e.get<double>(plotbytes::kPolyPoints + 16), want[i].x2);
    EXPECT_EQ(e.get<double>(plotbytes::kPolyPoints + 24), want[i].y2);
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(DocConnectionList, FailuresAreReported) {
  connection(1, 2, 1, 1, 2, 1);
  // A folder in the list's place cannot be written, whatever the rights.
  ASSERT_TRUE(psys::create_dir(path("Model/Handler1.dat")));
  EXPECT_FALSE(SaveConnections(db, model));
  EXPECT_EQ(messages.size(), 1u);
  ASSERT_EQ(rmdir(path("Model/Handler1.dat").c_str()), 0);

  // A list whose count promises more than it holds, and a record of n = 0.
  std::string bad;
  rec::put_u32(bad, 0);
  bad += std::string(56, '\0');
  rec::put_u32(bad, 1000);
  write("Model/Handler1.dat", bad);
  messages.clear();
  g_doc.EntityCount = 0;
  EXPECT_FALSE(RestoreConnections(db, model));
  // A failed restore must not use up numbers.
  EXPECT_EQ(g_doc.EntityCount, 0);
  EXPECT_EQ(messages.size(), 1u);
}

} // namespace
