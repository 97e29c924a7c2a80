// File > Select a component: the component viewer, and on its "Add" the
// placement of the chosen bloc through File > Add.
#include "editor/forms/Viewelem.h"
#include "editor/shell/Main.h"
#include "editor/state/EditorState.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

#include <memory>
#include <string>

void TMainForm::Selectacomponent1Click() {
  // The viewer made at start; a window without one (headless) makes its own.
  std::unique_ptr<TViewcomp> local;
  if (!Viewcomp) local = std::make_unique<TViewcomp>(this);
  TViewcomp& form = Viewcomp ? *Viewcomp : *local;
  // Browsing moves the process's current folder with the folder list; the
  // work files that later commands open relative to it must not follow.
  const std::string folder = psys::current_dir();
  const int result = forms::showModal(form);
  if (!folder.empty()) psys::set_current_dir(folder);
  if (result == forms::mrOk) {
    g_ed.CommandCode = kCmdSelectComponent;
    g_ed.SelectComponentFlag = 1;
    g_ed.SelectedComponentPath = form.SelectedFile();
    add1Click();
  }
  g_ed.SelectComponentFlag = 0;
}
