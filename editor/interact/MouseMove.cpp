/*
 * Handles one mouse move: converts the pixel to world coordinates, draws the previews and chooses
 * the prompt and cursor for the current command. RunMouseMove prepares the device context and
 * tries the groups of rows in order: first corner, edit steps, then the other commands. A group
 * that claims the move keeps the later ones from running. The rows share one MoveFrame and read
 * g_ed, where some of them also reset picks, point counts or a suspended snap mode.
 */
#include "editor/interact/MouseMove.h"

#include <cmath>

#include "editor/interact/GridSnap.h"
#include "editor/interact/Previews.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/gdi/device_context.h"
#include "platform/sys/sys.h"

// World 25000 shows as 1000 for kDocHpgl, 984 for kDocGerber and 25.0 otherwise. The two plot
// kinds are cut towards zero, because their prompts print whole numbers.
DisplayPoint DisplayOfWorld(std::int32_t kind, std::int32_t wx, std::int32_t wy) {
  switch (kind) {
  case kDocHpgl: return {std::trunc(wx * 0.04), std::trunc(wy * 0.04)};
  case kDocGerber: return {std::trunc(wx * 0.03937007874015748), std::trunc(wy * 0.03937007874015748)};
  default: return {wx * 0.001, wy * 0.001};
  }
}

std::string FormatStepPrompt(std::string_view format, const DisplayPoint& d) {
  std::string out;
  int next = 0;
  // The first placeholder takes x and each later one takes y, so the order in the format decides
  // what is shown and a third placeholder would repeat y.
  auto value = [&] { return next++ == 0 ? d.x : d.y; };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const std::string_view rest = format.substr(i);
    if (rest.starts_with("%.3f")) {
      out += psys::format_fixed(value(), 0, 3);
      // Together with the loop's own increment this passes the four characters of the placeholder;
      // the two shorter forms add 1 to pass two.
      i += 3;
    } else if (rest.starts_with("%f")) {
      out += psys::format_fixed(value(), 0, 6);
      i += 1;
    } else if (rest.starts_with("%d")) {
      // The values of the integer forms are whole already; the cast keeps
      // what trunc made of a value beyond long long's range well defined.
      const double v = value();
      // The bound 9e18 lies just under the long long limit of about 9.22e18; a larger or
      // non-finite value prints as 0.
      out += psys::format_int(std::isfinite(v) && std::fabs(v) < 9e18 ? static_cast<long long>(v) : 0, 0);
      i += 1;
    } else {
      // Anything else is copied as it is, including a percent sign that starts none of the three
      // forms.
      out += format[i];
    }
  }
  return out;
}

void ShowStepPrompt(MoveHost& host, std::string_view format, const DisplayPoint& d) {
  host.SetPrompt(FormatStepPrompt(format, d));
}

