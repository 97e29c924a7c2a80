// The stroke font files let1.dat and let2.dat: counts that size the glyph
// table, glyph blocks and strokes, then a line of text laid out with them.
#include "companions/vantis/vantis.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

const std::vector<std::string> kNames = {"let1.dat", "let2.dat"};

} // namespace

// The font the build generates, whole and cut down to its first glyphs.
std::vector<std::string> FuzzSeeds() {
  const std::string let1 = fuzz::ReadAll(std::string(ORV_START_DIR) + "/let1.dat");
  const std::string let2 = fuzz::ReadAll(std::string(ORV_START_DIR) + "/let2.dat");
  if (let1.empty() || let2.empty()) return {};
  return {fuzz::Pack({{0, let1}, {1, let2}}), fuzz::Pack({{0, let1.substr(0, 200)}, {1, let2.substr(0, 2000)}})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WorkDir();
  fuzz::PutFiles(fuzz::Unpack(data, size, kNames), kNames);
  vantis_alf();
  static const char text[] = "Orvalen R1-R5 \xC0\xC1\xC2 0123456789 !?";
  vantis_gradx(0, 10.0f, 20.0f, 3.5f, 5.0f, 15.0f, 30.0f, text, sizeof text - 1);
  vantis_gradx(1, -1e30f, 1e30f, 1e-30f, 1e30f, 89.999f, 720.0f, text, sizeof text - 1);
  return 0;
}
