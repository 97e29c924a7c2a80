/*
 * Checks that companion library entries are found by number and that a set of calls is filled from
 * four such tables or not at all. The first test looks numbers up in the linked tables and then
 * binds the global calls. The second makes its own tables with FakeTable, binds once with all
 * numbers present, then repeats the binding with one needed number gone, expecting a message that
 * names the library and the number.
 */
#include "editor/document/CompanionBinding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A table offering the numbers given, each with a distinct non-null address.
struct FakeTable {
  FakeTable(const char* library, std::vector<std::int32_t> numbers) : library_(library) {
    // An entry takes the cell at its position in the list, not at its number: size() is read
    // before the push, so in {1, 2, 3, 4, 5, 7} number 7 gets cells_[5]. With 16 cells, a list may
    // hold at most 16 numbers.
    for (std::int32_t n : numbers) entries_.push_back({n, "x", &cells_[entries_.size()]});
  }
  // The result points into entries_, so the FakeTable has to outlive it.
  ExportTable table() const {
    return {library_, entries_.data(), static_cast<std::int32_t>(entries_.size())};
  }
  const char* library_;
  int cells_[16] = {};
  std::vector<CompanionExport> entries_;
};

TEST(Binding, BindsByNumberFromTheLinkedTables) {
  EXPECT_EQ(bind(StebbonExportTable(), 5), reinterpret_cast<void*>(&stebbon_naqpr));
  EXPECT_EQ(bind(StebbonExportTable(), 7), reinterpret_cast<void*>(&stebbon_perev));
  EXPECT_EQ(bind(StebbonExportTable(), 6), nullptr);
  EXPECT_EQ(bind(PilmarExportTable(), 3), &pilmar_NNTR);
  EXPECT_EQ(bind(PilmarExportTable(), 8), reinterpret_cast<void*>(&pilmar_zpkoor));
  EXPECT_EQ(bind(VantisExportTable(), 6), reinterpret_cast<void*>(&vantis_gradx));
  EXPECT_EQ(bind(ExportTable{"none", nullptr, 0}, 1), nullptr);

  std::string message;
  ASSERT_TRUE(BindCompanionLibraries(message)) << message;
  EXPECT_EQ(g_companions.naqpr, &stebbon_naqpr);
  EXPECT_EQ(g_companions.zakrfile, &pilmar_zakrfile);
  EXPECT_EQ(g_companions.XLTS, vantis_XLTS);
  EXPECT_EQ(g_companions.ISQ, &specific_ISQ);
  EXPECT_EQ(g_companions.obspel, &specific_obspel);
}

TEST(Binding, EveryNeededNumberIsBoundOrNamedWhenMissing) {
  const std::vector<std::int32_t> stebbon = {1, 2, 3, 4, 5, 7}, pilmar = {1, 2, 3, 4, 5, 6, 7, 8},
                                  vantis = {1, 2, 3, 4, 5, 6}, specific = {1, 2};
  {
    FakeTable s("Stebbon", stebbon), p("Pilmar", pilmar), v("Vantis", vantis), c("specific", specific);
    CompanionCalls calls;
    std::string message;
    ASSERT_TRUE(BindCompanions(s.table(), p.table(), v.table(), c.table(), calls, message)) << message;
    EXPECT_EQ(reinterpret_cast<void*>(calls.perev), &s.cells_[5]);
    EXPECT_EQ(calls.NNTR, reinterpret_cast<std::int16_t*>(&p.cells_[2]));
    EXPECT_EQ(reinterpret_cast<void*>(calls.obspel), &c.cells_[1]);
  }
  // Take out each number the editor uses in turn: the binding stops and names it.
  struct Lib {
    const char* name;
    std::vector<std::int32_t> numbers;
    // Numbers whose absence must stop the binding; Stebbon's 1 and 2 are offered but not needed.
    std::vector<std::int32_t> used;
  } libs[] = {{"Stebbon", stebbon, {3, 4, 5, 7}},
              {"Pilmar", pilmar, pilmar},
              {"Vantis", vantis, vantis},
              {"specific", specific, specific}};
  for (int which = 0; which < 4; ++which)
    for (std::int32_t gone : libs[which].used) {
      std::vector<std::int32_t> lists[4];
      for (int i = 0; i < 4; ++i)
        for (std::int32_t n : libs[i].numbers)
          if (i != which || n != gone) lists[i].push_back(n);
      FakeTable s("Stebbon", lists[0]), p("Pilmar", lists[1]), v("Vantis", lists[2]), c("specific", lists[3]);
      CompanionCalls calls;
      std::string message;
      EXPECT_FALSE(BindCompanions(s.table(), p.table(), v.table(), c.table(), calls, message));
      EXPECT_EQ(message, MissingExportMessage(libs[which].name, gone));
      EXPECT_NE(message.find(libs[which].name), std::string::npos);
      EXPECT_NE(message.find(" " + std::to_string(gone)), std::string::npos);
      // naqpr comes from Stebbon, whose table is whole when another library lacks a number, so
      // null here shows that no partial result is stored.
      EXPECT_EQ(calls.naqpr, nullptr) << "nothing is bound when the binding fails";
    }
}

} // namespace
