// Deleting in a model: the element leaves the drawing and the model's work
// files (element records, element list, connection index, net list) in one
// step, and the net-file edits refuse files that do not match.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/Designators.h"
#include "editor/document/Dump.h"
#include "editor/document/NetEdits.h"
#include "editor/document/NetFiles.h"
#include "editor/state/CoreMessages.h"
#include "tests/support/model_fixture.h"

namespace {

using modelfx::ContactPoint;
using modelfx::DeleteAt;
using modelfx::LiveEntities;
using modelfx::ModelFixture;

std::string Fixture(const std::string& name) {
  std::string s;
  EXPECT_TRUE(psys::read_file(std::string(ORV_FIXTURE_DIR) + "/editor/delete/" + name, s)) << name;
  return s;
}

// A connection index written as its 16-bit words: lines "record: w w ...",
// every other byte of the record 0.
std::string IndexFixture(const std::string& name) {
  std::istringstream in(Fixture(name));
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    int record = 0;
    char colon = 0;
    words >> record >> colon;
    if (out.size() < static_cast<size_t>(record) * 240) out.resize(static_cast<size_t>(record) * 240, '\0');
    size_t at = static_cast<size_t>(record - 1) * 240;
    for (int w = 0; words >> w; at += 2) {
      out[at] = static_cast<char>(w & 0xFF);
      out[at + 1] = static_cast<char>((w >> 8) & 0xFF);
    }
  }
  return out;
}

class DeleteModel : public ::testing::Test {
protected:
  void SetUp() override {
    ResetEditorState();
    ResetDocumentState();
    previous = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
  }
  void TearDown() override {
    SetCoreMessageHandler(previous);
    ResetEditorState();
    ResetDocumentState();
  }
  CoreMessageHandler previous;
  std::vector<std::string> messages;
};

TEST_F(DeleteModel, FixtureIsAConsistentModel) {
  ModelFixture m;
  EXPECT_EQ(m.file("Serv/Zapis.ink"), Fixture("Zapis_before.ink"));
  EXPECT_EQ(m.file("Serv/Nvesk.ink"), IndexFixture("Nvesk_before.txt"));
  EXPECT_EQ(m.file("Serv/Shcepn.g"), Fixture("Shcepn_before.g"));
  const auto live = LiveEntities(m.db());
  ASSERT_EQ(live.size(), 31u);
  for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(live[i].h.number, static_cast<int>(i) + 1);
}

// Element 2's designator text, at its reference point, after the nets: it
// names its element, so picking it picks the element, and both go.
void AddElementTwoDesignator() {
  // Numbered after the rest and last in the list, as a commit leaves it.
  ASSERT_TRUE(CompactPlotDb());
  ++g_doc.EntityCount;
  ASSERT_TRUE(AddDesignatorText(g_doc.PlotDb, "D2", 40000, 10000));
  obj_handle cursor = g_doc.PlotDb->head;
  const obj_handle text = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_KIND_BIT(VXPL_TEXT));
  ASSERT_FALSE(vx_is_null(text));
  entity_header h = vxpl_get<entity_header>(text);
  h.owner = 2;
  vxpl_put<entity_header>(text, h);
  ASSERT_TRUE(CompactPlotDb());
  const auto live = LiveEntities(g_doc.PlotDb);
  ASSERT_EQ(live.size(), modelfx::kEntityCount + 1u);
  ASSERT_EQ(live.back().kind, VXPL_TEXT);
  for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(live[i].h.number, static_cast<int>(i) + 1);
}

