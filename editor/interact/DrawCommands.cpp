#include "editor/shell/DrawCommands.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "editor/document/Dump.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/forms/DialogNumbers.h"
#include "editor/forms/Rtext.h"
#include "editor/interact/CommandTerms.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

#include <cstring>

namespace {

// Undo is offered only while a snapshot of the last change exists: a
// command whose snapshot failed, or a dialog cancelled before any was taken,
// leaves nothing that Undo could restore.
void EnableUndo() {
  if (MainForm && MainForm->Undo1) MainForm->Undo1->setEnabled(UndoSnapshotExists());
}

// The pin number of the most recently added segment when it is a contact:
// the head of the list is the latest entity added.
int LastContactNumber(const list_db* db) {
  if (!db) return 0;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT));
    if (item.page == -1) return 0;
    plot_segment s{};
    vxpl_read_entity(item, &s, sizeof s);
    return s.h.role == 2 ? s.h.ref1 : 0;
  }
}

bool HasEntities() { return g_doc.PlotDb && g_doc.EntityCount != 0; }

} // namespace

bool ArmDrawCommand(bool withFiles) {
  if (HasEntities()) {
    TakeUndoSnapshot(withFiles);
    CompactPlotDb();
    return true;
  }
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = vxpl_create_db();
  g_doc.DocumentKind = kDocDrawing;
  // A snapshot left by an earlier command would bring back what was
  // deleted since and lose what this command draws.
  DropUndoSnapshot();
  if (g_ed.GridVisible == 0 && MainForm) MainForm->Orig1Click();
  return false;
}

namespace {

void ArmAndConfine(bool withFiles = true) {
  ArmDrawCommand(withFiles);
  EnableUndo();
  ConfineToDrawArea();
}

} // namespace

void TMainForm::Square1Click() {
  g_ed.RectangleState = 1;
  EnableUndo();
  g_ed.CommandCode = kCmdRectangle;
  ArmAndConfine();
}

void TMainForm::Rectfilled1Click() {
  g_ed.CommandCode = kCmdRectFilled;
  g_ed.RectangleState = 4;
  EnableUndo();
  ArmAndConfine();
}

void TMainForm::Circle1Click() {
  g_ed.CircleState = 1;
  g_ed.CommandCode = kCmdCircle;
  ArmAndConfine();
}

void TMainForm::Arc1Click() {
  g_ed.ArcState = 1;
  g_ed.CommandCode = kCmdArc;
  ArmAndConfine();
}

void TMainForm::Ellips1Click() {
  g_ed.EllipseState = 1;
  g_ed.CommandCode = kCmdEllipse;
  ArmAndConfine();
}

void TMainForm::Ellarc1Click() {
  g_ed.EllArcState = 1;
  g_ed.EllipseState = 1;
  g_ed.CommandCode = kCmdEllArc;
  ArmAndConfine();
}

void TMainForm::free1Click() {
  g_ed.PolylineState = 1;
  g_ed.PolylineVertexMode = 0;
  g_ed.CommandCode = kCmdPolylineFree;
  ArmAndConfine();
}

void TMainForm::nearestpoint1Click() {
  g_ed.PolylineState = 1;
  g_ed.PolylineVertexMode = 1;
  g_ed.CommandCode = kCmdPolylineNearestPoint;
  ArmAndConfine();
}

void TMainForm::nearestend1Click() {
  g_ed.PolylineState = 1;
  g_ed.PolylineVertexMode = 2;
  g_ed.CommandCode = kCmdPolylineNearestEnd;
  ArmAndConfine();
}

void TMainForm::Polylinefilled1Click() {
  g_ed.CommandCode = kCmdPolylineFilled;
  g_ed.PolylineState = 4;
  EnableUndo();
  ArmAndConfine();
}

void TMainForm::new2Click() {
  g_ed.ContourState = -1;
  g_ed.CommandCode = kCmdFreeContNew;
  // Undo only when a snapshot could have been taken.
  if (ArmDrawCommand(false)) EnableUndo();
  ConfineToDrawArea();
}

void TMainForm::add2Click() {
  if (!HasEntities()) return;
  ArmDrawCommand(false);
  g_ed.ContourCount = LastContactNumber(g_doc.PlotDb);
  g_ed.ContourState = 1;
  g_ed.CommandCode = kCmdFreeContAdd;
  EnableUndo();
  ConfineToDrawArea();
}

