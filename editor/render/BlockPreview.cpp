/*
 * Turns the entries of a drawing file straight into draw calls, scaling and placing them on the
 * way. The file loop reads one record at a time and passes it to the record function, which feeds
 * it to a splitter and paints the items that come out complete. The splitter outlives the record,
 * so an item may begin in one record and end in a later one. Geometry comes from the item's own
 * entries, while a text item takes its content from the companion, so the companion's position
 * must advance in step with the text items.
 */
#include "editor/render/BlockPreview.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "editor/document/DrawingItems.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/PenColors.h"
#include "editor/render/ViewSettings.h"
#include "geometry/lumet.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/scoped_selection.h"

namespace {

constexpr double kDegToRad = M_PI / 180.0;
constexpr std::size_t kMaxRecordEntries = 512; // the point buffers of one record
constexpr double kUnitsPerMicrometre = 0.1;    // 0.1 mm logical units, ten times enlarged
// In logical units: 50 is half a millimetre of the file, at 100 units to the millimetre.
constexpr std::int32_t kContactWidth = 50;
constexpr double kCurveStep = 10.0;

using Item = rec::DrawingItemSplitter::Item;

gdi::GdiObject* SolidPen(std::int32_t width, gdi::ColorRef colour) {
  return gdi::create_pen(gdi::PenStyle::Solid, width, colour);
}

// Geometry points an item of the kind needs; 0 for kinds the preview does not draw.
std::size_t PointsNeeded(int kind) {
  switch (kind) {
  case 0:
  case 3: return 2;
  case 1: return 3;
  case 2:
  case 6:
  case 16: return 4;
  default: return drawitems::IsContactKind(kind) ? 1 : 0;
  }
}

int SafePen(std::int32_t pen) { return pen >= 0 && pen <= 7 ? pen : 0; }

// Paints the items of one record. It is built anew for each record, so companionBroken lasts only
// that long and the caller has to carry the news on.
struct RecordPainter {
  std::FILE* companion;
  std::int32_t ox, oy;
  gdi::DeviceContext& dc;
  bool companionBroken = false;

  // File millimetres to logical units: ko_get_lunits (v, mm) x 0.1.
  double scaled(double mm) const { return ko_get_lunits(mm, KO_LU_MM) * kUnitsPerMicrometre; }
  // The origin is already in logical units and is added after scaling: 12.5 mm with an origin of
  // 1000 gives 1250 + 1000 = 2250. Lengths such as radii use scaled() alone, or the origin would
  // stretch them.
  cpoint at(const rec::DrawingEntry& e) const {
    return {scaled(drawitems::EntryX(e)) + ox, scaled(drawitems::EntryY(e)) + oy};
  }
  static float X(const rec::DrawingEntry& e) { return drawitems::EntryX(e); }
  static float Y(const rec::DrawingEntry& e) { return drawitems::EntryY(e); }

  // The dash pattern of a line type, its lengths scaled like the geometry;
  // false for a solid line.
  static bool dashes(std::int32_t lineType, curve_font& f) {
    if (lineType == 0) return false;
    reseive_font(lineType, &f);
    // A pattern without lengths, or with more than 6, falls back to a solid line.
    if (f.n == 0 || f.n > 6) return false;
    for (std::uint32_t i = 0; i < f.n; ++i) f.len[i] = static_cast<float>(f.len[i] * kUnitsPerMicrometre);
    return true;
  }

  void polyline(const Item& item, std::size_t count, const drawitems::ItemHead& head, gdi::ColorRef colour,
                const curve_font* dash) {
    // The byte size is rounded up to whole doubles, with one to spare, which keeps the
    // variable-length struct aligned; the zero fill also sets the fields not assigned below.
    std::vector<double> store((ko_get_thick_polyline_sizen(static_cast<std::uint32_t>(count)) + 7) / 8 + 1, 0.0);
    auto* tpl = reinterpret_cast<thick_polyline*>(store.data());
    tpl->pl.closed = head.closed ? 1 : 0;
    tpl->pl.n = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) tpl->pl.p[i] = at(item[i]);
    // Closed is tested before the dash, so a closed outline is filled in the pen's colour and its
    // line type has no effect.
    if (head.closed) {
      gdi::ScopedSelection brush(dc, gdi::create_solid_brush(colour));
      ko_filled0_polyline_draw(&tpl->pl, &dc);
    } else if (dash) {
      ko_thick_polyline_draw16(tpl, &dc, dash);
    } else {
      ko_thick_polyline_draw(tpl, &dc);
    }
  }

