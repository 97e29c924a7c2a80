#include "editor/commands/CompletionBlocks.h"

#include "editor/commands/CompleteDelete.h"
#include "editor/render/GraphAxes.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"

namespace {

bool TextsRun() { return g_ed.TextState == 3 || g_ed.TextState == 12; }
bool GraphAxesRun() { return g_doc.DocumentKind == kDocRouteGraph; }
bool EditRun() { return g_ed.EditStep > 0; }
bool PlacingRun() { return g_ed.PlacingState == 1; }
bool SaveBlocRun() { return g_ed.SaveBlocState == 4; }
bool DelContactRun() { return g_ed.DelContactState == 2; }
bool DelConnectionRun() {
  return g_ed.DelConnectionState == 2 || g_ed.DelConnectionState == kDelConnectionConfirmed ||
         g_ed.DelConnectionState == kDelConnectionDeclined;
}
// The click (2) and the answer (3 declined, 4 confirmed).
bool DeleteRun() { return g_ed.DeleteState >= 2 && g_ed.DeleteState <= 4; }
// Any step of the connection: the close, a contact click (the first one
// too) or the resumption after a zoom or scroll.
bool ConnectionRun() {
  return g_ed.ConnectionState == 3 || g_ed.ConnectionState == 2 || g_ed.ConnectionStateSaved != 0;
}
bool PolylinesRun() {
  return (g_ed.PolylineVertexMode >= 4 && g_ed.PolylineState == 2) || g_ed.PolylineState == 3 ||
         g_ed.PolylineState == 6;
}
bool ContactSetsRun() {
  switch (g_ed.ContourState) {
  case -3: case -30: case -2: case 2: case -20: case 20: case 3: return true;
  default: return false;
  }
}
bool ShapesRun() {
  return g_ed.CircleState == 3 || g_ed.ArcState == 5 || g_ed.EllipseState == 5 || g_ed.EllArcState == 4 ||
         g_ed.RectangleState == 3 || g_ed.RectangleState == 6;
}

} // namespace

// The bodies below are filled by the commands they complete; the texts,
// polylines and shapes are in CompleteText.cpp and CompleteDraw.cpp, the
// contacts and connections in CompleteConnections.cpp.
void DrawGraphAxesBlock(PaintContext& pc) { DrawGraphAxes(pc.dc); }

CompletionBlock g_completionBlocks[kCompletionBlockCount] = {
    {"texts", TextsRun, CompleteTextCommands},
    {"graph axes", GraphAxesRun, DrawGraphAxesBlock},
    {"edit commands", EditRun, CompleteEditCommands},
    {"placing", PlacingRun, CompletePlacing},
    {"Save bloc", SaveBlocRun, CompleteSaveBloc},
    {"Del contact", DelContactRun, CompleteDelContact},
    {"Del connection", DelConnectionRun, CompleteDelConnection},
    {"Delete", DeleteRun, CompleteDelete},
    {"connection", ConnectionRun, CompleteConnection},
    {"polylines", PolylinesRun, CompletePolylines},
    {"contact sets", ContactSetsRun, CompleteContactSets},
    {"shapes", ShapesRun, CompleteShapes},
};

void InstallPaintCompletions() { g_paintCompletions = {g_completionBlocks, DrawPendingHighlight}; }

namespace {
const bool kInstalled = (InstallPaintCompletions(), true);
} // namespace
