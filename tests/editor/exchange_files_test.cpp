// Exchange files chosen by extension, read and written through the file system.
#include <gtest/gtest.h>

#include "editor/exchange/ExchangeFiles.h"
#include "exchange_support.h"
#include "tests/support/test_folder.h"

namespace {

using ExchangeFileTest = xt::ExchangeTest;

TEST(ExchangeFiles, FormatByExtension) {
  const std::pair<const char*, ExchangeFormat> cases[] = {
      {"a.plt", ExchangeFormat::Hpgl},         {"A.HPG", ExchangeFormat::Hpgl},
      {"dir.x/b.Dxf", ExchangeFormat::Dxf},    {"c.gbr", ExchangeFormat::Gerber},
      {"d.GRF", ExchangeFormat::TextGraphics}, {"e.i", ExchangeFormat::None},
      {"dir.plt/f", ExchangeFormat::None},     {"noext", ExchangeFormat::None},
  };
  for (auto [path, format] : cases) EXPECT_EQ(ExchangeFormatOf(path), format) << path;
}

TEST_F(ExchangeFileTest, WrittenFilesReadBackByTheirNames) {
  TestFolder folder("orv_xfiles");
  const float pens[8][3] = {};
  EXPECT_FALSE(ReadExchangeFile(db, folder.path() + "/nothing.plt", 1));
  folder.put("in.grf", "PRAM 0,0,1,1\r\n");
  ASSERT_TRUE(ReadExchangeFile(db, folder.path() + "/in.grf", 1));
  // Each format with its own changes: DXF pens through the colour table,
  // Gerber coordinates in whole thousandths of an inch.
  const std::pair<const char*, const char*> cases[] = {
      {"out.hpg", "P0 (0,0) (0,1000) (1000,1000) (1000,0) (0,0)"},
      {"out.dxf", "P7 (0,0) (0,1000) (1000,1000) (1000,0) (0,0)"},
      {"out.gbr", "P0 (0,0) (0,990.6) (990.6,990.6) (990.6,0) (0,0)"},
  };
  for (auto [name, expected] : cases) {
    const std::string path = folder.path() + "/" + name;
    ASSERT_TRUE(WriteExchangeFile(db, path, ExchangeFormatOf(path), pens)) << name;
    list_db* back = vxpl_create_db();
    ASSERT_TRUE(ReadExchangeFile(back, path, 1)) << name;
    EXPECT_EQ(xt::Described(back), std::vector<std::string>{expected}) << name;
    vxpl_destroy_db(back);
  }
  EXPECT_FALSE(WriteExchangeFile(db, folder.path() + "/x.grf", ExchangeFormat::TextGraphics, pens));
  EXPECT_FALSE(WriteExchangeFile(db, folder.path() + "/no/such/x.dxf", ExchangeFormat::Dxf, pens));
}

} // namespace
