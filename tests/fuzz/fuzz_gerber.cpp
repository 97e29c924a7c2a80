// Gerber plot files as Open and Add read them, then painted, fitted and
// exported.
#include "editor/exchange/Gerber.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

std::vector<std::string> FuzzSeeds() {
  return {fuzz::SampleExport("out.gbr"), fuzz::SampleExport("out.gbr", 1),
          fuzz::SampleExport("out.gbr", 2),
          "%FSLAX24Y24*%\n%MOMM*%\nG01*\nD11*\nX0Y0D02*\nX10000Y0D01*\nX10000Y10000D01*\nD12*\nX5000Y5000D03*\n"
          "G54D13*\nX20000Y20000D02*\nX30000Y25000D01*\nM02*\n",
          "G90*\nD10*\nX100Y100D02*\nX200Y300D01*\nD03*\nM00*\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ReadThenUse(data, size, "in.gbr", [](std::FILE* f, list_db* db) {
    float apertures[kGerberApertureCount];
    DefaultGerberApertures(apertures);
    ReadGerberFile(db, f, apertures);
  });
  return 0;
}
