// The completions of the contact and connection commands: Del contact, Del
// connection, a connection built contact by contact and written into the
// net files, and the free and fastened contact sets.
//
// A click reaches the connection and contact-set blocks once: the release
// handler leaves ContactClickPending and the block takes it, so a repaint
// (a resize, an expose, a zoom) never picks the same contact twice.
#include <cmath>
#include <string>

#include "companions/pilmar/pilmar.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/Dump.h"
#include "editor/document/NetConnections.h"
#include "editor/render/NetHighlight.h"
#include "editor/interact/CommandTerms.h"
#include "editor/interact/GridSnap.h"
#include "editor/edit/HitTests.h"
#include "editor/commands/CompleteDelete.h"
#include "editor/commands/CompleteDraw.h"
#include "editor/commands/CompletionBlocks.h"
#include "editor/render/EntityRenderer.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/forms/forms.h"
#include "platform/gdi/device_context.h"

using namespace complete;

namespace {

constexpr std::int32_t kMaxObjectNumber = 32767;

bool TakeClick() {
  const bool pending = g_ed.ContactClickPending != 0;
  g_ed.ContactClickPending = 0;
  return pending;
}

// The cursor onto a client point; the point's screen position is returned.
IntPoint PutCursor(PaintContext& pc, IntPoint device) {
  int x = device.x, y = device.y;
  pc.host.ClientToScreen(x, y);
  pc.host.SetCursorScreenPos(x, y);
  return IntPoint{x, y};
}

IntPoint LogicalToDevice(gdi::DeviceContext& dc, IntPoint p) {
  const gdi::Point d = dc.lp_to_dp(gdi::Point{p.x, p.y});
  return IntPoint{d.x, d.y};
}

// A miss keeps Del contact and Del connection armed for the next click,
// the cursor confined to the drawing area with the edit margins.
void RearmAfterMiss(std::int32_t& state) {
  state = 1;
  g_ed.DrawAreaMargins = 1;
  ConfineToDrawArea();
}

} // namespace

void CompleteDelContact(PaintContext& pc) {
  std::int32_t p[2];
  DeviceToLogical(pc.dc, g_ed.AnchorPoint, p);
  if (!DeleteContact(g_doc.PlotDb, pc.dc, p)) {
    RearmAfterMiss(g_ed.DelContactState);
    return;
  }
  g_ed.DelContactState = 0;
  WriteDrawingFile(g_doc.PlotDb, 0);
  RestoreDrawArea();
}

namespace {

// The click of Del connection, kept while the question waits: the answer's
// paint finds the same net under it again.
std::int32_t g_delConnectionNet = 0;

} // namespace

void CompleteDelConnection(PaintContext& pc) {
  std::int32_t p[2];
  DeviceToLogical(pc.dc, g_ed.AnchorPoint, p);
  if (g_ed.DelConnectionState == 2) {
    const std::int32_t net = HighlightConnection(g_doc.PlotDb, pc.dc, p, &MainViewSettings, 0);
    if (net <= 0) {
      RearmAfterMiss(g_ed.DelConnectionState);
      return;
    }
    // The redraw of this paint shows the net again in the highlight colour
    // (DrawPendingHighlight); the question comes after the paint.
    g_delConnectionNet = net;
    g_ed.DelConnectionState = kDelConnectionAsking;
    return;
  }
  if (g_ed.DelConnectionState == kDelConnectionConfirmed && g_delConnectionNet > 0) {
    DeleteConnection(g_doc.PlotDb, pc.dc, g_delConnectionNet);
    WriteDrawingFile(g_doc.PlotDb, 0);
  }
  pc.host.InvalidateClient();
  g_delConnectionNet = 0;
  g_ed.DelConnectionState = 0;
  RestoreDrawArea();
}

void DrawPendingHighlight(gdi::DeviceContext& dc) {
  if (g_ed.DelConnectionState != kDelConnectionAsking || g_delConnectionNet <= 0) return;
  std::int32_t p[2];
  DeviceToLogical(dc, g_ed.AnchorPoint, p);
  HighlightConnection(g_doc.PlotDb, dc, p, &MainViewSettings, 0);
}

