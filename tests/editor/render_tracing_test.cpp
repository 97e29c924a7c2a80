// The tracing picture: loading checks, colour tables, and the copy at device
// (0, 40) in row order.
#include "editor/exchange/Rbmp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "platform/gdi/qt_device_context.h"
#include "tests/editor/render_support.h"

namespace {

// Each test gets its own picture and its own folder, so no loaded bitmap carries over from one
// test to the next.
class RenderTracing : public ::testing::Test {
protected:
  // Runs even when an ASSERT has left the test body early.
  void TearDown() override { picture_.Free(); }
  RBitmap picture_;
  TestFolder folder_{"render_tracing"};
};

TEST_F(RenderTracing, ShortOrForeignFilesLoadNothing) {
  const std::string good = Bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  folder_.put("good.bmp", good);
  // 13 bytes is one short of the 14-byte BMP file header.
  folder_.put("short.bmp", good.substr(0, 13));
  std::string ba = good;
  // Breaks the "BM" signature and leaves every other byte valid.
  ba[1] = 'A';
  folder_.put("ba.bmp", ba);
  folder_.put("empty.bmp", "");
  for (const char* name : {"short.bmp", "ba.bmp", "empty.bmp", "missing.bmp"}) {
    SCOPED_TRACE(name);
    // Loads a good picture before each refused one; otherwise Loaded() could be false merely
    // because nothing was ever loaded.
    ASSERT_EQ(picture_.LoadFile("good.bmp"), 1);
    EXPECT_EQ(picture_.LoadFile(name), 0);
    EXPECT_FALSE(picture_.Loaded()); // the picture before is gone too
  }
  // The last load above failed, so Draw has no picture and must return 0.
  QImage image(4, 4, QImage::Format_RGB32);
  gdi::QtDeviceContext dc(&image);
  EXPECT_EQ(picture_.Draw(dc), 0);
}

TEST_F(RenderTracing, ColourTableSizes) {
  struct Case {
    const char* file;
    // Bytes at four per colour: 256 colours give 1024, 2 give 8. The 4-bit file gives 6 x 4 = 24,
    // not the 64 of a full 16-colour table.
    std::uint32_t table;
  } cases[] = {{"pal8.bmp", 1024}, {"rgb24_bottom_up.bmp", 0}, {"pal4_six_colours.bmp", 24}, {"mono1.bmp", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(picture_.LoadFile((std::string(ORV_FIXTURE_DIR) + "/bitmaps/" + c.file).c_str()), 1);
    EXPECT_EQ(picture_.ColorTableSize(), c.table);
  }
}

TEST_F(RenderTracing, TwoByTwoPictureAtZeroFortyInRowOrder) {
  folder_.put("p.bmp", Bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  ASSERT_EQ(picture_.LoadFile("p.bmp"), 1);
  QImage image(8, 48, QImage::Format_RGB32);
  image.fill(Qt::black);
  gdi::QtDeviceContext dc(&image);
  ASSERT_EQ(picture_.Draw(dc), 1);
  EXPECT_EQ(image.pixel(0, 40), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1, 40), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(0, 41), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(1, 41), qRgb(255, 255, 255));
  // The pixels just above and just right of the copy stay black, so it neither starts early nor
  // runs wide.
  EXPECT_EQ(image.pixel(0, 39), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(2, 40), qRgb(0, 0, 0));
}

TEST_F(RenderTracing, EveryFixtureLoadsAndDrawsOrIsRefused) {
  for (const auto& e : std::filesystem::directory_iterator(ORV_FIXTURE_DIR "/bitmaps")) {
    const std::string name = e.path().filename().string();
    SCOPED_TRACE(name);
    const bool bad = name.rfind("bad_", 0) == 0;
    EXPECT_EQ(picture_.LoadFile(e.path().c_str()), bad ? 0 : 1);
    // Drawing starts at row 40, which leaves room for fixtures up to 16 wide and 24 high.
    QImage image(16, 64, QImage::Format_RGB32);
    gdi::QtDeviceContext dc(&image);
    EXPECT_EQ(picture_.Draw(dc), bad ? 0 : 1);
    if (bad) continue;
    // Qt's own reader supplies the expected pixels.
    QImage q(QString::fromStdString(e.path().string()));
    q = q.convertToFormat(QImage::Format_RGB32);
    // Files with "16" in the name may differ by 8 per channel; the others must match exactly.
    const int tolerance = name.find("16") != std::string::npos ? 8 : 0;
    for (int y = 0; y < q.height(); ++y)
      for (int x = 0; x < q.width(); ++x) {
        const QRgb want = q.pixel(x, y), got = image.pixel(x, 40 + y);
        EXPECT_LE(std::abs(qRed(got) - qRed(want)), tolerance);
        EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), tolerance);
        EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), tolerance);
      }
  }
}

} // namespace
