// The controls Close and Undo set, as data: the handlers apply these lists
// and the tests compare them with the window.
#pragma once

inline constexpr const char* kCloseEnabled[] = {"FileOpenItem", "OpenBtn", "NewModel1", "NewPelmora1",
                                                "Trafaret1",    "ReadTest1", "Connection1"};
inline constexpr const char* kCloseDisabled[] = {
    "SpeedButton1", "SpeedButton2", "SpeedButton4", "ScrollBar1",   "ScrollBar2",       "FileCloseItem",
    "Saveas1",      "Savebloc1",    "Print1",       "N2",           "N3",               "Undo1",
    "Move1",        "PenPrim1",     "Rotate1",      "Mirror1",      "Otrezokpolyline1", "Moveuzel1",
    "Scale1",       "Delete1",      "Vesksir1",     "Creating1",    "Delcontact1",      "Delconnection1",
    "RenewFcoord1", "add1",         "Selectacomponent1", "Preview1", "Polyline1",       "Polylinefilled1",
    "Square1",      "Rectfilled1",  "Circle1",      "Ellarc1",      "Ellips1",          "Arc1",
    "Text1",        "Textout1",     "Textrect1",    "Freecont1",    "Fastencont1",      "ViewScheme1",
    "PrincScheme1", "Plata1",       "Copypr1",      "Copymirror1",  "Copybloc1"};
// Disabled by Close only while the grid is hidden (with the grid on they
// stay as they were).
inline constexpr const char* kCloseDisabledWithoutGrid[] = {"Zoomin1", "Zoom1", "Zoom2", "All1", "Orig1", "Redraw1"};
// Enabled by Undo when the restored drawing has entities.
inline constexpr const char* kUndoEnabledWithEntities[] = {
    "Rotate1", "Mirror1", "Delete1", "Scale1", "Zoomin1", "Saveas1", "Savebloc1",
    "Print1",  "Zoom1",   "Zoom2",   "All1",   "Orig1",   "Redraw1"};

// NewPelmora: before the regime is set, then after the caption.
inline constexpr const char* kNewDrawingDisabled[] = {"FileOpenItem", "OpenBtn", "NewModel1", "NewPelmora1",
                                                      "ReadTest1"};
inline constexpr const char* kNewDrawingEnabled[] = {"SpeedButton2", "add1", "Selectacomponent1", "Preview1",
                                                     "SpeedButton4"};
inline constexpr const char* kNewDrawingDrawEnabled[] = {
    "FileCloseItem", "Polyline1", "Polylinefilled1", "Square1",    "Rectfilled1", "Circle1",   "Ellarc1",
    "Ellips1",       "Arc1",      "Text1",           "Textout1",   "Textrect1",   "Textdraft1", "Freecont1",
    "Fastencont1"};
inline constexpr const char* kNewDrawingDrawDisabled[] = {"Connection1", "Show1"};

// File > Trafaret and File > ReadTest: a tracing picture is shown, so no
// other document can be opened until Close.
inline constexpr const char* kTracingDisabled[] = {"FileOpenItem", "OpenBtn", "NewModel1", "NewPelmora1",
                                                   "ReadTest1"};
// Copy of a bloc into a model.
inline constexpr const char* kCopyBlocEnabled[] = {"Copypr1", "Copymirror1", "Creating1", "Connection1", "Show1"};
// The bitmap class's file filter and extension, which the picture dialogs use.
inline constexpr const char* kBitmapFilter = "Bitmaps (*.bmp)|*.bmp";
inline constexpr const char* kBitmapExt = "bmp";
