// Packed bitmaps: every fixture picture decodes to what Qt's own reader
// shows, and the damaged ones are refused before any pixel is read.
#include "platform/gdi/bitmap_decode.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> PackedBlock(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (all.size() < 14) return {};
  return std::vector<std::uint8_t>(all.begin() + 14, all.end());
}

TEST(GdiBitmap, EveryFixtureDecodesAsQtReadsItOrIsRefused) {
  int good = 0, bad = 0;
  for (const auto& entry : fs::directory_iterator(ORV_FIXTURE_DIR "/bitmaps")) {
    if (entry.path().extension() != ".bmp") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> block = PackedBlock(entry.path());
    gdi::Bitmap b;
    std::string why;
    if (name.rfind("bad_", 0) == 0) {
      EXPECT_FALSE(gdi::check_packed_dib(block.data(), block.size(), nullptr, &why));
      EXPECT_FALSE(gdi::decode_packed_dib(block.data(), block.size(), &b));
      EXPECT_FALSE(why.empty());
      ++bad;
      continue;
    }
    ASSERT_TRUE(gdi::check_packed_dib(block.data(), block.size(), nullptr, &why)) << why;
    ASSERT_TRUE(gdi::decode_packed_dib(block.data(), block.size(), &b));
    QImage q(QString::fromStdString(entry.path().string()));
    ASSERT_FALSE(q.isNull());
    q = q.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(b.width, q.width());
    ASSERT_EQ(b.height, q.height());
    gdi::PackedDibInfo info;
    gdi::check_packed_dib(block.data(), block.size(), &info);
    const int tolerance = info.bit_count == 16 ? 8 : 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        const QRgb want = q.pixel(x, y);
        const gdi::ColorRef got = b.at(x, y);
        EXPECT_LE(std::abs(int(gdi::red_of(got)) - qRed(want)), tolerance) << x << "," << y;
        EXPECT_LE(std::abs(int(gdi::green_of(got)) - qGreen(want)), tolerance) << x << "," << y;
        EXPECT_LE(std::abs(int(gdi::blue_of(got)) - qBlue(want)), tolerance) << x << "," << y;
      }
    ++good;
  }
  EXPECT_GE(good, 8);
  EXPECT_GE(bad, 4);
}

TEST(GdiBitmap, ColourCountsAndHeaderChecks) {
  auto header = [](std::uint32_t size, std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t used) {
    std::vector<std::uint8_t> v(size, 0);
    auto put32 = [&](size_t at, std::uint32_t x) {
      for (int i = 0; i < 4; ++i) v[at + i] = std::uint8_t(x >> (8 * i));
    };
    put32(0, size);
    put32(4, std::uint32_t(w));
    put32(8, std::uint32_t(h));
    v[14] = std::uint8_t(bits);
    if (size >= 40) put32(32, used);
    return v;
  };
  EXPECT_EQ(gdi::dib_color_count(header(40, 1, 1, 8, 0).data(), 40), 256u);
  EXPECT_EQ(gdi::dib_color_count(header(40, 1, 1, 24, 0).data(), 40), 0u);
  EXPECT_EQ(gdi::dib_color_count(header(40, 1, 1, 4, 6).data(), 40), 6u);
  EXPECT_EQ(gdi::dib_color_count(nullptr, 0), 0u);
  // A 2 x 2 picture of 24 bits needs two padded rows of 8 bytes.
  std::vector<std::uint8_t> h = header(40, 2, 2, 24, 0);
  std::vector<std::uint8_t> whole = h;
  whole.resize(40 + 16, 0);
  EXPECT_TRUE(gdi::check_packed_dib(whole.data(), whole.size(), nullptr));
  whole.resize(40 + 15);
  EXPECT_FALSE(gdi::check_packed_dib(whole.data(), whole.size(), nullptr));
  // Width 0, height 0, a width whose rows overflow any block.
  for (auto [w, hh] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{0x7FFFFFFF, 2}, std::pair{-3, 2}}) {
    std::vector<std::uint8_t> v = header(40, w, hh, 24, 0);
    v.resize(40 + 64, 0);
    EXPECT_FALSE(gdi::check_packed_dib(v.data(), v.size(), nullptr)) << w << " x " << hh;
  }
}

} // namespace

namespace {

TEST(GdiBitmap, EveryShorterBlockIsRefusedWithoutReadingPastIt) {
  // Each prefix lives in a heap block of exactly its size, so a sanitizer
  // run catches any read beyond it.
  for (const auto& entry : fs::directory_iterator(ORV_FIXTURE_DIR "/bitmaps")) {
    if (entry.path().filename().string().rfind("bad_", 0) == 0) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<std::uint8_t> block = PackedBlock(entry.path());
    for (std::size_t cut = 0; cut < block.size(); ++cut) {
      std::vector<std::uint8_t> prefix(block.begin(), block.begin() + cut);
      gdi::Bitmap b;
      EXPECT_FALSE(gdi::decode_packed_dib(prefix.data(), prefix.size(), &b)) << cut;
    }
  }
}

} // namespace

namespace {

// Bit-field masks may take a whole 32-bit pixel: such a channel keeps its
// top eight bits, and a mask of one bit is spread over the eight.
TEST(GdiBitmap, MasksOfEveryWidthScaleToEightBits) {
  std::vector<std::uint8_t> v(40 + 12 + 8, 0);
  auto put32 = [&](size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = std::uint8_t(x >> (8 * i));
  };
  put32(0, 40);
  put32(4, 2);
  put32(8, 1);
  v[12] = 1;
  v[14] = 32;
  put32(16, 3);
  put32(40, 0xFFFFFFFFu); // red: all 32 bits
  put32(44, 0x00000001u); // green: one bit
  put32(48, 0x00000000u); // blue: none
  put32(52, 0xFF000001u);
  put32(56, 0x00FFFFFEu);
  gdi::Bitmap b;
  ASSERT_TRUE(gdi::decode_packed_dib(v.data(), v.size(), &b));
  ASSERT_EQ(b.pixels.size(), 2u);
  EXPECT_EQ(b.at(0, 0), gdi::rgb(255, 255, 0));
  EXPECT_EQ(b.at(1, 0), gdi::rgb(0, 0, 0));
}

} // namespace
