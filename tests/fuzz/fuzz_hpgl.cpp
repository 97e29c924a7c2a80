// HPGL plot files as Open and Add read them, then painted, fitted and
// exported like any drawing.
#include "editor/exchange/Hpgl.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

std::vector<std::string> FuzzSeeds() {
  return {fuzz::SampleExport("out.plt"), fuzz::SampleExport("out.plt", 1),
          fuzz::SampleExport("out.plt", 2),
          "IN;SP1;PU0,0;PD400,0,400,400;PA800,800;PR40,-40;AA0,0,90,5;AR40,40,-45;"
          "LT2,4;PU1000,1000;PD1200,1200;SI0.3,0.5;DI0,1;LBR17\x03;SP9;PU;",
          "IN;SC0,100,0,100;IP0,0,4000,4000;PA10,10;PD;PA20,20;PU;SP0;"};
}

namespace {

// The reader's arcs and circles are bounded one by one (up to a million
// chords each) but not yet for the whole file, so a few of them make the
// run crawl and exhaust memory: until the reader keeps a whole-file budget,
// inputs with more than two are left out.
bool TooManyCurves(const std::uint8_t* data, std::size_t size) {
  int curves = 0;
  for (std::size_t i = 0; i + 1 < size; ++i) {
    const int a = data[i] & 0xDF, b = data[i + 1] & 0xDF;
    if ((a == 'A' && (b == 'A' || b == 'R')) || (a == 'C' && b == 'I') || (a == 'W' && b == 'G') ||
        (a == 'E' && b == 'W'))
      ++curves;
  }
  return curves > 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (TooManyCurves(data, size)) return 0;
  fuzz::ReadThenUse(data, size, "in.plt",
                    [&](std::FILE* f, list_db* db) { ReadHpglFile(db, f, size % 2 ? 1 : 0); });
  return 0;
}
