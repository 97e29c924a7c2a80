#include "platform/gdi/qt_device_context.h"

#include "platform/sys/sys.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Geometry is cut to the device widened by this many pixels, so that huge
// coordinates never reach the rasteriser and cut edges stay out of sight.
constexpr double kClipMargin = 4096.0;

// Ellipses wider or taller than this many pixels are drawn as polygons.
constexpr double kLargeShape = 32768.0;
constexpr int kLargeShapePoints = 20000;

QColor to_qcolor(ColorRef c) { return QColor(red_of(c), green_of(c), blue_of(c)); }

struct ClipBox {
  double x1, y1, x2, y2;
};

// Liang-Barsky: the part of a segment inside the box; false when none.
bool clip_segment(const ClipBox& b, double& x0, double& y0, double& x1, double& y1) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - b.x1, b.x2 - x0, y0 - b.y1, b.y2 - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
  double nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
  x0 = nx0;
  y0 = ny0;
  x1 = nx1;
  y1 = ny1;
  return true;
}

// Sutherland-Hodgman against one edge of the box at a time.
std::vector<QPointF> clip_ring(const ClipBox& b, std::vector<QPointF> ring) {
  auto pass = [&](auto inside, auto cross) {
    std::vector<QPointF> out;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      const QPointF& cur = ring[i];
      const QPointF& prev = ring[(i + n - 1) % n];
      bool ci = inside(cur), pi = inside(prev);
      if (ci) {
        if (!pi) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (pi) {
        out.push_back(cross(prev, cur));
      }
    }
    ring.swap(out);
  };
  auto at_x = [](const QPointF& a, const QPointF& c, double x) {
    double t = (x - a.x()) / (c.x() - a.x());
    return QPointF(x, a.y() + t * (c.y() - a.y()));
  };
  auto at_y = [](const QPointF& a, const QPointF& c, double y) {
    double t = (y - a.y()) / (c.y() - a.y());
    return QPointF(a.x() + t * (c.x() - a.x()), y);
  };
  pass([&](const QPointF& p) { return p.x() >= b.x1; }, [&](const QPointF& a, const QPointF& c) { return at_x(a, c, b.x1); });
  if (ring.empty()) return ring;
  pass([&](const QPointF& p) { return p.x() <= b.x2; }, [&](const QPointF& a, const QPointF& c) { return at_x(a, c, b.x2); });
  if (ring.empty()) return ring;
  pass([&](const QPointF& p) { return p.y() >= b.y1; }, [&](const QPointF& a, const QPointF& c) { return at_y(a, c, b.y1); });
  if (ring.empty()) return ring;
  pass([&](const QPointF& p) { return p.y() <= b.y2; }, [&](const QPointF& a, const QPointF& c) { return at_y(a, c, b.y2); });
  return ring;
}

// Points of the ellipse in the box from parameter angle a0 over `span`
// degrees, counter-clockwise on the surface: a coarse walk, refined where a
// chord (widened by how far the curve can stray from it) meets the clip box,
// so that the visible part stays within a fraction of a pixel of the curve.
std::vector<QPointF> ellipse_points(const Rect& b, double a0, double span, const ClipBox& clip) {
  const double cx = (double(b.left) + b.right) / 2.0, cy = (double(b.top) + b.bottom) / 2.0;
  const double rx = (double(b.right) - b.left) / 2.0, ry = (double(b.bottom) - b.top) / 2.0;
  const double rmin = std::max(1.0, std::min(rx, ry)), rmax = std::max(rx, ry);
  const double tightest = rmin * rmin / rmax; // smallest radius of curvature
  auto at = [&](double deg) {
    const double t = deg * kPi / 180.0;
    return QPointF(cx + rx * std::cos(t), cy - ry * std::sin(t));
  };
  const int n = std::max(2, static_cast<int>(kLargeShapePoints * span / 360.0));
  std::vector<QPointF> pts;
  pts.reserve(n + 1);
  pts.push_back(at(a0));
  for (int i = 1; i <= n; ++i) {
    const double d0 = a0 + span * (i - 1) / n, d1 = a0 + span * i / n;
    const QPointF p0 = pts.back(), p1 = at(d1);
    const double chord = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
    const double stray = chord * chord / (8.0 * tightest) + 1.0;
    const ClipBox wide{clip.x1 - stray, clip.y1 - stray, clip.x2 + stray, clip.y2 + stray};
    double x0 = p0.x(), y0 = p0.y(), x1 = p1.x(), y1 = p1.y();
    if (clip_segment(wide, x0, y0, x1, y1)) {
      // Pieces short enough to stray less than half a pixel.
      const double piece = std::sqrt(4.0 * tightest);
      const int k = static_cast<int>(std::min(100000.0, std::ceil(chord / piece)));
      for (int j = 1; j < k; ++j) pts.push_back(at(d0 + (d1 - d0) * j / k));
    }
    pts.push_back(p1);
  }
  return pts;
}

} // namespace

