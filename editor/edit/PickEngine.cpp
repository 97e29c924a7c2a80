#include "editor/edit/PickEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "editor/document/ElementRecords.h"
#include "editor/edit/EditApply.h"
#include "editor/edit/EditDelete.h"
#include "editor/edit/EngineWalk.h"
#include "editor/edit/EntityRecord.h"
#include "editor/edit/ModelCopy.h"
#include "editor/edit/NodeEdit.h"
#include "editor/edit/NumberOrder.h"
#include "editor/edit/PickBoxes.h"
#include "editor/edit/SelectElement.h"
#include "editor/edit/HitTests.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "editor/state/PenChoice.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace {

bool g_pickBoxTest = true;

using Record = EntityRecord;
constexpr auto DrawInColour = DrawEntityInColour;

constexpr gdi::ColorRef kHighlight = 0x008080; // olive
constexpr gdi::ColorRef kPenChangeColour = 0xFFFFFF;
constexpr std::int32_t kRolePart = 1;
constexpr std::int32_t kRoleContact = 2;
constexpr std::int32_t kRoleDesignator = 3;
constexpr std::int32_t kRoleConnection = 6;
constexpr std::int32_t kRoleMarker = 7;
constexpr int kContactPixels = 4;
constexpr int kMarkerPixels = 6;
constexpr int kAperturePixels = 4;

// Layout codes of the classifying functions.
constexpr std::uint8_t kEncloses = 0, kAlongEdge = 1, kInside = 2, kCrosses = 3;

// The logical length of k device pixels taken along x from the device image
// of the logical origin (k pixels right of and above it).
double PixelsWide(gdi::DeviceContext& dc, int k) {
  const gdi::Point origin = dc.lp_to_dp(gdi::Point{0, 0});
  const gdi::Point l = dc.dp_to_lp(gdi::Point{origin.x + k, origin.y - k});
  return std::fabs(static_cast<double>(l.x));
}

double DrawWidth(std::uint8_t kind, const entity_header& h, gdi::DeviceContext& dc, const ViewSettings* vs) {
  if (kind == VXPL_SEGMENT && h.role == kRoleContact) return PixelsWide(dc, kContactPixels);
  if (kind == VXPL_SEGMENT && h.role == kRoleMarker) return PixelsWide(dc, kMarkerPixels);
  if (vs && vs->PlotterMode == 0) return GetPenWidth(h.pen, vs) * 1000.0;
  return h.width;
}

// The aperture of a point: ±4 device pixels, widened by one micrometre.
xy_rect Aperture(gdi::DeviceContext& dc, const double point[2]) {
  const gdi::Point d = dc.lp_to_dp(gdi::Point{TruncToInt32(point[0]), TruncToInt32(point[1])});
  const gdi::Point l1 = dc.dp_to_lp(gdi::Point{d.x - kAperturePixels, d.y + kAperturePixels});
  const gdi::Point l2 = dc.dp_to_lp(gdi::Point{d.x + kAperturePixels, d.y - kAperturePixels});
  return xy_rect{l1.x - 1.0, l1.y - 1.0, l2.x + 1.0, l2.y + 1.0};
}

// A text's width and base: the stroke font through the library's character
// walk, any other face through its outline font in the view's context.
void MeasureText(plot_text& e, gdi::DeviceContext& dc, double* width, double* base, double* alongX = nullptr) {
  *width = 0.0;
  *base = 0.0;
  if (alongX) *alongX = 0.0;
  if (IsStrokeFace(e.font)) {
    const CompanionCalls& v = g_companions;
    if (!v.gradx || !v.font) return;
    float x = ToStrokeFloat(e.t.origin.x), y = ToStrokeFloat(e.t.origin.y);
    const float size = static_cast<float>(e.font.lfHeight);
    const float slant = static_cast<float>(-0.1 * e.font.lfEscapement);
    const float rotation = static_cast<float>(-0.1 * e.font.lfOrientation);
    for (std::uint32_t i = 0; i < e.t.len; ++i) {
      if (v.KTS) *v.KTS = 0;
      v.gradx(0, x, y, size, size, slant, rotation, TextChars(&e.t) + i, 1);
      x = v.font->x;
      y = v.font->y;
    }
    *width = std::hypot(x - e.t.origin.x, y - e.t.origin.y);
    if (alongX) *alongX = x - e.t.origin.x;
    return;
  }
  gdi::FontDescription desc = e.font;
  desc.lfFaceName[sizeof desc.lfFaceName - 1] = '\0';
  gdi::GdiObject* font = gdi::create_font(desc);
  if (!font) return;
  gdi::GdiObject* old = dc.select_object(font);
  gdi::Size extent{};
  gdi::TextMetrics metrics{};
  if (dc.text_extent(std::string_view(TextChars(&e.t), e.t.len), &extent) && dc.text_metrics(&metrics)) {
    *width = extent.cx;
    *base = metrics.descent;
    if (alongX) *alongX = extent.cx;
  }
  dc.select_object(old);
  gdi::delete_object(font);
}

