/*
 * Runs the staged plotdump program on small hand-built drawings and compares its output and exit
 * status. Each run goes through the shell, which sends both output streams to files in the test's
 * folder, where they are read back.
 */
#include "core_test_support.h"
#include "doc_reader_support.h"

#include <sys/wait.h>

using namespace docfx;

namespace {

class DocPlotdump : public CoreTempDir {
protected:
  // Runs the staged tool; its exit status, standard output in `out`.
  int run(const std::string& args, std::string& out) {
    const std::string tool = psys::join_path(ORV_START_DIR, "plotdump");
    std::string cmd = "'" + tool + "' " + args + " > '" + path("out.txt") + "' 2> '" + path("err.txt") + "'";
    int status = std::system(cmd.c_str());
    out = read("out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(DocPlotdump, OneLinePerEntityAndTheExitStatus) {
  const std::string file = Drawing(Pair({P(1, 2), P(3, 4), Attr(0, 2, 1), End(0.5f), P(1, 0), P(0, 1), P(1, 1),
                                         Attr(1, 1), End()}));
  write("a.i", file);
  // The nine entries alone take 72 bytes, so 40 bytes end inside the pair record. The tool must
  // then exit with 1 and explain itself on standard error.
  write("cut.i", file.substr(0, 40));
  std::string out;
  EXPECT_EQ(run("'" + path("a.i") + "'", out), 0);
  EXPECT_EQ(out, "polyline pen=2 lt=1 width=500 mark=1 grouped=0 role=0 owner=0 oi=0 number=1 refs=0,0,0,0 "
                 "closed=0 n=2 (1000,2000) (3000,4000)\n"
                 "circle pen=1 lt=0 width=0 mark=1 grouped=0 role=0 owner=0 oi=0 number=2 refs=0,0,0,0 "
                 "centre=(1000,1000) r=1000\n");
  EXPECT_EQ(read("err.txt"), "");
  EXPECT_EQ(run("'" + path("cut.i") + "'", out), 1);
  EXPECT_NE(read("err.txt"), "");
  // Wrong usage gives status 2.
  EXPECT_EQ(run("--bogus", out), 2);
  EXPECT_EQ(run("", out), 2);
  EXPECT_EQ(out, "");
}

} // namespace
