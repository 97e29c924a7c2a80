#include "editor/render/EntityRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "editor/document/PlotEntityBytes.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/EditorState.h"
#include "geometry/lumet.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace {

constexpr gdi::ColorRef kOlive = gdi::rgb(128, 128, 0);
constexpr gdi::ColorRef kBlue = gdi::rgb(0, 0, 255);

// Room for the entity being drawn, 8-aligned, kept across entities so a walk
// over a large drawing allocates once.
struct EntityCopy {
  std::vector<double> store;
  std::uint32_t size = 0;
  char* bytes() { return reinterpret_cast<char*>(store.data()); }
  template <typename T>
  T* as() {
    return reinterpret_cast<T*>(store.data());
  }
  bool load(obj_handle item) {
    size = vx_get_boxed_obj_size(item);
    const void* data = vx_get_obj_data_ptr(item);
    if (!data) return false;
    // One spare double so that a text's zero-filled tail always exists.
    const std::size_t doubles = size / 8 + 2;
    if (store.size() < doubles) store.resize(doubles);
    std::memset(store.data(), 0, doubles * 8);
    std::memcpy(store.data(), data, size);
    return true;
  }
};

// The pen, colours and width of one entity by the pen table and the mode.
struct EntityPen {
  double width = 0.0;       // logical units
  gdi::ColorRef color = 0;  // outline and fill
  gdi::ColorRef textColor = 0;
  bool marked = false;
};

EntityPen ChoosePen(entity_header& h, obj_handle item, const ViewSettings* vs) {
  EntityPen p;
  if (vs->PlotterMode == 0) {
    p.width = GetPenWidth(h.pen, vs) * 1000.0;
  } else {
    p.width = h.width;
  }
  // A mark left by an edit that has ended disappears at the next paint.
  // The pick of a deletion stays shown while its question is asked.
  if (h.mark == 0 && g_ed.EditStep == 0 && g_ed.SaveBlocState == 0 && g_ed.DeleteState != kDeleteAsking) {
    h.mark = 1;
    plotbytes::PutHeaderWord(item, plotbytes::kMark, 1);
  }
  p.marked = h.mark == 0;
  if (p.marked) {
    p.color = p.textColor = kOlive;
  } else if (vs->PlotterMode == 0) {
    p.color = p.textColor = kBlue;
  } else {
    color c;
    GetPenColor(reinterpret_cast<float*>(&c), h.pen, vs);
    p.color = ko_get_colorref(&c);
    p.textColor = IndexToColor16(h.pen);
  }
  return p;
}

// Selects a pen for the lifetime of the object and deletes it afterwards.
class ScopedPen {
public:
  ScopedPen(gdi::DeviceContext& dc, double width, gdi::ColorRef c) : dc_(dc) {
    pen_ = gdi::create_pen(gdi::PenStyle::Solid, TruncToInt32(width), c);
    old_ = dc_.select_object(pen_);
  }
  ~ScopedPen() {
    dc_.select_object(old_);
    gdi::delete_object(pen_);
  }
  ScopedPen(const ScopedPen&) = delete;
  ScopedPen& operator=(const ScopedPen&) = delete;

private:
  gdi::DeviceContext& dc_;
  gdi::GdiObject* pen_;
  gdi::GdiObject* old_;
};

bool SnapMarkersOn() { return g_ed.SnapMode == 3 || g_ed.SnapMode == 4; }

void CentreMarker(gdi::DeviceContext& dc, const cpoint& centre, const ViewSettings* vs) {
  if (!SnapMarkersOn()) return;
  marker_style ms{};
  ms.shape = 2;
  GetPenColor(reinterpret_cast<float*>(&ms.color), 0, vs);
  ms.size = LogicalLengthOfPixels(dc, centre.x, centre.y, 5);
  ko_styled_cpoint_draw(&centre, &ms, &dc);
}

void MiddleCircle(gdi::DeviceContext& dc, const cpoint& at) {
  circle c{at, LogicalLengthOfPixels(dc, 0.0, 0.0, 4)};
  ko_circle_draw(&c, &dc);
}

