// The main window's mouse move: the window stands in for the host of the
// move, and the previews go on the back buffer, shown without a repaint.
#include "editor/interact/MouseMove.h"
#include "editor/shell/Main.h"

#include <QAction>

#include "platform/gdi/qt_device_context.h"

namespace {

class MainMoveHost : public MoveHost {
public:
  explicit MainMoveHost(TMainForm& form) : form_(form) {}
  void SetCursorShape(int shape) override { form_.SetCursorShape(shape); }
  void SetPrompt(const std::string& text) override {
    form_.StatusBar->setPanelText(1, QString::fromLatin1(text.data(), static_cast<int>(text.size())));
  }
  void DisableEditAndDraw() override {
    if (form_.Edit1) form_.Edit1->setEnabled(false);
    if (form_.Draw1) form_.Draw1->setEnabled(false);
  }
  void ClientToScreen(std::int32_t& x, std::int32_t& y) override {
    const QPoint s = form_.ClientToScreen(QPoint(x, y));
    x = s.x();
    y = s.y();
  }
  void SetCursorPos(std::int32_t x, std::int32_t y) override { forms::setCursorPos(x, y); }

private:
  TMainForm& form_;
};

} // namespace

void TMainForm::FormMouseMove(int x, int y) {
  MainMoveHost host(*this);
  if (MoveContext) {
    RunMouseMove(*MoveContext, Geometry(), host, x, y);
    return;
  }
  QImage& buffer = BackBuffer();
  if (buffer.isNull()) return;
  {
    gdi::QtDeviceContext dc(&buffer);
    RunMouseMove(dc, Geometry(), host, x, y);
  }
  ShowBuffer();
}
