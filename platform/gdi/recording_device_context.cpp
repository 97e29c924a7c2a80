/*
 * Keeps a list of what is drawn instead of painting it. Each drawing call gets a record stamped
 * with the current state from start(), adds its own geometry and appends it to records_, so the
 * list follows drawing order. Text is measured by fixed proportions, so the results do not depend
 * on installed fonts.
 */
#include "platform/gdi/recording_device_context.h"

namespace gdi {

RecordingDeviceContext::RecordingDeviceContext(Size size, Size dpi) : size_(size), dpi_(dpi) {}

RecordingDeviceContext::~RecordingDeviceContext() { release_selections(); }

// Returns copies in drawing order; later drawing does not change them.
std::vector<RecordedPrimitive> RecordingDeviceContext::records_of(RecordedPrimitive::Kind kind) const {
  std::vector<RecordedPrimitive> out;
  for (const RecordedPrimitive& r : records_)
    if (r.kind == kind) out.push_back(r);
  return out;
}

// The state is copied at the time of the call, so selecting another pen or brush later leaves
// earlier records as they were.
RecordedPrimitive RecordingDeviceContext::start(RecordedPrimitive::Kind kind) const {
  RecordedPrimitive r;
  r.kind = kind;
  r.pen = device_pen();
  r.brush = brush();
  r.rop = rop();
  r.fill_mode = fill_mode();
  return r;
}

void RecordingDeviceContext::device_line(Point from, Point to) {
  RecordedPrimitive r = start(RecordedPrimitive::Kind::Line);
  r.points = {from, to};
  records_.push_back(std::move(r));
}

void RecordingDeviceContext::device_polygon(const std::vector<Point>& points,
                                            const std::vector<int>& counts) {
  RecordedPrimitive r = start(RecordedPrimitive::Kind::Polygon);
  r.points = points;
  // Splits the flat point list into rings: {4, 3} means the first four points, then the next
  // three.
  r.counts = counts;
  records_.push_back(std::move(r));
}

void RecordingDeviceContext::device_ellipse(const Rect& box) {
  RecordedPrimitive r = start(RecordedPrimitive::Kind::Ellipse);
  r.box = box;
  records_.push_back(std::move(r));
}

void RecordingDeviceContext::device_arc(const Rect& box, Point s, Point e) {
  RecordedPrimitive r = start(RecordedPrimitive::Kind::Arc);
  r.box = box;
  r.points = {s, e};
  records_.push_back(std::move(r));
}

void RecordingDeviceContext::device_pixel(Point p, ColorRef color) {
  RecordedPrimitive r = start(RecordedPrimitive::Kind::Pixel);
  r.points = {p};
  r.color = color;
  records_.push_back(std::move(r));
}

void RecordingDeviceContext::device_text(Point origin, std::string_view text, const DeviceFont& font) {
  RecordedPrimitive r = start(RecordedPrimitive::Kind::Text);
  r.points = {origin};
  // Copied because the view may not outlive the call.
  r.text = std::string(text);
  r.font = font;
  r.color = text_color();
  r.align = text_align();
  r.background = background_mode();
  records_.push_back(std::move(r));
}

void RecordingDeviceContext::device_blit(Point p, const Bitmap& picture) {
  RecordedPrimitive r = start(RecordedPrimitive::Kind::Blit);
  r.points = {p};
  // Right and bottom are exclusive; the pixels themselves are not recorded.
  r.box = Rect{p.x, p.y, p.x + picture.width, p.y + picture.height};
  records_.push_back(std::move(r));
}

DeviceTextMeasure RecordingDeviceContext::fixed_measure(const DeviceFont& font, std::string_view text) {
  double cell = font.cell_height > 0 ? font.cell_height : 16.0;
  // Here the height is that of the em, 0.8 of the cell: 16 gives a cell of 20, ascent 16 and
  // descent 4.
  if (font.em_height) cell /= 0.8;
  DeviceTextMeasure m;
  m.ascent = 0.8 * cell;
  m.descent = 0.2 * cell;
  m.internal_leading = 0.2 * cell;
  m.ave_char_width = font.width > 0 ? font.width : 0.5 * cell;
  // Every byte advances by the same width, so four bytes at a cell of 20 and no set width measure
  // 40.
  m.width = m.ave_char_width * static_cast<double>(text.size());
  return m;
}

DeviceTextMeasure RecordingDeviceContext::measure_text(const DeviceFont& font, std::string_view text) {
  return fixed_measure(font, text);
}

} // namespace gdi
