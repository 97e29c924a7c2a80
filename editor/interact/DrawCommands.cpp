/*
 * Puts the editor state into the starting position of a draw command. Shapes come from a table
 * that maps a command code to the state fields it sets, while contours and texts set their fields
 * by hand. The paths meet in ArmDrawCommand, which snapshots and compacts a drawing with entities
 * or replaces an empty one, and the cursor is then confined. RearmDrawShape goes back through the
 * same table, using the code left in g_ed.CommandCode.
 */
#include "editor/interact/DrawCommands.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "editor/document/Dump.h"
#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/forms/DialogNumbers.h"
#include "editor/forms/Rtext.h"
#include "editor/interact/ArmEdit.h"
#include "editor/interact/CommandTerms.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "editor/state/WindowTerms.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

#include <cstring>

namespace {

// The pin number of the most recently added segment when it is a contact:
// the head of the list is the latest entity added.
int LastContactNumber(const list_db* db) {
  if (!db) return 0;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT));
    // A page of -1 marks the end of the walk: the list holds no segment, so the number is 0.
    if (item.page == -1) return 0;
    plot_segment s{};
    vxpl_read_entity(item, &s, sizeof s);
    // Only the first segment met is looked at; if its role is not 2 the result is 0, even when
    // contacts follow it.
    return s.h.role == 2 ? s.h.ref1 : 0;
  }
}

// Both tests are needed, since a database can exist while it holds no entities.
bool HasEntities() { return g_doc.PlotDb && g_doc.EntityCount != 0; }

// A shape command: the state it starts in, and a second field it sets (the
// polyline's vertex mode, the elliptic arc's ellipse state) or none.
struct DrawShape {
  std::int32_t code;
  // Pointers to members let one table drive different fields of g_ed.
  std::int32_t EditorState::*state;
  std::int32_t armed;
  std::int32_t EditorState::*second;
  std::int32_t secondValue;
  // The right button's release arms it again once its shape is finished.
  bool rearms;
};

// The starting value separates the variants: 1 for a plain rectangle or polyline, 4 for a filled
// one. A null second field leaves its counterpart alone, so the filled polyline does not touch
// PolylineVertexMode.
constexpr DrawShape kDrawShapes[] = {
    {kCmdRectangle, &EditorState::RectangleState, 1, nullptr, 0, false},
    {kCmdRectFilled, &EditorState::RectangleState, 4, nullptr, 0, false},
    {kCmdCircle, &EditorState::CircleState, 1, nullptr, 0, true},
    {kCmdArc, &EditorState::ArcState, 1, nullptr, 0, true},
    {kCmdEllipse, &EditorState::EllipseState, 1, nullptr, 0, true},
    {kCmdEllArc, &EditorState::EllArcState, 1, &EditorState::EllipseState, 1, true},
    {kCmdPolylineFree, &EditorState::PolylineState, 1, &EditorState::PolylineVertexMode, 0, true},
    {kCmdPolylineNearestPoint, &EditorState::PolylineState, 1, &EditorState::PolylineVertexMode, 1, true},
    {kCmdPolylineNearestEnd, &EditorState::PolylineState, 1, &EditorState::PolylineVertexMode, 2, true},
    {kCmdPolylineFilled, &EditorState::PolylineState, 4, nullptr, 0, true},
};

const DrawShape* FindShape(std::int32_t code) {
  for (const DrawShape& s : kDrawShapes)
    if (s.code == code) return &s;
  return nullptr;
}

} // namespace

bool ArmDrawCommand(WindowTerms& form, bool withFiles) {
  if (HasEntities()) {
    // The snapshot must precede the compaction, so that it holds the drawing as it stood before
    // the command.
    TakeUndoSnapshot(withFiles);
    CompactPlotDb();
    return true;
  }
  // An empty database is destroyed before its pointer is overwritten, otherwise it would leak.
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = vxpl_create_db();
  g_doc.DocumentKind = kDocDrawing;
  // A snapshot left by an earlier command would bring back what was
  // deleted since and lose what this command draws.
  DropUndoSnapshot();
  if (g_ed.GridVisible == 0) form.ShowOriginalView();
  return false;
}

bool ArmDrawShape(WindowTerms& form, int commandCode) {
  const DrawShape* s = FindShape(commandCode);
  if (!s) return false;
  // For kCmdEllArc this and the next line set EllArcState and EllipseState both to 1, because the
  // arc needs its ellipse drawn as well.
  g_ed.*s->state = s->armed;
  if (s->second) g_ed.*s->second = s->secondValue;
  g_ed.CommandCode = s->code;
  ArmDrawCommand(form);
  // This has to follow ArmDrawCommand, which takes or drops the snapshot that EnableUndo looks
  // for.
  EnableUndo(form);
  ConfineToDrawArea();
  return true;
}

bool RearmDrawShape(WindowTerms& form, bool idle) {
  const DrawShape* s = FindShape(g_ed.CommandCode);
  if (!s || !s->rearms) return false;
  // The elliptic arc is finished only when its ellipse is too.
  const bool finished = g_ed.*s->state == 0 && (s->code != kCmdEllArc || g_ed.EllipseState == 0);
  if (finished && idle) {
    ShowPrompt(form, "Indicate the base point");
    ArmDrawShape(form, s->code);
  }
  // True says only that the last command is a shape that can be armed again; it is also returned
  // while the shape is unfinished or idle is false.
  return true;
}

