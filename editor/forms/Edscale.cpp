/*
 * Asks for a scale factor and hands it to the editor through g_ed, which stays untouched on
 * refusal.
 */
#include "editor/forms/Edscale.h"

#include "editor/forms/DialogNumbers.h"
#include "editor/state/EditorState.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/forms/forms.h"

TScale* Scale = nullptr;

TScale::TScale(QWidget* parent) : forms::Dialog(parent) {
  const OneValueControls c = BuildOneValueDialog(this, "Scale", "   Enter scale  koeff  ", "1.", [this] { return Button1Click(); });
  Label1 = c.label;
  Edit1 = c.edit;
  Button1 = c.ok;
  Button2 = c.cancel;
  setCancelButton(Button2);
}

bool TScale::Button1Click() {
  double factor = 0;
  if (!ReadDialogNumber(this, Edit1->text(), "Enter a scale factor other than 0.", factor)) return false;
  // A typed "0" is a number and so passes ReadDialogNumber; it has to be caught here. Negative
  // factors are accepted.
  if (factor == 0.0) {
    forms::messageBox(this, "Enter a scale factor other than 0.", "Scale", forms::mbOK);
    return false;
  }
  g_ed.ScaleFactor = factor;
  g_ed.EditStep = -1;
  g_ed.ScalePending = 1;
  return true;
}