void TMainForm::new3Click() {
  if (!HasEntities()) return;
  ArmDrawCommand(false);
  g_ed.ContourState = -10;
  g_ed.CommandCode = kCmdFastenContNew;
  EnableUndo();
  ConfineToDrawArea();
}

void TMainForm::add3Click() {
  if (!HasEntities()) return;
  ArmDrawCommand(false);
  g_ed.ContourCount = LastContactNumber(g_doc.PlotDb);
  g_ed.ContourState = 10;
  g_ed.CommandCode = kCmdFastenContAdd;
  EnableUndo();
  ConfineToDrawArea();
}

// ---- the text commands ----

namespace {

std::string MemoText(const TRtextForm& f) { return psys::utf8_to_cp1251(f.Memo1->toPlainText().toStdString()); }

void FirstAlignmentIfNone(TRtextForm& f) {
  if (f.ComboBox1->ItemIndex() < 0) f.ComboBox1->setText(f.ComboBox1->itemText(0));
}

} // namespace

void TMainForm::Textout1Click() {
  TRtextForm& f = *RtextForm;
  f.Memo1->setFocus();
  f.Memo1->clear();
  f.Label2->setEnabled(false);
  f.Label4->setEnabled(false);
  if (forms::showModal(f) == forms::mrOk) {
    g_ed.CommandCode = kCmdTextout;
    g_ed.TextState = 1;
    g_ed.TextAngle = LeadingNumber(f.Edit1->text());
    g_ed.TextAlignment = f.ComboBox1->ItemIndex() < 0 ? 0 : f.ComboBox1->ItemIndex();
    g_ed.TextString = MemoText(f);
    ArmDrawCommand();
    ConfineToDrawArea();
  } else {
    g_ed.TextState = 0;
  }
  FirstAlignmentIfNone(f);
  EnableUndo();
}

void TMainForm::Textrect1Click() {
  TRtextForm& f = *RtextForm;
  for (QWidget* w : {static_cast<QWidget*>(f.ComboBox1), static_cast<QWidget*>(f.Edit1),
                     static_cast<QWidget*>(f.Label3), static_cast<QWidget*>(f.Label1),
                     static_cast<QWidget*>(f.Label2), static_cast<QWidget*>(f.Label4)})
    w->setEnabled(false);
  f.Memo1->setFocus();
  f.Memo1->clear();
  if (forms::showModal(f) == forms::mrOk) {
    g_ed.CommandCode = kCmdTextrect;
    g_ed.TextState = 10;
    g_ed.TextAngle = 0.0;
    g_ed.TextAlignment = 0;
    g_ed.TextString = MemoText(f);
    ArmDrawCommand();
    ConfineToDrawArea();
  } else {
    g_ed.TextState = 0;
  }
  for (QWidget* w : {static_cast<QWidget*>(f.ComboBox1), static_cast<QWidget*>(f.Edit1),
                     static_cast<QWidget*>(f.Label3), static_cast<QWidget*>(f.Label1)})
    w->setEnabled(true);
  EnableUndo();
}

void TMainForm::Textdraft1Click() {
  TRtextForm& f = *RtextForm;
  f.Memo1->setFocus();
  f.Edit2->setEnabled(true);
  f.ComboBox2->setEnabled(true);
  const int heightBefore = f.ComboBox2->ItemIndex();
  f.Memo1->clear();
  if (forms::showModal(f) == forms::mrOk) {
    g_ed.CommandCode = kCmdTextdraft;
    g_ed.TextState = 1;
    g_ed.DraftTextFlag = 1;
    g_ed.TextAngle = LeadingNumber(f.Edit1->text());
    g_ed.SymbolAngle = LeadingNumber(f.Edit2->text());
    g_ed.TextAlignment = 0;
    g_ed.TextString = MemoText(f);
    ArmDrawCommand();
    ConfineToDrawArea();
  } else {
    g_ed.TextState = 0;
    g_ed.DraftTextFlag = 0;
    if (heightBefore >= 0) f.ComboBox2->setItemIndex(heightBefore);
  }
  FirstAlignmentIfNone(f);
  const QString h = f.ComboBox2->Text();
  if (h.isEmpty() || h == " " || h == "0") f.ComboBox2->setItemIndex(3);
  f.Edit2->setEnabled(false);
  f.ComboBox2->setEnabled(false);
  EnableUndo();
}
