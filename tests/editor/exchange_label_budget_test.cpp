// A plot's labels count their characters against the file's reading budget:
// one label is one entity however long it is, and a few megabytes of label
// would otherwise freeze the editor painting them. A file past the budget is
// refused whole with one message, as one past the entity budget is.
#include <gtest/gtest.h>

#include <string>

#include "editor/exchange/ExchangeReport.h"
#include "editor/exchange/Hpgl.h"
#include "editor/exchange/ReadBudget.h"
#include "exchange_support.h"

namespace {

using xt::InputOf;

class LabelBudget : public xt::ExchangeTest {};

TEST_F(LabelBudget, LabelsPastTheCharacterBudgetRefuseTheFile) {
  const std::size_t budget = exchange::kFileTextCharBudget;
  struct Case {
    const char* name;
    std::string file;
    bool refused;
  } cases[] = {
      {"one label of exactly the budget", "IN;SP1;PU100,100;LB" + std::string(budget, 'A') + "\x03;", false},
      {"one label of a million characters", "IN;SP1;PU100,100;LB" + std::string(1000000, 'A') + "\x03;", true},
      {"twenty labels, each a tenth of the budget, after a line",
       [&] {
         std::string f = "IN;SP1;PU0,0;PD400,400;";
         for (int i = 0; i < 20; ++i) f += "PU100," + std::to_string(100 * i) + ";LB" + std::string(budget / 10, 'B') + "\x03;";
         return f;
       }(),
       true},
  };
  InputOf before("IN;SP2;PU0,0;PD400,400,800,0;LBR1\x03;");
  ReadHpglFile(db, before, 1);
  ASSERT_EQ(exchange::TakeReportMessage(), "");
  const std::vector<std::string> drawing = xt::Described(db);
  const std::int32_t counter = g_doc.EntityCount;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputOf in(c.file);
    ReadHpglFile(db, in, 1);
    EXPECT_EQ(exchange::LastReport().overBudget(), c.refused);
    if (!c.refused) {
      EXPECT_EQ(exchange::TakeReportMessage(), "");
      EXPECT_EQ(xt::Described(db).size(), drawing.size() + 1);
      // Back to the drawing before, for the next case.
      vxpl_destroy_db(db);
      db = vxpl_create_db();
      InputOf again("IN;SP2;PU0,0;PD400,400,800,0;LBR1\x03;");
      g_doc.EntityCount = 0;
      ReadHpglFile(db, again, 1);
      exchange::TakeReportMessage();
      ASSERT_EQ(g_doc.EntityCount, counter);
      continue;
    }
    EXPECT_EQ(exchange::TakeReportMessage(), exchange::ReadBudget::TextCharMessage());
    EXPECT_EQ(exchange::TakeReportMessage(), "");
    EXPECT_EQ(g_doc.EntityCount, counter);
    EXPECT_EQ(xt::Described(db), drawing);
  }
  EXPECT_EQ(exchange::ReadBudget::TextCharMessage(),
            "The file's texts hold more than 200000 characters: it is probably damaged, and nothing of it was read.");
}

} // namespace
