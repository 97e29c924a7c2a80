// Handlers of the main window whose commands are not built yet: each one
// exists, is bound to its menu item or component, and does nothing. A command
// that lands moves its handler out of this file.
#include "editor/shell/Main.h"

void TMainForm::Selectacomponent1Click() {}

