// The rubber-band previews of the mouse move: each draws the figure of the
// previous move once more (not-exclusive-or takes it off the picture) and
// the figure for the cursor, and keeps in the editor state what mouse up
// and the paint read to build the entity.
#pragma once

#include <cstdint>

#include "editor/interact/MouseMove.h"

// One move as the previews see it: the mapped device context, the window,
// the world cursor W (which a preview may snap for the records it writes)
// and the cursor in display units.
struct MoveFrame {
  gdi::DeviceContext& dc;
  MoveHost& host;
  std::int32_t W[2];
  DisplayPoint display;
};

// Zoom, Save-bloc and pick windows, rectangles and the text window.
void RectangleRubberBand(MoveFrame& f);
// The base point of a displacement or reflection axis joined to the cursor,
// and the node edit of a polyline.
void EditSegmentPreview(MoveFrame& f);
void ConnectionPreview(MoveFrame& f);
void PolylinePreview(MoveFrame& f);

void CirclePreviewMove(MoveFrame& f);
void ArcRadiusPreview(MoveFrame& f);
void ArcEndPreview(MoveFrame& f);
void EllipseFirstAxisPreview(MoveFrame& f);
void EllipseSecondAxisPreview(MoveFrame& f);
void EllArcEndPreview(MoveFrame& f);