void DrawEdge(const segment& s, gdi::DeviceContext& dc, double width, gdi::ColorRef colour) {
  gdi::GdiObject* pen = gdi::create_pen(gdi::PenStyle::Solid, TruncToInt32(width), colour);
  gdi::GdiObject* oldPen = dc.select_object(pen);
  ko_segment_draw(&s, &dc);
  dc.select_object(oldPen);
  gdi::delete_object(pen);
}

// Whether an entity of this kind is passed over before any work, and if so
// whether it still takes a position.
EnginePass Prefilter(std::uint8_t kind, const entity_header& h) {
  const bool copying = g_ed.CopyKind == 1 || g_ed.CopyKind == 2;
  switch (kind) {
  case VXPL_SEGMENT:
    if (g_ed.NodeEditKind != 0) return EnginePass::SkipCounted;
    // A copy leaves free contacts out; plain lines are copied like any kind.
    if (copying && h.grouped != 1 && h.role == kRoleContact) return EnginePass::SkipCounted;
    return EnginePass::Work;
  case VXPL_POLYLINE: return EnginePass::Work;
  case VXPL_CIRCLE:
  case VXPL_ARC:
  case VXPL_ELLIP:
  case VXPL_TRELLIP: return g_ed.NodeEditKind != 0 ? EnginePass::SkipUncounted : EnginePass::Work;
  case VXPL_TEXT:
    if (g_ed.NodeEditKind != 0) return EnginePass::SkipUncounted;
    if (copying && h.owner_index == 1 && h.grouped == 1 && h.role == kRoleDesignator) return EnginePass::SkipUncounted;
    return EnginePass::Work;
  default: return EnginePass::SkipUncounted;
  }
}

bool IsCandidate(std::uint8_t kind, const entity_header& h) {
  const bool penChange = g_ed.PenChangeState == 1;
  if (kind == VXPL_POLYLINE && h.role == kRoleConnection) return penChange;
  if (!penChange) return true;
  switch (kind) {
  case VXPL_SEGMENT: return h.role != kRolePart && h.role != kRoleContact && h.role != kRoleMarker;
  case VXPL_POLYLINE: return h.role != kRolePart && h.role != kRoleContact;
  default: return h.role != kRolePart;
  }
}

// The layout code of the entity against the rectangle; 4 (outside) for a
// record too short to classify.
std::uint8_t Classify(Record& r, std::uint8_t kind, xy_rect rect, gdi::DeviceContext& dc) {
  constexpr std::uint8_t kOutside = 4;
  switch (kind) {
  case VXPL_SEGMENT:
    if (auto* e = r.as<plot_segment>()) return ko_layout_rect_segm(&rect, &e->s);
    break;
  case VXPL_POLYLINE:
    if (auto* e = r.polyline(); e && e->pl.n > 0) return ko_layout_rect_polyline(&rect, &e->pl);
    break;
  case VXPL_CIRCLE:
    if (auto* e = r.as<plot_circle>()) return ko_layout_rect_circle(&rect, &e->c);
    break;
  case VXPL_ARC:
    if (auto* e = r.as<plot_arc>()) return ko_layout_rect_trcircle(&rect, &e->arc);
    break;
  case VXPL_ELLIP:
    if (auto* e = r.as<plot_ellip>()) return ko_layout_rect_ellip(&rect, &e->e);
    break;
  case VXPL_TRELLIP:
    if (auto* e = r.as<plot_trellip>()) return ko_layout_rect_trellip(&rect, &e->e);
    break;
  case VXPL_TEXT:
    if (auto* e = r.text()) {
      double width = 0.0, base = 0.0;
      MeasureText(*e, dc, &width, &base);
      return ko_layout_rect_text(&rect, width, base, &e->t);
    }
    break;
  default: break;
  }
  return kOutside;
}

