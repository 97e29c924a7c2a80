// A device context that paints with QPainter: on a QImage (the editor's back
// buffer, bitmaps) or on any paint device whose painter the caller runs
// (a QPrinter during a print job). Aliasing is off, so raster operations
// combine whole pixels and drawing twice with not-exclusive-or restores them.
#pragma once

#include "platform/gdi/device_context.h"

#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QFont;

namespace gdi {

class QtDeviceContext : public DeviceContext {
public:
  // Paints on `device` with a painter of its own, begun here and ended in the
  // destructor (or by end()).
  explicit QtDeviceContext(QPaintDevice* device);
  // Paints with the caller's active painter on its device; the caller ends it.
  explicit QtDeviceContext(QPainter* painter);
  ~QtDeviceContext() override;

  Size device_size() const override;
  Size device_dpi() const override;

  // Ends the context's own painter (so that its image can be read or shown)
  // and begins it again; mapping, selections and settings are kept, since
  // they live in the context, not in the painter.
  void end();
  bool resume();
  QPainter* painter() const { return painter_; }
  // How many primitives have reached the device so far, drawn or not.
  std::uint64_t primitives() const { return primitives_; }

protected:
  void device_line(Point from, Point to) override;
  void device_polyline(const Point* points, int count) override;
  void device_polygon(const std::vector<Point>& points, const std::vector<int>& counts) override;
  void device_ellipse(const Rect& box) override;
  void device_arc(const Rect& box, Point start, Point end) override;
  void device_pixel(Point p, ColorRef color) override;
  void device_text(Point origin, std::string_view text, const DeviceFont& font) override;
  void device_blit(Point top_left, const Bitmap& picture) override;
  DeviceTextMeasure measure_text(const DeviceFont& font, std::string_view text) override;

private:
  void apply_rop();
  void apply_pen();
  void apply_brush();
  // The font at a whole pixel size near the wanted one, and the horizontal
  // and vertical factors that bring it to the exact wanted size.
  QFont make_font(const DeviceFont& font, double* sx, double* sy) const;
  // The font of a selection, built once for the context's lifetime (one
  // paint, or the text measures of the window) and reused by every text
  // drawn or measured with the same selection.
  struct CachedFont;
  const CachedFont& cached_font(const DeviceFont& font);
  std::vector<std::shared_ptr<CachedFont>> fonts_;

  std::vector<QPoint> polyline_; // reused by every polyline
  QPaintDevice* device_ = nullptr;
  QPainter* painter_ = nullptr;
  bool own_painter_ = false;
  std::uint64_t primitives_ = 0;
};

} // namespace gdi
