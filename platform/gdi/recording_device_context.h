// A device context that draws nothing and remembers every primitive in device
// units with the pen, brush and raster operation in force: the surface that
// tests of drawing code look at.
#pragma once

#include "platform/gdi/device_context.h"

#include <string>
#include <vector>

namespace gdi {

struct RecordedPrimitive {
  enum class Kind : std::uint8_t { Line, Polygon, Ellipse, Arc, Pixel, Text, Blit };
  Kind kind = Kind::Line;
  // Line: from, to. Polygon: every ring's points in turn (see counts).
  // Arc: the start and end radial points. Pixel, Text, Blit: the point.
  std::vector<Point> points;
  std::vector<int> counts; // Polygon: points per ring
  Rect box{};              // Ellipse, Arc: normalised device box; Blit: the area covered
  DevicePen pen{};
  BrushDesc brush{};
  RasterOp rop = RasterOp::Copy;
  FillMode fill_mode = FillMode::Alternate;
  ColorRef color = 0;      // Pixel: its colour; Text: the text colour
  std::string text;        // code page 1251
  DeviceFont font{};
  std::uint32_t align = 0;
  BackgroundMode background = BackgroundMode::Transparent;
};

class RecordingDeviceContext : public DeviceContext {
public:
  // An unbounded surface unless a size is given; 96 pixels per inch.
  explicit RecordingDeviceContext(Size size = {0, 0}, Size dpi = {96, 96});
  ~RecordingDeviceContext() override;

  Size device_size() const override { return size_; }
  Size device_dpi() const override { return dpi_; }

  const std::vector<RecordedPrimitive>& records() const { return records_; }
  void clear() { records_.clear(); }
  // Only the records of one kind, in order.
  std::vector<RecordedPrimitive> records_of(RecordedPrimitive::Kind kind) const;

  // Fixed text measures, the same on every machine: a character cell of the
  // font's height (16 pixels when unset; an em height is 0.8 of the cell),
  // ascent 0.8 and descent 0.2 of the cell, internal leading 0.2, every
  // character as wide as the font's width or else half the cell.
  static DeviceTextMeasure fixed_measure(const DeviceFont& font, std::string_view text);

protected:
  void device_line(Point from, Point to) override;
  void device_polygon(const std::vector<Point>& points, const std::vector<int>& counts) override;
  void device_ellipse(const Rect& box) override;
  void device_arc(const Rect& box, Point start, Point end) override;
  void device_pixel(Point p, ColorRef color) override;
  void device_text(Point origin, std::string_view text, const DeviceFont& font) override;
  void device_blit(Point top_left, const Bitmap& picture) override;
  DeviceTextMeasure measure_text(const DeviceFont& font, std::string_view text) override;

private:
  RecordedPrimitive start(RecordedPrimitive::Kind kind) const;

  Size size_;
  Size dpi_;
  std::vector<RecordedPrimitive> records_;
};

} // namespace gdi
