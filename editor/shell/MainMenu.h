// The main window's menu tree, one row per item: component name, parent
// (nullptr for the menu bar), caption, enabled at start, hint, handler.
// Submenus and separators have no handler (NONE). The same table builds the
// menus, declares the members and checks the tree in the tests.
#pragma once

// X is expanded once per row, so each user picks the columns it needs. The first column becomes a
// member name, a lookup key and the object name, so it must be a unique C++ identifier. The
// handler must be a TMainForm method without arguments. Parents have to stand above their
// children, and row order is the order on screen. Top-level rows hold the text "nullptr", which
// matches no menu and so leads to the menu bar. A caption of "-" makes a separator. A disabled
// submenu such as Polyline1 blocks its enabled children; under Text1 the children need enabling
// too.
#define ORV_MAIN_MENU(X)                                                                          \
  X(File1, "nullptr", "&File", true, "File related commands", NONE)                                 \
  X(NewPelmora1, "File1", "NewPelmora", true, "", NewPelmora1Click)                                 \
  X(NewModel1, "File1", "NewModel", true, "", NewModel1Click)                                       \
  X(FileOpenItem, "File1", "&Open", true, "Open an existing file", FileOpenItemClick)               \
  X(Selectacomponent1, "File1", "Select a component", false, "", Selectacomponent1Click)            \
  X(add1, "File1", "&Add", false, "", add1Click)                                                    \
  X(Copybloc1, "File1", "Copy", false, "", Copybloc1Click)                                          \
  X(Preview1, "File1", "&Preview", false, "", Preview1Click)                                        \
  X(ReadTest1, "File1", "ReadTest", true, "", ReadTest1Click)                                       \
  X(Trafaret1, "File1", "Trafaret", true, "", Trafaret1Click)                                       \
  X(RenewFcoord1, "File1", "&Renew  Fcoord", false, "", RenewFcoord1Click)                          \
  X(Savebloc1, "File1", "Save &bloc", false, "", Savebloc1Click)                                    \
  X(Saveas1, "File1", "&Save as", false, "", Saveas1Click)                                          \
  X(Print1, "File1", "Print", false, "", Print1Click)                                               \
  X(FileCloseItem, "File1", "&Close", false, "Close current file", FileCloseItemClick)              \
  X(Zurezeduation1, "File1", "Zurezeduation", true, "", Zurezeduation1Click)                        \
  X(N1, "File1", "-", true, "", NONE)                                                               \
  X(FileExitItem, "File1", "E&xit", true, "Exit the application", FileExitItemClick)                \
  X(View1, "nullptr", "&View", true, "", NONE)                                                      \
  X(Zoomin1, "View1", "Zoom &in", false, "", Zoomin1Click)                                          \
  X(Zoom2, "View1", "Zoom&+", false, "", Zoom2Click)                                                \
  X(Zoom1, "View1", "Zoom &-", false, "", Zoom1Click)                                               \
  X(Orig1, "View1", "Original", false, "", Orig1Click)                                              \
  X(Redraw1, "View1", "Redraw", false, "", Redraw1Click)                                            \
  X(All1, "View1", "All", false, "", All1Click)                                                     \
  X(Options1, "nullptr", "Op&tions", true, "", NONE)                                                \
  X(OutPen1, "Options1", "Change colour of pen", true, "", OutPen1Click)                            \
  X(Currentpen1, "Options1", "Current pen", true, "", Currentpen1Click)                             \
  X(Carrentfonttext1, "Options1", "Carrent text font", true, "", Carrentfonttext1Click)             \
  X(Grid1, "Options1", "Grid", true, "", NONE)                                                      \
  X(on1, "Grid1", "on", true, "", on1Click)                                                         \
  X(off1, "Grid1", "off", true, "", off1Click)                                                      \
  X(iecrntpoint1, "Options1", "Tie current point", true, "", NONE)                                  \
  X(tonearestp1, "iecrntpoint1", "to nearest point", true, "", tonearest1Click)                     \
  X(toend1, "iecrntpoint1", "to end point", true, "", toend1Click)                                  \
  X(tomiddle1, "iecrntpoint1", "to middle", true, "", tomiddle1Click)                               \
  X(tocentre1, "iecrntpoint1", "to centre", true, "", tocentre1Click)                               \
  X(tointersectionpoint1, "iecrntpoint1", "to cross point", true, "", NONE)                         \
  X(off2, "iecrntpoint1", "off", true, "", off2Click)                                               \
  X(Componentslist1, "Options1", "Component List", true, "", Componentslist1Click)                  \
  X(Indexelem1, "Options1", "Index elem", true, "", Indexelem1Click)                                \
  X(Formatgl, "Options1", "Format of sheet", true, "", FormatglClick)                               \
  X(Draw1, "nullptr", "Draw", true, "", NONE)                                                       \
  X(Polyline1, "Draw1", "Polyline", false, "", NONE)                                                \
  X(nearestpoint1, "Polyline1", "nearest point", true, "", nearestpoint1Click)                     \
  X(nearestend1, "Polyline1", "nearest end", true, "", nearestend1Click)                           \
  X(free1, "Polyline1", "free", true, "", free1Click)                                              \
  X(Polylinefilled1, "Draw1", "Polyline_filled", false, "", Polylinefilled1Click)                   \
  X(Square1, "Draw1", "Rectangle", false, "", Square1Click)                                         \
  X(Rectfilled1, "Draw1", "Rect_filled", false, "", Rectfilled1Click)                               \
  X(Circle1, "Draw1", "Circle", false, "", Circle1Click)                                            \
  X(Arc1, "Draw1", "Arc", false, "", Arc1Click)                                                     \
  X(Ellips1, "Draw1", "Ellips", false, "", Ellips1Click)                                            \
  X(Ellarc1, "Draw1", "Ell_arc", false, "", Ellarc1Click)                                           \
  X(Text1, "Draw1", "Text", false, "", NONE)                                                        \
  X(Textout1, "Text1", "Textout", false, "", Textout1Click)                                         \
  X(Textrect1, "Text1", "Textrect", false, "", Textrect1Click)                                      \
  X(Textdraft1, "Text1", "Textdraft", false, "", Textdraft1Click)                                   \
  X(Freecont1, "Draw1", "Free cont", false, "", NONE)                                               \
  X(new2, "Freecont1", "new", true, "", new2Click)                                                 \
  X(add2, "Freecont1", "add", true, "", add2Click)                                                 \
  X(Fastencont1, "Draw1", "Fasten cont", false, "", NONE)                                           \
  X(new3, "Fastencont1", "new", true, "", new3Click)                                               \
  X(add3, "Fastencont1", "add", true, "", add3Click)                                               \
  X(Show1, "nullptr", "&Show", true, "", NONE)                                                      \
  X(N2, "Show1", "S&chemePrinc", false, "", N2Click)                                                \
  X(N3, "Show1", "&Graph", false, "", N3Click)                                                      \
  X(PreviousG1, "Show1", "PreviousG", false, "", PreviousG1Click)                                   \
  X(Edit1, "nullptr", "&Edit", true, "", NONE)                                                      \
  X(Undo1, "Edit1", "Undo", false, "", Undo1Click)                                                  \
  X(Move1, "Edit1", "Move", false, "", Move1Click)                                                  \
  X(Rotate1, "Edit1", "Rotate", false, "", Rotate1Click)                                            \
  X(Mirror1, "Edit1", "Mirror", false, "", Mirror1Click)                                            \
  X(Scale1, "Edit1", "Scale", false, "", Scale1Click)                                               \
  X(Copypr1, "Edit1", "Copy_pr", false, "", Copypr1Click)                                           \
  X(Copymirror1, "Edit1", "Copy_mirror", false, "", Copymirror1Click)                               \
  X(Delete1, "Edit1", "Delete", false, "", Delete1Click)                                            \
  X(PenPrim1, "Edit1", "PenPrimitive", false, "", PenPrim1Click)                                    \
  X(Otrezokpolyline1, "Edit1", "Otrezok-polyline", false, "", Otrezokpolyline1Click)                \
  X(Moveuzel1, "Edit1", "Move-uzel", false, "", Moveuzel1Click)                                     \
  X(Vesksir1, "nullptr", "&Vesksir", false, "", NONE)                                               \
  X(veskdata1, "Vesksir1", "vesk.data", true, "", veskdata1Click)                                   \
  X(direct1, "Vesksir1", "direct", true, "", NONE)                                                  \
  X(sortshlong1, "direct1", "sort(shortlong)", true, "", sortshlong1Click)                          \
  X(sortlongshort1, "direct1", "sort(longshort)", true, "", sortlongshort1Click)                    \
  X(withoutsort1, "direct1", "withoutsort", true, "", withoutsort1Click)                            \
  X(inverse1, "Vesksir1", "inverse", true, "", inverse1Click)                                       \
  X(Connection1, "nullptr", "Co&nnection", true, "", NONE)                                          \
  X(Creating1, "Connection1", "C&reating", false, "", Creating1Click)                               \
  X(Delcontact1, "Connection1", "&Del contact", false, "", Delcontact1Click)                        \
  X(Delconnection1, "Connection1", "D&el connection", false, "", Delconnection1Click)               \
  X(ViewScheme1, "nullptr", "ViewScheme", false, "", NONE)                                          \
  X(Plata1, "ViewScheme1", "Plata", false, "", Plata1Click)                                         \
  X(PrincScheme1, "ViewScheme1", "PrincScheme", false, "", PrincScheme1Click)                       \
  X(About1, "nullptr", "About", true, "", About1Click)
