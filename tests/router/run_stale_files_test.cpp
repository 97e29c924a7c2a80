// A run leaves only its own results: what an earlier run wrote into the
// folder (more passes, the layer split, failures) is gone once the next run
// has ended, so no reader takes it for this run's.
#include <gtest/gtest.h>

#include <set>

#include "platform/sys/sys.h"
#include "run_util.h"
#include "tools/routecheck/routetools.h"

namespace {

// Two nets that cross: in the scheme mode with the layer split on, the run
// writes its three layer drawings.
const char* kCrossing = R"(board 60 40
step 1 1
mode 1
layers Y
net 0.3 5 20 55 20
net 0.3 30 5 30 35
)";

std::set<std::string> files_of(const rtest::TempDir& d) {
  std::set<std::string> s;
  for (const std::string& n : psys::list_dir(d.path, "*")) s.insert(n);
  return s;
}

} // namespace

TEST(RunStaleFiles, ARunAfterAThreeLayerRunLeavesOnlyItsOwnFiles) {
  const std::string start = ORV_START_DIR;
  if (!psys::file_exists(psys::join_path(start, "corbeth"))) GTEST_SKIP() << "corbeth not built";
  rtest::TempDir dir;
  ASSERT_EQ(routetools::author(kCrossing, dir.path), "");
  psys::RunResult res = psys::run_program_and_wait(start, "corbeth", dir.path);
  ASSERT_TRUE(res.started) << res.error;
  ASSERT_EQ(res.exit_code, 0) << dir.read("CORBETH.LOG");
  for (const char* f : {"S0001.I", "SL1.I", "SL2.I", "SL3.I"}) ASSERT_TRUE(dir.exists(f)) << f;
  // What a run of three passes with failures leaves besides: the later
  // passes' drawings and layers, the last pass's work and failure files.
  const std::string layer = dir.read("SL3.I"), result = dir.read("S0001.I");
  for (const char* f : {"S0002.I", "S0003.I", "MRAK.I", "BAD.I"}) dir.write(f, result);
  for (const char* f : {"SL4.I", "SL5.I", "SL6.I"}) dir.write(f, layer);
  dir.write("BAD.G", "PERO,,14\r\nLOM :\r\n0005.00,0020.00,:\r\n0055.00,0020.00;;\r\nEND;\r\n");
  dir.write("TRPOVT.DAT", dir.read("VESKD8.DAT"));
  dir.write("s0004.i", result); // another spelling of a result name

  // Now one pass on a board without the layer split, every net routed.
  const std::set<std::string> inputs = {"RIS.I", "RIS2.I", "VESKD8.DAT", "gabar", "Sloitr.dat"};
  ASSERT_EQ(routetools::author(std::string(kCrossing).replace(std::string(kCrossing).find("mode 1"), 6, "mode 2")
                                   .replace(std::string(kCrossing).find("layers Y"), 8, "layers N"),
                               dir.path),
            "");
  res = psys::run_program_and_wait(start, "corbeth", dir.path);
  ASSERT_TRUE(res.started) << res.error;
  EXPECT_EQ(res.exit_code, 0) << dir.read("CORBETH.LOG");
  std::set<std::string> expected = inputs;
  expected.insert({"S0001.I", "SCHET.DAT"});
  if (dir.exists("CORBETH.LOG")) expected.insert("CORBETH.LOG");
  EXPECT_EQ(files_of(dir), expected);
  std::string err;
  const routetools::CheckReport r = routetools::check(dir.path, err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(r.passes, 1);
  EXPECT_EQ(r.vias, 0);
  EXPECT_EQ(r.failed, 0);
  EXPECT_EQ(r.violations, 0) << routetools::format(r);
}