namespace {

bool ZoomWindowDragged() { return g_ed.ZoomWindowArmed != 0 && g_ed.ZoomWindowStarted != 0; }

// The prompt of a row in the form of the document kind; a row without an
// integer form shows nothing in plot documents.
void RowPrompt(MoveFrame& f, const char* mmForm, const char* intForm) {
  const bool mm = g_doc.DocumentKind == kDocDrawing || g_doc.DocumentKind == kDocRouteGraph;
  const char* form = mm ? mmForm : intForm;
  // A null form leaves the prompt of an earlier row or move standing.
  if (form) ShowStepPrompt(f.host, form, f.display);
}

// TextState 11, a text window being dragged, still counts as idle, so plain coordinates are shown
// beside its rubber band.
bool Idle() {
  const EditorState& e = g_ed;
  return e.ConnectionState == 0 && e.DelConnectionState == 0 && e.DelContactState == 0 && e.NodeEditKind == 0 &&
         e.DeleteState == 0 && e.PolylineState == 0 && e.ContourState == 0 && e.CircleState == 0 &&
         e.ArcState == 0 && e.EllipseState == 0 && e.EllArcState == 0 && (e.TextState == 0 || e.TextState == 11);
}

// Row 1: the first corner of a window is asked for. True when it applied.
bool FirstCornerPrompt(MoveFrame& f) {
  const EditorState& e = g_ed;
  const bool firstCorner = (e.ZoomWindowArmed != 0 && e.ZoomWindowStarted == 0) || e.SaveBlocState == 1 ||
                           e.RectangleState == 1 || e.RectangleState == 4 || e.TextState == 10;
  if (!firstCorner) return false;
  // Steps 1 and -1 survive, so an edit waiting for its base point or pick can go on after a zoom
  // window; other values return to 0.
  if (g_ed.EditStep != 1 && g_ed.EditStep != -1) g_ed.EditStep = 0;
  // Tested before the rectangle, so a zoom window armed during a rectangle command gets its own
  // prompt and cursor.
  if (e.ZoomWindowArmed != 0 || e.TextState == 10) {
    f.host.SetCursorShape(MoveHost::Arrow);
    RowPrompt(f, "Local a window   X=%.3f   Y=%.3f", "Local a window   X=%d   Y=%d");
  } else if (e.RectangleState == 1 || e.RectangleState == 4) {
    f.host.SetCursorShape(MoveHost::Cross);
    RowPrompt(f, "Indicate the base point  X=%.3f   Y=%.3f", "Indicate the base point  X=%d   Y=%d");
  } else if (e.WindowPickActive == 0) {
    f.host.SetCursorShape(MoveHost::Arrow);
    RowPrompt(f, "Show a bloc   X=%.3f   Y=%.3f", "Show a bloc   X=%d   Y=%d");
  } else {
    f.host.SetCursorShape(MoveHost::Arrow);
    RowPrompt(f, "Local a window   X=%.3f   Y=%.3f", "Local a window   X=%d   Y=%d");
    if (g_doc.DocumentKind == kDocDrawing || g_doc.DocumentKind == kDocRouteGraph) f.host.DisableEditAndDraw();
  }
  return true;
}

void ClearSuspendedSnap() {
  // Negative modes do not snap, and neither does 0; positive modes are left alone.
  if (g_ed.SnapMode < 0) g_ed.SnapMode = 0;
}

// Rows 3 to 12: the steps of the edit commands. True when the move ends here.
bool EditRows(MoveFrame& f) {
  EditorState& e = g_ed;
  if (e.EditStep == -1) {
    if (ZoomWindowDragged()) {
      RowPrompt(f, "X=%.3f   Y=%.3f", "X=%d   Y=%d");
    } else {
      f.host.SetCursorShape(MoveHost::PickBox);
      RowPrompt(f, "Show a primitive   X=%.3f   Y=%.3f", "Show a primitive   X=%d   Y=%d");
    }
    // While a pick is awaited, each move forgets the previous result, so old picks cannot carry
    // over into the next step.
    e.PickFound = 0;
    e.PickCount = 0;
  }
  if (e.DeleteState == 1 && e.WindowPickActive == 1) RowPrompt(f, " X=%.3f   Y=%.3f", "  X=%d   Y=%d");
  if (e.PenChangeState == 1 && e.EditStep == 1) f.host.SetCursorShape(MoveHost::Arrow);
  // A pen change has no base point or displacement, so it ends the move here whatever the step,
  // and the command rows do not run.
  if (e.PenChangeState != 0) return true;
  if (e.EditStep == 1 || e.EditStep == 2) f.host.SetCursorShape(MoveHost::Cross);
  // NodeEditKind 4 asks for the base even when PickFound is 0.
  if ((e.EditStep == 1 && e.PickFound != 0) || e.NodeEditKind == 4) {
    ClearSuspendedSnap();
    if (ZoomWindowDragged())
      RowPrompt(f, "X=%.3f   Y=%.3f", "X=%d   Y=%d");
    else if (e.MirrorState == 0)
      RowPrompt(f, "Indicate the base X=%.3f   Y=%.3f", "Indicate the base X=%d   Y=%d");
    else
      RowPrompt(f, "first point of reflection axis X=%.3f   Y=%.3f", "first point of reflection axis X=%d   Y=%d");
  }
  if (e.EditStep == 2) {
    EditSegmentPreview(f);
    // These tests let a mirror, a node edit and a plain displacement each show its own text. A
    // deletion with neither of the first two keeps the earlier prompt.
    if (e.MirrorState == 0 && e.NodeEditKind == 0 && e.DeleteState == 0)
      RowPrompt(f, "Displacement   X=%.3f   Y=%.3f", "Displacement   X=%d   Y=%d");
    if (e.MirrorState != 0)
      RowPrompt(f, "Second point of reflection axis   X=%.3f   Y=%.3f",
                "Second point of reflection axis   X=%d   Y=%d");
    if (e.NodeEditKind != 0 && e.NodeEditKind != 4) RowPrompt(f, "   X=%.3f   Y=%.3f", "   X=%d   Y=%d");
    if (e.NodeEditKind == 4) RowPrompt(f, "Indicate the base X=%.3f   Y=%.3f", "Indicate the base X=%d   Y=%d");
  }
  // CommandRows therefore runs only at step 0 with no pen change.
  return e.EditStep != 0;
}

bool OneOf(std::int32_t v, std::initializer_list<std::int32_t> set) {
  for (std::int32_t s : set)
    if (v == s) return true;
  return false;
}

// Rows 13 to 33, for EditStep 0: every row that holds applies, so the last
// one's prompt stays.
void CommandRows(MoveFrame& f) {
  EditorState& e = g_ed;
  const std::int32_t kind = g_doc.DocumentKind;
  const bool drawing = kind == kDocDrawing;
  const auto cross = [&] { f.host.SetCursorShape(MoveHost::Cross); };
  if (Idle()) {
    // While a zoom window is dragged in PlacingState 2, plain coordinates replace the base point
    // prompt.
    if (drawing && (e.PlacingState == 0 || (e.PlacingState == 2 && ZoomWindowDragged()))) {
      RowPrompt(f, "X=%.3f   Y=%.3f", nullptr);
    } else if (drawing) {
      cross();
      RowPrompt(f, "Base point      X=%.3f   Y=%.3f", nullptr);
    } else if (kind == kDocHpgl || kind == kDocGerber) {
      RowPrompt(f, nullptr, "X=%d   Y=%d");
    }
  }
  if (e.ConnectionState == 2 && drawing) {
    cross();
    RowPrompt(f, "Point a contact     X=%.3f   Y=%.3f", nullptr);
    ConnectionPreview(f);
  }
  if ((e.ConnectionState == 1 || e.DelContactState == 1) && drawing) {
    cross();
    RowPrompt(f, "Point a contact     X=%.3f   Y=%.3f", nullptr);
    // The first contact is still awaited, so points collected earlier are dropped.
    e.PointCount = 0;
  }
  // States 2 and 5 follow the starting states 1 and 4 of the plain and filled polylines.
  if (e.PolylineState == 2 || e.PolylineState == 5) {
    cross();
    RowPrompt(f, "Next a point     X=%.3f   Y=%.3f", "Next a point     X=%d   Y=%d");
    PolylinePreview(f);
  }
  if (e.PolylineState == 1 || e.PolylineState == 4) {
    cross();
    RowPrompt(f, "Base a point     X=%.3f   Y=%.3f", "Base a point     X=%d   Y=%d");
    e.PointCount = 0;
  }
  // The sign tells a new set (negative) from an added one, and the tens mark the fastened kinds.
  // Arming gives 1 or 10 in size; 2 and 20 ask for the next place.
  if (OneOf(e.ContourState, {-2, 2, -20, 20}) && drawing) {
    cross();
    RowPrompt(f, "Locate Next contact place  X=%.3f   Y=%.3f", nullptr);
  }
  if (OneOf(e.ContourState, {-1, 1, -10, 10}) && drawing) {
    cross();
    RowPrompt(f, "Locate a contact place     X=%.3f   Y=%.3f", nullptr);
    ClearSuspendedSnap();
    e.PointCount = 0;
  }
  if (e.CircleState == 2) {
    cross();
    RowPrompt(f, "     X=%.3f   Y=%.3f", "     X=%d   Y=%d");
    CirclePreviewMove(f);
  }
  if (e.CircleState == 1) {
    cross();
    RowPrompt(f, "Base a point     X=%.3f   Y=%.3f", "Base a point     X=%d   Y=%d");
  }
  // The cursor is not set here, so it keeps the shape it had, normally the cross of state 2.
  if (e.ArcState == 3) {
    RowPrompt(f, "Indicate end arc    X=%.3f   Y=%.3f", "Indicate end of arc    X=%d   Y=%d");
    ArcEndPreview(f);
  }
  if (e.ArcState == 2) {
    cross();
    RowPrompt(f, "Indicate first point   X=%.3f   Y=%.3f", "Indicate first point   X=%d   Y=%d");
    ArcRadiusPreview(f);
  }
  if (e.ArcState == 1) {
    cross();
    RowPrompt(f, "Base a point     X=%.3f   Y=%.3f", "Base a point     X=%d   Y=%d");
  }
  // EllArcState 1 has no row of its own: arming sets EllipseState to 1 as well, and the ellipse
  // rows below give the prompts until the ellipse is drawn.
  if (e.EllArcState == 3) {
    RowPrompt(f, "Indicate end arc    X=%.3f   Y=%.3f", "Indicate end of arc    X=%d   Y=%d");
    EllArcEndPreview(f);
  }
  if (e.EllArcState == 2)
    RowPrompt(f, "Indicate begin of arc    X=%.3f   Y=%.3f", "Indicate begin of arc    X=%d   Y=%d");
  if (e.EllipseState == 3) {
    RowPrompt(f, "Indicate R2    X=%.3f   Y=%.3f", "Indicate R2    X=%d   Y=%d");
    EllipseSecondAxisPreview(f);
  }
  if (e.EllipseState == 2) {
    cross();
    RowPrompt(f, "Indicate R1   X=%.3f   Y=%.3f", "Indicate R1   X=%d   Y=%d");
    EllipseFirstAxisPreview(f);
  }
  if (e.EllipseState == 1) {
    cross();
    RowPrompt(f, "Base a point     X=%.3f   Y=%.3f", "Base a point     X=%d   Y=%d");
  }
  if (e.TextState == 1) {
    cross();
    RowPrompt(f, "Base a point     X=%.3f   Y=%.3f", "Base a point     X=%d   Y=%d");
  }
  if (e.DelConnectionState == 1 && drawing) {
    f.host.SetCursorShape(MoveHost::PickBox);
    RowPrompt(f, "Show a connection  X=%.3f   Y=%.3f", nullptr);
  }
}

} // namespace