// True when the entity surely lies apart from the rectangle, so that its
// classification could only say "outside".
bool ApartFrom(Record& r, std::uint8_t kind, const xy_rect& rect, double pixel) {
  pickboxes::Box box;
  return pickboxes::BoxOf(r, kind, &box) && pickboxes::Apart(box, rect, pixel);
}

bool IsHit(std::uint8_t kind, std::uint8_t code, bool window) {
  if (window) return code == kAlongEdge || code == kInside;
  if (kind == VXPL_TEXT) return code == kEncloses || code == kAlongEdge || code == kCrosses;
  return code == kAlongEdge || code == kInside || code == kCrosses;
}

// The picked edge of a node edit and the points around it.
void NodeEditPick(const polyline& pl, const double point[2], segment* edge) {
  std::int32_t k = -1;
  NearestPolylineEdge(edge, &k, cpoint{point[0], point[1]}, &pl, 1);
  if (k < 0) return;
  const std::uint32_t n = pl.n;
  const cpoint a = pl.p[k], b = pl.p[k + 1];
  cpoint* q = g_ed.NodeNeighbourPoints;
  const cpoint zero{0.0, 0.0};
  if (n == 2) {
    q[0] = a, q[1] = b, q[2] = zero, q[3] = zero;
    g_ed.NodeNeighbourCount = 3;
  } else if (k > 0 && static_cast<std::uint32_t>(k) + 2 < n) {
    q[0] = pl.p[k - 1], q[1] = a, q[2] = b, q[3] = pl.p[k + 2];
    g_ed.NodeNeighbourCount = 0;
  } else if (k == 0) {
    q[0] = a, q[1] = b, q[2] = pl.p[2], q[3] = pl.p[2];
    g_ed.NodeNeighbourCount = 1;
  } else {
    q[0] = pl.p[k - 1], q[1] = a, q[2] = b, q[3] = zero;
    g_ed.NodeNeighbourCount = 2;
  }
  g_ed.NodeEdgeIndex = k;
}

// The pen's own colour in the plotter mode, else blue.
gdi::ColorRef NormalColour(const entity_header& h, const ViewSettings* vs) {
  if (!vs || vs->PlotterMode != 1) return 0xFF0000;
  float c[3] = {0, 0, 0};
  GetPenColor(c, h.pen, vs);
  auto channel = [](float v) { return static_cast<gdi::ColorRef>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return channel(c[0]) | channel(c[1]) << 8 | channel(c[2]) << 16;
}

void ApplyToRecord(Record& r, std::uint8_t kind, const EditTransform& tr, gdi::DeviceContext& dc) {
  void* e = r.as<entity_header>();
  if (kind == VXPL_POLYLINE) e = r.polyline();
  if (kind == VXPL_TEXT) e = r.text();
  if (!e) return;
  if (g_ed.MirrorState != 0) {
    double alongX = 0.0;
    if (kind == VXPL_TEXT) {
      double w = 0.0, base = 0.0;
      MeasureText(*r.text(), dc, &w, &base, &alongX);
    }
    MirrorEntity(kind, e, g_ed.MirrorAxis, alongX);
  } else {
    TransformEntity(kind, e, tr);
  }
}

void MoveLinks(list_db* db, gdi::DeviceContext& dc, std::int32_t element, const EditTransform& tr) {
  const bool copying = g_ed.CopyKind == 1 || g_ed.CopyKind == 2;
  Record r;
  obj_handle cursor = db->head;
  const std::uint32_t kinds = VXPL_KIND_BIT(VXPL_SEGMENT) | VXPL_KIND_BIT(VXPL_POLYLINE);
  for (obj_handle item = vxpl_next_entity(db, &cursor, kinds); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, kinds)) {
    const std::uint8_t kind = vxpl_entity_kind(item);
    if (!r.read(item)) continue;
    entity_header& h = r.h();
    const bool member = (h.role == kRolePart || h.role == kRoleContact) && h.owner == element;
    if (kind == VXPL_SEGMENT) {
      if (member) h.mark = 0;
      if (h.mark == 0) {
        const double width = h.role == kRoleContact ? PixelsWide(dc, kContactPixels) : h.width;
        DrawInColour(r, kind, dc, width, kHighlight);
        r.writeHeader(item);
      }
      continue;
    }
    plot_polyline* p = r.polyline();
    if (!p) continue;
    const bool link = h.role == kRoleConnection && h.grouped != 0;
    if (link && copying) continue;
    if (member || (h.role == kRoleConnection && (h.ref1 == element || h.ref3 == element))) h.mark = 0;
    if (h.mark == 0) DrawInColour(r, kind, dc, h.width, kHighlight);
    if (link && p->pl.n > 0) {
      auto move = [&](cpoint q) { return g_ed.MirrorState != 0 ? MirrorPoint(g_ed.MirrorAxis, q) : TransformPoint(tr, q); };
      if (h.ref1 == g_ed.PickCount) p->pl.p[0] = move(p->pl.p[0]);
      if (h.ref3 == g_ed.PickCount) p->pl.p[p->pl.n - 1] = move(p->pl.p[p->pl.n - 1]);
    }
    r.write(item);
  }
}

