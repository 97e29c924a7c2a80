// Handlers of the main window whose commands are not built yet: each one
// exists, is bound to its menu item or component, and does nothing. A command
// that lands moves its handler out of this file.
#include "editor/shell/Main.h"

void TMainForm::FileOpenItemClick() {}
void TMainForm::Selectacomponent1Click() {}
void TMainForm::add1Click() {}
void TMainForm::Copybloc1Click() {}
void TMainForm::Preview1Click() {}
void TMainForm::ReadTest1Click() {}
void TMainForm::Trafaret1Click() {}
void TMainForm::RenewFcoord1Click() {}
void TMainForm::Savebloc1Click() {}
void TMainForm::Saveas1Click() {}
void TMainForm::Print1Click() {}
void TMainForm::Indexelem1Click() {}
void TMainForm::nearestpoint1Click() {}
void TMainForm::nearestend1Click() {}
void TMainForm::free1Click() {}
void TMainForm::Polylinefilled1Click() {}
void TMainForm::Square1Click() {}
void TMainForm::Rectfilled1Click() {}
void TMainForm::Circle1Click() {}
void TMainForm::Arc1Click() {}
void TMainForm::Ellips1Click() {}
void TMainForm::Ellarc1Click() {}
void TMainForm::Textout1Click() {}
void TMainForm::Textrect1Click() {}
void TMainForm::Textdraft1Click() {}
void TMainForm::new2Click() {}
void TMainForm::add2Click() {}
void TMainForm::new3Click() {}
void TMainForm::add3Click() {}
void TMainForm::N2Click() {}
void TMainForm::N3Click() {}
void TMainForm::PreviousG1Click() {}
void TMainForm::Move1Click() {}
void TMainForm::Rotate1Click() {}
void TMainForm::Mirror1Click() {}
void TMainForm::Scale1Click() {}
void TMainForm::Copypr1Click() {}
void TMainForm::Copymirror1Click() {}
void TMainForm::Delete1Click() {}
void TMainForm::PenPrim1Click() {}
void TMainForm::Otrezokpolyline1Click() {}
void TMainForm::Moveuzel1Click() {}
void TMainForm::veskdata1Click() {}
void TMainForm::sortshlong1Click() {}
void TMainForm::sortlongshort1Click() {}
void TMainForm::withoutsort1Click() {}
void TMainForm::inverse1Click() {}
void TMainForm::Creating1Click() {}
void TMainForm::Delcontact1Click() {}
void TMainForm::Delconnection1Click() {}
void TMainForm::Plata1Click() {}
void TMainForm::PrincScheme1Click() {}

void TMainForm::GetKey(int) {}
void TMainForm::MousDn(int, int, int) {}
void TMainForm::MousUp(int, int, int) {}
void TMainForm::FormMouseMove(int, int) {}
