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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ReadThenUse(data, size, "in.plt",
                    [&](std::FILE* f, list_db* db) { ReadHpglFile(db, f, size % 2 ? 1 : 0); });
  return 0;
}
