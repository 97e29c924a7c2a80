// The main window's paint handler: the paint cycle on the back buffer, with
// the window standing in for the host of the cycle.
#include "editor/forms/Curp.h"
#include "editor/render/PaintCycle.h"
#include "editor/shell/Main.h"

#include "platform/gdi/qt_device_context.h"

namespace {

class MainPaintHost : public PaintHost {
public:
  explicit MainPaintHost(TMainForm& form) : form_(form) {}
  int LineTypeIndex() override {
    const int i = (Crpen1 && Crpen1->tline) ? Crpen1->tline->ItemIndex() : 0;
    return i < 0 ? 0 : i;
  }
  void SetArrowCursor() override { form_.SetCursorShape(crArrow); }
  void CloseMainWindow() override { form_.close(); }

private:
  TMainForm& form_;
};

} // namespace

void TMainForm::FormPaint() {
  QImage& buffer = BackBuffer();
  buffer.fill(Qt::white);
  gdi::QtDeviceContext dc(&buffer);
  MainPaintHost host(*this);
  RunPaintCycle(dc, Geometry(), host);
  UpdateMeasureContext();
}
