// The device context: a drawing surface with a mapping from logical to device
// units, the selected pen, brush and font, and the primitives that the
// geometry library and the editor draw with. Logical coordinates are 32-bit
// integers; the mapping turns them into device pixels with rounding to the
// nearest pixel (halves up).
//
// This class keeps all state and does all arithmetic; an implementation only
// puts device-space primitives on its surface (QtDeviceContext) or records
// them (RecordingDeviceContext).
#pragma once

#include "platform/gdi/font_description.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/gdi_types.h"

#include <string_view>
#include <vector>

namespace gdi {

// Text measures in logical units of the font's device context.
struct TextMetrics {
  std::int32_t height = 0;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t internal_leading = 0;
  std::int32_t ave_char_width = 0;
};

// A font as it reaches the device: sizes in pixels, the baseline's angle in
// radians measured in device coordinates (x right, y down, so a negative
// angle rises on the screen).
struct DeviceFont {
  FontFamily family = FontFamily::Sans;
  FontDescription desc{};     // as selected, in logical units
  double cell_height = 0.0;   // pixels; 0 means the default height
  bool em_height = false;     // the height excludes the internal leading
  double width = 0.0;         // average character width in pixels; 0 natural
  double angle = 0.0;         // baseline direction
};

// Measures of a text in device pixels, along and across its baseline.
struct DeviceTextMeasure {
  double width = 0.0;
  double ascent = 0.0;
  double descent = 0.0;
  double internal_leading = 0.0;
  double ave_char_width = 0.0;
};

// A pen as it reaches the device.
struct DevicePen {
  PenStyle style = PenStyle::Solid;
  std::int32_t width = 1; // pixels, at least 1
  ColorRef color = 0;
};

class DeviceContext {
public:
  DeviceContext();
  virtual ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // ---- the device ----------------------------------------------------------
  // Size of the surface in pixels ({0, 0} when unbounded).
  virtual Size device_size() const = 0;
  // Pixels per inch, used by the metric and English mapping modes.
  virtual Size device_dpi() const = 0;

  // ---- mapping -------------------------------------------------------------
  MapMode map_mode() const { return map_mode_; }
  // Returns the previous mode. The fixed modes set their own extents;
  // Isotropic starts from the extents of LoMetric (unless it is already in
  // force); Anisotropic keeps the extents in force.
  MapMode set_map_mode(MapMode mode);
  Size window_ext() const { return window_ext_; }
  Size viewport_ext() const { return viewport_ext_; }
  Point window_org() const { return window_org_; }
  Point viewport_org() const { return viewport_org_; }
  // Extents change only in the isotropic and anisotropic modes (elsewhere the
  // call succeeds and changes nothing); a zero extent is refused. In the
  // isotropic mode the viewport extent is then shrunk on one axis so that a
  // logical unit has the same physical length on both.
  bool set_window_ext(std::int32_t cx, std::int32_t cy, Size* old = nullptr);
  bool set_viewport_ext(std::int32_t cx, std::int32_t cy, Size* old = nullptr);
  // extent = extent * num / denom in integers, truncated toward zero; a zero
  // denominator or a zero result is refused.
  bool scale_window_ext(std::int32_t xnum, std::int32_t xdenom, std::int32_t ynum,
                        std::int32_t ydenom, Size* old = nullptr);
  bool scale_viewport_ext(std::int32_t xnum, std::int32_t xdenom, std::int32_t ynum,
                          std::int32_t ydenom, Size* old = nullptr);
  Point set_window_org(std::int32_t x, std::int32_t y);
  Point set_viewport_org(std::int32_t x, std::int32_t y);
  Point offset_window_org(std::int32_t dx, std::int32_t dy);
  Point offset_viewport_org(std::int32_t dx, std::int32_t dy);

  GraphicsMode graphics_mode() const { return graphics_mode_; }
  GraphicsMode set_graphics_mode(GraphicsMode mode);
  // Only in the advanced mode, and only an invertible transform; the
  // compatible mode ignores the transform (it is kept for a later switch).
  bool set_world_transform(const WorldTransform& t);
  const WorldTransform& world_transform() const { return world_; }

  void lp_to_dp(Point* points, int count) const;
  void dp_to_lp(Point* points, int count) const;
  Point lp_to_dp(Point p) const;
  Point dp_to_lp(Point p) const;
  // Exact device position of a logical point given in doubles (no rounding,
  // no range limit), and its inverse.
  void logical_to_device(double lx, double ly, double* dx, double* dy) const;
  bool device_to_logical(double dx, double dy, double* lx, double* ly) const;
  // The logical rectangle (x1 <= x2, y1 <= y2) that covers the device surface
  // widened by `margin` pixels on every side; false for an unbounded surface.
  bool logical_bounds(double margin, double* x1, double* y1, double* x2, double* y2) const;