void ArmContourCommand(WindowTerms& form, int commandCode) {
  if (commandCode == kCmdFreeContNew) {
    g_ed.ContourState = -1;
    g_ed.CommandCode = kCmdFreeContNew;
    // Undo only when a snapshot could have been taken.
    if (ArmDrawCommand(form, false)) EnableUndo(form);
    ConfineToDrawArea();
    return;
  }
  // The other three commands need a drawing with entities; without one, nothing changes.
  if (!HasEntities()) return;
  ArmDrawCommand(form, false);
  switch (commandCode) {
  case kCmdFreeContAdd: g_ed.ContourState = 1; break;
  case kCmdFastenContNew: g_ed.ContourState = -10; break;
  case kCmdFastenContAdd: g_ed.ContourState = 10; break;
  default: return;
  }
  // Numbering continues from the last contact: if that was 7, ContourCount becomes 7. It is read
  // after ArmDrawCommand, because compaction reloads the database.
  if (commandCode != kCmdFastenContNew) g_ed.ContourCount = LastContactNumber(g_doc.PlotDb);
  g_ed.CommandCode = commandCode;
  EnableUndo(form);
  ConfineToDrawArea();
}

// ---- the text commands ----

namespace {

// The text passes from Qt's Unicode through UTF-8 to cp1251, the encoding TextString is kept in.
std::string MemoText(const TRtextForm& f) { return psys::utf8_to_cp1251(f.Memo1->toPlainText().toStdString()); }

// The dialog's text becomes the command's, and the command is armed.
void ArmWithText(WindowTerms& form, const TRtextForm& f) {
  g_ed.TextString = MemoText(f);
  ArmDrawCommand(form);
  ConfineToDrawArea();
}

void FirstAlignmentIfNone(TRtextForm& f) {
  if (f.ComboBox1->ItemIndex() < 0) f.ComboBox1->setText(f.ComboBox1->itemText(0));
}

} // namespace

void ArmTextout(WindowTerms& form) {
  // The three text commands share this one dialog and dereference the pointer directly, so it must
  // exist before they run.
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
    ArmWithText(form, f);
  } else {
    // Cancelling clears the text state but leaves the command code, angle and alignment of the
    // earlier command.
    g_ed.TextState = 0;
  }
  FirstAlignmentIfNone(f);
  // This runs after a cancel too, when Undo depends on a snapshot taken earlier.
  EnableUndo(form);
}

void ArmTextrect(WindowTerms& form) {
  TRtextForm& f = *RtextForm;
  for (QWidget* w : {static_cast<QWidget*>(f.ComboBox1), static_cast<QWidget*>(f.Edit1),
                     static_cast<QWidget*>(f.Label3), static_cast<QWidget*>(f.Label1),
                     static_cast<QWidget*>(f.Label2), static_cast<QWidget*>(f.Label4)})
    w->setEnabled(false);
  f.Memo1->setFocus();
  f.Memo1->clear();
  if (forms::showModal(f) == forms::mrOk) {
    g_ed.CommandCode = kCmdTextrect;
    // State 10 waits for the first corner of a window, unlike the base point of state 1. Angle and
    // alignment are fixed at 0, since their controls are disabled here.
    g_ed.TextState = 10;
    g_ed.TextAngle = 0.0;
    g_ed.TextAlignment = 0;
    ArmWithText(form, f);
  } else {
    g_ed.TextState = 0;
  }
  for (QWidget* w : {static_cast<QWidget*>(f.ComboBox1), static_cast<QWidget*>(f.Edit1),
                     static_cast<QWidget*>(f.Label3), static_cast<QWidget*>(f.Label1)})
    w->setEnabled(true);
  EnableUndo(form);
}

void ArmTextdraft(WindowTerms& form) {
  TRtextForm& f = *RtextForm;
  f.Memo1->setFocus();
  f.Edit2->setEnabled(true);
  f.ComboBox2->setEnabled(true);
  // Kept so that a cancel can put the earlier selection back.
  const int heightBefore = f.ComboBox2->ItemIndex();
  f.Memo1->clear();
  if (forms::showModal(f) == forms::mrOk) {
    g_ed.CommandCode = kCmdTextdraft;
    g_ed.TextState = 1;
    g_ed.DraftTextFlag = 1;
    g_ed.TextAngle = LeadingNumber(f.Edit1->text());
    g_ed.SymbolAngle = LeadingNumber(f.Edit2->text());
    g_ed.TextAlignment = 0;
    ArmWithText(form, f);
  } else {
    g_ed.TextState = 0;
    g_ed.DraftTextFlag = 0;
    if (heightBefore >= 0) f.ComboBox2->setItemIndex(heightBefore);
  }
  FirstAlignmentIfNone(f);
  const QString h = f.ComboBox2->Text();
  // After OK or cancel alike, a blank or zero height falls back to the fourth item, index 3.
  if (h.isEmpty() || h == " " || h == "0") f.ComboBox2->setItemIndex(3);
  f.Edit2->setEnabled(false);
  f.ComboBox2->setEnabled(false);
  EnableUndo(form);
}
