#include "editor/render/KeptPicture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "editor/document/CompanionBinding.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/device_context.h"

namespace {

bool g_enabled = true;

// A 64-bit hash fed eight bytes at a time.
struct Hash {
  std::uint64_t h = 0x243F6A8885A308D3ull;
  void word(std::uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  void bytes(const void* p, std::size_t n) {
    const char* c = static_cast<const char*>(p);
    for (; n >= 8; n -= 8, c += 8) {
      std::uint64_t w;
      std::memcpy(&w, c, 8);
      word(w);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, c, n);
    word(tail ^ (static_cast<std::uint64_t>(n) << 56));
  }
  template <typename T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
};

// Everything besides the entities that the grid, the sheet frame and the
// renderer read.
std::uint64_t KeyOf(gdi::DeviceContext& dc, const PictureSurface& s, const list_db* db, const ViewSettings* vs) {
  Hash k;
  k.add(s.size());
  k.add(dc.map_mode());
  k.add(dc.window_org());
  k.add(dc.window_ext());
  k.add(dc.viewport_org());
  k.add(dc.viewport_ext());
  k.add(dc.graphics_mode());
  k.add(dc.world_transform());
  k.add(db != nullptr);
  if (vs) k.add(*vs);
  k.add(g_ed.GridVisible);
  k.add(g_ed.GridStep);
  k.add(g_ed.NodeEditMode);
  k.add(g_ed.DeleteState);
  k.add(g_ed.DelConnectionState);
  k.add(g_ed.SnapMode);
  k.add(g_ed.NodeEditKind);
  k.add(g_ed.NodeEdgeIndex);
  k.add(g_ed.PrintingFlag);
  k.add(g_doc.DocumentKind);
  k.add(SheetFormat);
  k.add(ViewWorldRect);
  k.add(g_companions.gradx);
  return k.h;
}

std::uint64_t HandleKey(const obj_handle& h) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(h.page)) << 32 | h.offset;
}

