// What the press, release and Esc handlers and the arming handlers share:
// the prompt, the cursor confinement, the compaction after a cancel and the
// menus a drawing with entities enables.
#pragma once

class WindowTerms;

// The blank prompt: 33 spaces.
inline constexpr const char* kBlankPrompt = "                                 ";

void ShowPrompt(WindowTerms& form, const char* text);

// Confines the cursor to the drawing area, with the edit margins (top 4,
// right and bottom 2 pixels more) while DrawAreaMargins is set.
void ConfineToDrawArea();
// The edit margins come off and the cursor is released.
void RestoreDrawArea();
// Clips the cursor to SavedClipRect alone.
void ReleaseCursor();
// Drops the deleted entities (dump and reload of PlotDb); a failure is
// reported by the compaction and leaves PlotDb as it was.
void CompactAfterCancel();
// The controls a drawing with entities enables and disables.
void RefreshDrawingMenus(WindowTerms& form);

inline constexpr const char* kRefreshEnabled[] = {
    "SpeedButton1", "SpeedButton2", "ScrollBar1", "ScrollBar2", "FileCloseItem", "Saveas1", "Savebloc1",
    "Print1",       "Zoomin1",      "Zoom1",      "Zoom2",      "All1",          "Orig1",   "Redraw1",
    "add1",         "Selectacomponent1", "Preview1", "SpeedButton4", "Move1", "Rotate1", "Mirror1", "Scale1",
    "Delete1"};
inline constexpr const char* kRefreshDisabled[] = {"NewModel1", "NewPelmora1", "FileOpenItem", "OpenBtn"};
inline constexpr const char* kRefreshDraftEnabled[] = {"PenPrim1", "Otrezokpolyline1", "Moveuzel1", "Copypr1",
                                                        "Copymirror1"};