  // ---- state ----------------------------------------------------------------
  RasterOp rop() const { return rop_; }
  RasterOp set_rop(RasterOp op);
  FillMode fill_mode() const { return fill_mode_; }
  FillMode set_fill_mode(FillMode mode);
  std::uint32_t text_align() const { return text_align_; }
  std::uint32_t set_text_align(std::uint32_t flags);
  ColorRef text_color() const { return text_color_; }
  ColorRef set_text_color(ColorRef c);
  ColorRef background_color() const { return bk_color_; }
  ColorRef set_background_color(ColorRef c);
  BackgroundMode background_mode() const { return bk_mode_; }
  BackgroundMode set_background_mode(BackgroundMode m);

  // Selects a pen, brush or font and returns the one it replaces (null for a
  // null argument, which changes nothing).
  GdiObject* select_object(GdiObject* object);
  GdiObject* selected(ObjectKind kind) const;
  const PenDesc& pen() const { return pen_->pen(); }
  const BrushDesc& brush() const { return brush_->brush(); }
  const FontDescription& font() const { return font_->font(); }

  // ---- drawing (logical units) -------------------------------------------------
  // The current position is kept in device units, so it stays where it was
  // put when the mapping changes.
  bool move_to(std::int32_t x, std::int32_t y, Point* old = nullptr);
  // A line from the current position to (x, y), the end pixel excluded.
  bool line_to(std::int32_t x, std::int32_t y);
  // The same in device units, for points that logical integers cannot hold.
  void move_to_device(Point p);
  void line_to_device(Point p);
  Point current_position() const; // logical
  Point current_device_position() const { return position_; }

  bool polyline(const Point* points, int count);
  // Closed outline with the pen, inside with the brush.
  bool polygon(const Point* points, int count);
  // Several closed outlines filled together by the fill mode.
  bool poly_polygon(const Point* points, const int* counts, int polygons);
  bool rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  bool ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  // The part of the ellipse in the box from the ray through (xs, ys) to the ray
  // through (xe, ye), counter-clockwise as seen on the device; coinciding rays
  // give the whole ellipse.
  bool arc(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
           std::int32_t xs, std::int32_t ys, std::int32_t xe, std::int32_t ye);
  ColorRef set_pixel(std::int32_t x, std::int32_t y, ColorRef color);
  // `text` is code page 1251; exactly text.size() characters are written.
  bool text_out(std::int32_t x, std::int32_t y, std::string_view text);
  bool text_extent(std::string_view text, Size* out);
  // Copies a picture unscaled with its top-left corner at the device point of
  // (x, y); the raster operation in force combines it with the surface.
  bool bit_blt(std::int32_t x, std::int32_t y, const Bitmap& picture);
  bool text_metrics(TextMetrics* out);

  // The selections as they reach the device.
  DevicePen device_pen() const;
  DeviceFont device_font() const;

protected:
  // Device-space primitives. The state (pen, brush, raster operation, fill
  // mode, text settings) is read through the accessors above.
  virtual void device_line(Point from, Point to) = 0;
  // Joined lines, the end pixel of the last one excluded; the surface may
  // draw them with one stroke of the pen. By default, line after line.
  virtual void device_polyline(const Point* points, int count);
  virtual void device_polygon(const std::vector<Point>& points, const std::vector<int>& counts) = 0;
  virtual void device_ellipse(const Rect& box) = 0;
  virtual void device_arc(const Rect& box, Point start, Point end) = 0;
  virtual void device_pixel(Point p, ColorRef color) = 0;
  virtual void device_text(Point origin, std::string_view text, const DeviceFont& font) = 0;
  virtual void device_blit(Point top_left, const Bitmap& picture) = 0;
  virtual DeviceTextMeasure measure_text(const DeviceFont& font, std::string_view text) = 0;

  // Unselects everything; implementations call it in their destructors.
  void release_selections();

private:
  void set_fixed_extents();
  void fix_isotropic();
  // Logical x and y lengths per device pixel along the axes.
  double scale_x() const;
  double scale_y() const;
  void page_to_device(double px, double py, double* dx, double* dy) const;
  Point to_device_point(double lx, double ly) const;

  MapMode map_mode_ = MapMode::Text;
  Size window_ext_{1, 1};
  Size viewport_ext_{1, 1};
  Point window_org_{};
  Point viewport_org_{};
  GraphicsMode graphics_mode_ = GraphicsMode::Compatible;
  WorldTransform world_{};

  RasterOp rop_ = RasterOp::Copy;
  FillMode fill_mode_ = FillMode::Alternate;
  std::uint32_t text_align_ = text_align::Left | text_align::Top;
  ColorRef text_color_ = rgb(0, 0, 0);
  ColorRef bk_color_ = rgb(255, 255, 255);
  BackgroundMode bk_mode_ = BackgroundMode::Opaque;

  GdiObject* pen_;
  GdiObject* brush_;
  GdiObject* font_;
  Point position_{}; // device
};

} // namespace gdi
