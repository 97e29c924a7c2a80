#include "editor/edit/PickBoxes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/document/CompanionBinding.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/render/EntityRenderer.h"

namespace pickboxes {

bool BoxOf(EntityRecord& r, std::uint8_t kind, Box* box) {
  Box b;
  auto around = [&](const cpoint& c, double rx, double ry) { b.r = xy_rect{c.x - rx, c.y - ry, c.x + rx, c.y + ry}; };
  auto points = [&](const cpoint* p, std::uint32_t n) {
    b.r = xy_rect{p[0].x, p[0].y, p[0].x, p[0].y};
    for (std::uint32_t i = 1; i < n; ++i) {
      b.r.x1 = std::min(b.r.x1, p[i].x), b.r.y1 = std::min(b.r.y1, p[i].y);
      b.r.x2 = std::max(b.r.x2, p[i].x), b.r.y2 = std::max(b.r.y2, p[i].y);
    }
  };
  auto ellipse = [&](const ellip& e) {
    const double reach = (std::fabs(e.a) + std::fabs(e.b)) * std::max(1.0, std::hypot(e.axis.sin, e.axis.cos));
    around(e.centre, reach, reach);
  };
  switch (kind) {
  case VXPL_SEGMENT:
    if (auto* e = r.as<plot_segment>()) points(&e->s.p1, 2);
    else return false;
    break;
  case VXPL_POLYLINE:
    if (auto* e = r.polyline(); e && e->pl.n > 0) points(e->pl.p, e->pl.n);
    else return false;
    break;
  case VXPL_CIRCLE:
    if (auto* e = r.as<plot_circle>()) around(e->c.centre, std::fabs(e->c.r), std::fabs(e->c.r));
    else return false;
    break;
  case VXPL_ARC:
    if (auto* e = r.as<plot_arc>()) around(e->arc.centre, std::fabs(e->arc.r), std::fabs(e->arc.r));
    else return false;
    break;
  case VXPL_ELLIP:
    if (auto* e = r.as<plot_ellip>()) ellipse(e->e);
    else return false;
    break;
  case VXPL_TRELLIP:
    if (auto* e = r.as<plot_trellip>()) ellipse(e->e.e);
    else return false;
    break;
  case VXPL_TEXT:
    // The pick classifies a text by the box of its measured width and its
    // height, placed by its alignment: within width + height of its origin.
    // A stroke text's width is its character walk, taken here as the pick
    // takes it. An outline font is made at the size asked, no character
    // runs further than 1.25 cells (three average widths of a stretched
    // font), and a tab goes on to a stop at most 80 of the font's pixels
    // on, which is at most 120 of the device's (the font's pixels are made
    // whole); two pixels more a character for a font the device cannot make
    // as small, 20 for the device's default font that a height of 0 asks
    // for. The run, twice over for any alignment, and the height either way.
    if (auto* e = r.text()) {
      around(e->t.origin, 0.0, 0.0);
      const std::uint32_t len = e->t.len;
      if (IsStrokeFace(e->font)) {
        // Without the font bound now, no box: a font bound later walks on.
        if (!g_companions.gradx || !g_companions.font) return false;
        const double run = StrokeTextRun(&e->t, e->font);
        b.grow = 2.0 * run + 2.0 * std::fabs(e->t.height) + 2.0;
        b.growPerPixel = 2.0;
        if (!std::isfinite(b.grow)) return false;
        break;
      }
      const double size = std::max({std::fabs(static_cast<double>(e->font.lfHeight)),
                                    3.0 * std::fabs(static_cast<double>(e->font.lfWidth)), std::fabs(e->t.height)});
      const double perPixel = e->font.lfHeight == 0 ? 20.0 : 2.0;
      const double chars = 2.0 * (static_cast<double>(len) + 1.0) + 1.0;
      const char* s = TextChars(&e->t);
      const double tabs = 2.0 * static_cast<double>(std::count(s, s + len, '\t'));
      b.grow = chars * 1.25 * size + 2.0 * std::fabs(e->t.height);
      b.growPerPixel = chars * perPixel + tabs * 120.0;
    } else {
      return false;
    }
    break;
  default: return false;
  }
  *box = b;
  return true;
}

bool Apart(const Box& box, const xy_rect& rect, double pixel) {
  const double g = box.grow + box.growPerPixel * pixel;
  const xy_rect b{box.r.x1 - g, box.r.y1 - g, box.r.x2 + g, box.r.y2 + g};
  const double slack = 1.0 + 1e-9 * (std::fabs(b.x1) + std::fabs(b.x2) + std::fabs(b.y1) + std::fabs(b.y2));
  const double x1 = std::min(rect.x1, rect.x2), x2 = std::max(rect.x1, rect.x2);
  const double y1 = std::min(rect.y1, rect.y2), y2 = std::max(rect.y1, rect.y2);
  return b.x1 - slack > x2 || b.x2 + slack < x1 || b.y1 - slack > y2 || b.y2 + slack < y1;
}

namespace {

std::uint64_t g_builds = 0;
bool g_enabled = true;

std::uint64_t HandleKey(const obj_handle& h) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(h.page)) << 32 | h.offset;
}