bool Meets(const gdi::Rect& a, const gdi::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::int64_t Area(const gdi::Rect& r) {
  return static_cast<std::int64_t>(r.right - r.left) * (r.bottom - r.top);
}

// The device pixels an entity may touch, from its bytes: the box of its
// geometry (a whole circle or ellipse for an arc) widened by its pen and by
// the markers and contacts that keep their size in pixels; a text's as it is
// drawn.
class Reach {
public:
  // The mapping is affine: its origin and axes, taken once.
  Reach(gdi::DeviceContext& dc, const ViewSettings* vs, gdi::Size size) : dc_(dc), vs_(vs), size_(size) {
    dc.logical_to_device(0.0, 0.0, &x0_, &y0_);
    double x1, y1, x2, y2;
    dc.logical_to_device(1e6, 0.0, &x1, &y1);
    dc.logical_to_device(0.0, 1e6, &x2, &y2);
    xx_ = (x1 - x0_) / 1e6, xy_ = (y1 - y0_) / 1e6, yx_ = (x2 - x0_) / 1e6, yy_ = (y2 - y0_) / 1e6;
    perMicron_ = std::max(std::hypot(xx_, xy_), std::hypot(yx_, yy_));
  }

  gdi::Rect of(std::uint8_t kind, const char* data, std::uint32_t size) const {
    const gdi::Rect everywhere{-16, -16, size_.cx + 16, size_.cy + 16};
    if (size < plotbytes::kHeaderSize) return gdi::Rect{};
    entity_header h;
    std::memcpy(&h, data, sizeof h);
    // Markers and circles of 4 or 5 pixels, contacts 4 and markers 6 pixels
    // wide, a node edit's edge 4 pixels wider, and the rounding.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, worldPad = 0, pixelPad = 10;
    auto around = [&](const cpoint& c, double r) { x1 = c.x - r, y1 = c.y - r, x2 = c.x + r, y2 = c.y + r; };
    auto point = [&](const cpoint& p, bool first) {
      if (first) x1 = x2 = p.x, y1 = y2 = p.y;
      x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    };
    auto ellipse = [&](const ellip& e) {
      around(e.centre, (std::fabs(e.a) + std::fabs(e.b)) * std::max(1.0, std::hypot(e.axis.sin, e.axis.cos)));
    };
    switch (kind) {
    case plotbytes::kSegment: {
      if (size < sizeof(plot_segment)) return gdi::Rect{};
      plot_segment e;
      std::memcpy(&e, data, sizeof e);
      point(e.s.p1, true);
      point(e.s.p2, false);
      break;
    }
    case plotbytes::kPolyline: {
      if (size < plotbytes::kPolyPoints) return gdi::Rect{};
      std::uint32_t n;
      std::memcpy(&n, data + plotbytes::kPolyCount, 4);
      n = std::min<std::uint32_t>(n, (size - plotbytes::kPolyPoints) / sizeof(cpoint));
      if (n == 0) return gdi::Rect{};
      for (std::uint32_t i = 0; i < n; ++i) {
        cpoint p;
        std::memcpy(&p, data + plotbytes::kPolyPoints + i * sizeof(cpoint), sizeof p);
        point(p, i == 0);
      }
      break;
    }
    case plotbytes::kCircle: {
      if (size < sizeof(plot_circle)) return gdi::Rect{};
      plot_circle e;
      std::memcpy(&e, data, sizeof e);
      around(e.c.centre, std::fabs(e.c.r));
      break;
    }
    case plotbytes::kArc: {
      if (size < sizeof(plot_arc)) return gdi::Rect{};
      plot_arc e;
      std::memcpy(&e, data, sizeof e);
      around(e.arc.centre, std::fabs(e.arc.r));
      break;
    }
    case plotbytes::kEllipse: {
      if (size < sizeof(plot_ellip)) return gdi::Rect{};
      plot_ellip e;
      std::memcpy(&e, data, sizeof e);
      ellipse(e.e);
      break;
    }
    case plotbytes::kEllArc: {
      if (size < sizeof(plot_trellip)) return gdi::Rect{};
      plot_trellip e;
      std::memcpy(&e, data, sizeof e);
      ellipse(e.e.e);
      break;
    }
    case plotbytes::kText: {
      // Measured as the renderer draws it: no bound from the text's length
      // and height holds for a tab, a steep slant or a wide stroke glyph.
      if (size < plotbytes::kTextChars) return gdi::Rect{};
      std::uint32_t stored = 0;
      std::memcpy(&stored, data + offsetof(plot_text, t.len), sizeof stored);
      const std::size_t len = std::min<std::size_t>(stored, size - plotbytes::kTextChars);
      std::vector<double> copy((plotbytes::kTextChars + len + 8 + 7) / 8, 0.0);
      std::memcpy(copy.data(), data, plotbytes::kTextChars + len);
      plot_text* e = reinterpret_cast<plot_text*>(copy.data());
      e->t.len = static_cast<std::uint32_t>(len);
      gdi::Rect box;
      if (!PaintedTextBounds(&e->t, e->font, penOf(h), dc_, &box)) return everywhere;
      if (box.right <= box.left || box.bottom <= box.top) return gdi::Rect{};
      return gdi::Rect{std::clamp(box.left, -16, size_.cx + 16), std::clamp(box.top, -16, size_.cy + 16),
                       std::clamp(box.right, -16, size_.cx + 16), std::clamp(box.bottom, -16, size_.cy + 16)};
    }
    default: return gdi::Rect{};
    }
    worldPad += penOf(h);
    double dx[4], dy[4];
    const double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i) {
      dx[i] = x0_ + xs[i] * xx_ + ys[i] * yx_;
      dy[i] = y0_ + xs[i] * xy_ + ys[i] * yy_;
    }
    // Two pixels more for the rounding of the mapping.
    const double pad = worldPad * perMicron_ + pixelPad + 2.0;
    const double l = *std::min_element(dx, dx + 4) - pad, r = *std::max_element(dx, dx + 4) + pad;
    const double t = *std::min_element(dy, dy + 4) - pad, b = *std::max_element(dy, dy + 4) + pad;
    if (!std::isfinite(l) || !std::isfinite(r) || !std::isfinite(t) || !std::isfinite(b)) return everywhere;
    auto clampX = [&](double v) { return static_cast<std::int32_t>(std::clamp(v, -16.0, size_.cx + 16.0)); };
    auto clampY = [&](double v) { return static_cast<std::int32_t>(std::clamp(v, -16.0, size_.cy + 16.0)); };
    return gdi::Rect{clampX(std::floor(l)), clampY(std::floor(t)), clampX(std::ceil(r)) + 1, clampY(std::ceil(b)) + 1};
  }

private:
  // Wide enough for either pen set: the table's width or the entity's own.
  double penOf(const entity_header& h) const {
    return vs_ ? std::max(std::fabs(h.width), std::fabs(GetPenWidth(h.pen, vs_) * 1000.0)) : std::fabs(h.width);
  }

  gdi::DeviceContext& dc_;
  const ViewSettings* vs_;
  gdi::Size size_;
  double x0_ = 0, y0_ = 0, xx_ = 0, xy_ = 0, yx_ = 0, yy_ = 0;
  double perMicron_ = 0.0;
};

} // namespace

