// The interaction in progress: which command is armed, how far it got, the
// points entered, the dialogs' parameters, snapping, grid, zoom and the
// screen rectangles. One process-wide instance, g_ed, touched only by the
// handlers of the main window on the UI thread; ResetEditorState() gives
// the load-time values.
//
// Other documents of this system name a few of these values differently:
//   ConnectionStartCount -> ConnectionFirstObject
//   ConnectionEndCount   -> ConnectionLastObject
//   PolylineEscIndex     -> SuspendFromPoint
//   RubberCircle         -> CirclePreview (ArcCircle once the radius is fixed)
//   RubberArc            -> ArcPreview (NewArc once the end is fixed; arc end
//                           snapping rewrites NewArc)
//   RubberEllipse        -> EllipseR1 / EllipsePreview
//   RubberEllArc         -> EllArcPreview (NewEllArc once the end is fixed)
//   NodeRubberEnds       -> NodeSegment
#pragma once

#include <cstdint>
#include <string>

#include "geometry/lumet.h"

// Four 32-bit integers left, top, right, bottom (screen or client pixels).
struct ScreenRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Two 32-bit integers; device, world or screen units as the command says.
struct IntPoint {
  std::int32_t x = 0, y = 0;
};

inline constexpr int kPointBufferSize = 400;
// Element and pin per contact, two entries per contact point.
inline constexpr int kContactListSize = 2 * kPointBufferSize;

enum CommandCodeValue : std::int32_t {
  kCmdNone = 0,
  kCmdMove = 1,
  kCmdPenPrimitive = 2,
  kCmdAdd = 3,
  kCmdPreview = 4,
  kCmdConnection = 5,
  kCmdRotate = 6,
  kCmdRectangle = 7,
  kCmdCircle = 8,
  kCmdTextout = 9,
  kCmdPolylineFree = 10,
  kCmdPolylineNearestPoint = 11,
  kCmdPolylineNearestEnd = 12,
  kCmdTextrect = 13,
  kCmdScale = 14,
  kCmdMirror = 15,
  kCmdOtrezokPolyline = 16,
  kCmdMoveUzel = 17,
  kCmdTextdraft = 18,
  kCmdCopyBloc = 19,
  kCmdCopyPr = 20,
  kCmdArc = 21,
  kCmdEllipse = 22,
  kCmdEllArc = 23,
  kCmdCopyMirror = 24,
  kCmdFreeContNew = 25,
  kCmdFreeContAdd = 26,
  kCmdFastenContNew = 27,
  kCmdFastenContAdd = 28,
  kCmdSelectComponent = 29,
  kCmdRectFilled = 30,
  kCmdPolylineFilled = 31,
};

struct EditorState {
  // ---- command selection ----
  std::int32_t CommandCode = kCmdNone;
  // -1 waiting for the pick, 0 idle, 1 picked, 2 base point given,
  // 3 apply the edit, 5 node edit completes.
  std::int32_t EditStep = 0;
  std::int32_t MoveArmed = 0;
  std::int32_t RotatePending = 0;
  std::int32_t ScalePending = 0;
  std::int32_t MirrorState = 0;
  std::int32_t PenChangeState = 0;
  // 1 armed (or mirrored copy), 2 displacement of a plain copy given, 3 next copy of a series.
  std::int32_t CopyKind = 0;
  std::int32_t NodeEditKind = 0; // 1 armed, 2 segment picked, 3 node moving, 4 press near no end
  std::int32_t NodeEditMode = 0; // -1 Otrezok-polyline, 1 Move-uzel
  std::int32_t NodeEditStep = 0; // 0..3: which end of the picked segment
  std::int32_t DeleteState = 0;  // 1 armed, 2 picked, 3 declined, 4 confirmed, 5 pick shown, asking
  std::int32_t DelContactState = 0;
  std::int32_t DelConnectionState = 0; // 1 armed, 2 clicked, 5 net shown, asking, 6 confirmed, 7 declined
  std::int32_t SaveBlocState = 0; // 1 armed, 2 corner pressed, 3 window drawn, 4 being written
  std::int32_t PlacingState = 0;  // 2 follows the cursor, 1 put down
  std::int32_t ConnectionState = 0;
  std::int32_t ConnectionStateSaved = 0; // parked while the view is zoomed or scrolled
  std::uint8_t SelectComponentFlag = 0;
  std::int32_t WindowPickActive = 0;
  std::int32_t PickFound = 0;
  std::int32_t PickCount = 0; // element number (owner) the engine picked; 0 none
  std::int32_t RubberBandState = 0;

  // ---- primitive states ----
  std::int32_t RectangleState = 0; // 1..3 rectangle, 4..6 filled rectangle
  std::int32_t PolylineState = 0;  // 1..3 polyline, 4..6 filled polyline
  std::int32_t CircleState = 0;
  std::int32_t ArcState = 0;
  std::int32_t EllipseState = 0;
  std::int32_t EllArcState = 0;
  std::int32_t TextState = 0; // 1..3 at a point, 10..12 in a window
  std::int32_t DraftTextFlag = 0;
  std::int32_t ContourState = 0; // negative: new contours, positive: added to

