#include "editor/render/KeptPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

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
// geometry (a whole circle or ellipse for an arc) widened by its pen, by the
// markers and contacts that keep their size in pixels, and for a text by a
// disc round its origin that no font can leave.
class Reach {
public:
  // The mapping is affine: its origin and axes, taken once.
  Reach(gdi::DeviceContext& dc, const ViewSettings* vs, gdi::Size size) : vs_(vs), size_(size) {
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
      if (size < plotbytes::kTextChars) return gdi::Rect{};
      plot_text e;
      std::memcpy(&e, data, std::min<std::size_t>(size, sizeof e));
      const double len = std::min<double>(e.t.len, size - plotbytes::kTextChars) + 1.0;
      // Fonts are made at the size asked: no character runs further than
      // 1.25 cells, or three average widths of a stretched font. Whatever
      // its alignment and turn, the text's run and at most a cell and a half
      // across it on either side lie within run + 3 cells of its origin.
      const double height = std::max({std::fabs(static_cast<double>(e.font.lfHeight)),
                                      3.0 * std::fabs(static_cast<double>(e.font.lfWidth)), std::fabs(e.t.height)});
      around(e.t.origin, 0.0);
      worldPad = len * 1.25 * height + 3.0 * height;
      // A font of no height is the device's default, 16 pixels.
      pixelPad += e.font.lfHeight == 0 ? len * 1.25 * 16.0 + 3.0 * 16.0 : 4.0;
      break;
    }
    default: return gdi::Rect{};
    }
    const double pen =
        vs_ ? std::max(std::fabs(h.width), std::fabs(GetPenWidth(h.pen, vs_) * 1000.0)) : std::fabs(h.width);
    worldPad += pen;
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
}

void KeptPicture::paint(gdi::DeviceContext& dc, PictureSurface& surface, list_db* db, const ViewSettings* vs,
                        const std::function<void()>& underlay) {
  last_ = Last{};
  const gdi::Size size = surface.size();
  const std::uint64_t key = KeyOf(dc, surface, db, vs);

  // The entities as this paint will draw them: a mark that the renderer
  // clears is taken as cleared.
  const bool clears = g_ed.EditStep == 0 && g_ed.SaveBlocState == 0 && g_ed.DeleteState != kDeleteAsking;
  const Reach reach(dc, vs, size);
  const bool sameKey = valid_ && key == key_;
  std::vector<Item> now;
  now.reserve(items_.size());
  plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind > plotbytes::kEllArc || kind == 3 || kind == 4) return;
    const char* data = static_cast<const char*>(vx_get_obj_data_ptr(item));
    if (!data) return;
    // The marks the renderer would clear as it draws, cleared now for every
    // entity, drawn again or not.
    ClearEndedMark(item, kind);
    const std::uint32_t n = vx_get_boxed_obj_size(item);
    Hash hash;
    hash.word(kind);
    if (n >= plotbytes::kHeaderSize) {
      entity_header h;
      std::memcpy(&h, data, sizeof h);
      if (clears && h.mark == 0) h.mark = 1;
      hash.add(h);
      hash.bytes(data + sizeof h, n - sizeof h);
    } else {
      hash.bytes(data, n);
    }
    // An entity that kept its bytes under the same key kept its box.
    const std::uint64_t handle = HandleKey(item);
    const std::size_t at = now.size();
    const bool kept = sameKey && at < items_.size() && items_[at].item == handle && items_[at].bytes == hash.h;
    now.push_back(Item{handle, hash.h, kept ? items_[at].box : reach.of(kind, data, n), item});
  });

  // What changed since the picture was kept.
  std::vector<gdi::Rect> dirty;
  bool whole = !valid_ || key != key_;
  if (!whole) {
    auto changed = [&](const gdi::Rect& r) {
      if (Area(r) > 0) dirty.push_back(r);
    };
    bool same = now.size() == items_.size();
    for (std::size_t i = 0; same && i < now.size(); ++i) same = now[i].item == items_[i].item;
    if (same) {
      for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].bytes != items_[i].bytes) changed(items_[i].box), changed(now[i].box);
    } else {
      // Entities added or taken away: those that stayed must keep their
      // order, or everything is painted again.
      std::unordered_map<std::uint64_t, std::size_t> before;
      before.reserve(items_.size());
      for (std::size_t i = 0; i < items_.size(); ++i) before.emplace(items_[i].item, i);
      std::vector<bool> stayed(items_.size(), false);
      std::size_t next = 0;
      for (const Item& it : now) {
        const auto found = before.find(it.item);
        if (found == before.end()) {
          changed(it.box);
          continue;
        }
        if (found->second < next) {
          whole = true;
          break;
        }
        next = found->second + 1;
        stayed[found->second] = true;
        if (items_[found->second].bytes != it.bytes) changed(items_[found->second].box), changed(it.box);
      }
      for (std::size_t i = 0; !whole && i < items_.size(); ++i)
        if (!stayed[i]) changed(items_[i].box);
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
    surface.clipAndErase({});
    underlay();
    DrawPlotDb(db, dc, vs);
    surface.keep({});
    last_.whole = true;
    last_.redrawn = now.size();
    last_.pixels = Area(all);
  } else {
    if (!dirty.empty()) {
      std::vector<obj_handle> redraw;
      for (const Item& it : now)
        for (const gdi::Rect& r : dirty)
          if (Meets(it.box, r)) {
            redraw.push_back(it.handle);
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
  items_.swap(now);
  key_ = key;
  valid_ = true;
}
