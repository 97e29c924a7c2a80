#include "editor/edit/SelectElement.h"

#include <cassert>
#include <vector>

#include "editor/edit/EntityRecord.h"
#include "editor/render/EntityRenderer.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace {

constexpr gdi::ColorRef kHighlight = 0x008080; // olive
constexpr gdi::ColorRef kErase = 0xFFFFFF;
constexpr std::int32_t kRolePart = 1;
constexpr std::int32_t kRoleContact = 2;
constexpr std::int32_t kRoleConnection = 6;
// Contacts are drawn this many device pixels wide.
constexpr int kContactPixels = 4;

using Record = EntityRecord;

// The width of a contact: the logical x of the device point 4 pixels right
// of and 4 above the logical origin.
std::int32_t ContactWidth(gdi::DeviceContext& dc) {
  const gdi::Point origin = dc.lp_to_dp(gdi::Point{0, 0});
  const gdi::Point l = dc.dp_to_lp(gdi::Point{origin.x + kContactPixels, origin.y - kContactPixels});
  return l.x < 0 ? -l.x : l.x;
}

// Draws one entity in the highlight or erase colour with its own dash pattern.
void DrawMarked(Record& r, std::uint8_t kind, gdi::DeviceContext& dc, gdi::ColorRef colour) {
  const entity_header h = *r.as<entity_header>();
  double width = h.width;
  if (kind == VXPL_SEGMENT && h.role == kRoleContact) width = ContactWidth(dc);
  if (kind == VXPL_TEXT) width = 1;
  DrawEntityInColour(r, kind, dc, width, colour);
}

// The end of a dropped connection piece that is still to be joined: the net
// and the element, pin and point of the far end.
struct Carried {
  std::int32_t net = 0; // 0: nothing carried
  std::int32_t element = 0, pin = 0;
  cpoint point{};
};

// One connection piece of element e during its deletion. A net that ran
// X -> e -> Y keeps one piece X -> Y, whichever piece the walk meets first:
// the first piece is dropped and carries its far end; the second takes it.
// Returns true when the piece is dropped.
bool Rejoin(plot_polyline& piece, std::int32_t e, Carried& carried) {
  entity_header& h = piece.h;
  const bool firstAt = h.ref1 == e, secondAt = h.ref3 == e;
  const std::uint32_t lastPoint = piece.pl.n > 0 ? piece.pl.n - 1 : 0;
  if (carried.net != 0 && h.owner == carried.net) {
    if (firstAt && secondAt) return true;
    if (firstAt) {
      h.ref1 = carried.element;
      h.ref2 = carried.pin;
      if (piece.pl.n > 0) piece.pl.p[0] = carried.point;
    } else {
      h.ref3 = carried.element;
      h.ref4 = carried.pin;
      if (piece.pl.n > 0) piece.pl.p[lastPoint] = carried.point;
    }
    carried.net = 0;
    return false;
  }
  carried.net = h.owner;
  if (firstAt && secondAt) {
    carried.net = 0;
  } else if (firstAt) {
    carried.element = h.ref3;
    carried.pin = h.ref4;
    carried.point = piece.pl.n > 0 ? piece.pl.p[lastPoint] : cpoint{};
  } else {
    carried.element = h.ref1;
    carried.pin = h.ref2;
    carried.point = piece.pl.n > 0 ? piece.pl.p[0] : cpoint{};
  }
  return true;
}

bool IsMember(std::uint8_t kind, const entity_header& h, std::int32_t e) {
  // Element number 0 names no element: free contacts and the grouped
  // drawings of a model carry it.
  if (e == 0 || h.owner != e) return false;
  return h.role == kRolePart || (h.role == kRoleContact && (kind == VXPL_SEGMENT || kind == VXPL_POLYLINE));
}

} // namespace

void SelectElement(list_db* db, gdi::DeviceContext& dc, std::int32_t e, std::int32_t* first, std::int32_t* last) {
  const bool deleting = g_ed.DeleteState == 4;
  const bool single = deleting && e == 0;
  const std::int32_t picked = g_ed.PickFound;
  std::int32_t live = 0, position = 0, firstNumber = 0, lastNumber = 0, dropped = 0;
  Carried carried;
  Record r;
  obj_handle cursor = db ? db->head : vx_null_handle();
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    const std::uint8_t kind = vxpl_entity_kind(item);
    if (!r.read(item) || !r.as<entity_header>()) continue;
    entity_header& h = *r.as<entity_header>();
    ++live;
    ++position;
    // The deletion closes the numbering gap by position: the deletion walk
    // that calls it checked that positions are numbers before it began.
    const bool piece = kind == VXPL_POLYLINE && h.role == kRoleConnection;
    if (piece && g_ed.CopyKind == 1) continue;

    if (IsMember(kind, h, e)) {
      h.mark = 0;
      if (firstNumber == 0) firstNumber = h.number;
      lastNumber = h.number;
    }
    const bool isPicked = single && position == picked;
    if (isPicked) h.mark = 0;
    bool drop = false;
    if (piece && e != 0 && (h.ref1 == e || h.ref3 == e)) {
      if (deleting) {
        if (plot_polyline* p = r.polyline()) drop = Rejoin(*p, e, carried);
        if (drop) ++dropped;
      }
      h.mark = 0;
    }
    if (h.mark == 0) DrawMarked(r, kind, dc, deleting ? kErase : kHighlight);
    bool gone = false;
    if (isPicked) {
      gone = true;
      --live;
    }
    if (deleting) {
      if (h.number > picked) h.number -= (lastNumber - firstNumber + 1) + dropped;
      if (h.role == kRolePart || h.role == kRoleContact) {
        if (e != 0 && h.owner == e) {
          gone = true;
          --live;
        } else if (e != 0 && h.owner > e) {
          --h.owner;
          --h.owner_index;
        }
      }
      if (piece) {
        if (e != 0 && h.ref1 > e) --h.ref1;
        if (e != 0 && h.ref3 > e) --h.ref3;
        if (drop) {
          gone = true;
          --live;
        }
        // Connection pieces stay unselected after a deletion.
        if (h.mark == 0) h.mark = 1;
      }
    }
    if (gone) {
      vxpl_delete_entity(item);
      continue;
    }
    r.write(item);
  }
  if (deleting) g_doc.EntityCount = live;
  *first = firstNumber;
  *last = lastNumber;
}

std::int32_t GetLastContactNumber(list_db* db) {
  obj_handle cursor = db ? db->head : vx_null_handle();
  const obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT));
  if (vx_is_null(item)) return 0;
  const entity_header h = vxpl_get<entity_header>(item);
  return h.role == kRoleContact ? h.ref1 : 0;
}
