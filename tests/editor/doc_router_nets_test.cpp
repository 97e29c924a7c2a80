// A whole net taken out of the connection index and the net list.
#include "core_test_support.h"

#include "doc_net_fixture.h"
#include "editor/document/NetConnections.h"
#include "editor/document/NetFiles.h"
#include "editor/state/CoreMessages.h"

namespace {

// Gives each test three nets in the index and net list, with segment ranges that follow one
// another: 0-2, 2-3 and 3-4. Removing segments from one net must therefore shift the bounds of the
// nets after it.
class DocRouterNets : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    makeModel();
    quiet = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
    ASSERT_TRUE(psys::set_current_dir(path("Model")));
    // Nets at index records 2, 4 and 6: segments 1-2, 3, 4.
    WritePilmarNets({{{1, 2, 3}, 0, 2}, {{4, 5}, 2, 3}, {{6, 7}, 3, 4}});
  }
  void TearDown() override {
    SetCoreMessageHandler(quiet);
    CoreTempDir::TearDown();
  }
  CoreMessageHandler quiet;
  std::vector<std::string> messages;
};

TEST_F(DocRouterNets, NetAtRecordFourEmptiedLaterNetLowered) {
  netfiles::NetIndex before;
  ASSERT_TRUE(before.Load(path("Model/Serv/Nvesk.ink")));
  ASSERT_EQ(before.nets().size(), 3u);
  // Copied before the removal, because its list position is needed later to find the entries that
  // were cleared.
  const netfiles::Net middle = before.nets()[1];
  ASSERT_EQ(2 * middle.j, 4);

  // Starting at -1 shows that the call really sets both values; the refusals below must turn them
  // into 0.
  std::int32_t first = -1, last = -1;
  ASSERT_TRUE(RemoveConnectionFromNets(4, &first, &last));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 3);
  EXPECT_TRUE(messages.empty());

  netfiles::NetIndex after;
  ASSERT_TRUE(after.Load(path("Model/Serv/Nvesk.ink")));
  ASSERT_TRUE(after.ok()) << after.problem();
  ASSERT_EQ(after.nets().size(), 3u);
  const auto& n = after.nets();
  EXPECT_EQ(n[0].first, before.nets()[0].first); // net 2 untouched
  EXPECT_EQ(n[0].last, before.nets()[0].last);
  EXPECT_EQ(n[0].elements, before.nets()[0].elements);
  // The emptied net keeps its place, so later nets keep their record numbers. Its range 2-2 holds
  // no segment, and the one segment removed turns the next net's 3-4 into 2-3.
  EXPECT_EQ(n[1].wordCount, 4);
  EXPECT_EQ(n[1].first, 2);
  EXPECT_EQ(n[1].last, 2);
  EXPECT_EQ(n[2].first, 2); // net 6 one lower
  EXPECT_EQ(n[2].last, 3);

  netfiles::NetList list;
  ASSERT_TRUE(list.Load(path("Model/Serv/Shcepn.g")));
  // Entries are blanked by a zero element rather than taken out, so the third net is still found
  // at its old list position.
  for (const auto& e : list.Entries(middle.listRecord, middle.listCount)) EXPECT_EQ(e.element, 0);
  const auto other = list.Entries(before.nets()[2].listRecord, before.nets()[2].listCount);
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(other[0].element, 6);
}

TEST_F(DocRouterNets, MismatchChangesNoFile) {
  const std::string index = read("Model/Serv/Nvesk.ink");
  const std::string list = read("Model/Serv/Shcepn.g");
  std::int32_t first = -1, last = -1;
  EXPECT_FALSE(RemoveConnectionFromNets(8, &first, &last)); // beyond L
  EXPECT_FALSE(RemoveConnectionFromNets(3, &first, &last)); // not a count record
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);

  std::string damaged = index;
  // Records are 240 bytes long, so offset 720 is the first byte of record 4, counted from 1.
  damaged[240 * 3] = 60; // the second net's word count out of range
  write("Model/Serv/Nvesk.ink", damaged);
  messages.clear();
  // Net 2 itself is intact, yet damage in a later net refuses the call. The index has to be
  // checked as a whole before either file is written.
  EXPECT_FALSE(RemoveConnectionFromNets(2, &first, &last));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(read("Model/Serv/Nvesk.ink"), damaged);
  EXPECT_EQ(read("Model/Serv/Shcepn.g"), list);
}

} // namespace