QtDeviceContext::QtDeviceContext(QPaintDevice* device) : device_(device) {
  painter_ = new QPainter();
  own_painter_ = true;
  if (device_) painter_->begin(device_);
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
}

QtDeviceContext::QtDeviceContext(QPainter* painter) : painter_(painter) {
  device_ = painter ? painter->device() : nullptr;
  if (painter_) painter_->setRenderHint(QPainter::Antialiasing, false);
}

QtDeviceContext::~QtDeviceContext() {
  release_selections();
  if (own_painter_) {
    end();
    delete painter_;
  }
}

void QtDeviceContext::end() {
  if (own_painter_ && painter_ && painter_->isActive()) painter_->end();
}

bool QtDeviceContext::resume() {
  if (!own_painter_ || !device_) return painter_ && painter_->isActive();
  if (painter_->isActive()) return true;
  if (!painter_->begin(device_)) return false;
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
  return true;
}

Size QtDeviceContext::device_size() const {
  if (!device_) return {0, 0};
  return {device_->width(), device_->height()};
}

Size QtDeviceContext::device_dpi() const {
  if (!device_) return {96, 96};
  return {device_->logicalDpiX(), device_->logicalDpiY()};
}

void QtDeviceContext::apply_rop() {
  switch (rop()) {
  case RasterOp::Copy: painter_->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
  case RasterOp::Xor: painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
  case RasterOp::NotXor: painter_->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
  }
}

