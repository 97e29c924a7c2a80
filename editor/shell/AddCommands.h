// The controls File > Add and File > Preview set, as data: the handlers
// apply these lists and the tests compare them with the window.
#pragma once

// Add of a drawing or bloc into no drawing, or an empty one: a new drawing.
inline constexpr const char* kAddNewDrawingEnabled[] = {
    "SpeedButton1", "SpeedButton2", "ScrollBar1", "ScrollBar2", "Saveas1",    "Print1",     "Zoomin1",
    "Zoom1",        "Zoom2",        "All1",       "Orig1",      "Redraw1",    "Edit1",      "Move1",
    "Rotate1",      "Mirror1",      "Scale1",     "Delete1",    "Savebloc1",  "FileCloseItem",
    "Polyline1",    "Polylinefilled1", "Square1", "Rectfilled1", "Circle1",   "Ellarc1",    "Ellips1",
    "Arc1",         "Text1",        "Textout1",   "Textrect1",  "Textdraft1"};
inline constexpr const char* kAddNewDrawingDisabled[] = {"OpenBtn"};
// ... and besides, in the drawing regime, or in a model.
inline constexpr const char* kAddNewDrawingDraftEnabled[] = {"Otrezokpolyline1", "Moveuzel1", "Copypr1",
                                                             "Copymirror1"};
inline constexpr const char* kAddNewDrawingModelEnabled[] = {"Copypr1", "Copymirror1", "Creating1", "Connection1",
                                                             "Show1"};
// A bloc added into a model.
inline constexpr const char* kAddModelBlocEnabled[] = {"ViewScheme1", "Creating1", "Connection1", "Show1"};
// Any drawing or bloc added in the drawing regime.
inline constexpr const char* kAddDraftEnabled[] = {"Freecont1", "Fastencont1"};
inline constexpr const char* kAddDraftDisabled[] = {"Vesksir1"};

// An HPGL or Gerber file added while no database exists: a plot document.
inline constexpr const char* kAddPlotEnabled[] = {
    "SpeedButton1", "SpeedButton2", "ScrollBar1", "ScrollBar2",  "Saveas1",   "Print1",    "Zoomin1",
    "Zoom1",        "Zoom2",        "All1",       "Orig1",       "Redraw1",   "Edit1",     "Move1",
    "Otrezokpolyline1", "Moveuzel1", "PenPrim1",  "Rotate1",     "Mirror1",   "Scale1",    "Delete1",
    "Copypr1",      "Copymirror1",  "Savebloc1",  "FileCloseItem", "Copybloc1", "Polyline1", "Polylinefilled1",
    "Square1",      "Rectfilled1",  "Circle1",    "Ellarc1",     "Ellips1",   "Arc1",      "Text1",
    "Textout1",     "Textdraft1",   "Textrect1"};
inline constexpr const char* kAddPlotDisabled[] = {"OpenBtn"};

// Preview while no database exists: a new drawing.
inline constexpr const char* kPreviewNewDrawingEnabled[] = {
    "Show1",      "Edit1",        "Move1",      "Scale1",     "Rotate1",   "Mirror1",     "Delete1",
    "Copybloc1",  "SpeedButton1", "SpeedButton2", "ScrollBar1", "ScrollBar2", "FileCloseItem", "Saveas1",
    "Print1",     "Zoomin1",      "Zoom1",      "Zoom2",      "All1",      "Orig1",       "Redraw1",
    "add1",       "Selectacomponent1", "Polyline1", "Polylinefilled1", "Square1", "Rectfilled1", "Circle1",
    "Ellarc1",    "Ellips1",      "Arc1",       "Text1",      "Textout1",  "Textrect1",   "Textdraft1"};
inline constexpr const char* kPreviewNewDrawingDisabled[] = {"N2", "FileOpenItem", "OpenBtn"};
inline constexpr const char* kPreviewDraftEnabled[] = {"Otrezokpolyline1", "Moveuzel1", "Copymirror1", "Copypr1"};
// Unless both the model regime and its files are on.
inline constexpr const char* kPreviewNotWholeModelEnabled[] = {"Freecont1", "Fastencont1", "PenPrim1"};
inline constexpr const char* kPreviewModelEnabled[] = {"Creating1", "Connection1", "Copypr1", "Copymirror1"};
