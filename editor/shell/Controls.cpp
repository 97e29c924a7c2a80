/*
 * Maps a component name to a live control, trying the form's menu actions first and a short fixed
 * set of widgets second. Setting and querying use the same lookup order, so both reach the same
 * control for a given name.
 */
#include "editor/shell/Controls.h"

#include <QAction>
#include <QScrollBar>
#include <QToolButton>
#include <string>

#include "editor/shell/Main.h"

namespace {

// A tool button or scroll bar missing from this chain counts as unknown, even if the form has it.
QWidget* widget_of(const TMainForm& f, std::string_view name) {
  if (name == "OpenBtn") return f.OpenBtn;
  if (name == "SpeedButton1") return f.SpeedButton1;
  if (name == "SpeedButton2") return f.SpeedButton2;
  if (name == "SpeedButton3") return f.SpeedButton3;
  if (name == "SpeedButton4") return f.SpeedButton4;
  if (name == "ScrollBar1") return f.ScrollBar1;
  if (name == "ScrollBar2") return f.ScrollBar2;
  return nullptr;
}

} // namespace

bool SetControlEnabled(TMainForm& form, std::string_view name, bool enabled) {
  if (QAction* a = form.item(std::string(name))) {
    a->setEnabled(enabled);
    return true;
  }
  if (QWidget* w = widget_of(form, name)) {
    w->setEnabled(enabled);
    return true;
  }
  return false;
}

bool ControlEnabled(const TMainForm& form, std::string_view name) {
  if (QAction* a = form.item(std::string(name))) return a->isEnabled();
  if (QWidget* w = widget_of(form, name)) return w->isEnabled();
  // An unknown name reads the same as a disabled control.
  return false;
}

// Results are dropped, so a misspelt name in a list is skipped silently.
void SetControlsEnabled(TMainForm& form, std::initializer_list<const char*> names, bool enabled) {
  for (const char* n : names) SetControlEnabled(form, n, enabled);
}