void RunMouseMove(gdi::DeviceContext& dc, const ClientGeometry& g, MoveHost& host, std::int32_t x, std::int32_t y) {
  // This exit comes before the context is changed, so there is nothing to restore.
  if (g_ed.PolylineState == 0 && g_doc.PlotDb == nullptr && g_ed.GridVisible != 1) return;

  // Under NotXor, drawing the same figure twice brings back the pixels beneath, so a preview can
  // be erased without a repaint. The old operation and map mode are kept for the end.
  const gdi::RasterOp oldRop = dc.set_rop(gdi::RasterOp::NotXor);
  const gdi::MapMode oldMode = dc.map_mode();
  // The mapping must be in place before dp_to_lp, which converts the pixel through it.
  ApplyMoveMapping(dc, g);
  // A GridStep of 0.5 becomes 500 world units. RoundToGridKnot reads these steps, so they are
  // refreshed before any preview runs.
  g_ed.GridWorldStep.x = g_ed.GridStep / 0.001;
  g_ed.GridWorldStep.y = std::fabs(g_ed.GridStep / 0.001);

  const gdi::Point w = dc.dp_to_lp(gdi::Point{x, y});
  MoveFrame f{dc, host, {w.x, w.y}, DisplayOfWorld(g_doc.DocumentKind, w.x, w.y)};

  const EditorState& e = g_ed;
  if (ZoomWindowDragged() || e.SaveBlocState == 2 || e.RectangleState == 2 || e.RectangleState == 5 ||
      e.TextState == 11)
    RectangleRubberBand(f);

  bool routeGraphPrompt = true;
  // A first-corner prompt stops the other rows, and route graphs skip the edit and command rows in
  // any case.
  if (FirstCornerPrompt(f)) {
    routeGraphPrompt = false;
  } else if (g_doc.DocumentKind != kDocRouteGraph && !EditRows(f)) {
    CommandRows(f);
  }

  if (g_doc.DocumentKind == kDocRouteGraph && routeGraphPrompt) ShowStepPrompt(host, "X , Y=%f", f.display);
  // Stored last and in device pixels, not world units, so the code called above runs before this
  // move's point replaces the old one.
  g_ed.AnchorPoint = IntPoint{x, y};
  // The caller gets its context back with the map mode and raster operation it had.
  dc.set_map_mode(oldMode);
  dc.set_rop(oldRop);
}