  void ellipse(const Item& item, std::size_t e, int kind, const curve_font* dash) {
    // The first two pairs are interleaved: item[0] holds the first semi-axis and the y of the axis
    // direction...
    ellip el{at(item[e - 3]), {Y(item[0]), X(item[1])}, scaled(X(item[0])), scaled(Y(item[1]))};
    if (kind == 6) {
      if (dash) ko_ellip_draw16(&el, &dc, kCurveStep, dash);
      else ko_ellip_draw(&el, &dc, kCurveStep);
      return;
    }
    // Kind 16 is the same ellipse cut to an arc, its two angles held in degrees by the pair after
    // the centre.
    trellip arc{el, X(item[e - 2]) * kDegToRad, Y(item[e - 2]) * kDegToRad};
    if (dash) ko_trellip_draw16(&arc, &dc, kCurveStep, dash);
    else ko_trellip_draw(&arc, &dc, kCurveStep);
  }

  void text() {
    if (!companion || companionBroken) return;
    std::vector<char> bytes;
    std::uint32_t len = 0;
    if (!drawitems::ReadCompanionText(companion, bytes, len)) {
      // The companion is read in sequence, so after a failed read the place of the next text is
      // unknown; the flag stops further reads.
      companionBroken = true;
      return;
    }
    std::vector<double> store((bytes.size() + 7) / 8 + 1, 0.0);
    std::memcpy(store.data(), bytes.data(), bytes.size());
    auto* e = reinterpret_cast<plot_text*>(store.data());
    e->t.len = len;
    e->t.origin.x = scaled(e->t.origin.x) + ox;
    e->t.origin.y = scaled(e->t.origin.y) + oy;
    e->t.height = scaled(e->t.height);
    // The description's sizes are world micrometres, like the pen width.
    gdi::FontDescription font = e->font;
    font.lfHeight = TruncToInt32(font.lfHeight * kUnitsPerMicrometre);
    font.lfWidth = TruncToInt32(font.lfWidth * kUnitsPerMicrometre);
    const int pen = SafePen(e->h.pen);
    const std::int32_t width = TruncToInt32(e->h.width * kUnitsPerMicrometre);
    gdi::ScopedSelection selected(dc, SolidPen(width, PenColorRef(pen, &PreviewViewSettings)));
    // Both colours are needed: stroke text is drawn as segments with the selected pen, outline
    // text with the device context's text colour.
    const gdi::ColorRef oldText = dc.set_text_color(IndexToColor16(pen));
    if (IsStrokeFace(font)) DrawStrokeText(&e->t, font, dc);
    else DrawGdiText(&e->t, dc, font);
    dc.set_text_color(oldText);
  }

