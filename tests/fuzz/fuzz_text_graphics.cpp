// Text graphics files (.grf) as Open and Add read them, then painted, fitted
// and exported. Nothing writes this format, so the seeds are written here.
#include "editor/exchange/Grf.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

std::vector<std::string> FuzzSeeds() {
  return {"PRAM 10,20,5,3\r\nPRAM 0,0,10,10,90\r\n: a comment\r\nPRAM 0,0,1,1,0,3\r\n",
          "POVT 100,0,2,50\r\nPRAM 0,0,1,1\r\nEND\r\nPRAM 0,0\r\nPOVT 0,0,3;5;2;7\r\nPRAM 1,1,2,2,45,2,3;2;4\r\n",
          "pram 5,5,0.5;0.5;30\nx\nPRAM -3,-3,1,1,-15,4;0;4;0\n\0PRAM 1,1\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ReadThenUse(data, size, "in.grf", [](std::FILE* f, list_db* db) { ReadGrfFile(f, db); });
  return 0;
}