namespace {

// The segments of the connection just closed leave the drawing again.
void DropNewSegments() {
  obj_handle cursor = g_doc.PlotDb ? g_doc.PlotDb->head : vx_null_handle();
  for (obj_handle item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE)); !vx_is_null(item);
       item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE))) {
    entity_header h{};
    vxpl_read_entity(item, &h, sizeof h);
    if (h.role != kRoleConnection || h.number <= g_ed.ConnectionFirstObject) continue;
    vxpl_delete_entity(item);
    --g_doc.EntityCount;
  }
}

// The net of the closed connection through the Pilmar cycle that arming
// opened; false when Pilmar refused it or did not write all of it.
bool WriteNet() {
  const CompanionCalls& c = g_companions;
  if (!c.zpcepn || !c.zpkoor || !c.crtnt || !c.IKZC || !c.IKZNZ) return false;
  const std::int16_t list = *c.IKZC;
  if (c.zpcepn(g_ed.ContactPins, g_ed.ContactPinCount, list) < 0) return false;
  if (c.zpkoor(g_ed.ContactCoords, g_ed.ContactCoordCount, *c.IKZNZ) < 0) return false;
  return c.crtnt(g_ed.ContactPins, g_ed.ContactPinCount, static_cast<std::int16_t>(g_ed.ConnectionFirstObject),
                 static_cast<std::int16_t>(g_ed.ConnectionLastObject), list) == 0;
}

void CloseConnection() {
  g_ed.ConnectionState = 0;
  const CompanionCalls& c = g_companions;
  if (g_ed.PointCount >= 1) {
    bool ok = WriteNet();
    // The cycle is closed whatever happened; a refused net leaves the files
    // as they were.
    if (c.zakrfile && c.zakrfile(ok ? g_ed.PointCount : 0) != 0) ok = false;
    if (!ok) {
      ShowCoreMessage("The connection could not be written into the net files; its segments were taken out "
                      "of the drawing again.");
      DropNewSegments();
    }
    WriteDrawingFile(g_doc.PlotDb, 0);
  } else if (c.zakrfile) {
    c.zakrfile(0);
  }
  ReleaseCursor();
}

} // namespace

void EndPendingConnection() {
  if (g_ed.ConnectionState == 0 && g_ed.ConnectionStateSaved == 0) return;
  g_ed.ConnectionStateSaved = 0;
  g_ed.ConnectionLastObject = static_cast<std::uint16_t>(g_doc.EntityCount & 0xFFFF);
  CloseConnection();
}

void CompleteConnection(PaintContext& pc) {
  gdi::DeviceContext& dc = pc.dc;
  // The rubber segments need no erasing: the paint starts from a blank
  // buffer.
  if (g_ed.ConnectionState == 3) CloseConnection();

  if (g_ed.ConnectionState == 2 && TakeClick()) {
    std::int32_t p[2];
    DeviceToLogical(dc, g_ed.CurrentPoint, p);
    if (PickConnectionContact(g_doc.PlotDb, dc, p)) {
      g_ed.FirstContactPoint = g_ed.AnchorPoint = g_ed.CurrentPoint;
      g_ed.FirstContactPoint = PutCursor(pc, g_ed.CurrentPoint);
      g_ed.CursorPoint = LogicalToDevice(dc, g_ed.CursorPoint);
    } else if (g_ed.PointCount <= 1) {
      // The first contact is asked for again; the missed click is not kept.
      g_ed.ConnectionState = 1;
      g_ed.PointCount = 0;
    } else {
      const cpoint prev = g_ed.PointBuffer[g_ed.PointCount - 2];
      const IntPoint q{TruncToInt32(prev.x), TruncToInt32(prev.y)};
      g_ed.FirstContactPoint = g_ed.CurrentPoint = g_ed.AnchorPoint = q;
      --g_ed.PointCount;
      g_ed.FirstContactPoint = PutCursor(pc, q);
    }
  }

  if (g_ed.ConnectionStateSaved != 0) {
    g_ed.ConnectionState = g_ed.ConnectionStateSaved;
    if (g_ed.ConnectionState == 2) {
      const IntPoint d = LogicalToDevice(dc, g_ed.FirstContactPoint);
      g_ed.CurrentPoint = g_ed.AnchorPoint = d;
      g_ed.FirstContactPoint = PutCursor(pc, d);
      g_ed.CursorPoint = LogicalToDevice(dc, g_ed.CursorPoint);
    }
    g_ed.ConnectionStateSaved = 0;
  }
}