TEST_F(DeleteModel, DeletingTheMiddleElementRenumbersTheModel) {
  struct Case {
    const char* picked;
    void (*setUp)();
    double x, y;
  };
  const Case cases[] = {
      {"its body, on the lower edge", [] {}, 46000, 1000},
      {"its designator text", AddElementTwoDesignator, 40100, 10100},
  };
  for (const Case& c : cases) {
  SCOPED_TRACE(c.picked);
  messages.clear();
  ModelFixture m;
  c.setUp();
  const std::string task = m.file("Veskd8.dat");
  DeleteAt(g_doc.PlotDb, c.x, c.y, 4);
  EXPECT_TRUE(messages.empty()) << messages.front();

  EXPECT_EQ(g_doc.EntityCount, 20);
  const auto live = LiveEntities(m.db());
  ASSERT_EQ(live.size(), 20u);
  for (size_t i = 0; i < live.size(); ++i) {
    SCOPED_TRACE(i);
    const entity_header& h = live[i].h;
    EXPECT_EQ(h.number, static_cast<int>(i) + 1);
    EXPECT_EQ(h.mark, 1);
    if (i < 12) {
      // Element 1 stays, element 3 becomes element 2.
      const int element = i < 6 ? 1 : 2;
      EXPECT_EQ(h.owner, element);
      EXPECT_EQ(h.owner_index, element + 1);
      if (i % 6 != 0) {
        EXPECT_EQ(h.ref1, static_cast<int>(i % 6));
      }
    } else {
      EXPECT_EQ(h.role, 6);
    }
  }
  // The net through element 2 keeps one piece, from element 1 to the old
  // element 3; the twelve-pin net keeps seven of its eleven.
  const auto& a = live[12];
  EXPECT_EQ(a.h.owner, modelfx::kNetA);
  EXPECT_EQ((std::vector<int>{a.h.ref1, a.h.ref2, a.h.ref3, a.h.ref4}), (std::vector<int>{1, 5, 2, 5}));
  ASSERT_EQ(a.points.size(), 2u);
  EXPECT_EQ(a.points[0].x, ContactPoint(1, 5).x);
  EXPECT_EQ(a.points[1].x, ContactPoint(3, 5).x);
  for (size_t i = 13; i < 20; ++i) EXPECT_EQ(live[i].h.owner, modelfx::kNetB);

  EXPECT_EQ(m.file("Serv/Zapis.ink"), Fixture("Zapis_after.ink"));
  EXPECT_EQ(m.file("Serv/Prizn.dat"), Fixture("Prizn_after.dat"));
  EXPECT_EQ(m.file("Serv/Nvesk.ink"), IndexFixture("Nvesk_after.txt"));
  EXPECT_EQ(m.file("Serv/Shcepn.g"), Fixture("Shcepn_after.g"));
  EXPECT_EQ(m.file("Veskd7.dat"), task);
  EXPECT_NE(m.file("Veskd8.dat"), task);
  }
}

TEST_F(DeleteModel, APlainEntityLeavesTheFilesInStep) {
  // A free segment between elements 1 and 2 goes: the model's files must
  // read as if it had never been there.
  const ModelFixture::Files without = ModelFixture().files();
  ModelFixture m(7);
  ASSERT_NE(m.files().zapis, without.zapis);
  DeleteAt(g_doc.PlotDb, 5000, 20000, 4);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(g_doc.EntityCount, modelfx::kEntityCount);
  const auto live = LiveEntities(m.db());
  ASSERT_EQ(live.size(), static_cast<size_t>(modelfx::kEntityCount));
  for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(live[i].h.number, static_cast<int>(i) + 1);
  const ModelFixture::Files after = m.files();
  EXPECT_EQ(after.zapis, without.zapis);
  EXPECT_EQ(after.prizn, without.prizn);
  EXPECT_EQ(after.nvesk, without.nvesk);
  EXPECT_EQ(after.shcepn, without.shcepn);
}