void QtDeviceContext::apply_pen() {
  DevicePen p = device_pen();
  if (p.style == PenStyle::Null) {
    painter_->setPen(Qt::NoPen);
    return;
  }
  QPen pen(to_qcolor(p.color));
  pen.setWidth(p.width);
  // Dotted and dashed styles exist for one-pixel pens only; wider pens draw solid.
  Qt::PenStyle style = Qt::SolidLine;
  if (p.width <= 1) {
    switch (p.style) {
    case PenStyle::Dash: style = Qt::DashLine; break;
    case PenStyle::Dot: style = Qt::DotLine; break;
    case PenStyle::DashDot: style = Qt::DashDotLine; break;
    case PenStyle::DashDotDot: style = Qt::DashDotDotLine; break;
    default: break;
    }
  }
  pen.setStyle(style);
  if (p.width <= 1) {
    // A one-pixel line leaves out its last pixel, so that joined lines drawn
    // with exclusive-or do not cancel each other at the joints.
    pen.setCapStyle(Qt::FlatCap);
    pen.setCosmetic(true);
  } else {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  painter_->setPen(pen);
}

void QtDeviceContext::apply_brush() {
  const BrushDesc& b = brush();
  if (b.style == BrushStyle::Null) {
    painter_->setBrush(Qt::NoBrush);
    return;
  }
  Qt::BrushStyle style = Qt::SolidPattern;
  if (b.style == BrushStyle::Hatched) {
    switch (b.hatch) {
    case HatchStyle::Horizontal: style = Qt::HorPattern; break;
    case HatchStyle::Vertical: style = Qt::VerPattern; break;
    case HatchStyle::ForwardDiagonal: style = Qt::FDiagPattern; break;
    case HatchStyle::BackwardDiagonal: style = Qt::BDiagPattern; break;
    case HatchStyle::Cross: style = Qt::CrossPattern; break;
    case HatchStyle::DiagonalCross: style = Qt::DiagCrossPattern; break;
    }
    painter_->setBackgroundMode(background_mode() == BackgroundMode::Opaque ? Qt::OpaqueMode
                                                                             : Qt::TransparentMode);
    painter_->setBackground(QBrush(to_qcolor(background_color())));
  }
  painter_->setBrush(QBrush(to_qcolor(b.color), style));
}

void QtDeviceContext::device_line(Point from, Point to) {
  ++primitives_;
  if (!painter_ || !painter_->isActive()) return;
  Size s = device_size();
  double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  const ClipBox box{-kClipMargin, -kClipMargin, s.cx + kClipMargin, s.cy + kClipMargin};
  if (!clip_segment(box, x0, y0, x1, y1)) return;
  apply_rop();
  apply_pen();
  // A wide pen leaves a round dot for a line of no length (the contacts are
  // drawn so); Qt draws nothing for such a line, but a point it draws.
  if (x0 == x1 && y0 == y1) {
    if (device_pen().width > 1) painter_->drawPoint(QPointF(x0, y0));
    return;
  }
  painter_->drawLine(QPointF(x0, y0), QPointF(x1, y1));
}

void QtDeviceContext::device_polyline(const Point* points, int count) {
  ++primitives_;
  if (!painter_ || !painter_->isActive() || count < 2) return;
  const Size s = device_size();
  const ClipBox box{-kClipMargin, -kClipMargin, s.cx + kClipMargin, s.cy + kClipMargin};
  bool inside = true, oneSpot = true;
  for (int i = 0; i < count && inside; ++i) {
    inside = points[i].x >= box.x1 && points[i].x <= box.x2 && points[i].y >= box.y1 && points[i].y <= box.y2;
    oneSpot = oneSpot && points[i].x == points[0].x && points[i].y == points[0].y;
  }
  // Lines that leave the surface far behind are cut one by one; a polyline
  // that has shrunk onto one pixel is the dot of a zero-length line.
  if (!inside || oneSpot) {
    DeviceContext::device_polyline(points, count);
    return;
  }
  apply_rop();
  apply_pen();
  // One stroke of the pen: the same pixels as the lines one by one (a
  // one-pixel pen leaves out each line's end pixel either way), set up once.
  polyline_.resize(count);
  for (int i = 0; i < count; ++i) polyline_[i] = QPoint(points[i].x, points[i].y);
  painter_->drawPolyline(polyline_.data(), count);
}

void QtDeviceContext::device_polygon(const std::vector<Point>& points, const std::vector<int>& counts) {
  ++primitives_;
  if (!painter_ || !painter_->isActive()) return;
  Size s = device_size();
  const ClipBox box{-kClipMargin, -kClipMargin, s.cx + kClipMargin, s.cy + kClipMargin};
  QPainterPath path;
  path.setFillRule(fill_mode() == FillMode::Alternate ? Qt::OddEvenFill : Qt::WindingFill);
  std::size_t k = 0;
  for (int c : counts) {
    std::vector<QPointF> ring;
    for (int i = 0; i < c; ++i, ++k) ring.emplace_back(points[k].x, points[k].y);
    ring = clip_ring(box, std::move(ring));
    if (ring.size() < 2) continue;
    path.moveTo(ring[0]);
    for (std::size_t i = 1; i < ring.size(); ++i) path.lineTo(ring[i]);
    path.closeSubpath();
  }
  apply_rop();
  apply_pen();
  apply_brush();
  painter_->drawPath(path);
}

void QtDeviceContext::device_ellipse(const Rect& b) {
  ++primitives_;
  if (!painter_ || !painter_->isActive()) return;
  apply_rop();
  apply_pen();
  apply_brush();
  const double w = double(b.right) - b.left, h = double(b.bottom) - b.top;
  if (w <= kLargeShape && h <= kLargeShape) {
    painter_->drawEllipse(QRectF(b.left, b.top, w, h));
    return;
  }
  // Far larger than any surface: a fine polygon cut to the surface instead of
  // curves that the rasteriser would subdivide without end.
  Size s = device_size();
  const ClipBox box{-kClipMargin, -kClipMargin, s.cx + kClipMargin, s.cy + kClipMargin};
  std::vector<QPointF> ring = ellipse_points(b, 0.0, 360.0, box);
  ring = clip_ring(box, std::move(ring));
  if (ring.size() < 2) return;
  QPainterPath path;
  path.moveTo(ring[0]);
  for (std::size_t i = 1; i < ring.size(); ++i) path.lineTo(ring[i]);
  path.closeSubpath();
  painter_->drawPath(path);
}

void QtDeviceContext::device_arc(const Rect& b, Point start, Point end) {
  ++primitives_;
  if (!painter_ || !painter_->isActive()) return;
  const double cx = (double(b.left) + b.right) / 2.0, cy = (double(b.top) + b.bottom) / 2.0;
  const double rx = (double(b.right) - b.left) / 2.0, ry = (double(b.bottom) - b.top) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  // Angles on the screen (y up), then the ellipse parameters of the points
  // where the rays through the two radial points meet the ellipse.
  auto parameter = [&](Point p) {
    double phi = std::atan2(-(p.y - cy), p.x - cx);
    return std::atan2(rx * std::sin(phi), ry * std::cos(phi)) * 180.0 / kPi;
  };
  double a0 = parameter(start), a1 = parameter(end);
  double span = a1 - a0;
  while (span <= 0.0) span += 360.0;
  while (span > 360.0) span -= 360.0;
  apply_rop();
  apply_pen();
  painter_->setBrush(Qt::NoBrush);
  if (2 * rx <= kLargeShape && 2 * ry <= kLargeShape) {
    painter_->drawArc(QRectF(b.left, b.top, 2 * rx, 2 * ry), static_cast<int>(std::lround(a0 * 16)),
                      static_cast<int>(std::lround(span * 16)));
    return;
  }
  Size s = device_size();
  const ClipBox box{-kClipMargin, -kClipMargin, s.cx + kClipMargin, s.cy + kClipMargin};
  const std::vector<QPointF> pts = ellipse_points(b, a0, span, box);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    double x0 = pts[i - 1].x(), y0 = pts[i - 1].y(), x1 = pts[i].x(), y1 = pts[i].y();
    if (clip_segment(box, x0, y0, x1, y1)) painter_->drawLine(QPointF(x0, y0), QPointF(x1, y1));
  }
}

