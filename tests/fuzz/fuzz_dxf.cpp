// DXF files as Open and Add read them, then painted, fitted and exported.
#include "editor/exchange/Dxf.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

std::vector<std::string> FuzzSeeds() {
  // The exports cover the sample, the far drawing and the far cluster; the handwritten text adds a
  // closed polyline (70 = 1) and entities that leave out the layer and colour groups.
  return {fuzz::SampleExport("out.dxf"), fuzz::SampleExport("out.dxf", 1),
          fuzz::SampleExport("out.dxf", 2),
          "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n62\n1\n10\n0.0\n20\n0.0\n11\n10.5\n21\n3.0\n"
          "0\nCIRCLE\n10\n5\n20\n5\n40\n2.5\n0\nARC\n10\n0\n20\n0\n40\n3\n50\n10\n51\n200\n"
          "0\nPOLYLINE\n66\n1\n70\n1\n0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n4\n20\n1\n0\nVERTEX\n10\n4\n20\n6\n"
          "0\nSEQEND\n0\nTEXT\n10\n1\n20\n9\n40\n2.5\n50\n30\n1\nDD12.VT34\n0\nENDSEC\n0\nEOF\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The lambda only swaps the arguments; ReadThenUse owns the file and the database and frees
  // both.
  fuzz::ReadThenUse(data, size, "in.dxf", [](std::FILE* f, list_db* db) { ReadDxfStream(db, f); });
  return 0;
}
