// Plain value types of the device-context layer: integer points and
// rectangles, colours, and the enumerations of modes and styles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Edges as given; no normal form is implied.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Colour as stored by the system: red in the low byte, then green, then blue.
using ColorRef = std::uint32_t;
constexpr ColorRef rgb(unsigned r, unsigned g, unsigned b) {
  return (r & 255u) | ((g & 255u) << 8) | ((b & 255u) << 16);
}
constexpr unsigned red_of(ColorRef c) { return c & 255u; }
constexpr unsigned green_of(ColorRef c) { return (c >> 8) & 255u; }
constexpr unsigned blue_of(ColorRef c) { return (c >> 16) & 255u; }

// Logical unit systems of a device context.
//   Text: one logical unit is one pixel, y down.
//   LoMetric 0.1 mm, HiMetric 0.01 mm, LoEnglish 0.01 in, HiEnglish 0.001 in,
//   Twips 1/1440 in: fixed scales, y up.
//   Isotropic, Anisotropic: the extents and origins given by the caller
//   (isotropic keeps one scale on both axes).
enum class MapMode : std::uint8_t {
  Text = 1,
  LoMetric,
  HiMetric,
  LoEnglish,
  HiEnglish,
  Twips,
  Isotropic,
  Anisotropic,
};

// How a pen or a fill combines with the picture underneath.
enum class RasterOp : std::uint8_t {
  Copy,       // the source colour
  Xor,        // source ^ destination
  NotXor,     // ~(source ^ destination): drawing twice restores the picture
};

// Values kept in stored style records, so the numbers are fixed.
enum class PenStyle : std::uint32_t {
  Solid = 0,
  Dash = 1,
  Dot = 2,
  DashDot = 3,
  DashDotDot = 4,
  Null = 5,
  InsideFrame = 6,
};

enum class BrushStyle : std::uint32_t {
  Solid = 0,
  Null = 1,
  Hatched = 2,
};

enum class HatchStyle : std::uint32_t {
  Horizontal = 0,
  Vertical = 1,
  ForwardDiagonal = 2,  // down from left to right
  BackwardDiagonal = 3, // up from left to right
  Cross = 4,
  DiagonalCross = 5,
};

enum class FillMode : std::uint8_t {
  Alternate, // even-odd
  Winding,
};

enum class BackgroundMode : std::uint8_t {
  Transparent,
  Opaque,
};

enum class GraphicsMode : std::uint8_t {
  Compatible,
  Advanced, // the world transform is applied
};

// Text alignment: one horizontal and one vertical flag, or-ed together.
namespace text_align {
constexpr std::uint32_t Left = 0x00;
constexpr std::uint32_t Right = 0x01;
constexpr std::uint32_t Center = 0x02;
constexpr std::uint32_t HorizontalMask = 0x03;
constexpr std::uint32_t Top = 0x00;
constexpr std::uint32_t Bottom = 0x10;
constexpr std::uint32_t Baseline = 0x20;
constexpr std::uint32_t VerticalMask = 0x30;
} // namespace text_align

// A picture in memory: rows from the top, one colour per pixel.
struct Bitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<ColorRef> pixels; // width * height, row after row
  ColorRef at(std::int32_t x, std::int32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

// Affine transform of the advanced graphics mode:
//   x' = x * m11 + y * m21 + dx,  y' = x * m12 + y * m22 + dy.
struct WorldTransform {
  float m11 = 1.0f;
  float m12 = 0.0f;
  float m21 = 0.0f;
  float m22 = 1.0f;
  float dx = 0.0f;
  float dy = 0.0f;
  friend bool operator==(const WorldTransform&, const WorldTransform&) = default;
};

} // namespace gdi