void QtDeviceContext::device_pixel(Point p, ColorRef color) {
  ++primitives_;
  if (!painter_ || !painter_->isActive()) return;
  Size s = device_size();
  if (p.x < 0 || p.y < 0 || p.x >= s.cx || p.y >= s.cy) return;
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  painter_->fillRect(QRect(p.x, p.y, 1, 1), to_qcolor(color));
}

void QtDeviceContext::device_blit(Point p, const Bitmap& picture) {
  ++primitives_;
  if (!painter_ || !painter_->isActive()) return;
  QImage img(picture.width, picture.height, QImage::Format_RGB32);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const ColorRef c = picture.at(x, y);
      row[x] = qRgb(red_of(c), green_of(c), blue_of(c));
    }
  }
  if (rop() == RasterOp::Copy)
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
  else
    apply_rop();
  painter_->drawImage(QPoint(p.x, p.y), img);
}

namespace {

// The cell height (ascent + descent) of a face at an em of 1 pixel, by face
// and style; measuring it needs a large probe font, so it is done once.
double cell_ratio(const QFont& f) {
  struct Known {
    QString family;
    int weight;
    bool italic;
    double ratio;
  };
  static std::vector<Known> known;
  for (const Known& k : known)
    if (k.weight == f.weight() && k.italic == f.italic() && k.family == f.family()) return k.ratio;
  QFont probe(f);
  probe.setPixelSize(1000);
  QFontMetricsF pm(probe);
  const double ratio = (pm.ascent() + pm.descent()) / 1000.0;
  if (known.size() < 64) known.push_back({f.family(), f.weight(), f.italic(), ratio});
  return ratio;
}

} // namespace

struct QtDeviceContext::CachedFont {
  DeviceFont key;
  QFont font;
  QFontMetricsF metrics;
  double sx = 1.0, sy = 1.0;
  CachedFont(const DeviceFont& k, const QFont& f, double x, double y) : key(k), font(f), metrics(f), sx(x), sy(y) {}
};

