// The main window's paint handler: the paint cycle on the back buffer, with
// the window standing in for the host of the cycle.
#include "editor/forms/Curp.h"
#include "editor/forms/Rtext.h"
#include "editor/commands/CompleteDelete.h"
#include "editor/edit/PickBoxes.h"
#include "editor/edit/PlotIndex.h"
#include "editor/render/PaintCycle.h"
#include "editor/render/QtPictureSurface.h"
#include "editor/shell/Controls.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"

#include "platform/forms/forms.h"
#include "platform/gdi/qt_device_context.h"

#include <QTimer>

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

// How long the window stays idle after a paint before the indexes are
// brought up to date.
constexpr int kIdleMs = 20;

// After Open, Undo or a compaction the snap index and the pick's boxes would
// be built whole by the first mouse move or click; built while the window
// is idle after its paint, that move finds them ready. A paint that follows
// within the wait starts it again, and an index already up to date costs a
// look at the store's counters.
void BringIndexesUpToDateWhenIdle(TMainForm& form) {
  auto* timer = form.findChild<QTimer*>("indexesWhenIdle", Qt::FindDirectChildrenOnly);
  if (!timer) {
    timer = new QTimer(&form);
    timer->setObjectName("indexesWhenIdle");
    timer->setSingleShot(true);
    timer->setInterval(kIdleMs);
    QObject::connect(timer, &QTimer::timeout, [] {
      if (const list_db* db = g_doc.PlotDb) {
        plotindex::For(db);
        pickboxes::For(db);
      }
    });
  }
  timer->start();
}

} // namespace

void TMainForm::FormPaint() {
  if (painting_) {
    repaintAfter_ = true;
    return;
  }
  painting_ = true;
  {
    // The picture is erased only for a repaint the window asked for; a paint
    // that a handler calls keeps it, so a paint that ends after the edit
    // block (a pick) leaves the drawing on the screen with the pick on it.
    // A paint that reaches the final redraw leaves a fresh paint's picture
    // either way.
    QImage& buffer = BackBuffer();
    const bool inPaintEvent = Client->inPaintEvent();
    if (inPaintEvent) buffer.fill(Qt::white);
    gdi::QtDeviceContext dc(&buffer);
    MainPaintHost host(*this);
    QtPictureSurface surface(buffer, dc, MainWindowKeptImage());
    PaintKeeping keeping{MainWindowPicture(), surface};
    RunPaintCycle(dc, Geometry(), host, &keeping);
    // A paint a handler calls changed the buffer outside the widget's paint
    // event: the screen shows it at the next one.
    if (!inPaintEvent) ShowBuffer();
  }
  painting_ = false;
  if (repaintAfter_) {
    repaintAfter_ = false;
    Invalidate();
  }
  UpdateMeasureContext();
  if (g_doc.PlotDb) BringIndexesUpToDateWhenIdle(*this);
  if (!DeleteQuestionPending() || askingDelete_) return;
  // The question's box runs an event loop of its own: never inside the
  // widget's paint event, whose painter is still active.
  if (Client->inPaintEvent()) {
    QTimer::singleShot(0, this, [this] {
      if (DeleteQuestionPending() && !askingDelete_) AskDeleteQuestion();
    });
    return;
  }
  AskDeleteQuestion();
}

void TMainForm::AskDeleteQuestion() {
  askingDelete_ = true;
  // The pick in the highlight colour is on the screen before the box opens.
  Client->showNow();
  const int answer = forms::messageBox(this, kDeleteQuestion, kDeleteCaption, forms::mbOKCancel);
  askingDelete_ = false;
  AnswerDeleteQuestion(answer == forms::mrOk);
  FormPaint();
  ShowBuffer();
}
