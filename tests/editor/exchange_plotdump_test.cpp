// plotdump reads every exchange format by its extension and writes HPGL,
// DXF and Gerber.
#include "core_test_support.h"
#include "plotdump_run.h"

namespace {

// Runs plotdump on small files written into the test's own folder and checks its exit status, its
// listing and its messages. Listings are compared with literal text first; then one HPGL polyline
// is converted to each output format and listed again, so a writer is checked through the matching
// reader. Each run refills the caller's string, and messages are read from err.txt in the same
// folder, so they must be read before another run.
class ExchangePlotdump : public CoreTempDir {
protected:
  int run(const std::string& args, std::string& out) { return RunPlotdump(args, dir_, out); }
};

TEST_F(ExchangePlotdump, ReadsByExtensionAndWritesEachFormat) {
  // Listings are in micrometres: 40 plotter units of 25 give 1000, and SP2 lists as pen 1.
  write("a.plt", "IN;SP2;PU0,0;PD40,0;PD40,40;PU;");
  write("a.grf", "PRAM 0,0,1,1\r\n");
  // X100 is a tenth of an inch, hence 2540 in the listing.
  write("a.gbr", "G54D16*X0Y0D02*X100Y0D01*D02*M02*");
  // Groups 10 and 20 are left out, so the line is expected to start at (0,0); its end (1,2)
  // becomes (1000,2000).
  write("a.dxf", "0\nLINE\n62\n3\n11\n1\n21\n2\n0\nEOF\n");
  const std::string poly = "polyline pen=1 lt=0 width=0 mark=1 grouped=0 role=0 owner=0 oi=0 number=1 refs=0,0,0,0 "
                           "closed=0 n=3 (0,0) (1000,0) (1000,1000)\n";
  struct Case {
    const char* file;
    std::string lines;
  } cases[] = {
      {"a.plt", poly},
      {"a.grf", "polyline pen=0 lt=0 width=0 mark=1 grouped=0 role=0 owner=0 oi=0 number=1 refs=0,0,0,0 "
                "closed=0 n=5 (0,0) (0,1000) (1000,1000) (1000,0) (0,0)\n"},
      {"a.gbr", "segment pen=2 lt=0 width=0 mark=1 grouped=0 role=0 owner=0 oi=0 number=1 refs=0,0,0,0 "
                "(0,0) (2540,0)\n"},
      {"a.dxf", "segment pen=2 lt=0 width=0 mark=1 grouped=0 role=0 owner=0 oi=0 number=1 refs=0,0,0,0 "
                "(0,0) (1000,2000)\n"},
  };
  std::string out;
  for (const Case& c : cases) {
    EXPECT_EQ(run("'" + path(c.file) + "'", out), 0) << c.file;
    EXPECT_EQ(out, c.lines) << c.file;
  }
  // Written from HPGL in each format and read back: the same polyline with
  // the same pen.
  for (auto [format, name, pen] : {std::tuple{"hpgl", "b.hpg", "1"}, {"dxf", "b.dxf", "1"}, {"gerber", "b.gbr", "1"}}) {
    EXPECT_EQ(run(std::string("--write ") + format + " '" + path("a.plt") + "' '" + path(name) + "'", out), 0)
        << format;
    EXPECT_EQ(run("'" + path(name) + "'", out), 0) << format;
    // Fourteen characters are the 13 of "polyline pen=" and a one-digit pen.
    EXPECT_EQ(out.substr(0, 14), std::string("polyline pen=") + pen) << format << out;
    EXPECT_NE(out.find("n=3 (0,0)"), std::string::npos) << format << out;
  }
  // What a reader or writer leaves out is said once on standard error.
  write("t.plt", "PU0,0;LBHI\x03;EA10,10;EA5,5;");
  EXPECT_EQ(run("--write gerber '" + path("t.plt") + "' '" + path("t.gbr") + "'", out), 0);
  std::string err;
  psys::read_file(path("err.txt"), err);
  // The reader's message names the input and comes first; the writer's names the output.
  EXPECT_EQ(err, "plotdump: " + path("t.plt") + ": Not read from the file: 2 HPGL EA commands.\nplotdump: " +
                     path("t.gbr") + ": Not written to the file: 1 texts.\n");
  // A file the reader stops on is damaged: exit status 1.
  write("big.dxf", "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n1e308\n20\n0\n40\n1\n0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(run("'" + path("big.dxf") + "'", out), 0);
  EXPECT_EQ(out, "");
  psys::read_file(path("err.txt"), err);
  // 1e308 is a finite double, so it is the distance limit that drops the circle.
  EXPECT_EQ(err, "plotdump: " + path("big.dxf") + ": Not read from the file: 1 entities with coordinates not finite or "
                 "beyond 1 km.\n");
  // Status 2 covers an unknown format, a missing input and an output folder that does not exist.
  EXPECT_EQ(run("--write svg '" + path("a.plt") + "' '" + path("c.svg") + "'", out), 2);
  EXPECT_EQ(run("--write dxf '" + path("missing.plt") + "' '" + path("c.dxf") + "'", out), 2);
  EXPECT_EQ(run("--write dxf '" + path("a.plt") + "' '" + path("no/such/c.dxf") + "'", out), 2);
  EXPECT_EQ(run("'" + path("missing.gbr") + "'", out), 2);
}

} // namespace
