// The snap and grid options as state changes. The object snap modes and the
// grid knot tie exclude each other: while a snap mode is on, the tie waits in
// GridSnapSaved and GridSnapMode is 0.
#pragma once

// Tie current point > to nearest (1), to end (2), to middle (3), to centre
// (4). True when the markers of the new mode need a repaint (3 and 4).
bool SelectSnapMode(int mode);
// Tie current point > off; the parked knot tie comes back.
void SnapModeOff();
// Grid > on after the grid dialog (OK or Cancel): shows the grid when the
// step is not 0. True when there was no drawing and an empty 420 x 297 mm
// sheet was set up for the grid: the caller enables the view items and the
// scroll bars and shows the whole sheet.
bool ShowGridAfterDialog();
// Grid > off.
void HideGrid();
// Whether Options > Format of sheet applies (drawings and the routing graph).
bool SheetFormatApplies();
// After the sheet-format dialog's OK: the view is the sheet it left.
void ViewTheSheetFormat();
// A drawing's sheet after a plot was shown: back to the 420 x 297 mm sheet
// (a sheet chosen for a drawing is kept), document kind 1, the whole sheet
// in view.
void ViewDrawingSheet();
