// Handlers of the main window whose commands are not built yet: each one
// exists, is bound to its menu item or component, and does nothing. A command
// that lands moves its handler out of this file.
#include "editor/shell/Main.h"

void TMainForm::Selectacomponent1Click() {}
void TMainForm::add1Click() {}
void TMainForm::Preview1Click() {}
void TMainForm::Indexelem1Click() {}
void TMainForm::Plata1Click() {}
void TMainForm::PrincScheme1Click() {}

