/*
 * Keeps the drawing state of a context, maps logical coordinates to device pixels and passes the
 * mapped shapes on to the device_* calls. A point goes through the world transform (in the
 * advanced graphics mode only), then from window origin and extents to viewport extents and
 * origin, and is rounded last. The current position is held in device pixels, so a change of
 * mapping between move_to and line_to does not move the start of the line. Pen, brush and font are
 * borrowed pointers, and each non-stock object counts the selections that hold it.
 */
#include "platform/gdi/device_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace gdi {

namespace {

constexpr double kIntMin = -2147483648.0;
constexpr double kIntMax = 2147483647.0;

// Rounding to the nearest integer, halves up, saturated to the 32-bit range.
std::int32_t round_device(double v) {
  if (std::isnan(v)) return 0;
  // Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
  double r = std::floor(v + 0.5);
  // The range is tested before the cast, since converting a double outside the 32-bit range is
  // undefined.
  if (r < kIntMin) return std::numeric_limits<std::int32_t>::min();
  if (r > kIntMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

int sign_of(std::int32_t v) { return v < 0 ? -1 : 1; }

} // namespace

DeviceContext::DeviceContext()
    : pen_(stock_object(StockObject::BlackPen)),
      brush_(stock_object(StockObject::WhiteBrush)),
      font_(stock_object(StockObject::VariableFont)) {}

DeviceContext::~DeviceContext() { release_selections(); }

void DeviceContext::release_selections() {
  // Gives back the counts taken by select_object. The slots then return to stock objects, which
  // are not counted, so a second call changes nothing.
  for (GdiObject** slot : {&pen_, &brush_, &font_}) {
    if (*slot && !(*slot)->is_stock() && (*slot)->selections_ > 0) --(*slot)->selections_;
  }
  pen_ = stock_object(StockObject::BlackPen);
  brush_ = stock_object(StockObject::WhiteBrush);
  font_ = stock_object(StockObject::VariableFont);
}

// ---- mapping ------------------------------------------------------------------

void DeviceContext::set_fixed_extents() {
  Size dpi = device_dpi();
  std::int32_t dx = dpi.cx > 0 ? dpi.cx : 96;
  std::int32_t dy = dpi.cy > 0 ? dpi.cy : 96;
  std::int32_t units_per_inch = 0;
  switch (map_mode_) {
  case MapMode::Text:
    window_ext_ = {1, 1};
    viewport_ext_ = {1, 1};
    return;
  case MapMode::LoMetric:
  // The isotropic mode starts from the same 254 units per inch as LoMetric, until the caller sets
  // extents of its own.
  case MapMode::Isotropic: units_per_inch = 254; break;
  case MapMode::HiMetric: units_per_inch = 2540; break;
  case MapMode::LoEnglish: units_per_inch = 100; break;
  case MapMode::HiEnglish: units_per_inch = 1000; break;
  case MapMode::Twips: units_per_inch = 1440; break;
  case MapMode::Anisotropic: return;
  }
  window_ext_ = {units_per_inch, units_per_inch};
  // The negative y extent makes logical y grow upwards. With 100 units per inch at 96 dpi, the
  // point (100, 100) lands 96 pixels right of the origin and 96 above it.
  viewport_ext_ = {dx, -dy};
}

MapMode DeviceContext::set_map_mode(MapMode mode) {
  MapMode old = map_mode_;
  // Asking again for the isotropic mode keeps the extents already set.
  if (mode == old && mode == MapMode::Isotropic) return old;
  map_mode_ = mode;
  // The extents of the previous mode stay as the starting point for the caller's own.
  if (mode == MapMode::Anisotropic) return old;
  set_fixed_extents();
  return old;
}

void DeviceContext::fix_isotropic() {
  if (map_mode_ != MapMode::Isotropic) return;
  Size dpi = device_dpi();
  double dx = dpi.cx > 0 ? dpi.cx : 96;
  double dy = dpi.cy > 0 ? dpi.cy : 96;
  // Inches per logical unit along each axis; the larger one is brought down.
  double xdim = std::fabs(static_cast<double>(viewport_ext_.cx)) / (dx * std::fabs(static_cast<double>(window_ext_.cx)));
  double ydim = std::fabs(static_cast<double>(viewport_ext_.cy)) / (dy * std::fabs(static_cast<double>(window_ext_.cy)));
  // Only the viewport is changed, and only made smaller. At equal dpi, a window of 100 by 100 and
  // a viewport of 200 by 100 give xdim twice ydim, so the viewport width becomes 100.
  if (xdim > ydim) {
    double v = std::floor(std::fabs(static_cast<double>(viewport_ext_.cx)) * ydim / xdim + 0.5);
    // The sign is kept so that the axis direction survives, and at least one pixel remains because
    // device_to_logical divides by this extent.
    viewport_ext_.cx = sign_of(viewport_ext_.cx) * static_cast<std::int32_t>(std::max(1.0, v));
  } else if (ydim > xdim) {
    double v = std::floor(std::fabs(static_cast<double>(viewport_ext_.cy)) * xdim / ydim + 0.5);
    viewport_ext_.cy = sign_of(viewport_ext_.cy) * static_cast<std::int32_t>(std::max(1.0, v));
  }
}

static bool scalable(MapMode m) { return m == MapMode::Isotropic || m == MapMode::Anisotropic; }

// Outside the two scalable modes the call succeeds and changes nothing. In the isotropic mode each
// new window extent may shrink the viewport, which is not grown back later, so the window extents
// should be set before the viewport extents.
bool DeviceContext::set_window_ext(std::int32_t cx, std::int32_t cy, Size* old) {
  if (old) *old = window_ext_;
  if (!scalable(map_mode_)) return true;
  // Extents are divisors in one mapping direction or the other, so zero is refused; `old` has been
  // filled by then even though the call fails.
  if (cx == 0 || cy == 0) return false;
  window_ext_ = {cx, cy};
  fix_isotropic();
  return true;
}

bool DeviceContext::set_viewport_ext(std::int32_t cx, std::int32_t cy, Size* old) {
  if (old) *old = viewport_ext_;
  if (!scalable(map_mode_)) return true;
  if (cx == 0 || cy == 0) return false;
  viewport_ext_ = {cx, cy};
  fix_isotropic();
  return true;
}

static bool scale_extent(Size& ext, std::int32_t xnum, std::int32_t xdenom, std::int32_t ynum,
                         std::int32_t ydenom) {
  if (xdenom == 0 || ydenom == 0) return false;
  // The product is taken in 64 bits and the division drops the fraction: an extent of 1 scaled by
  // 1/2 becomes 0 and is refused. Both axes are worked out before `ext` is written, so a refusal
  // leaves it unchanged.
  long long x = static_cast<long long>(ext.cx) * xnum / xdenom;
  long long y = static_cast<long long>(ext.cy) * ynum / ydenom;
  if (x == 0 || y == 0 || std::llabs(x) > 2147483647LL || std::llabs(y) > 2147483647LL) return false;
  ext = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  return true;
}

bool DeviceContext::scale_window_ext(std::int32_t xnum, std::int32_t xdenom, std::int32_t ynum,
                                     std::int32_t ydenom, Size* old) {
  if (old) *old = window_ext_;
  if (!scalable(map_mode_)) return true;
  if (!scale_extent(window_ext_, xnum, xdenom, ynum, ydenom)) return false;
  fix_isotropic();
  return true;
}

bool DeviceContext::scale_viewport_ext(std::int32_t xnum, std::int32_t xdenom, std::int32_t ynum,
                                       std::int32_t ydenom, Size* old) {
  if (old) *old = viewport_ext_;
  if (!scalable(map_mode_)) return true;
  if (!scale_extent(viewport_ext_, xnum, xdenom, ynum, ydenom)) return false;
  fix_isotropic();
  return true;
}

Point DeviceContext::set_window_org(std::int32_t x, std::int32_t y) {
  Point old = window_org_;
  window_org_ = {x, y};
  return old;
}

Point DeviceContext::set_viewport_org(std::int32_t x, std::int32_t y) {
  Point old = viewport_org_;
  viewport_org_ = {x, y};
  return old;
}

Point DeviceContext::offset_window_org(std::int32_t dx, std::int32_t dy) {
  Point old = window_org_;
  window_org_ = {old.x + dx, old.y + dy};
  return old;
}

Point DeviceContext::offset_viewport_org(std::int32_t dx, std::int32_t dy) {
  Point old = viewport_org_;
  viewport_org_ = {old.x + dx, old.y + dy};
  return old;
}

// The world transform is kept when the advanced mode is left; it is ignored meanwhile and applies
// again on return.
GraphicsMode DeviceContext::set_graphics_mode(GraphicsMode mode) {
  GraphicsMode old = graphics_mode_;
  graphics_mode_ = mode;
  return old;
}

bool DeviceContext::set_world_transform(const WorldTransform& t) {
  if (graphics_mode_ != GraphicsMode::Advanced) return false;
  double det = static_cast<double>(t.m11) * t.m22 - static_cast<double>(t.m12) * t.m21;
  // A transform that flattens the plane cannot be undone, and device_to_logical divides by this
  // determinant.
  if (!std::isfinite(det) || det == 0.0) return false;
  world_ = t;
  return true;
}

// Works in doubles and leaves rounding to the caller, so no error builds up between steps. With
// zero origins, a window extent of 100 and a viewport extent of 96, a page x of 50 gives 50 * 96 /
// 100 = 48.
void DeviceContext::page_to_device(double px, double py, double* dx, double* dy) const {
  *dx = (px - window_org_.x) * viewport_ext_.cx / window_ext_.cx + viewport_org_.x;
  *dy = (py - window_org_.y) * viewport_ext_.cy / window_ext_.cy + viewport_org_.y;
}

void DeviceContext::logical_to_device(double lx, double ly, double* dx, double* dy) const {
  double px = lx, py = ly;
  if (graphics_mode_ == GraphicsMode::Advanced) {
    px = lx * world_.m11 + ly * world_.m21 + world_.dx;
    py = lx * world_.m12 + ly * world_.m22 + world_.dy;
  }
  page_to_device(px, py, dx, dy);
}

// Undoes the mapping in reverse order, page step first and world transform second. The outputs are
// left unwritten when it returns false.
bool DeviceContext::device_to_logical(double dx, double dy, double* lx, double* ly) const {
  double px = (dx - viewport_org_.x) * window_ext_.cx / viewport_ext_.cx + window_org_.x;
  double py = (dy - viewport_org_.y) * window_ext_.cy / viewport_ext_.cy + window_org_.y;
  if (graphics_mode_ != GraphicsMode::Advanced) {
    *lx = px;
    *ly = py;
    return true;
  }
  double det = static_cast<double>(world_.m11) * world_.m22 - static_cast<double>(world_.m12) * world_.m21;
  if (det == 0.0) return false;
  // The translation was added last on the way out, so it is removed before the inverse matrix is
  // applied.
  double ux = px - world_.dx, uy = py - world_.dy;
  *lx = (ux * world_.m22 - uy * world_.m21) / det;
  *ly = (uy * world_.m11 - ux * world_.m12) / det;
  return true;
}

Point DeviceContext::to_device_point(double lx, double ly) const {
  double dx, dy;
  logical_to_device(lx, ly, &dx, &dy);
  return {round_device(dx), round_device(dy)};
}

Point DeviceContext::lp_to_dp(Point p) const { return to_device_point(p.x, p.y); }

Point DeviceContext::dp_to_lp(Point p) const {
  double lx = 0, ly = 0;
  // A point that cannot be mapped back is returned as it came, still in device coordinates.
  if (!device_to_logical(p.x, p.y, &lx, &ly)) return p;
  return {round_device(lx), round_device(ly)};
}

void DeviceContext::lp_to_dp(Point* points, int count) const {
  for (int i = 0; i < count; ++i) points[i] = lp_to_dp(points[i]);
}

void DeviceContext::dp_to_lp(Point* points, int count) const {
  for (int i = 0; i < count; ++i) points[i] = dp_to_lp(points[i]);
}

// Gives the logical rectangle around the device surface, widened by `margin` device pixels on each
// side. All four corners are mapped because a rotation can put an extreme at any of them, and an
// upward y axis swaps top and bottom.
bool DeviceContext::logical_bounds(double margin, double* x1, double* y1, double* x2,
                                   double* y2) const {
  Size s = device_size();
  if (s.cx <= 0 || s.cy <= 0) return false;
  const double xs[2] = {-margin, s.cx + margin};
  const double ys[2] = {-margin, s.cy + margin};
  bool first = true;
  for (double dx : xs) {
    for (double dy : ys) {
      double lx, ly;
      if (!device_to_logical(dx, dy, &lx, &ly)) return false;
      if (first) {
        *x1 = *x2 = lx;
        *y1 = *y2 = ly;
        first = false;
      } else {
        *x1 = std::min(*x1, lx);
        *x2 = std::max(*x2, lx);
        *y1 = std::min(*y1, ly);
        *y2 = std::max(*y2, ly);
      }
    }
  }
  return true;
}

// Pixels per logical unit along the logical x axis, without sign. The world part is the length to
// which the transform stretches a unit step in x, so a pure rotation leaves the scale alone.
double DeviceContext::scale_x() const {
  double s = std::fabs(static_cast<double>(viewport_ext_.cx) / window_ext_.cx);
  if (graphics_mode_ == GraphicsMode::Advanced)
    s *= std::hypot(static_cast<double>(world_.m11), static_cast<double>(world_.m12));
  return s;
}

double DeviceContext::scale_y() const {
  double s = std::fabs(static_cast<double>(viewport_ext_.cy) / window_ext_.cy);
  if (graphics_mode_ == GraphicsMode::Advanced)
    s *= std::hypot(static_cast<double>(world_.m21), static_cast<double>(world_.m22));
  return s;
}

// ---- state ----------------------------------------------------------------------

RasterOp DeviceContext::set_rop(RasterOp op) {
  RasterOp old = rop_;
  rop_ = op;
  return old;
}

FillMode DeviceContext::set_fill_mode(FillMode mode) {
  FillMode old = fill_mode_;
  fill_mode_ = mode;
  return old;
}

std::uint32_t DeviceContext::set_text_align(std::uint32_t flags) {
  std::uint32_t old = text_align_;
  text_align_ = flags & (text_align::HorizontalMask | text_align::VerticalMask);
  return old;
}

ColorRef DeviceContext::set_text_color(ColorRef c) {
  ColorRef old = text_color_;
  text_color_ = c;
  return old;
}

ColorRef DeviceContext::set_background_color(ColorRef c) {
  ColorRef old = bk_color_;
  bk_color_ = c;
  return old;
}

BackgroundMode DeviceContext::set_background_mode(BackgroundMode m) {
  BackgroundMode old = bk_mode_;
  bk_mode_ = m;
  return old;
}

// Puts the object into the slot of its kind and returns the one it replaces, which the caller
// needs to restore the earlier selection. The context does not own either, so a selected object
// has to stay alive until it is replaced or released.
GdiObject* DeviceContext::select_object(GdiObject* object) {
  if (!object) return nullptr;
  GdiObject** slot = object->kind() == ObjectKind::Pen     ? &pen_
                     : object->kind() == ObjectKind::Brush ? &brush_
                                                           : &font_;
  GdiObject* old = *slot;
  // Selecting the current object again leaves its count as it is, so one context counts once per
  // object.
  if (old == object) return old;
  if (!old->is_stock()) --old->selections_;
  if (!object->is_stock()) ++object->selections_;
  *slot = object;
  return old;
}

GdiObject* DeviceContext::selected(ObjectKind kind) const {
  switch (kind) {
  case ObjectKind::Pen: return pen_;
  case ObjectKind::Brush: return brush_;
  case ObjectKind::Font: break;
  }
  return font_;
}

DevicePen DeviceContext::device_pen() const {
  const PenDesc& p = pen_->pen();
  DevicePen d;
  d.style = p.style;
  d.color = p.color;
  double w = std::fabs(static_cast<double>(p.width)) * scale_x();
  // A pen is at least one pixel wide, whatever the scale: width 0 gives 1, while width 3 at a
  // scale of 0.96 gives 2.88 and rounds to 3.
  d.width = w <= 1.0 ? 1 : std::max<std::int32_t>(1, round_device(w));
  return d;
}

DeviceFont DeviceContext::device_font() const {
  DeviceFont f;
  f.desc = font_->font();
  f.family = family_for_face(face_name_of(f.desc));
  // The sign of lfHeight only tells which height is meant; it goes into em_height, and the size
  // itself is scaled from the absolute value.
  f.em_height = f.desc.lfHeight < 0;
  f.cell_height = std::fabs(static_cast<double>(f.desc.lfHeight)) * scale_y();
  f.width = std::fabs(static_cast<double>(f.desc.lfWidth)) * scale_x();
  // The escapement turns the baseline from the logical x axis towards the
  // logical -y axis: counter-clockwise on a y-down surface. A mapping with y
  // up thus turns a text of negative escapement counter-clockwise on screen,
  // which is the convention the stored texts are written with.
  double a = f.desc.lfEscapement * (3.14159265358979323846 / 1800.0);
  double vx = std::cos(a), vy = -std::sin(a);
  double x0, y0, x1, y1;
  logical_to_device(0.0, 0.0, &x0, &y0);
  logical_to_device(vx * 1000.0, vy * 1000.0, &x1, &y1);
  // The angle is taken from two mapped points, so origins cancel out while flips and rotations
  // count. In the text mapping an escapement of 900 maps the second point about 1000 pixels above
  // the first, giving an angle of about -pi/2.
  f.angle = (x1 == x0 && y1 == y0) ? 0.0 : std::atan2(y1 - y0, x1 - x0);
  return f;
}

// ---- drawing -----------------------------------------------------------------------

bool DeviceContext::move_to(std::int32_t x, std::int32_t y, Point* old) {
  // The old position is read before it is replaced and mapped back with the mapping now in force,
  // so it can differ from the coordinates once passed in.
  if (old) *old = current_position();
  position_ = to_device_point(x, y);
  return true;
}

bool DeviceContext::line_to(std::int32_t x, std::int32_t y) {
  line_to_device(to_device_point(x, y));
  return true;
}

void DeviceContext::move_to_device(Point p) { position_ = p; }

void DeviceContext::line_to_device(Point p) {
  // A null pen draws nothing, yet the position still moves so that the next line starts in the
  // right place.
  if (pen_->pen().style != PenStyle::Null) device_line(position_, p);
  position_ = p;
}

Point DeviceContext::current_position() const { return dp_to_lp(position_); }

bool DeviceContext::polyline(const Point* points, int count) {
  if (!points || count < 2) return false;
  if (pen_->pen().style == PenStyle::Null) return true;
  // The buffer is shared by all contexts, so a device_polyline that called polyline() again would
  // overwrite the points it is reading.
  static std::vector<Point> device; // the UI thread's, reused call after call
  device.assign(points, points + count);
  lp_to_dp(device.data(), count);
  device_polyline(device.data(), count);
  return true;
}

void DeviceContext::device_polyline(const Point* points, int count) {
  // Joins neighbouring points only: n points give n - 1 lines, and the last is not joined to the
  // first.
  for (int i = 1; i < count; ++i) device_line(points[i - 1], points[i]);
}

bool DeviceContext::polygon(const Point* points, int count) {
  if (!points || count < 2) return false;
  return poly_polygon(points, &count, 1);
}

bool DeviceContext::poly_polygon(const Point* points, const int* counts, int polygons) {
  if (!points || !counts || polygons < 1) return false;
  std::vector<Point> dev;
  std::vector<int> ring_counts;
  // Runs on across the rings, since the points of all of them stand one after another in a single
  // array.
  std::size_t k = 0;
  for (int r = 0; r < polygons; ++r) {
    // One ring that is too short refuses the whole call, and nothing has been drawn at this stage.
    if (counts[r] < 2) return false;
    ring_counts.push_back(counts[r]);
    for (int i = 0; i < counts[r]; ++i) dev.push_back(lp_to_dp(points[k++]));
  }
  if (pen_->pen().style == PenStyle::Null && brush_->brush().style == BrushStyle::Null) return true;
  device_polygon(dev, ring_counts);
  return true;
}

bool DeviceContext::rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom) {
  // Passing the corners as a polygon maps each by itself, so a rotated world transform turns the
  // rectangle too.
  const Point pts[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  return polygon(pts, 4);
}

static Rect device_box(const DeviceContext& dc, std::int32_t l, std::int32_t t, std::int32_t r,
                       std::int32_t b) {
  Point a = dc.lp_to_dp(Point{l, t});
  Point c = dc.lp_to_dp(Point{r, b});
  // Mapped corners can change places, so they are sorted. With 100 units drawn as 96 pixels and y
  // upwards, a top of 0 and a bottom of 100 map to 0 and -96, and the box runs from -96 to 0.
  return Rect{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

bool DeviceContext::ellipse(std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom) {
  if (pen_->pen().style == PenStyle::Null && brush_->brush().style == BrushStyle::Null) return true;
  device_ellipse(device_box(*this, left, top, right, bottom));
  return true;
}

bool DeviceContext::arc(std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom, std::int32_t xs, std::int32_t ys, std::int32_t xe,
                        std::int32_t ye) {
  if (pen_->pen().style == PenStyle::Null) return true;
  device_arc(device_box(*this, left, top, right, bottom), lp_to_dp(Point{xs, ys}),
             lp_to_dp(Point{xe, ye}));
  return true;
}

ColorRef DeviceContext::set_pixel(std::int32_t x, std::int32_t y, ColorRef color) {
  device_pixel(lp_to_dp(Point{x, y}), color);
  return color;
}

bool DeviceContext::text_out(std::int32_t x, std::int32_t y, std::string_view text) {
  if (text.empty()) return true;
  // Only the anchor point is mapped here; the size and the angle of the text reach the device
  // through device_font().
  device_text(lp_to_dp(Point{x, y}), text, device_font());
  return true;
}

bool DeviceContext::bit_blt(std::int32_t x, std::int32_t y, const Bitmap& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height))
    return false;
  // The mapping places the picture's anchor only; the picture itself is passed on unscaled.
  device_blit(lp_to_dp(Point{x, y}), picture);
  return true;
}

bool DeviceContext::text_extent(std::string_view text, Size* out) {
  if (!out) return false;
  DeviceFont f = device_font();
  DeviceTextMeasure m = measure_text(f, text);
  double sx = scale_x(), sy = scale_y();
  // The text is measured in device pixels and divided by the scale to return to logical units: 48
  // pixels at 0.96 make 50.
  out->cx = round_device(sx > 0 ? m.width / sx : 0.0);
  out->cy = round_device(sy > 0 ? (m.ascent + m.descent) / sy : 0.0);
  return true;
}

bool DeviceContext::text_metrics(TextMetrics* out) {
  if (!out) return false;
  DeviceFont f = device_font();
  DeviceTextMeasure m = measure_text(f, std::string_view());
  double sx = scale_x(), sy = scale_y();
  if (sx <= 0 || sy <= 0) return false;
  // Both parts are rounded before they are added, so that the height agrees with them: 10.4 and
  // 3.4 give 10 + 3 = 13, where rounding the sum would give 14.
  out->ascent = round_device(m.ascent / sy);
  out->descent = round_device(m.descent / sy);
  // Each half may already stand at the end of the range (a huge font).
  out->height = round_device(static_cast<double>(out->ascent) + static_cast<double>(out->descent));
  out->internal_leading = round_device(m.internal_leading / sy);
  out->ave_char_width = round_device(m.ave_char_width / sx);
  return true;
}

} // namespace gdi
