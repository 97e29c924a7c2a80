// Gerber plot files as Open and Add read them, then painted, fitted and
// exported.
#include "editor/exchange/Gerber.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

// Feeds arbitrary bytes to the Gerber reader through fuzz::ReadThenUse. Three seeds come from the
// exporter; the handwritten ones add aperture macros, flashes, G54 tool selection and M00, M01 and
// M02 stops, so mutation starts from both kinds.
std::vector<std::string> FuzzSeeds() {
  return {fuzz::SampleExport("out.gbr"), fuzz::SampleExport("out.gbr", 1),
          fuzz::SampleExport("out.gbr", 2),
          "%FSLAX24Y24*%\n%MOMM*%\nG01*\nD11*\nX0Y0D02*\nX10000Y0D01*\nX10000Y10000D01*\nD12*\nX5000Y5000D03*\n"
          "G54D13*\nX20000Y20000D02*\nX30000Y25000D01*\nM02*\n",
          "G90*\nD10*\nX100Y100D02*\nX200Y300D01*\nD03*\nM00*\n",
          "%FSLAX35Y35*%%MOMM*%%AMOC8*5,1,8,0,0,1.08239X$1,22.5*%%AMR*$4=($1+$2)x2*21,1,$4/2,-(-$3),0,0,0*"
          "1,1,$3,$1,$2*20,1,0.4,-1,0,1,0,90*4,1,3,0,0,1,0,0.5,0.8,0,0,0*7,0,0,2,1.5,0.3,45*%"
          "%ADD10OC8,1.6*%%ADD11R,0.5X0.25X0.3*%%ADD12C,0.5X0.25*%%ADD13C,0*%D10*X100Y100D02*D03*D11*D01*"
          "X200Y0D03*D12*X300Y0D03*D13*X0Y0D01*M01*X500Y500*M02*\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ReadThenUse(data, size, "in.gbr", [](std::FILE* f, list_db* db) {
    float apertures[kGerberApertureCount];
    // A local array starts with indeterminate values, so it is filled before the read: a plot may
    // select an aperture it never defines, as the G90 seed does with D10.
    DefaultGerberApertures(apertures);
    ReadGerberFile(db, f, apertures);
  });
  return 0;
}
