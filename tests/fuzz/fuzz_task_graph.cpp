// The routing task graph that Open and the Show menu make of Veskd8.dat.
#include "editor/document/RouteTask.h"
#include "editor/document/TaskGraph.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

// Runs the task graph reader on arbitrary bytes. Each seed is a header line followed by blocks of
// a value count and that many values, so 5 precedes two points and 0.30; a block holding only
// 9888.00 comes last.
std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  const std::string header = "    1.00    0.00    0.00  300.00  200.00    0.10    0.00    3.00    3.00      \r\n";
  seeds.push_back(header + "       5\r\n   10.00   10.00  100.00  100.00    0.30\r\n       5\r\n   10.00  100.00"
                           "  100.00   10.00    0.30\r\n       1\r\n 9888.00\r\n");
  seeds.push_back(header + "       9\r\n    1.00    1.00   50.00    1.00   50.00   50.00    1.00   50.00    0.25\r\n"
                           "       7\r\n    0.00   25.00   60.00   25.00   30.00   70.00    0.20\r\n       1\r\n 9888.00\r\n");
  seeds.push_back(header + "       1\r\n 9888.00\r\n");
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input's length also picks the last argument, 1 when odd, so adding one byte switches it.
  fuzz::ReadThenUse(data, size, "Veskd8.dat",
                    [&](std::FILE* f, list_db* db) { ReadTaskGraph(f, db, size % 2 ? 1 : 0); });
  return 0;
}