TEST_F(DeleteModel, AWindowRoundAWholeElementDeletesTheElement) {
  // The window takes the element's entities, and the connection pieces that
  // reach into it, one by one; once all members went, the element leaves the
  // records, the element list and the nets as well.
  struct Case {
    int element;
    xy_rect window;
  };
  const Case cases[] = {{3, xy_rect{59500, 500, 72500, 10500}}, {2, xy_rect{39500, 500, 52500, 10500}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    messages.clear();
    ResetEditorState();
    ModelFixture m;
    const auto before = LiveEntities(m.db());
    g_ed.SaveBlocState = 3;
    g_ed.WindowRect = c.window;
    DeleteAt(g_doc.PlotDb, 20000.0 * c.element + 6000, 1000, 4);
    EXPECT_TRUE(messages.empty()) << messages.front();

    const auto live = LiveEntities(m.db());
    EXPECT_EQ(g_doc.EntityCount, static_cast<int>(live.size()));
    // The nets the window cut (a piece reaching into the element) go whole,
    // so no chain is left broken; everything else stays, one element lower
    // above the deleted one.
    std::vector<int> cut;
    for (const auto& l : before)
      if (l.h.role == 6 && (l.h.ref1 == c.element || l.h.ref3 == c.element)) cut.push_back(l.h.owner);
    auto isCut = [&](int net) { return std::find(cut.begin(), cut.end(), net) != cut.end(); };
    std::vector<entity_header> kept;
    for (const auto& l : before)
      if (l.h.role == 6 ? !isCut(l.h.owner) : l.h.owner != c.element) kept.push_back(l.h);
    ASSERT_EQ(kept.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) {
      SCOPED_TRACE(i);
      const entity_header& h = live[i].h;
      entity_header want = kept[i];
      want.number = static_cast<int>(i) + 1;
      if (want.role == 6) {
        if (want.ref1 > c.element) --want.ref1;
        if (want.ref3 > c.element) --want.ref3;
      } else if (want.owner > c.element) {
        --want.owner;
        --want.owner_index;
      }
      EXPECT_EQ((std::vector<int>{h.number, h.owner, h.owner_index, h.role, h.ref1, h.ref3}),
                (std::vector<int>{want.number, want.owner, want.owner_index, want.role, want.ref1, want.ref3}));
    }

    std::int32_t H = 0;
    std::vector<ElementRecord> records;
    ASSERT_TRUE(ReadElementRecords(H, records));
    EXPECT_EQ(H, 3);
    ASSERT_EQ(records.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(records[k].first, 6 * k);
      EXPECT_EQ(records[k].last, 6 * k + 6);
    }
    std::vector<ElementListLine> list;
    ASSERT_TRUE(ReadElementList(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, modelfx::ElementPath(1));
    EXPECT_EQ(list[1].path, modelfx::ElementPath(c.element == 3 ? 2 : 3));

    netfiles::NetIndex index;
    ASSERT_TRUE(index.Load(m.path("Model/Serv/Nvesk.ink")));
    ASSERT_TRUE(index.ok()) << index.problem();
    for (const netfiles::Net& n : index.nets()) {
      SCOPED_TRACE(n.j);
      EXPECT_EQ(n.wordCount <= 5, isCut(2 * n.j)) << "a cut net leaves the index, the others stay";
      if (n.wordCount <= 5) continue;
      EXPECT_EQ(n.wordCount, static_cast<int>(n.elements.size()) + 4);
      EXPECT_EQ(n.elements.size(), n.j * 2 == modelfx::kNetA ? 2u : 8u);
      for (std::int16_t e : n.elements) {
        EXPECT_GE(e, 1);
        EXPECT_LE(e, 2);
      }
    }
  }
}

TEST_F(DeleteModel, DeclinedDeletionChangesOnlyMarks) {
  ModelFixture m;
  const ModelFixture::Files before = m.files();
  auto unmarked = [&] {
    auto live = LiveEntities(m.db());
    for (auto& l : live) l.h.mark = 1;
    return live;
  };
  const auto entities = unmarked();
  DeleteAt(g_doc.PlotDb, 46000, 1000, 3);
  EXPECT_EQ(g_doc.EntityCount, modelfx::kEntityCount);
  EXPECT_TRUE(m.files() == before);
  const auto after = LiveEntities(m.db());
  ASSERT_EQ(after.size(), entities.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].h.mark, 1) << i;
    EXPECT_EQ(std::memcmp(&after[i].h, &entities[i].h, sizeof(entity_header)), 0) << i;
    EXPECT_EQ(after[i].points.size(), entities[i].points.size());
  }
}

