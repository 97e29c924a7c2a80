// The Draw menu's slots: each arms its command through interact/ with the
// window's terms.
#include "editor/interact/DrawCommands.h"
#include "editor/shell/Main.h"
#include "editor/state/EditorState.h"

// The shape slots differ only in the command code they pass; what the code means for later mouse
// input is not decided here.
void TMainForm::Square1Click() { ArmDrawShape(*this, kCmdRectangle); }
void TMainForm::Rectfilled1Click() { ArmDrawShape(*this, kCmdRectFilled); }
void TMainForm::Circle1Click() { ArmDrawShape(*this, kCmdCircle); }
void TMainForm::Arc1Click() { ArmDrawShape(*this, kCmdArc); }
void TMainForm::Ellips1Click() { ArmDrawShape(*this, kCmdEllipse); }
void TMainForm::Ellarc1Click() { ArmDrawShape(*this, kCmdEllArc); }
// Three polyline slots share the shape path, one code each: free, nearest point and nearest end.
// The filled polyline has its own code as well.
void TMainForm::free1Click() { ArmDrawShape(*this, kCmdPolylineFree); }
void TMainForm::nearestpoint1Click() { ArmDrawShape(*this, kCmdPolylineNearestPoint); }
void TMainForm::nearestend1Click() { ArmDrawShape(*this, kCmdPolylineNearestEnd); }
void TMainForm::Polylinefilled1Click() { ArmDrawShape(*this, kCmdPolylineFilled); }
// The slot names do not tell the contours apart: new2 and add2 serve the free contour, new3 and
// add3 the fasten contour.
void TMainForm::new2Click() { ArmContourCommand(*this, kCmdFreeContNew); }
void TMainForm::add2Click() { ArmContourCommand(*this, kCmdFreeContAdd); }
void TMainForm::new3Click() { ArmContourCommand(*this, kCmdFastenContNew); }
void TMainForm::add3Click() { ArmContourCommand(*this, kCmdFastenContAdd); }
// Text commands pass no code, as each has its own arming function.
void TMainForm::Textout1Click() { ArmTextout(*this); }
void TMainForm::Textrect1Click() { ArmTextrect(*this); }
void TMainForm::Textdraft1Click() { ArmTextdraft(*this); }