// Mode 3 for the moves, rotations, scalings, mirrors and copies of the
// drawing regime.
void ApplyWalk(list_db*& db, gdi::DeviceContext& dc, const ViewSettings*, const double point[2], double angle,
               double scale) {
  // Deletions and node edits are not applied by this walk.
  const bool copying = g_ed.CopyKind == 1 || g_ed.CopyKind == 2;
  if (g_ed.DeleteState != 0 || g_ed.NodeEditKind != 0) return;
  const bool penChange = g_ed.PenChangeState != 0;
  if (penChange && !(g_penChoice && g_penChoice->ready())) return;
  // Copies made while the model files are in use go through the copy store.
  ModelCopyBatch batch;
  const bool modelCopy = copying && g_doc.ModelFilesActive != 0;
  // Only a drawing's copy is preceded by the compaction that reverses the list.
  const bool countDown = copying && !modelCopy;
  // Positions stand for numbers below; a list in another order is refused
  // before anything changes.
  if (!CheckNumberOrder(db, countDown ? NumberOrder::Descending : NumberOrder::Ascending)) return;
  if (modelCopy && !batch.Open()) return;
  EditTransform tr;
  tr.t = cpoint{point[0], point[1]};
  ko_direct_by_angle(&tr.dir, angle);
  tr.angle = angle;
  tr.scale = scale;
  const bool pending = g_ed.RotatePending == 1 || g_ed.ScalePending == 1;
  std::int32_t position = countDown ? g_doc.EntityCount + 1 : 0;
  std::int32_t lastElement = -1;
  Record r, copy;
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    const std::uint8_t kind = vxpl_entity_kind(item);
    if (!r.read(item)) continue;
    const EnginePass pass = Prefilter(kind, r.h());
    if (pass == EnginePass::SkipUncounted) continue;
    position += countDown ? -1 : 1;
    if (pass == EnginePass::SkipCounted) continue;
    if (!(position == g_ed.PickFound || r.h().mark == 0)) continue;
    // The entities are neither erased nor drawn again one by one: the paint
    // that applies an edit repaints the whole drawing right after it.
    if (kind == VXPL_POLYLINE && r.h().role == kRoleConnection &&
        (r.h().ref1 == g_ed.PickCount || r.h().ref3 == g_ed.PickCount))
      r.h().mark = 0;

    bool copied = false;
    if (penChange) {
      entity_header& h = r.h();
      const double newWidth = g_penChoice->widthMm() * 1000.0;
      if (kind == VXPL_POLYLINE && h.role == kRoleConnection) {
        h.width = newWidth; // a connection keeps its pen and line type
      } else {
        h.pen = g_penChoice->penNumber() - 1;
        h.line_type = g_ed.CurrentLineType;
        h.width = newWidth;
      }
    } else if (copying && !(kind == VXPL_POLYLINE && r.h().role == kRoleConnection)) {
      // A connection belongs to its nets, not to the element: the copy of an
      // element starts unconnected.
      copy = r;
      copied = true;
      ++g_doc.EntityCount;
      copy.h().number = g_doc.EntityCount;
      copy.h().mark = 1;
      if (modelCopy) batch.Renumber(copy.h(), lastElement);
    }
    const bool link = kind == VXPL_POLYLINE && r.h().role == kRoleConnection && r.h().grouped != 0;
    if (!link && !penChange) {
      // In a drawing a segment's copy stays where it was and the source
      // moves; every other kind, and a model's segments, move the copy (a
      // mirrored one only on the first copy).
      const bool onCopy =
          copied && (kind != VXPL_SEGMENT || modelCopy) && (g_ed.MirrorState == 0 || g_ed.CopyKind == 1);
      ApplyToRecord(onCopy ? copy : r, kind, tr, dc);
    }
    entity_header& h = r.h();
    if (!pending) h.mark = 1;
    if (g_ed.CopyKind == 2) h.mark = 0;
    if (copied) {
      void* e = copy.as<entity_header>();
      if (kind == VXPL_POLYLINE) e = copy.polyline();
      if (kind == VXPL_TEXT) e = copy.text();
      if (e && modelCopy) batch.Append(kind, e);
      else if (e) vxpl_add_of_kind(db, kind, e);
    }
    r.write(item);
    if (h.grouped == 1 && g_ed.SaveBlocState == 0) {
      g_ed.PickCount = h.owner;
      if (h.owner != lastElement && (h.role == kRolePart || h.role == kRoleContact)) {
        lastElement = h.owner;
        MoveLinks(db, dc, h.owner, tr);
        const double p[2] = {point[0], point[1]};
        if (modelCopy) CopyElementRecord(p, h.owner, &batch.savedCount);
        else if (g_doc.ModelFilesActive != 0 && g_ed.CopyKind == 0 && !penChange)
          TransformElementPosition(p, h.owner, angle, scale);
      }
    }
  }
  if (modelCopy) batch.Finish(db);
}

} // namespace

