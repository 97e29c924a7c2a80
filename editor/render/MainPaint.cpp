// The main window's paint handler: the paint cycle on the back buffer, with
// the window standing in for the host of the cycle.
#include "editor/forms/Curp.h"
#include "editor/forms/Rtext.h"
#include "editor/render/PaintCycle.h"
#include "editor/shell/Controls.h"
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

  int CurrentPenIndex() override { return Crpen1 ? Crpen1->PenNumber() - 1 : 0; }
  double CurrentWidthMm() override { return Crpen1 ? Crpen1->WidthMm() : 0.0; }
  TextFont MainFont() override {
    const FormFont& f = form_.Font;
    TextFont t;
    t.name = f.Name;
    // The height is given in pixels of a 96-dpi screen; the size in points
    // rounds to the nearest point as the font dialog shows it.
    const int px = f.Height < 0 ? -f.Height : f.Height;
    t.points = (px * 72 + 48) / 96;
    t.color = f.Color;
    t.italic = f.Italic;
    t.underline = f.Underline;
    t.strikeOut = f.StrikeOut;
    return t;
  }
  std::string SymbolHeightText() override {
    return RtextForm ? RtextForm->ComboBox2->Text().toStdString() : std::string("  7.");
  }
  void InvalidateClient() override { form_.Invalidate(); }
  bool CursorClientPos(int& x, int& y) override {
    int sx = 0, sy = 0;
    forms::lastCursorPos(sx, sy);
    const QPoint origin = form_.ClientToScreen(QPoint(0, 0));
    x = sx - origin.x();
    y = sy - origin.y();
    return true;
  }
  void SetCursorScreenPos(int x, int y) override { forms::setCursorPos(x, y); }
  void ClientToScreen(int& x, int& y) override {
    const QPoint s = form_.ClientToScreen(QPoint(x, y));
    x = s.x();
    y = s.y();
  }
  // The Delete completion.
  void EnableControls(const char* const* names, int count, bool enabled) override {
    for (int i = 0; i < count; ++i) SetControlEnabled(form_, names[i], enabled);
  }

  // ---- the edit block ----
  void SetCrossCursor() override { form_.SetCursorShape(crCross); }
  void ShowPromptText(const char* text) override {
    if (form_.StatusBar) form_.StatusBar->setPanelText(1, QString::fromLatin1(text));
  }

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