Entry Look(obj_handle item, EntityRecord& r) {
  Entry e;
  e.item = item;
  e.kind = vxpl_entity_kind(item);
  if (e.kind >= 32 || !(VXPL_LIVE_KINDS & (1u << e.kind))) return e;
  e.read = r.read(item);
  if (!e.read) return e;
  const entity_header& h = r.h();
  e.role = h.role;
  e.number = h.number;
  e.marked = h.mark == 0;
  e.grouped = h.grouped == 1;
  e.firstOfOwner = h.owner_index == 1;
  e.boxed = BoxOf(r, e.kind, &e.box);
  return e;
}

struct Held {
  std::vector<Entry> entries; // the tail first
  // Places by item: sorted, and those added since unsorted.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> sorted, added;
  const list_db* db = nullptr;
  obj_handle head{};
  std::uint64_t lists = 0, drawn = 0;
  bool built = false;

  void build(const list_db* list) {
    ++g_builds;
    EntityRecord r;
    entries.clear();
    plotbytes::ForEachItem(list, [&](obj_handle item, std::uint8_t) { entries.push_back(Look(item, r)); });
    std::reverse(entries.begin(), entries.end());
    sorted.clear();
    added.clear();
    sorted.reserve(entries.size());
    for (std::uint32_t i = 0; i < entries.size(); ++i) sorted.emplace_back(HandleKey(entries[i].item), i);
    std::sort(sorted.begin(), sorted.end());
  }

  template <typename F>
  void placesOf(std::uint64_t key, F&& f) const {
    auto at = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(key, std::uint32_t{0}));
    for (; at != sorted.end() && at->first == key; ++at) f(at->second);
    for (const auto& a : added)
      if (a.first == key) f(a.second);
  }

  // Only adds at the head since (each one list change, the old head right
  // after the added pairs) and changes the store's log still holds.
  bool follow(const list_db* list, std::uint64_t nowLists, std::uint64_t nowDrawn) {
    if (!built || list != db || nowLists < lists || nowDrawn < drawn) return false;
    std::vector<obj_handle> fresh, changed;
    if (!plotbytes::ItemsAddedSince(list, head, nowLists - lists, entries.size() + 1, fresh) ||
        !plotbytes::DrawnItemsSince(drawn, nowDrawn, changed))
      return false;
    EntityRecord r;
    for (const obj_handle& item : changed)
      placesOf(HandleKey(item), [&](std::uint32_t at) { entries[at] = Look(entries[at].item, r); });
    for (auto f = fresh.rbegin(); f != fresh.rend(); ++f) {
      added.emplace_back(HandleKey(*f), static_cast<std::uint32_t>(entries.size()));
      entries.push_back(Look(*f, r));
    }
    if (added.size() > 1024) {
      sorted.insert(sorted.end(), added.begin(), added.end());
      std::sort(sorted.begin(), sorted.end());
      added.clear();
    }
    return true;
  }
};

} // namespace

const std::vector<Entry>* For(const list_db* db) {
  static Held held;
  if (!db || !g_enabled) return nullptr;
  const std::uint64_t lists = vx_list_changes(), drawn = vxpl_drawn_changes();
  if (!held.follow(db, lists, drawn)) {
    held.build(db);
    held.db = db;
    held.built = true;
  }
  held.head = db->head;
  held.lists = lists;
  held.drawn = drawn;
  return &held.entries;
}

std::uint64_t Builds() { return g_builds; }

bool SetEnabled(bool on) {
  const bool old = g_enabled;
  g_enabled = on;
  return old;
}

} // namespace pickboxes
