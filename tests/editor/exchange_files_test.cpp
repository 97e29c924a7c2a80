// Exchange files chosen by extension, read and written through the file system.
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/exchange/ExchangeFiles.h"
#include "core_plot_fixtures.h"
#include "exchange_support.h"
#include "platform/sys/sys.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_folder.h"

namespace {

using ExchangeFileTest = xt::ExchangeTest;

// The extension is matched without regard to case and is taken from the last part of the path: the
// dots in "dir.x/b.Dxf" and "dir.plt/f" belong to folders and must not decide.
TEST(ExchangeFiles, FormatByExtension) {
  const std::pair<const char*, ExchangeFormat> cases[] = {
      {"a.plt", ExchangeFormat::Hpgl},         {"A.HPG", ExchangeFormat::Hpgl},
      {"dir.x/b.Dxf", ExchangeFormat::Dxf},    {"c.gbr", ExchangeFormat::Gerber},
      {"d.GRF", ExchangeFormat::TextGraphics}, {"e.i", ExchangeFormat::None},
      {"dir.plt/f", ExchangeFormat::None},     {"noext", ExchangeFormat::None},
      {"b.GBX", ExchangeFormat::Gerber},       {"b.ger", ExchangeFormat::Gerber},
      {"b.gtl", ExchangeFormat::Gerber},       {"b.gbl", ExchangeFormat::Gerber},
      {"b.gto", ExchangeFormat::Gerber},       {"b.art", ExchangeFormat::Gerber},
  };
  for (auto [path, format] : cases) EXPECT_EQ(ExchangeFormatOf(path), format) << path;
}

// Recognition by the first bytes has to look past leading comments, G04 in Gerber and group 999 in
// DXF. Text that fits no format, or no text, gives None rather than a guess.
TEST(ExchangeFiles, FormatByContent) {
  const std::pair<std::string, ExchangeFormat> cases[] = {
      {"%FSLAX24Y24*%\n%MOIN*%\n", ExchangeFormat::Gerber},
      {"G04 board*\n%FSLAX33Y33*%", ExchangeFormat::Gerber},
      {"G54D10*\nX0Y0D02*", ExchangeFormat::Gerber},
      {"  0\r\nSECTION\r\n  2\r\nHEADER\r\n", ExchangeFormat::Dxf},
      {"999\ncomment\n0\nSECTION\n", ExchangeFormat::Dxf},
      {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), ExchangeFormat::Dxf},
      {"IN;SP1;PU0,0;", ExchangeFormat::Hpgl},
      {"in;sp1;", ExchangeFormat::Hpgl},
      {"hello", ExchangeFormat::None},
      {"", ExchangeFormat::None},
  };
  // A binary DXF is still recognised as DXF here, so that its reader gets the file and can explain
  // the refusal.
  for (const auto& [head, format] : cases) EXPECT_EQ(ExchangeFormatOfContent(head), format) << head;
}

TEST_F(ExchangeFileTest, WrittenFilesReadBackByTheirNames) {
  TestFolder folder("orv_xfiles");
  // Eight black pens: colour cannot tell them apart in the DXF file, so pen 0 has to return by its
  // layer.
  const float pens[8][3] = {};
  EXPECT_FALSE(ReadExchangeFile(db, folder.path() + "/nothing.plt", 1));
  // This one line gives the closed square of 1 mm that the three formats below have to preserve.
  folder.put("in.grf", "PRAM 0,0,1,1\r\n");
  ASSERT_TRUE(ReadExchangeFile(db, folder.path() + "/in.grf", 1));
  // Each format with its own changes: DXF pens through the colour table;
  // Gerber keeps the micrometres.
  const std::pair<const char*, const char*> cases[] = {
      {"out.hpg", "P0 (0,0) (0,1000) (1000,1000) (1000,0) (0,0)"},
      {"out.dxf", "P0 (0,0) (0,1000) (1000,1000) (1000,0) (0,0)"},
      {"out.gbr", "P0 (0,0) (0,1000) (1000,1000) (1000,0) (0,0)"},
  };
  for (auto [name, expected] : cases) {
    const std::string path = folder.path() + "/" + name;
    ASSERT_TRUE(WriteExchangeFile(db, path, ExchangeFormatOf(path), pens)) << name;
    // A new database for each format, so that the comparison sees one file's entities and the
    // source db stays unchanged for the next format.
    list_db* back = vxpl_create_db();
    ASSERT_TRUE(ReadExchangeFile(back, path, 1)) << name;
    EXPECT_EQ(xt::Described(back), std::vector<std::string>{expected}) << name;
    vxpl_destroy_db(back);
  }
  // A Gerber file of another name is known by its extension or its content.
  for (const char* name : {"board.gbx", "board.top"}) {
    // The format line declares two whole digits and four decimals, so X10000 is 1.0000 mm, or 1000
    // micrometres. The extension gbx is known; top has to be settled by the content.
    folder.put(name, "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.25*%\nD10*\nX0Y0D02*\nX10000Y0D01*\nM02*\n");
    list_db* back = vxpl_create_db();
    ASSERT_TRUE(ReadExchangeFile(back, folder.path() + "/" + name, 1)) << name;
    EXPECT_EQ(xt::Described(back), std::vector<std::string>{"S0 (0,0) (1000,0)"}) << name;
    vxpl_destroy_db(back);
  }
  // Text graphics can be read but not written, and asking for it is answered with false.
  EXPECT_FALSE(WriteExchangeFile(db, folder.path() + "/x.grf", ExchangeFormat::TextGraphics, pens));
  // A write that fails halfway (a file-size limit standing in for a full
  // disk) leaves the old file's bytes and nothing beside it.
  for (int k = 0; k < 2000; ++k) {
    // Two thousand segments make the output larger than the 4096 bytes allowed below in any of the
    // three formats.
    auto s = fx::Segment(fx::Header(k % 8), k, 0, k + 500, 700);
    vxpl_add_segment(db, &s);
  }
  for (const char* name : {"old.hpg", "old.dxf", "old.gbr"}) {
    folder.put(name, "the old bytes");
    {
      // The limit ends with this block, so the complete write further down is not held back by it.
      FileSizeLimit limit(4096);
      ASSERT_TRUE(limit.ok());
      EXPECT_FALSE(WriteExchangeFile(db, folder.path() + "/" + name, ExchangeFormatOf(name), pens)) << name;
    }
    std::string bytes;
    ASSERT_TRUE(psys::read_file(folder.path() + "/" + name, bytes));
    // Keeping the old bytes means that the new content cannot be written straight into the target
    // file; it has to be finished elsewhere first.
    EXPECT_EQ(bytes, "the old bytes") << name;
    // Written whole, it takes the old file's place.
    EXPECT_TRUE(WriteExchangeFile(db, folder.path() + "/" + name, ExchangeFormatOf(name), pens)) << name;
    ASSERT_TRUE(psys::read_file(folder.path() + "/" + name, bytes));
    // A size above 4096 also proves that the limited attempt really was cut short and did not fail
    // for another reason.
    EXPECT_GT(bytes.size(), 4096u) << name;
  }
  // ls -A shows names that begin with a dot as well, so a hidden temporary file would be found
  // too. The command succeeds when grep finds nothing.
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + folder.path() + "' | grep orv-exchange)\"").c_str()), 0);
  // A folder that does not exist is reported by false and is not created on the way.
  EXPECT_FALSE(WriteExchangeFile(db, folder.path() + "/no/such/x.dxf", ExchangeFormat::Dxf, pens));
}

} // namespace