// The point of the line through the centre at the middle angle that lies on
// the arc; the chord's middle when the line misses it.
cpoint ArcMiddle(trcircle arc) {
  cpoint p1, p2;
  ko_conv_cirpar_to_cpoint(&p1, reinterpret_cast<const circle*>(&arc), arc.start);
  ko_conv_cirpar_to_cpoint(&p2, reinterpret_cast<const circle*>(&arc), arc.end);
  cpoint m{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
  line l{arc.centre, {}};
  ko_direct_by_angle(&l.dir, arc.start + (arc.end - arc.start) / 2);
  linepar t[2] = {0, 0};
  const int n = ko_isct_line_trcircle(t, &l, &arc);
  if (n == 1) ko_conv_linepar_to_cpoint(&m, &l, t[0]);
  if (n >= 2) ko_conv_linepar_to_cpoint(&m, &l, t[1]);
  return m;
}

cpoint EllArcMiddle(trellip arc) {
  cpoint p1, p2;
  ko_conv_ellpar_to_cpoint(&p1, &arc.e, arc.start);
  ko_conv_ellpar_to_cpoint(&p2, &arc.e, arc.end);
  cpoint m{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
  line l{arc.e.centre, {}};
  ko_direct_by_angle(&l.dir, ko_angle_by_direct(&arc.e.axis) + arc.start + (arc.end - arc.start) / 2);
  linepar t[2] = {0, 0};
  const int n = ko_isct_line_trellip(t, &l, &arc);
  if (n == 1) ko_conv_linepar_to_cpoint(&m, &l, t[0]);
  if (n >= 2) ko_conv_linepar_to_cpoint(&m, &l, t[1]);
  return m;
}

struct Walker {
  gdi::DeviceContext& dc;
  const ViewSettings* vs;
  EntityCopy copy;
  curve_font pattern{};

  bool dashed(const entity_header& h) {
    reseive_font(h.line_type, &pattern);
    return h.line_type != 0 && pattern.n != 0;
  }

  void drawSegment(obj_handle item) {
    if (copy.size < plotbytes::kSegmentSize) return;
    auto* e = copy.as<plot_segment>();
    const bool contact = e->h.role == plotbytes::kRoleContact || e->h.role == plotbytes::kRoleDesignator;
    if (contact && e->h.ref1 == 0) return;
    const bool dash = dashed(e->h);
    EntityPen p = ChoosePen(e->h, item, vs);
    // Contacts and markers keep their size in pixels at every zoom.
    if (contact || e->h.role == plotbytes::kRoleMarker) {
      p.width = LogicalLengthOfPixels(dc, 0.0, 0.0, contact ? 4 : 6);
      if (g_ed.PrintingFlag == 1) p.width *= 4;
    }
    ScopedPen pen(dc, p.width, p.color);
    if (dash) ko_segment_draw16(&e->s, &dc, &pattern);
    else ko_segment_draw(&e->s, &dc);
  }

  void drawPolyline(obj_handle item) {
    if (copy.size < plotbytes::kPolyPoints) return;
    auto* e = copy.as<plot_polyline>();
    // A count that the entity's bytes cannot hold is cut to what they hold.
    const std::uint32_t room = (copy.size - plotbytes::kPolyPoints) / 16;
    if (e->pl.n > room) e->pl.n = room;
    const bool dash = dashed(e->h);
    EntityPen p = ChoosePen(e->h, item, vs);
    // The polyline a node edit works on stays in sight, outlined in the
    // highlight colour with its picked edge drawn wider.
    if (p.marked && g_ed.NodeEditKind != 0) {
      const std::int32_t k = g_ed.NodeEdgeIndex;
      if (k >= 0 && static_cast<std::uint32_t>(k) + 1 < e->pl.n) {
        const segment edge{e->pl.p[k], e->pl.p[k + 1]};
        const double wide = p.width + LogicalLengthOfPixels(dc, edge.p1.x, edge.p1.y, 4);
        ScopedPen pen(dc, wide, p.color);
        ko_segment_draw(&edge, &dc);
      }
    }
    {
      ScopedPen pen(dc, p.width, p.color);
      if (!p.marked && e->pl.closed == 1) {
        gdi::GdiObject* brush = gdi::create_solid_brush(p.color);
        gdi::GdiObject* old = dc.select_object(brush);
        ko_filled0_polyline_draw(&e->pl, &dc);
        dc.select_object(old);
        gdi::delete_object(brush);
      } else if (dash) {
        ko_polyline_draw16(&e->pl, &dc, &pattern);
      } else {
        ko_polyline_draw(&e->pl, &dc);
      }
      if (SnapMarkersOn() && e->pl.n >= 2) {
        for (std::uint32_t i = 0; i + 1 < e->pl.n; ++i) {
          const cpoint& a = e->pl.p[i];
          const cpoint& b = e->pl.p[i + 1];
          MiddleCircle(dc, cpoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
        }
      }
    }
  }

  // The steps the curved kinds share: pen, centre marker before the curve,
  // the curve solid or dashed, then (for arcs) the middle marker in its pen.
  template <typename Entity, typename Centre, typename Draw, typename Middle>
  void drawCurve(obj_handle item, std::size_t minSize, Centre centre, Draw draw, Middle middle) {
    if (copy.size < minSize) return;
    auto* e = copy.as<Entity>();
    const curve_font* dash = dashed(e->h) ? &pattern : nullptr;
    EntityPen p = ChoosePen(e->h, item, vs);
    CentreMarker(dc, centre(*e), vs);
    ScopedPen pen(dc, p.width, p.color);
    draw(*e, dash);
    if (SnapMarkersOn()) middle(*e);
  }

  void drawCircle(obj_handle item) {
    drawCurve<plot_circle>(
        item, plotbytes::kCircleSize, [](const plot_circle& e) { return e.c.centre; },
        [this](plot_circle& e, const curve_font* f) {
          if (f) ko_circle_draw16(&e.c, &dc, 10.0, f);
          else ko_circle_draw(&e.c, &dc);
        },
        [](plot_circle&) {});
  }

  void drawArc(obj_handle item) {
    drawCurve<plot_arc>(
        item, plotbytes::kArcSize, [](const plot_arc& e) { return e.arc.centre; },
        [this](plot_arc& e, const curve_font* f) {
          if (f) ko_trcircle_draw16(&e.arc, &dc, 10.0, f);
          else ko_trcircle_draw(&e.arc, &dc);
        },
        [this](plot_arc& e) { MiddleCircle(dc, ArcMiddle(e.arc)); });
  }

  void drawEllipse(obj_handle item) {
    drawCurve<plot_ellip>(
        item, plotbytes::kEllipseSize, [](const plot_ellip& e) { return e.e.centre; },
        [this](plot_ellip& e, const curve_font* f) {
          if (f) ko_ellip_draw16(&e.e, &dc, 10.0, f);
          else ko_ellip_draw(&e.e, &dc, 10.0);
        },
        [](plot_ellip&) {});
  }

  void drawEllArc(obj_handle item) {
    drawCurve<plot_trellip>(
        item, plotbytes::kEllArcSize, [](const plot_trellip& e) { return e.e.e.centre; },
        [this](plot_trellip& e, const curve_font* f) {
          if (f) ko_trellip_draw16(&e.e, &dc, 10.0, f);
          else ko_trellip_draw(&e.e, &dc, 10.0);
        },
        [this](plot_trellip& e) { MiddleCircle(dc, EllArcMiddle(e.e)); });
  }

  void drawText(obj_handle item) {
    if (copy.size < plotbytes::kTextChars) return;
    auto* e = copy.as<plot_text>();
    // The characters the entity's bytes hold, no more.
    const std::uint32_t room = copy.size - static_cast<std::uint32_t>(plotbytes::kTextChars);
    if (e->t.len > room) e->t.len = room;
    EntityPen p = ChoosePen(e->h, item, vs);
    ScopedPen pen(dc, p.width, p.color);
    const gdi::ColorRef oldText = dc.set_text_color(p.textColor);
    if (IsStrokeFace(e->font)) DrawStrokeText(&e->t, e->font, dc);
    else DrawGdiText(&e->t, dc, e->font);
    dc.set_text_color(oldText);
  }

  void draw(obj_handle item, std::uint8_t kind) {
    switch (kind) {
    case plotbytes::kArc:
    case plotbytes::kCircle:
    case plotbytes::kEllipse:
    case plotbytes::kSegment:
    case plotbytes::kPolyline:
    case plotbytes::kText:
    case plotbytes::kEllArc: break;
    default: return;
    }
    if (!copy.load(item)) return;
    switch (kind) {
    case plotbytes::kArc: drawArc(item); break;
    case plotbytes::kCircle: drawCircle(item); break;
    case plotbytes::kEllipse: drawEllipse(item); break;
    case plotbytes::kSegment: drawSegment(item); break;
    case plotbytes::kPolyline: drawPolyline(item); break;
    case plotbytes::kText: drawText(item); break;
    case plotbytes::kEllArc: drawEllArc(item); break;
    default: break;
    }
  }
};

// The device context's flags for the alignment codes of the text dialog.
bool AlignFlags(std::uint8_t code, std::uint32_t& flags) {
  using namespace gdi::text_align;
  static constexpr std::uint32_t kTable[9] = {
      Left | Bottom,   Left | Top,   Left | Baseline,   Right | Bottom, Right | Top,
      Right | Baseline, Center | Bottom, Center | Top, Center | Baseline,
  };
  if (code > 8) return false;
  flags = kTable[code];
  return true;
}

} // namespace

std::int32_t TruncToInt32(double v) {
  if (!std::isfinite(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (v <= lo) return std::numeric_limits<std::int32_t>::min();
  if (v >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

float ToStrokeFloat(double v) {
  if (!std::isfinite(v)) return 0.0f;
  constexpr double top = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(v, -top, top));
}

double LogicalLengthOfPixels(gdi::DeviceContext& dc, double x, double y, int k) {
  constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max();
  gdi::Point logical{TruncToInt32(x), TruncToInt32(y)};
  gdi::Point device = dc.lp_to_dp(logical);
  // A point whose image lies beyond the device range (a view far from the
  // world's origin) is measured where the image was cut off, and at the end
  // of the range the pixels are counted the other way.
  if (device.x == kLast || device.x == std::numeric_limits<std::int32_t>::min()) logical = dc.dp_to_lp(device);
  device.x = device.x <= kLast - k ? device.x + k : device.x - k;
  const gdi::Point moved = dc.dp_to_lp(device);
  return std::fabs(static_cast<double>(moved.x) - static_cast<double>(logical.x));
}

bool IsStrokeFace(const gdi::FontDescription& font) {
  return gdi::face_name_of(font) == "Redarazi";
}

void DrawPlotDb(list_db* db, gdi::DeviceContext& dc, const ViewSettings* vs) {
  if (!db || !vs) return;
  Walker w{dc, vs, {}, {}};
  plotbytes::ForEachItem(db, [&w](obj_handle item, std::uint8_t kind) { w.draw(item, kind); });
}

void DrawPlotItems(const std::vector<obj_handle>& items, gdi::DeviceContext& dc, const ViewSettings* vs) {
  if (!vs) return;
  Walker w{dc, vs, {}, {}};
  for (const obj_handle& item : items) w.draw(item, vx_type_kind(vx_get_obj_type(item)));
}

void ClearEndedMark(const obj_handle& item, std::uint8_t kind) {
  if (!(g_ed.EditStep == 0 && g_ed.SaveBlocState == 0 && g_ed.DeleteState != kDeleteAsking)) return;
  // The walker chooses a pen (and clears the mark) only for an entity whose
  // bytes it can draw, and never for the head of a contact set.
  std::size_t least = plotbytes::FixedSize(kind);
  if (kind == plotbytes::kPolyline) least = plotbytes::kPolyPoints;
  if (kind == plotbytes::kText) least = plotbytes::kTextChars;
  if (least == 0 || !vx_get_obj_data_ptr(item) || vx_get_boxed_obj_size(item) < least) return;
  if (plotbytes::GetHeaderWord(item, plotbytes::kMark) != 0) return;
  if (kind == plotbytes::kSegment) {
    const std::int32_t role = plotbytes::GetHeaderWord(item, plotbytes::kRole);
    if ((role == plotbytes::kRoleContact || role == plotbytes::kRoleDesignator) &&
        plotbytes::GetHeaderWord(item, plotbytes::kRef1) == 0)
      return;
  }
  plotbytes::PutHeaderWord(item, plotbytes::kMark, 1);
}

void DrawGdiText(const text* t, gdi::DeviceContext& dc, gdi::FontDescription font) {
  if (!t) return;
  font.lfFaceName[sizeof font.lfFaceName - 1] = '\0';
  gdi::GdiObject* f = gdi::create_font(font);
  gdi::GdiObject* oldFont = dc.select_object(f);
  const gdi::BackgroundMode oldMode = dc.set_background_mode(gdi::BackgroundMode::Transparent);
  std::uint32_t flags = 0;
  const bool aligned = AlignFlags(t->align, flags);
  const std::uint32_t oldAlign = aligned ? dc.set_text_align(flags) : 0;
  if (t->len > 0 && std::isfinite(t->origin.x) && std::isfinite(t->origin.y))
    dc.text_out(TruncToInt32(t->origin.x), TruncToInt32(t->origin.y), std::string_view(TextChars(t), t->len));
  if (aligned) dc.set_text_align(oldAlign);
  dc.set_background_mode(oldMode);
  dc.select_object(oldFont);
  gdi::delete_object(f);
}

namespace {

// The stroke segments of a text as DrawStrokeText draws them, character by
// character, each handed to `f` while the library's blocks hold it.
template <typename F>
void LayStrokeText(const text* t, const gdi::FontDescription& font, F&& f) {
  const CompanionCalls& v = g_companions;
  if (!t || !v.gradx || !v.KTS || !v.XLTS || !v.YLTS || !v.font) return;
  float x = ToStrokeFloat(t->origin.x);
  float y = ToStrokeFloat(t->origin.y);
  const float size = static_cast<float>(font.lfHeight);
  const float slant = static_cast<float>(-0.1 * font.lfEscapement);
  const float rotation = static_cast<float>(-0.1 * font.lfOrientation);
  // Right, centred and top alignments move the origin by the text's run
  // along its direction and by its height across it; the run is measured
  // by laying the characters out once without drawing them.
  const std::uint8_t align = t->align;
  const bool right = align == 3 || align == 4 || align == 5, centred = align >= 6 && align <= 8;
  const bool top = align == 1 || align == 4 || align == 7;
  if (right || centred || top) {
    float ex = x, ey = y;
    for (std::uint32_t i = 0; i < t->len; ++i) {
      *v.KTS = 0;
      v.gradx(0, ex, ey, size, size, slant, rotation, TextChars(t) + i, 1);
      ex = v.font->x;
      ey = v.font->y;
    }
    const double runX = ex - x, runY = ey - y, run = std::hypot(runX, runY);
    const double along = right ? 1.0 : centred ? 0.5 : 0.0;
    double shiftX = -along * runX, shiftY = -along * runY;
    if (top) {
      // Across the run, to its left, is up; without a run the text is turned by its rotation.
      const double a = rotation * 3.14159265358979323846 / 180.0;
      const double upX = run > 0 ? -runY / run : -std::sin(a), upY = run > 0 ? runX / run : std::cos(a);
      shiftX -= size * upX;
      shiftY -= size * upY;
    }
    if (std::isfinite(shiftX) && std::isfinite(shiftY)) {
      x = static_cast<float>(x + shiftX);
      y = static_cast<float>(y + shiftY);
    }
  }
  for (std::uint32_t i = 0; i < t->len; ++i) {
    *v.KTS = 0;
    v.gradx(0, x, y, size, size, slant, rotation, TextChars(t) + i, 1);
    // The count is the library's; the blocks it indexes hold 151 entries.
    const std::int32_t count = std::clamp<std::int32_t>(*v.KTS, 0, kVantisStrokeRoom);
    std::int32_t j = 0;
    while (j < count) {
      if (std::fabs(v.XLTS[j] - 99999.0f) <= 0.1f) ++j;
      if (j >= count || j + 1 >= count) break;
      const segment s{{v.XLTS[j], v.YLTS[j]}, {v.XLTS[j + 1], v.YLTS[j + 1]}};
      f(s);
      j += 2;
    }
    x = v.font->x;
    y = v.font->y;
  }
}

} // namespace

double StrokeTextRun(const text* t, const gdi::FontDescription& font) {
  const CompanionCalls& v = g_companions;
  if (!t || !v.gradx || !v.font) return 0.0;
  float x = ToStrokeFloat(t->origin.x), y = ToStrokeFloat(t->origin.y);
  const float size = static_cast<float>(font.lfHeight);
  const float slant = static_cast<float>(-0.1 * font.lfEscapement);
  const float rotation = static_cast<float>(-0.1 * font.lfOrientation);
  for (std::uint32_t i = 0; i < t->len; ++i) {
    if (v.KTS) *v.KTS = 0;
    v.gradx(0, x, y, size, size, slant, rotation, TextChars(t) + i, 1);
    x = v.font->x;
    y = v.font->y;
  }
  return std::hypot(x - t->origin.x, y - t->origin.y);
}

void DrawStrokeText(const text* t, const gdi::FontDescription& font, gdi::DeviceContext& dc) {
  LayStrokeText(t, font, [&](const segment& s) { ko_thick_segment_draw(&s, &dc); });
}

namespace {

// The device pixels text_out of the text at (x, y) may touch with the font
// and alignment selected: its advance (tab stops included) and cell as the
// device measures them, turned with the font, widened by a cell along the
// baseline and half a cell across it for glyphs that overhang their advance.
bool OutlineTextBounds(gdi::DeviceContext& dc, std::int32_t x, std::int32_t y, std::string_view chars,
                       gdi::Rect* out) {
  gdi::Size extent{};
  gdi::TextMetrics metrics{};
  if (!dc.text_extent(chars, &extent) || !dc.text_metrics(&metrics)) return false;
  // The measures come in logical units; a logical unit more each way for
  // their rounding.
  double ox, oy, ax, ay, bx, by;
  dc.logical_to_device(0.0, 0.0, &ox, &oy);
  dc.logical_to_device(std::fabs(double(extent.cx)) + 1.0, 0.0, &ax, &ay);
  dc.logical_to_device(0.0, std::fabs(double(metrics.ascent)) + 1.0, &bx, &by);
  const double w = std::hypot(ax - ox, ay - oy);
  const double ascent = std::hypot(bx - ox, by - oy);
  dc.logical_to_device(0.0, std::fabs(double(metrics.descent)) + 1.0, &bx, &by);
  const double descent = std::hypot(bx - ox, by - oy);
  const double cell = ascent + descent;
  double x1 = 0.0, y1 = 0.0;
  const std::uint32_t align = dc.text_align();
  switch (align & gdi::text_align::HorizontalMask) {
  case gdi::text_align::Center: x1 = -w / 2.0; break;
  case gdi::text_align::Right: x1 = -w; break;
  default: break;
  }
  switch (align & gdi::text_align::VerticalMask) {
  case gdi::text_align::Bottom: y1 = -cell; break;
  case gdi::text_align::Baseline: y1 = -ascent; break;
  default: break;
  }
  const double xs[2] = {x1 - cell, x1 + w + cell}, ys[2] = {y1 - cell / 2.0, y1 + cell * 1.5};
  const gdi::Point o = dc.lp_to_dp(gdi::Point{x, y});
  const double angle = dc.device_font().angle, c = std::cos(angle), s = std::sin(angle);
  double l = 0, t = 0, r = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    const double px = xs[i & 1], py = ys[i >> 1];
    const double dx = o.x + px * c - py * s, dy = o.y + px * s + py * c;
    if (i == 0) l = r = dx, t = b = dy;
    l = std::min(l, dx), r = std::max(r, dx), t = std::min(t, dy), b = std::max(b, dy);
  }
  // Two pixels more for the antialiasing and the rounding.
  l = std::floor(l) - 2.0, t = std::floor(t) - 2.0, r = std::ceil(r) + 3.0, b = std::ceil(b) + 3.0;
  constexpr double kMax = 2147483647.0, kMin = -2147483648.0;
  if (!(l >= kMin && r <= kMax && t >= kMin && b <= kMax)) return false;
  *out = gdi::Rect{static_cast<std::int32_t>(l), static_cast<std::int32_t>(t), static_cast<std::int32_t>(r),
                   static_cast<std::int32_t>(b)};
  return true;
}

} // namespace

bool PaintedTextBounds(const text* t, gdi::FontDescription font, double penWidth, gdi::DeviceContext& dc,
                       gdi::Rect* out) {
  *out = gdi::Rect{};
  if (!t || t->len == 0) return true;
  if (IsStrokeFace(font)) {
    // Every point the strokes reach, and the pen's width round them.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool any = false;
    auto point = [&](double px, double py) {
      if (!any) x1 = x2 = px, y1 = y2 = py;
      x1 = std::min(x1, px), y1 = std::min(y1, py), x2 = std::max(x2, px), y2 = std::max(y2, py);
      any = true;
    };
    LayStrokeText(t, font, [&](const segment& s) {
      point(s.p1.x, s.p1.y);
      point(s.p2.x, s.p2.y);
    });
    if (!any) return true;
    const double pen = std::fabs(penWidth);
    double l = 0, r = 0, top = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
      double dx, dy;
      dc.logical_to_device((i & 1) ? x2 : x1, (i >> 1) ? y2 : y1, &dx, &dy);
      if (i == 0) l = r = dx, top = b = dy;
      l = std::min(l, dx), r = std::max(r, dx), top = std::min(top, dy), b = std::max(b, dy);
    }
    // The pen's width in pixels along either axis, and the rounding.
    double ox, oy, px, py, qx, qy;
    dc.logical_to_device(0.0, 0.0, &ox, &oy);
    dc.logical_to_device(pen, 0.0, &px, &py);
    dc.logical_to_device(0.0, pen, &qx, &qy);
    const double pad = std::max(std::hypot(px - ox, py - oy), std::hypot(qx - ox, qy - oy)) + 3.0;
    l = std::floor(l - pad), top = std::floor(top - pad), r = std::ceil(r + pad) + 1.0, b = std::ceil(b + pad) + 1.0;
    constexpr double kMax = 2147483647.0, kMin = -2147483648.0;
    if (!(l >= kMin && r <= kMax && top >= kMin && b <= kMax)) return false;
    *out = gdi::Rect{static_cast<std::int32_t>(l), static_cast<std::int32_t>(top), static_cast<std::int32_t>(r),
                     static_cast<std::int32_t>(b)};
    return true;
  }
  // The outline font as DrawGdiText selects and aligns it.
  if (!std::isfinite(t->origin.x) || !std::isfinite(t->origin.y)) return true;
  font.lfFaceName[sizeof font.lfFaceName - 1] = '\0';
  gdi::GdiObject* f = gdi::create_font(font);
  gdi::GdiObject* oldFont = dc.select_object(f);
  std::uint32_t flags = 0;
  const bool aligned = AlignFlags(t->align, flags);
  const std::uint32_t oldAlign = aligned ? dc.set_text_align(flags) : 0;
  const bool ok = OutlineTextBounds(dc, TruncToInt32(t->origin.x), TruncToInt32(t->origin.y),
                                    std::string_view(TextChars(t), t->len), out);
  if (aligned) dc.set_text_align(oldAlign);
  dc.select_object(oldFont);
  gdi::delete_object(f);
  return ok;
}