namespace {

bool FreeSet() { return g_ed.ContourState == -3 || g_ed.ContourState == -2 || g_ed.ContourState == 2; }

// The place of the last click: tied to the grid or snapped for a free set,
// on the nearest polyline for a fastened one.
void ContactPlace(PaintContext& pc, std::int32_t p[2]) {
  const cpoint click = g_ed.PointBuffer[g_ed.PointCount - 1];
  DeviceToLogical(pc.dc, IntPoint{TruncToInt32(click.x), TruncToInt32(click.y)}, p);
  if (!FreeSet()) {
    double out[2] = {double(p[0]), double(p[1])};
    NearestReferencePoint(g_doc.PlotDb, p[0], p[1], out, pc.dc);
    p[0] = TruncToInt32(out[0]);
    p[1] = TruncToInt32(out[1]);
    return;
  }
  const bool tie = g_ed.GridSnapMode == 2 || (g_ed.GridSnapMode == -1 && g_ed.PointCount == 1);
  if (tie && g_ed.SnapMode <= 0) {
    RoundToGridKnot(p);
    PutCursor(pc, LogicalToDevice(pc.dc, IntPoint{p[0], p[1]}));
  }
  if (g_ed.SnapMode >= 1 && g_ed.SnapMode <= 4) {
    SnapByMode(pc.dc, p);
    PutCursor(pc, LogicalToDevice(pc.dc, IntPoint{p[0], p[1]}));
  }
}

bool AddContact(const std::int32_t p[2], std::int32_t pin) {
  plot_segment e{};
  e.h.pen = 4;
  e.h.width = 1016.0;
  e.h.mark = 1;
  e.h.role = kRoleContact;
  e.h.ref1 = pin;
  e.s.p1 = e.s.p2 = cpoint{double(p[0]), double(p[1])};
  return StoreEntity(e.h, [&] { return vxpl_add_segment(g_doc.PlotDb, &e) != 0; });
}

// Why this click cannot become a contact, or empty.
std::string PlaceRefusal(std::int32_t pin, int contacts) {
  if (pin > kPilmarMaxPin)
    return "Pin " + std::to_string(pin) + " cannot be recorded in a net (pins go up to " +
           std::to_string(kPilmarMaxPin) + "); the contact was not placed.";
  if (g_doc.EntityCount > kMaxObjectNumber - contacts)
    return "The drawing holds " + std::to_string(g_doc.EntityCount) + " objects; a contact beyond " +
           std::to_string(kMaxObjectNumber) + " cannot be recorded in the net files.";
  return {};
}

} // namespace

void CompleteContactSets(PaintContext& pc) {
  if (g_ed.ContourState == 3) {
    g_ed.ContourState = 0;
    g_ed.ContactClickPending = 0;
    if (g_ed.SnapMode < 0) g_ed.SnapMode = 0;
    CommitPlotDb();
    return;
  }
  if (!TakeClick() || g_ed.PointCount < 1 || !g_doc.PlotDb) return;
  const bool newSet = g_ed.ContourState < 0;
  const std::int32_t pin = newSet ? g_ed.PointCount : g_ed.ContourCount + g_ed.PointCount;
  const bool firstOfNew = g_ed.ContourState == -3 || g_ed.ContourState == -30;
  if (const std::string why = PlaceRefusal(pin, firstOfNew ? 2 : 1); !why.empty()) {
    ShowCoreMessage(why);
    --g_ed.PointCount;
    return;
  }

  std::int32_t p[2];
  ContactPlace(pc, p);
  if (firstOfNew) {
    // The first place of a new set holds an unnumbered contact as well.
    if (!AddContact(p, 0)) return;
    g_ed.ContourState = g_ed.ContourState == -3 ? -2 : -20;
  }
  g_ed.PointBuffer[g_ed.PointCount - 1] = cpoint{double(p[0]), double(p[1])};
  AddContact(p, pin);
  if (g_ed.SnapMode < 0) g_ed.SnapMode = 0;
}
