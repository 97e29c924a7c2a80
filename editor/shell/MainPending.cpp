// Handlers of the main window whose commands are not built yet: each one
// exists, is bound to its menu item or component, and does nothing. A command
// that lands moves its handler out of this file.
#include "editor/shell/Main.h"

void TMainForm::add1Click() {}
void TMainForm::Preview1Click() {}
void TMainForm::Savebloc1Click() {}
void TMainForm::Indexelem1Click() {}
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
void TMainForm::Creating1Click() {}
void TMainForm::Delcontact1Click() {}
void TMainForm::Delconnection1Click() {}
void TMainForm::Plata1Click() {}
void TMainForm::PrincScheme1Click() {}