bool KeptPicture::SetEnabled(bool on) {
  const bool old = g_enabled;
  g_enabled = on;
  return old;
}

bool KeptPicture::Enabled() { return g_enabled; }

void KeptPicture::forget() {
  valid_ = false;
  items_.clear();
  sorted_.clear();
  added_.clear();
  marked_.clear();
}

template <typename F>
void KeptPicture::placesOf(std::uint64_t handle, F&& f) const {
  auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(handle, std::uint32_t{0}));
  for (; at != sorted_.end() && at->first == handle; ++at) f(at->second);
  for (const auto& a : added_)
    if (a.first == handle) f(a.second);
}

void KeptPicture::rebuild(list_db* db, const std::function<gdi::Rect(obj_handle, bool&)>& look) {
  items_.clear();
  marked_.clear();
  plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t) {
    Item it{item, gdi::Rect{}, false};
    it.box = look(item, it.marked);
    items_.push_back(it);
  });
  std::reverse(items_.begin(), items_.end());
  sorted_.clear();
  added_.clear();
  sorted_.reserve(items_.size());
  for (std::uint32_t i = 0; i < items_.size(); ++i) {
    sorted_.emplace_back(HandleKey(items_[i].handle), i);
    if (items_[i].marked) marked_.push_back(i);
  }
  std::sort(sorted_.begin(), sorted_.end());
}