  // ---- command parameters ----
  double RotateAngle = 0.0; // radians
  double ScaleFactor = 1.0;
  double TextAngle = 0.0;   // degrees
  double SymbolAngle = 0.0; // degrees
  std::int32_t TextAlignment = 0;
  std::string TextString; // code page 1251
  std::int32_t PolylineVertexMode = 0; // 0 free, 1 nearest point, 2 nearest end; +3 asks for a pick
  std::int32_t CurrentLineType = 0;    // 0 solid .. 6
  std::int32_t ContourCount = 0;

  // ---- snapping and grid ----
  std::int32_t SnapMode = 0; // 1 nearest, 2 end, 3 middle, 4 centre; negative while suspended
  std::int32_t GridVisible = 0;
  double GridStep = 0.0;        // millimetres, never negative
  std::int32_t GridSnapMode = 0; // 2 all, -1 origin point only, 0 none; 1, -2..-5 transient
  std::int32_t GridSnapSaved = 0;
  double SavedGridStep = 0.0;      // 5.0 once the grid dialog exists
  std::int32_t SavedGridChoice = 0; // 2 once the grid dialog exists

  // ---- view state ----
  std::int32_t ZoomWindowArmed = 0;
  std::int32_t ZoomWindowStarted = 0;
  std::int32_t ZoomWindowView = 0;
  std::int32_t ZoomOutCount = 0;
  std::int32_t ZoomInCount = 0;
  std::int32_t VScrollPos = 0; // 50 once the main window exists
  std::int32_t HScrollPos = 0;
  std::int32_t ScrollResumePending = 0;

  // ---- points ----
  IntPoint CurrentPoint;
  IntPoint AnchorPoint;
  IntPoint BasePoint;
  IntPoint FirstContactPoint;
  IntPoint CursorPoint;
  cpoint PointBuffer[kPointBufferSize] = {};
  std::int32_t PointCount = 0;
  cpoint NodeNeighbourPoints[4] = {};
  double NodeNeighbourCount = 0.0; // case code 0..3
  std::int32_t NodeEdgeIndex = 0;  // picked edge: point k to point k + 1
  std::uint16_t ConnectionFirstObject = 0;
  std::uint16_t ConnectionLastObject = 0;
  std::int32_t SuspendFromPoint = 0;

  // ---- contacts of the connection being built ----
  std::int32_t ContactPins[kContactListSize] = {}; // element, pin per contact
  std::int32_t ContactPinCount = 0;
  float ContactCoords[kContactListSize] = {}; // x, y per contact, millimetres
  std::int32_t ContactCoordCount = 0;

  // ---- geometry records of the steps (world units) ----
  xy_rect RubberRect = {};
  vect GridWorldStep = {};
  xy_rect WindowRect = {};
  circle CirclePreview = {};
  circle ArcCircle = {};
  trcircle ArcPreview = {};
  ellip EllipseR1 = {};
  ellip EllipsePreview = {};
  trellip EllArcPreview = {};
  segment EllipseAxisSegment = {};
  trcircle NewArc = {};
  trellip NewEllArc = {};
  segment NodeSegment = {};
  trline MirrorAxis = {};

  // ---- screen rectangles ----
  ScreenRect DrawAreaRect;
  ScreenRect SavedClipRect;
  ScreenRect PaintClientRect;

  // ---- other flags ----
  std::int32_t TracingImageLoaded = 0;
  std::uint8_t PrintingFlag = 0;

  // ---- mouse move previews ----
  // 1 while the rubber arc of an arc's or elliptic arc's end step is on the
  // picture, so a move takes off only an arc that is there.
  std::int32_t PreviewArcShown = 0;

  // ---- mouse press and release (interact/MouseSteps) ----
  // 1 while an edit, delete or Save-bloc command confines the cursor to the
  // drawing area with its margins; the rectangle itself never changes.
  std::int32_t DrawAreaMargins = 0;

  // ---- component viewer ----
  // The bloc chosen in the component viewer (code page 1251 path), which
  // File > Add places while SelectComponentFlag is 1.
  std::string SelectedComponentPath;

  // ---- contacts and connections (document/NetConnections, commands/CompleteConnections) ----
  // The contact picked last for the connection under construction.
  std::int32_t LastContactElement = 0;
  std::int32_t LastContactPin = 0;
  cpoint LastContactPoint = {};
  // 1 from a left click of a connection or contact set until its completion
  // block takes the click, so a later repaint repeats no click.
  std::int32_t ContactClickPending = 0;
};

extern EditorState g_ed;

// Every value back to its load-time value.
void ResetEditorState();

// What closing a document resets: the edit step, the zoom flags and
// counters, copy, command, move, placing, Save bloc, rotate and delete-contact
// states and the tracing picture flag; the scroll positions go to 50 and 0.
// Freeing the tracing picture itself is the caller's part.
void ResetEditorStateForClose();

// Edit > Delete and Del connection ask only after the paint that showed the
// pick in the highlight colour; these states hold the pick meanwhile.
inline constexpr int kDeleteAsking = 5;
inline constexpr int kDelConnectionAsking = 5;
inline constexpr int kDelConnectionConfirmed = 6;
inline constexpr int kDelConnectionDeclined = 7;
