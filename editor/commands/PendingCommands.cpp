#include "editor/commands/PendingCommands.h"

#include <cstdio>
#include <cstring>

#include "editor/document/ElementRecords.h"
#include "editor/commands/CompletionBlocks.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"

namespace {

void CloseStream(std::FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

constexpr const char* kArmingItems[] = {
    "add1",      "Copybloc1",      "Preview1",    "Selectacomponent1", "Savebloc1",     "nearestpoint1",
    "nearestend1", "free1",        "Polylinefilled1", "Square1",       "Rectfilled1",   "Circle1",
    "Arc1",      "Ellips1",        "Ellarc1",     "Textout1",          "Textrect1",     "Textdraft1",
    "new2",      "add2",           "new3",        "add3",              "Move1",         "Rotate1",
    "Mirror1",   "Scale1",         "Copypr1",     "Copymirror1",       "Delete1",       "PenPrim1",
    "Otrezokpolyline1", "Moveuzel1", "Creating1", "Delcontact1",       "Delconnection1",
    // Close: no step of this document's command may complete in the next.
    "FileCloseItem"};

} // namespace

bool ArmsACommand(const char* item) {
  if (!item) return false;
  for (const char* name : kArmingItems)
    if (std::strcmp(name, item) == 0) return true;
  return false;
}

void EndPendingCommands() {
  EditorState& e = g_ed;
  e.RectangleState = e.PolylineState = e.CircleState = e.ArcState = e.EllipseState = e.EllArcState = 0;
  e.TextState = e.ContourState = e.RubberBandState = 0;
  e.EditStep = e.MoveArmed = e.RotatePending = e.ScalePending = e.MirrorState = e.PenChangeState = 0;
  e.CopyKind = e.NodeEditKind = e.NodeEditMode = e.NodeEditStep = 0;
  e.DeleteState = e.DelContactState = e.DelConnectionState = e.SaveBlocState = 0;
  e.WindowPickActive = e.PickFound = e.PickCount = 0;
  e.RotateAngle = 0.0;
  e.ScaleFactor = 1.0;
  if (e.PlacingState != 0) {
    // The bloc that followed the cursor is not put down: its files close
    // and its element-list line is never written.
    CloseStream(g_doc.DocumentFile);
    CloseStream(g_doc.CompanionFile);
    DropElementListLine();
    e.PlacingState = 0;
  }
  // A connection is closed as the right button closes it: its pieces never
  // stay in the drawing without their net.
  EndPendingConnection();
  if (e.SnapMode < 0) e.SnapMode = 0;
}