void KeptPicture::paint(gdi::DeviceContext& dc, PictureSurface& surface, list_db* db, const ViewSettings* vs,
                        const std::function<void()>& underlay) {
  last_ = Last{};
  const gdi::Size size = surface.size();
  const std::uint64_t key = KeyOf(dc, surface, db, vs);

  // An entity as this paint will draw it: the marks the renderer would clear
  // as it draws are cleared now, drawn again or not. A mark that stays is
  // remembered while an edit goes on: it goes at the next paint after the
  // edit ends.
  const bool clears = g_ed.EditStep == 0 && g_ed.SaveBlocState == 0 && g_ed.DeleteState != kDeleteAsking;
  const Reach reach(dc, vs, size);
  auto look = [&](obj_handle item, bool& marked) -> gdi::Rect {
    marked = false;
    const std::uint8_t kind = vxpl_entity_kind(item);
    if (kind > plotbytes::kEllArc || kind == plotbytes::kPair || kind == plotbytes::kDeleted) return gdi::Rect{};
    if (!vx_get_obj_data_ptr(item)) return gdi::Rect{};
    ClearEndedMark(item, kind);
    const std::uint32_t n = vx_get_boxed_obj_size(item);
    const char* data = static_cast<const char*>(vx_get_obj_data_ptr(item));
    if (!data) return gdi::Rect{};
    std::int32_t mark = 1;
    if (n >= plotbytes::kHeaderSize) std::memcpy(&mark, data + plotbytes::kMark, 4);
    marked = mark == 0 && !clears;
    return reach.of(kind, data, n);
  };

  // What the store says changed since the picture was kept: entities added
  // at the head (each add is one list change, and the old head follows the
  // added pairs), and the items written, deleted or re-marked in place.
  const std::uint64_t lists = vx_list_changes(), drawn = vxpl_drawn_changes();
  bool whole = !valid_ || key != key_ || db != db_ || !db || lists < lists_ || drawn < drawn_;
  std::vector<obj_handle> fresh, changed;
  whole = whole || !plotbytes::ItemsAddedSince(db, head_, lists - lists_, items_.size() + 1, fresh) ||
          !plotbytes::DrawnItemsSince(drawn_, drawn, changed);

  std::vector<gdi::Rect> dirty;
  auto dirt = [&](const gdi::Rect& r) {
    if (Area(r) > 0) dirty.push_back(r);
  };
  if (!whole) {
    // Every place whose entity may be drawn otherwise now: its old box and
    // its new one are painted again.
    std::vector<std::uint32_t> again;
    for (const obj_handle& item : changed) placesOf(HandleKey(item), [&](std::uint32_t at) { again.push_back(at); });
    if (clears) again.insert(again.end(), marked_.begin(), marked_.end());
    std::sort(again.begin(), again.end());
    again.erase(std::unique(again.begin(), again.end()), again.end());
    for (std::uint32_t at : again) {
      Item& it = items_[at];
      dirt(it.box);
      it.box = look(it.handle, it.marked);
      dirt(it.box);
    }
    for (auto f = fresh.rbegin(); f != fresh.rend(); ++f) {
      Item it{*f, gdi::Rect{}, false};
      it.box = look(it.handle, it.marked);
      dirt(it.box);
      added_.emplace_back(HandleKey(it.handle), static_cast<std::uint32_t>(items_.size()));
      items_.push_back(it);
    }
    if (added_.size() > 1024) {
      sorted_.insert(sorted_.end(), added_.begin(), added_.end());
      std::sort(sorted_.begin(), sorted_.end());
      added_.clear();
    }
    if (!again.empty() || !fresh.empty()) {
      std::vector<std::uint32_t> still;
      for (std::uint32_t at : marked_)
        if (items_[at].marked) still.push_back(at);
      for (std::uint32_t at : again)
        if (items_[at].marked) still.push_back(at);
      for (std::uint32_t at = static_cast<std::uint32_t>(items_.size() - fresh.size()); at < items_.size(); ++at)
        if (items_[at].marked) still.push_back(at);
      std::sort(still.begin(), still.end());
      still.erase(std::unique(still.begin(), still.end()), still.end());
      marked_.swap(still);
    }
  }

  // Keep to the surface; many small areas become their bounding box, and
  // a large part of the surface is painted whole.
  const gdi::Rect all{0, 0, size.cx, size.cy};
  if (!whole) {
    std::vector<gdi::Rect> inside;
    for (const gdi::Rect& r : dirty) {
      const gdi::Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, size.cx), std::min(r.bottom, size.cy)};
      if (c.left < c.right && c.top < c.bottom) inside.push_back(c);
    }
    if (inside.size() > 64) {
      gdi::Rect u = inside.front();
      for (const gdi::Rect& r : inside)
        u = gdi::Rect{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                      std::max(u.bottom, r.bottom)};
      inside.assign(1, u);
    }
    std::int64_t area = 0;
    for (const gdi::Rect& r : inside) area += Area(r);
    dirty.swap(inside);
    if (area * 2 > Area(all)) whole = true;
  }
  if (!whole && !surface.restore()) whole = true;

  if (whole) {
    rebuild(db, look);
    surface.clipAndErase({});
    underlay();
    DrawPlotDb(db, dc, vs);
    surface.keep({});
    last_.whole = true;
    last_.redrawn = items_.size();
    last_.pixels = Area(all);
  } else {
    if (!dirty.empty()) {
      // In list order: the head is at the back.
      std::vector<obj_handle> redraw;
      for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        for (const gdi::Rect& r : dirty)
          if (Meets(it->box, r)) {
            redraw.push_back(it->handle);
            break;
          }
      last_.redrawn = redraw.size();
      surface.clipAndErase(dirty);
      underlay();
      DrawPlotItems(redraw, dc, vs);
      surface.unclip();
      surface.keep(dirty);
    }
    last_.areas = dirty.size();
    for (const gdi::Rect& r : dirty) last_.pixels += Area(r);
  }
  key_ = key;
  db_ = db;
  head_ = db ? db->head : obj_handle{};
  lists_ = vx_list_changes();
  // The marks this paint cleared are in the picture already.
  drawn_ = vxpl_drawn_changes();
  valid_ = db != nullptr;
}
