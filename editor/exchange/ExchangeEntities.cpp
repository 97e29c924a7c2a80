/*
 * Turns plain geometry into entities of the list database for the exchange readers, and tells the
 * writers which items to leave out. A reader takes a header from NewHeader and hands it to an
 * adder or to PointPath::store. Each of these puts the geometry through Admit first, then fills in
 * the entity and passes it to the store, whose answer becomes the result. The calls share state:
 * the budget and counts in LastReport() and the entity counter in g_doc.
 */
#include "editor/exchange/ExchangeEntities.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "editor/exchange/ExchangeReport.h"
#include "editor/state/DocumentState.h"

namespace exchange {

namespace {

// Refuses what lies outside the drawing's range or what the file's budget
// has no room for; false then, with the report told.
bool Admit(bool inRange, std::uint64_t points) {
  Report& r = LastReport();
  // With no active report there is no budget to charge, and the range result is ignored too.
  if (!r.active()) return true;
  if (r.stopped()) return false;
  // A refused entity is work the file asked for all the same: it takes
  // from the budget, so a few bytes of copies out of range cannot keep the
  // reader busy for minutes.
  if (!r.take(points)) return false;
  if (!inRange) {
    r.leave(kOutOfRange);
    return false;
  }
  return true;
}

bool AllInRange(const cpoint* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!InRange(p[i])) return false;
  return true;
}

// NaN fails both comparisons, so a radius or height needs no separate isfinite test, unlike the
// angles in AddArc.
bool LengthInRange(double r) { return r >= 0 && r <= kCoordinateLimit; }

} // namespace

entity_header NewHeader(std::int32_t pen, std::int32_t lineType, double width) {
  entity_header h{};
  h.pen = pen;
  h.line_type = lineType;
  h.width = width;
  h.mark = 1;
  // The number is used up here, even if the adder later refuses the entity, so stored numbers can
  // have gaps.
  h.number = ++g_doc.EntityCount;
  return h;
}

bool AddSegment(list_db* db, const entity_header& h, cpoint a, cpoint b) {
  if (!Admit(InRange(a) && InRange(b), 2)) return false;
  plot_segment e{};
  e.h = h;
  e.s = segment{a, b};
  return vxpl_add_segment(db, &e) != 0;
}

bool AddPolyline(list_db* db, const entity_header& h, const cpoint* points, std::uint32_t count, bool closed) {
  // The entity's size has to fit the store's 32-bit block size.
  if (count > (UINT32_MAX - 1024) / sizeof(cpoint)) return false;
  if (!Admit(AllInRange(points, count), count)) return false;
  const std::uint32_t size = vxpl_polyline_entity_size(count);
  // The block is never smaller than the struct, even where a few points need less.
  auto* e = static_cast<plot_polyline*>(std::calloc(1, size < sizeof(plot_polyline) ? sizeof(plot_polyline) : size));
  if (!e) return false;
  e->h = h;
  e->pl.closed = closed ? 1 : 0;
  e->pl.n = count;
  if (count) std::memcpy(e->pl.p, points, count * sizeof(cpoint));
  const bool ok = vxpl_add_polyline(db, e) != 0;
  std::free(e);
  return ok;
}

bool PointPath::store(list_db* db, const entity_header& h) {
  if (size() > (UINT32_MAX - 1024) / sizeof(cpoint)) return false;
  if (!Admit(AllInRange(data(), size()), size())) return false;
  plot_polyline head{};
  head.h = h;
  head.pl.closed = 0;
  head.pl.n = static_cast<std::uint32_t>(size());
  // Copies only the bytes before pl.p into the reserved slots; a whole struct would overwrite the
  // first points. The path keeps its points afterwards, so a caller starting a new one must clear
  // it.
  std::memcpy(static_cast<void*>(v_.data()), &head, offsetof(plot_polyline, pl.p));
  return vxpl_add_polyline(db, reinterpret_cast<const plot_polyline*>(v_.data())) != 0;
}

bool AddCircle(list_db* db, const entity_header& h, cpoint centre, double r) {
  if (!Admit(InRange(centre) && LengthInRange(r), 1)) return false;
  plot_circle e{};
  e.h = h;
  e.chord_angle = 1.0;
  e.c = circle{centre, r};
  return vxpl_add_circle(db, &e) != 0;
}

bool AddArc(list_db* db, const entity_header& h, cpoint centre, double r, double start, double end) {
  if (!Admit(InRange(centre) && LengthInRange(r) && std::isfinite(start) && std::isfinite(end), 1)) return false;
  plot_arc e{};
  e.h = h;
  e.chord_angle = 1.0;
  e.arc = trcircle{centre, r, start, end};
  return vxpl_add_arc(db, &e) != 0;
}

bool AddText(list_db* db, const entity_header& h, const vxpl_font_description& font, const text& record,
             std::string_view chars) {
  if (chars.size() > UINT32_MAX - 4096) return false;
  if (!Admit(InRange(record.origin) && LengthInRange(record.height), 1)) return false;
  // Characters are charged after the entity's single point, so a text refused for its range costs
  // no characters.
  if (LastReport().active() && !LastReport().takeTextChars(chars.size())) return false;
  const auto len = static_cast<std::uint32_t>(chars.size());
  const std::uint32_t size = vxpl_text_entity_size(len);
  auto* e = static_cast<plot_text*>(std::calloc(1, size < sizeof(plot_text) ? sizeof(plot_text) : size));
  if (!e) return false;
  e->h = h;
  e->font = font;
  e->t = record;
  // Must follow the copy of `record`, which brings its own length and characters; both are
  // replaced here.
  e->t.len = len;
  std::memset(e->t.str, 0, sizeof e->t.str);
  if (len) std::memcpy(reinterpret_cast<char*>(&e->t) + offsetof(text, str), chars.data(), len);
  const bool ok = vxpl_add_text(db, e) != 0;
  std::free(e);
  return ok;
}

bool IsPlotted(obj_handle item) {
  // The principal scheme's connections are its wires.
  if ((g_doc.ModelRegime == 1 || g_doc.ModelFilesActive == 1) && g_doc.ModelView == kViewScheme) return true;
  entity_header h{};
  if (vx_get_boxed_obj_size(item) < sizeof h) return true;
  vxpl_read_entity(item, &h, sizeof h);
  if (h.role == 6) return false;
  // Role 7 is left out only with the marker owner: owner -1 is skipped, owner 5 is plotted.
  return !(h.role == 7 && h.owner == kFailedConnectionOwner);
}

} // namespace exchange