TEST_F(DeleteModel, ContactLeavesItsNet) {
  // Segment 19 joins pins 0 and 1 of net A; its first end goes, then (the
  // entry of the first now 00000 and skipped) the second end of the same
  // segment number goes too.
  ModelFixture m;
  const std::int32_t first[2] = {2, 0};
  ASSERT_TRUE(RemoveContactFromNets(19, first, modelfx::kNetA, 0));
  const std::int32_t second[2] = {0, 3};
  ASSERT_TRUE(RemoveContactFromNets(19, second, modelfx::kNetA, 0));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(m.file("Serv/Nvesk.ink"), IndexFixture("Nvesk_contacts.txt"));
  EXPECT_EQ(m.file("Serv/Shcepn.g"), Fixture("Shcepn_contacts.g"));

  // Without a net every net with two pins or more from the object on moves
  // down by the shift: net B (18, 29) only, net A has one pin left.
  ASSERT_TRUE(RemoveContactFromNets(18, nullptr, 0, 3));
  const std::string index = m.file("Serv/Nvesk.ink");
  auto word = [&](int record, int w) {
    const size_t at = static_cast<size_t>(record - 1) * 240 + 2 * static_cast<size_t>(w);
    return static_cast<unsigned char>(index[at]) | static_cast<unsigned char>(index[at + 1]) << 8;
  };
  EXPECT_EQ(word(3, 1), 18);
  EXPECT_EQ(word(5, 12), 15);
  EXPECT_EQ(word(5, 13), 26);
}

TEST_F(DeleteModel, TenthPinOfTheTwelvePinNetChangesOnlyItsEntry) {
  // Pin 10 of net B is element 1, pin 4: the second end of piece 29. Its
  // entry sits in the net's continuation record (net-list record 4), and
  // only the five columns of its element change.
  ModelFixture m;
  const std::string before = m.file("Serv/Shcepn.g");
  const std::int32_t pair[2] = {0, 1};
  ASSERT_TRUE(RemoveContactFromNets(29, pair, modelfx::kNetB, 0));
  EXPECT_TRUE(messages.empty());
  const std::string after = m.file("Serv/Shcepn.g");
  ASSERT_EQ(after.size(), before.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) changed.push_back(i);
  ASSERT_FALSE(changed.empty());
  const size_t record = changed.front() / 82, entry = 4 + (changed.front() % 82 - 4) / 9 * 9;
  EXPECT_EQ(record, static_cast<size_t>(modelfx::kNetBList)); // the fourth record
  for (size_t i : changed) EXPECT_LT(i, record * 82 + entry + 5) << i;
  EXPECT_EQ(before.substr(record * 82 + entry, 5), "00001");
  EXPECT_EQ(after.substr(record * 82 + entry, 5), "00000");
}

TEST_F(DeleteModel, MismatchedNetFilesAreLeftWithAMessage) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage; // on the index bytes
    std::function<bool()> edit;
  };
  auto setWord = [](std::string& s, size_t at, int v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
  };
  const std::int32_t pair[2] = {1, 0};
  const Case cases[] = {
      {"word count 200, element", [&](std::string& s) { setWord(s, 240, 200); },
       [] { return DeleteElementNets(2, 6, 12); }},
      {"word count 200, contact", [&](std::string& s) { setWord(s, 240, 200); },
       [&] { return RemoveContactFromNets(19, pair, modelfx::kNetA, 0); }},
      {"last record beyond the file", [&](std::string& s) { setWord(s, 0, 9); },
       [] { return DeleteElementNets(2, 6, 12); }},
      {"no net at the record", [](std::string&) {}, [&] { return RemoveContactFromNets(19, pair, 3, 0); }},
      {"pin outside the net", [](std::string&) {}, [&] { return RemoveContactFromNets(25, pair, modelfx::kNetA, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    ModelFixture m;
    std::string index = m.file("Serv/Nvesk.ink");
    c.damage(index);
    ASSERT_TRUE(psys::write_file(m.path("Model/Serv/Nvesk.ink"), index));
    const ModelFixture::Files before = m.files();
    EXPECT_FALSE(c.edit());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(m.files() == before);
  }
}

} // namespace