const QtDeviceContext::CachedFont& QtDeviceContext::cached_font(const DeviceFont& font) {
  // Only what make_font reads tells two selections apart.
  auto same = [&](const DeviceFont& k) {
    return k.family == font.family && (k.desc.lfWeight >= 600) == (font.desc.lfWeight >= 600) &&
           k.desc.lfItalic == font.desc.lfItalic && k.desc.lfUnderline == font.desc.lfUnderline &&
           k.desc.lfStrikeOut == font.desc.lfStrikeOut && k.cell_height == font.cell_height &&
           k.em_height == font.em_height && k.width == font.width;
  };
  for (const auto& c : fonts_)
    if (same(c->key)) return *c;
  if (fonts_.size() >= 32) fonts_.clear(); // a paint of many sizes: start again
  double sx = 1, sy = 1;
  QFont f = make_font(font, &sx, &sy);
  fonts_.push_back(std::make_shared<CachedFont>(font, f, sx, sy));
  return *fonts_.back();
}

QFont QtDeviceContext::make_font(const DeviceFont& font, double* sx, double* sy) const {
  QFont f(QString::fromLatin1(family_name(font.family)));
  f.setStyleStrategy(QFont::NoFontMerging);
  f.setWeight(font.desc.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
  f.setItalic(font.desc.lfItalic != 0);
  f.setUnderline(font.desc.lfUnderline != 0);
  f.setStrikeOut(font.desc.lfStrikeOut != 0);
  // The em size that gives the wanted cell (ascent + descent) height.
  double cell = font.cell_height > 0 ? font.cell_height : 16.0;
  double em = cell;
  if (!font.em_height) {
    const double ratio = cell_ratio(f);
    if (ratio > 0) em = cell / ratio;
  }
  int px = static_cast<int>(std::lround(std::clamp(em, 1.0, 1024.0)));
  f.setPixelSize(px);
  *sy = em / px;
  *sx = *sy;
  if (font.width > 0) {
    QFontMetricsF fm(f);
    double natural = fm.averageCharWidth();
    if (natural > 0) *sx = font.width / natural;
  }
  return f;
}

DeviceTextMeasure QtDeviceContext::measure_text(const DeviceFont& font, std::string_view text) {
  const CachedFont& c = cached_font(font);
  const QFont& f = c.font;
  const QFontMetricsF& fm = c.metrics;
  const double sx = c.sx, sy = c.sy;
  DeviceTextMeasure m;
  m.ascent = fm.ascent() * sy;
  m.descent = fm.descent() * sy;
  m.internal_leading = std::max(0.0, (fm.ascent() + fm.descent()) * sy - f.pixelSize() * sy);
  m.ave_char_width = fm.averageCharWidth() * sx;
  if (!text.empty())
    m.width = fm.horizontalAdvance(QString::fromUtf8(psys::cp1251_to_utf8(text).c_str())) * sx;
  return m;
}

void QtDeviceContext::device_text(Point origin, std::string_view text, const DeviceFont& font) {
  ++primitives_;
  if (!painter_ || !painter_->isActive()) return;
  const CachedFont& c = cached_font(font);
  const QFont& f = c.font;
  const QFontMetricsF& fm = c.metrics;
  const double sx = c.sx, sy = c.sy;
  const QString s = QString::fromUtf8(psys::cp1251_to_utf8(text).c_str());
  const double w = fm.horizontalAdvance(s);
  // A text that cannot reach the surface whatever its turn is not drawn.
  const double reach = (w * sx + (fm.ascent() + fm.descent()) * sy) + 1.0;
  const Size dev = device_size();
  if (origin.x < -reach || origin.y < -reach || origin.x > dev.cx + reach || origin.y > dev.cy + reach)
    return;
  double x = 0.0, y = 0.0;
  switch (text_align() & text_align::HorizontalMask) {
  case text_align::Center: x = -w / 2.0; break;
  case text_align::Right: x = -w; break;
  default: break;
  }
  switch (text_align() & text_align::VerticalMask) {
  case text_align::Bottom: y = -fm.descent(); break;
  case text_align::Baseline: break;
  default: y = fm.ascent(); break;
  }
  painter_->save();
  apply_rop();
  painter_->translate(origin.x, origin.y);
  painter_->rotate(font.angle * 180.0 / kPi);
  painter_->scale(sx, sy);
  if (background_mode() == BackgroundMode::Opaque)
    painter_->fillRect(QRectF(x, y - fm.ascent(), w, fm.ascent() + fm.descent()),
                       to_qcolor(background_color()));
  painter_->setFont(f);
  painter_->setPen(to_qcolor(text_color()));
  painter_->drawText(QPointF(x, y), s);
  painter_->restore();
}

} // namespace gdi