  void draw(const Item& item) {
    if (item.size() < 2) return; // an end pair without its attribute pair
    const drawitems::ItemHead head = drawitems::DecodeHead(item[item.size() - 2], item.back());
    const std::size_t e = item.size() - 1; // the end pair
    const std::size_t count = e - 1;      // geometry points 0 .. e - 2
    const int kind = head.kind;
    // Texts go before the length check because even an item with too few points must use up its
    // companion text; otherwise later items would show the wrong ones.
    if (kind == 14 || kind == 15) {
      text();
      return;
    }
    // An item shorter than its kind needs draws nothing.
    const std::size_t need = PointsNeeded(kind);
    if (need == 0 || count < need) return;
    const bool contact = drawitems::IsContactKind(kind);

    const gdi::ColorRef colour = PenColorRef(SafePen(head.pen), &PreviewViewSettings);
    curve_font pattern{};
    const curve_font* dash = dashes(head.lineType, pattern) ? &pattern : nullptr;
    const std::int32_t width = contact ? kContactWidth : TruncToInt32(100.0 * head.widthMm);
    gdi::ScopedSelection selected(dc, SolidPen(width, colour));
    switch (kind) {
    case 0:
      polyline(item, count, head, colour, dash);
      return;
    case 1: {
      // The radius is the length of a scaled vector: (3, 4) mm gives (300, 400) and so 500 units.
      thick_circle c{{at(item[e - 2]), std::hypot(scaled(X(item[e - 4])), scaled(Y(item[e - 4])))}, 0.0};
      if (dash) ko_thick_circle_draw16(&c, &dc, kCurveStep, dash);
      else ko_thick_circle_draw(&c, &dc);
      return;
    }
    case 2: {
      // A radius point with X <= 0 marks the angles written the other way round.
      const bool inOrder = X(item[e - 4]) > 0.0f;
      const double a1 = X(item[e - 5]) * kDegToRad, a2 = Y(item[e - 5]) * kDegToRad;
      thick_trcircle arc{{at(item[e - 2]), std::hypot(scaled(X(item[e - 4])), scaled(Y(item[e - 4]))),
                          inOrder ? a1 : a2, inOrder ? a2 : a1},
                         0.0};
      if (dash) ko_thick_trcircle_draw16(&arc, &dc, kCurveStep, dash);
      else ko_thick_trcircle_draw(&arc, &dc);
      return;
    }
    case 3:
      // Pairs of points; an odd last point has no partner.
      for (std::size_t i = 0; i + 1 < count; i += 2) segment(at(item[i]), at(item[i + 1]), dash);
      return;
    case 6:
    case 16:
      ellipse(item, e, kind, dash);
      return;
    default:
      // A contact: a dot of its own width, whatever width the file gives.
      segment(at(item[0]), at(item[0]), dash);
      return;
    }
  }

  void segment(cpoint a, cpoint b, const curve_font* dash) {
    const ::segment s{a, b};
    if (dash) ko_thick_segment_draw16(&s, &dc, dash);
    else ko_thick_segment_draw(&s, &dc);
  }
};

} // namespace

bool DrawBlockRecordPreview(std::FILE* companion, const rec::DrawingEntry* entries, int n, std::int32_t originX,
                            std::int32_t originY, gdi::DeviceContext& dc, rec::DrawingItemSplitter& carry) {
  std::vector<Item> items;
  // With no entries nothing is fed, so nothing is drawn and the result is true.
  if (entries && n > 0) carry.feed(std::vector<rec::DrawingEntry>(entries, entries + n), items);
  RecordPainter painter{companion, originX, originY, dc};
  for (const Item& item : items) painter.draw(item);
  return !painter.companionBroken;
}

int DrawBlockFilePreview(std::FILE* file, std::FILE* companion, std::int32_t originX, std::int32_t originY,
                         gdi::DeviceContext& dc) {
  if (!file) return 1;
  rec::DrawingRecordReader reader;
  rec::DrawingItemSplitter carry;
  std::vector<rec::DrawingEntry> entries;
  int rc = reader.attach(file, "preview");
  // A failed attach skips the loop and still returns 0, like a file that ends early.
  while (rc == rec::kOk) {
    rc = reader.next(entries);
    if (rc == rec::kRecordTooShort) {
      // A pair record holding fewer entries than its count: skipped, and the
      // item it would have ended with it.
      carry.reset();
      rc = rec::kOk;
      continue;
    }
    if (rc != rec::kOk) break; // the end byte, or a file that ends or breaks here
    // A record of 512 entries is still drawn, one of 513 is not. The reset keeps entries waiting
    // from before the gap from being joined to those after it.
    if (entries.size() > kMaxRecordEntries) {
      carry.reset();
      continue;
    }
    if (!DrawBlockRecordPreview(companion, entries.data(), static_cast<int>(entries.size()), originX, originY, dc,
                                carry))
      companion = nullptr;
  }
  reader.close();
  return 0;
}
