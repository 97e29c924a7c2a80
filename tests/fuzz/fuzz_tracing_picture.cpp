// The tracing picture (.bmp) as File > Trafaret loads it and the paint cycle
// copies it onto the window, over a painted drawing.
#include <filesystem>

#include "editor/exchange/Rbmp.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "platform/gdi/recording_device_context.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

// The pictures of the test fixtures: every bit count, both row orders, the
// core header, bit fields, and the damaged ones the loader refuses.
std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(ORV_SOURCE_DIR "/tests/fixtures/bitmaps"))
    seeds.push_back(fuzz::ReadAll(entry.path().string()));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnterEditor();
  if (std::FILE* f = fuzz::InputFile(data, size, "in.bmp")) std::fclose(f);
  RBitmap picture;
  if (picture.LoadFile("in.bmp") == 1) {
    gdi::RecordingDeviceContext dc({800, 600});
    ApplyViewMapping(dc, ClientGeometry{800, 600, 30, 20, 16, 16});
    picture.Draw(dc);
  }
  return 0;
}
