// File > Select a component: the component viewer, and on its "Add" the
// placement of the chosen bloc through File > Add.
#include "editor/forms/Viewelem.h"
#include "editor/shell/Main.h"
#include "editor/state/EditorState.h"
#include "platform/forms/forms.h"

#include <memory>

void TMainForm::Selectacomponent1Click() {
  // The viewer made at start; a window without one (headless) makes its own.
  std::unique_ptr<TViewcomp> local;
  if (!Viewcomp) local = std::make_unique<TViewcomp>(this);
  TViewcomp& form = Viewcomp ? *Viewcomp : *local;
  if (forms::showModal(form) == forms::mrOk) {
    g_ed.CommandCode = kCmdSelectComponent;
    g_ed.SelectComponentFlag = 1;
    g_ed.SelectedComponentPath = form.SelectedFile();
    add1Click();
  }
  g_ed.SelectComponentFlag = 0;
}
