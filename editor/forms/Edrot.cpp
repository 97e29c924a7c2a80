/*
 * Asks for a rotation angle and hands it to the editor through g_ed, which stays untouched when
 * the entry is refused.
 */
#include "editor/forms/Edrot.h"

#include "editor/forms/DialogNumbers.h"
#include "editor/state/EditorState.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TRotate* Rotate = nullptr;

TRotate::TRotate(QWidget* parent) : forms::Dialog(parent) {
  const OneValueControls c = BuildOneValueDialog(this, "Rotating", "Enter an angle", "0", [this] { return Button1Click(); });
  Corner = c.label;
  Edit1 = c.edit;
  Button1 = c.ok;
  Button2 = c.cancel;
  setCancelButton(Button2);
}

bool TRotate::Button1Click() {
  double degrees = 0;
  if (!ReadDialogNumber(this, Edit1->text(), "Enter the rotation angle in degrees.", degrees)) return false;
  // 90 becomes about 1.5708. Negative angles and those over 360 are kept without wrapping.
  g_ed.RotateAngle = M_PI * degrees * (1.0 / 180.0);
  g_ed.EditStep = -1;
  g_ed.RotatePending = 1;
  return true;
}