bool SetPickBoxTest(bool on) {
  const bool old = g_pickBoxTest;
  g_pickBoxTest = on;
  return old;
}

void SelectConnectionLines(list_db* db, std::int32_t record) {
  obj_handle cursor = db ? db->head : vx_null_handle();
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE)); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE))) {
    entity_header h = vxpl_get<entity_header>(item);
    if (h.role != kRoleConnection || h.owner_index != record || h.mark == 0) continue;
    h.mark = 0;
    vxpl_put<entity_header>(item, h);
  }
}

void PickTransformDb(list_db*& db, gdi::DeviceContext& dc, const ViewSettings* vs, const double point[2], int mode,
                     double angle, double scale) {
  if (!db) return;
  if (mode == pickengine::kApply) {
    if (g_ed.DeleteState == 3 || g_ed.DeleteState == 4) {
      DeleteWalk(db, dc, vs);
      return;
    }
    if (g_ed.NodeEditKind == 3) {
      NodeEditWalk(db, dc, vs, point);
      return;
    }
    ApplyWalk(db, dc, vs, point, angle, scale);
    return;
  }
  if (mode != pickengine::kPick) return;
  const bool window = g_ed.SaveBlocState == 3;
  const bool aperture = g_ed.SaveBlocState == 0;
  const bool windowDelete = g_ed.DeleteState == 2 && window;
  const xy_rect rect = window ? g_ed.WindowRect : Aperture(dc, point);
  const gdi::ColorRef colour = g_ed.PenChangeState == 1 ? kPenChangeColour : kHighlight;

  // A logical pixel, rounded up, for the boxes of texts.
  const double pixel = PixelsWide(dc, 64) / 64.0 + 1.0;
  const bool boxTest = g_pickBoxTest;
  std::int32_t position = 0;
  bool elementPicked = false;
  bool takingSet = false;
  // Set when the pick marked other entities than the one it visits: the
  // kept boxes no longer say what their marks are.
  bool othersMarked = false;
  Record r;
  // One entity after the prefilter let it take a position: true to end the
  // walk.
  auto visit = [&](obj_handle item, std::uint8_t kind, EnginePass pass) {
    ++position;
    if (pass == EnginePass::SkipCounted) return g_ed.PickFound != 0 && aperture && position == g_ed.PickFound;
    entity_header& h = r.h();
    const double width = DrawWidth(kind, h, dc, vs);
    const bool contact = kind == VXPL_SEGMENT && h.role == kRoleContact;

    bool hit = false, nodePick = false, handled = false;
    segment edge{};
    if (IsCandidate(kind, h) && !(boxTest && ApartFrom(r, kind, rect, pixel)) &&
        IsHit(kind, Classify(r, kind, rect, dc), window)) {
      hit = true;
      g_ed.PickFound = position;
      if (kind == VXPL_POLYLINE && g_ed.NodeEditKind == 2) {
        if (plot_polyline* p = r.polyline(); p && p->pl.n >= 2) {
          NodeEditPick(p->pl, point, &edge);
          nodePick = true;
        }
      }
      h.mark = 0;
      const bool part = h.grouped == 1 && (h.role == kRolePart || h.role == kRoleContact ||
                                           (h.role == kRoleDesignator && g_ed.DeleteState != 0));
      if (part) {
        r.writeHeader(item);
        elementPicked = true;
        g_ed.PickCount = h.owner;
        std::int32_t first = 0, last = 0;
        SelectElement(db, dc, h.owner, &first, &last);
        handled = true;
        othersMarked = true;
      } else if (kind == VXPL_POLYLINE && h.role == kRoleConnection && g_ed.PenChangeState == 1) {
        r.writeHeader(item);
        SelectConnectionLines(db, h.owner_index);
        handled = true;
        othersMarked = true;
      } else if (contact && h.ref1 == 0) {
        // The set's head hands the pick on to the member after it.
        if (aperture) ++g_ed.PickFound;
        if (windowDelete) takingSet = true;
      }
    }
    if (!handled) {
      if (windowDelete && contact) {
        if (h.ref1 == 0 && h.mark != 0) takingSet = false;
        else if (takingSet && h.ref1 != 0) h.mark = 0;
      }
      if (hit || h.mark == 0) r.writeHeader(item);
      // The highlight.
      const bool atPick = position == g_ed.PickFound;
      const bool lineKind = kind == VXPL_SEGMENT || kind == VXPL_POLYLINE;
      if (nodePick) {
        DrawEdge(edge, dc, width, colour);
      } else if ((aperture || g_ed.DeleteState != 0) && (atPick || (kind == VXPL_SEGMENT && h.mark == 0)) &&
                 !(lineKind && elementPicked)) {
        // What a window chooses is shown by the repaint that follows it (the
        // renderer draws marked entities in the highlight colour), except
        // for a deletion, whose question comes before any repaint.
        DrawInColour(r, kind, dc, width, colour);
      }
    }
    return g_ed.PickFound != 0 && aperture && position == g_ed.PickFound;
  };
  // An entity read from the store.
  auto readAndVisit = [&](obj_handle item, std::uint8_t kind) {
    if (!r.read(item)) return false;
    const EnginePass pass = Prefilter(kind, r.h());
    return pass != EnginePass::SkipUncounted && visit(item, kind, pass);
  };

  const std::vector<pickboxes::Entry>* boxes = boxTest ? pickboxes::For(db) : nullptr;
  if (!boxes) {
    obj_handle cursor = db->head;
    for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
         item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS))
      if (readAndVisit(item, vxpl_entity_kind(item))) break;
    return;
  }
  // The kept boxes in list order: an entity that takes a position, is not
  // marked, is not where an earlier pick was found, and surely lies apart
  // from the aperture or window (or is no candidate) would be visited with
  // no effect but its position, and is not read.
  for (auto e = boxes->rbegin(); e != boxes->rend(); ++e) {
    if (othersMarked) {
      const std::uint8_t kind = vxpl_entity_kind(e->item);
      if (kind < 32 && (VXPL_LIVE_KINDS & (1u << kind)) && readAndVisit(e->item, kind)) break;
      continue;
    }
    if (e->kind >= 32 || !(VXPL_LIVE_KINDS & (1u << e->kind)) || !e->read) continue;
    entity_header h{};
    h.role = e->role;
    h.grouped = e->grouped ? 1 : 0;
    h.owner_index = e->firstOfOwner ? 1 : 0;
    h.mark = e->marked ? 0 : 1;
    const EnginePass pass = Prefilter(e->kind, h);
    if (pass == EnginePass::SkipUncounted) continue;
    if (pass == EnginePass::SkipCounted) {
      ++position;
      if (g_ed.PickFound != 0 && aperture && position == g_ed.PickFound) break;
      continue;
    }
    const bool contact = e->kind == VXPL_SEGMENT && e->role == kRoleContact;
    if (pass == EnginePass::Work && !e->marked && position + 1 != g_ed.PickFound && !(windowDelete && contact) &&
        e->boxed && (!IsCandidate(e->kind, h) || pickboxes::Apart(e->box, rect, pixel))) {
      ++position;
      continue;
    }
    if (readAndVisit(e->item, e->kind)) break;
  }
}

// The walk's pieces for the deletion and node-edit branches.
EnginePass EnginePrefilter(std::uint8_t kind, const entity_header& h) { return Prefilter(kind, h); }
double EngineDrawWidth(std::uint8_t kind, const entity_header& h, gdi::DeviceContext& dc, const ViewSettings* vs) {
  return DrawWidth(kind, h, dc, vs);
}
gdi::ColorRef EngineNormalColour(const entity_header& h, const ViewSettings* vs) { return NormalColour(h, vs); }
