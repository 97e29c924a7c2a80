// The controls File > Open sets, as data: the handler applies these lists
// and the tests compare them with the window.
#pragma once

#include <string>

// A drawing kind (.i, .b, .dxf, .grf) opened.
inline constexpr const char* kOpenDrawingDisabled[] = {"ReadTest1", "Trafaret1", "N2"};
inline constexpr const char* kOpenDrawingEnabled[] = {
    "Show1",   "Edit1",         "Move1",   "Rotate1",     "Delete1", "Scale1", "Mirror1", "Polyline1",
    "Polylinefilled1", "Square1", "Rectfilled1", "Circle1", "Arc1",   "Ellips1", "Ellarc1", "Text1",
    "Textout1", "Textrect1",    "Textdraft1"};
// A plot (HPGL or Gerber) opened.
inline constexpr const char* kOpenPlotEnabled[] = {
    "Move1",   "PenPrim1", "Rotate1", "Mirror1", "Delete1",  "Scale1",   "Polyline1", "Polylinefilled1",
    "Square1", "Rectfilled1", "Circle1", "Ellips1", "Arc1", "Ellarc1", "Text1",     "Textout1",
    "Textrect1", "Textdraft1"};
// Only while the drawing regime holds.
inline constexpr const char* kOpenDraftOnly[] = {"Otrezokpolyline1", "Moveuzel1"};
inline constexpr const char* kOpenDraftEnabled[] = {"Freecont1", "Fastencont1", "PenPrim1", "Copypr1", "Copymirror1"};
inline constexpr const char* kOpenModelEnabled[] = {"N3", "Copypr1", "Copymirror1"};
inline constexpr const char* kOpenNetEnabled[] = {"Vesksir1", "Connection1", "Delcontact1", "Delconnection1",
                                                  "PenPrim1"};
inline constexpr const char* kOpenModelDoneEnabled[] = {"Copypr1", "Copymirror1", "Connection1", "Creating1",
                                                        "ViewScheme1"};
inline constexpr const char* kOpenReadingDisabled[] = {"FileOpenItem", "ReadTest1", "OpenBtn"};
// After every kind whose file opened.
inline constexpr const char* kOpenFinishEnabled[] = {
    "SpeedButton1", "SpeedButton2", "ScrollBar1", "ScrollBar2", "FileCloseItem", "Saveas1",
    "Savebloc1",    "Print1",       "Zoomin1",    "Zoom1",      "Zoom2",         "All1",
    "Orig1",        "Redraw1",      "add1",       "Selectacomponent1", "Preview1", "SpeedButton4"};
inline constexpr const char* kOpenFinishDisabled[] = {"NewModel1", "NewPelmora1"};

// The caption's regime label.
inline constexpr const char* kDraftLabel = "            DRAFT";
inline constexpr const char* kModelLabel = "            MODEL";

// The message for a drawing the reader found damaged: the reader's problem
// for `path`; when nothing was read (partRead false) it says that no drawing
// could be read instead of naming a part read before the damage.
std::string DamageMessage(const std::string& path, const std::string& problem, bool partRead);
