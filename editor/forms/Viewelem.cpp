#include "editor/forms/Viewelem.h"

#include "editor/render/ViewSettings.h"

TViewcomp* Viewcomp = nullptr;

TViewcomp::TViewcomp(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Component viewer");
  // The viewer keeps its own copy of the pens as they are at start.
  PreviewViewSettings = MainViewSettings;
  PreviewViewSettings.rect[0] = 0;
  PreviewViewSettings.rect[1] = 0;
  PreviewViewSettings.rect[2] = 100;
  PreviewViewSettings.rect[3] = 100;
}
