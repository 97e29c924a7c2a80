// Arming the edit, connection and Save-bloc commands from their menu items:
// the state each sets, the snapshot, the prompt and cursor, and the cursor
// confined to the drawing area with the edit margins.
#include "interact_draw_support.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cmath>

#include "companions/pilmar/pilmar.h"
#include "editor/forms/Curp.h"
#include "editor/forms/Edrot.h"
#include "editor/forms/Edscale.h"
#include "editor/interact/CommandTerms.h"
#include "editor/document/CompanionBinding.h"

namespace {

using EditArming = DrawCommandTest;

using StateField = std::int32_t EditorState::*;

// The item and the dialog answer are what a row puts in; the other columns are what the editor
// must show afterwards.
struct ArmRow {
  const char* item;
  int dialog;        // 0 none, else the modal answer
  int code;          // CommandCode after arming
  // A pointer to a member lets one loop check a different state field in each row.
  StateField field;  // the command's own state
  int value;
  int editStep;
  const char* prompt; // nullptr: the prompt is left blank
  int cursor;
  // Three separate results: the snapshot file on disk, the Undo item enabled, and the margins
  // flag. They don't always go together: PenPrim1 with OK takes a snapshot but leaves Undo off.
  bool snapshot, undo, margins;
};

constexpr int kOk = forms::mrOk, kCancel = forms::mrCancel;
const char* const kShow = "Show a primitive";
// The two spaces belong to the expected text, because the prompt is compared exactly.
const char* const kShowNode = "Show a  primitive";

// A row per handler; the dialogs are answered as data (OK gives 90 degrees,
// a factor of 2 and the pen as it stands).
const ArmRow kRows[] = {
    {"Move1", 0, kCmdMove, &EditorState::MoveArmed, 1, -1, kShow, crCursrec, true, true, true},
    {"PenPrim1", kOk, kCmdPenPrimitive, &EditorState::PenChangeState, 1, -1, kShow, crCursrec, true, false, true},
    {"PenPrim1", kCancel, kCmdNone, &EditorState::PenChangeState, 0, 0, nullptr, crArrow, false, false, false},
    {"Rotate1", kOk, kCmdRotate, &EditorState::RotatePending, 1, -1, kShow, crCursrec, true, true, true},
    {"Rotate1", kCancel, kCmdNone, &EditorState::RotatePending, 0, 0, nullptr, crArrow, true, true, false},
    {"Scale1", kOk, kCmdScale, &EditorState::ScalePending, 1, -1, kShow, crCursrec, true, true, true},
    {"Scale1", kCancel, kCmdNone, &EditorState::ScalePending, 0, 0, kShow, crCursrec, true, true, false},
    {"Mirror1", 0, kCmdMirror, &EditorState::MirrorState, 1, -1, kShow, crCursrec, true, true, true},
    {"Copypr1", 0, kCmdCopyPr, &EditorState::CopyKind, 1, -1, kShow, crCursrec, true, true, true},
    {"Copymirror1", 0, kCmdCopyMirror, &EditorState::MirrorState, 1, -1, kShow, crCursrec, true, true, true},
    {"Otrezokpolyline1", 0, kCmdOtrezokPolyline, &EditorState::NodeEditMode, -1, -1, kShowNode, crCursrec, true, true,
     true},
    {"Moveuzel1", 0, kCmdMoveUzel, &EditorState::NodeEditMode, 1, -1, kShowNode, crCursrec, true, true, true},
    {"Delete1", 0, kCmdNone, &EditorState::DeleteState, 1, -1, nullptr, crCursrec, true, true, true},
    {"Delcontact1", 0, kCmdNone, &EditorState::DelContactState, 1, 0, nullptr, crArrow, true, true, true},
    {"Delconnection1", 0, kCmdNone, &EditorState::DelConnectionState, 1, 0, nullptr, crCursrec, true, true, true},
    {"Savebloc1", 0, kCmdNone, &EditorState::SaveBlocState, 1, 0, nullptr, crArrow, false, false, true},
    // Without the model's files Creating arms nothing and takes no
    // snapshot, so Undo stays off.
    {"Creating1", 0, kCmdNone, &EditorState::ConnectionState, 0, 0, nullptr, crArrow, false, false, false},
};

// The margins as the cursor clip must show them: 4 pixels more at the top, 2 at the right and
// bottom, none at the left. An area with left 10, top 20, right 110 and bottom 220 gives 10, 16,
// 112, 222.
forms::ClipRect Widened(const ScreenRect& r) { return {r.left, r.top - 4, r.right + 2, r.bottom + 2}; }

bool SameClip(const forms::ClipRect& a, const forms::ClipRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(EditArming, EveryHandlerFromItsMenuItem) {
  for (const ArmRow& row : kRows) {
    SCOPED_TRACE(std::string(row.item) + (row.dialog == kCancel ? " cancelled" : ""));
    ResetEditorState();
    // The drawing area is part of the state just reset, so it has to be computed again before it
    // is read below.
    MainForm->ComputeDrawAreaRect();
    drawingWith(2, true);
    const ScreenRect area = g_ed.DrawAreaRect;
    const std::string snapshot = "Model/Tmp/Handler.dat";
    // A file left by the row before would pass for this row's snapshot, so it is removed first.
    if (has(snapshot)) std::remove(p(snapshot).c_str());
    // The clip, Undo, cursor and prompt all start from a neutral value, so whatever differs
    // afterwards was set by this row's command.
    forms::clipCursor(nullptr);
    MainForm->Undo1->setEnabled(false);
    MainForm->SetCursorShape(crArrow);
    ShowPrompt(*MainForm, kBlankPrompt);
    // Stands in for the user at the modal dialogs. With OK it fills the edit and runs the button's
    // handler before the answer is returned; a cancelled row types nothing.
    dialogs_.onModal = [&](QDialog& d) {
      if (row.dialog == kOk && &d == Rotate) {
        Rotate->Edit1->setText("90");
        Rotate->Button1Click();
      }
      if (row.dialog == kOk && &d == Scale) {
        Scale->Edit1->setText("2");
        Scale->Button1Click();
      }
      return row.dialog;
    };

    QAction* a = MainForm->item(row.item);
    ASSERT_NE(a, nullptr);
    // Qt ignores a trigger on a disabled action, and the row would then fail for the wrong reason.
    a->setEnabled(true);
    a->trigger();

    EXPECT_EQ(g_ed.CommandCode, row.code);
    EXPECT_EQ(g_ed.*row.field, row.value);
    EXPECT_EQ(g_ed.EditStep, row.editStep);
    // A cancelled Scale1 still expects its prompt and cursor, and a cancelled Rotate1 or Scale1
    // its snapshot and Undo, so these come before the dialog. A cancelled PenPrim1 expects none of
    // them.
    EXPECT_EQ(prompt(), row.prompt ? row.prompt : kBlankPrompt);
    EXPECT_EQ(MainForm->CursorShapeNow(), row.cursor);
    EXPECT_EQ(has(snapshot), row.snapshot);
    EXPECT_EQ(MainForm->Undo1->isEnabled(), row.undo);
    EXPECT_EQ(g_ed.DrawAreaMargins, row.margins ? 1 : 0);
    // The clip is compared with the area taken before arming. Rows without margins are checked by
    // the flag alone.
    if (row.margins) {
      EXPECT_TRUE(SameClip(forms::clipCursorRect(), Widened(area)));
    }
    // The edits keep the database as it is: the deleted entity is still listed.
    EXPECT_EQ(fx::Walk(g_doc.PlotDb).size(), 3u);
    EXPECT_EQ(g_ed.DrawAreaRect.top, area.top);
    EXPECT_EQ(g_ed.DrawAreaRect.right, area.right);
    // The next row builds a drawing of its own, so this one is destroyed here and the global is
    // cleared to leave no dangling pointer.
    vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(EditArming, RotateAndScaleTakeTheirDialogsNumbers) {
  drawingWith(1, false);
  dialogs_.onModal = [](QDialog& d) {
    if (&d == Rotate) {
      Rotate->Edit1->setText("90");
      // The handler's result decides the answer, so a number it refused would come back as a
      // cancel and fail the checks below.
      return Rotate->Button1Click() ? kOk : kCancel;
    }
    Scale->Edit1->setText("2.5");
    return Scale->Button1Click() ? kOk : kCancel;
  };
  MainForm->Rotate1Click();
  // The angle is typed in degrees and kept in radians; the factor is kept as typed.
  EXPECT_DOUBLE_EQ(g_ed.RotateAngle, M_PI / 2);
  MainForm->Scale1Click();
  EXPECT_DOUBLE_EQ(g_ed.ScaleFactor, 2.5);
}

// The grid tie a command leaves for its second point: before (tie, snap),
// after (tie, saved).
struct TieRow {
  const char* item;
  // A tie of -1 is the value the commands replace. Move1 turns it into 1, or, when a snap is on,
  // into 0 with 1 saved. Copypr1 and Moveuzel1 give 1 even with a snap on, the two mirror commands
  // leave -1 alone, and a tie of 0 or 2 stays as it was.
  int tie, snap, tieAfter, savedAfter;
};

TEST_F(EditArming, GridTieForTheSecondPoint) {
  const TieRow rows[] = {
      {"Move1", -1, 0, 1, 0},       {"Move1", -1, 2, 0, 1},      {"Move1", 2, 0, 2, 0},
      {"Move1", 0, 1, 0, 0},        {"Copypr1", -1, 3, 1, 0},    {"Copypr1", -1, 0, 1, 0},
      {"Copymirror1", -1, 0, -1, 0}, {"Mirror1", -1, 0, -1, 0},  {"Otrezokpolyline1", -1, 0, 1, 0},
      {"Moveuzel1", -1, 4, 1, 0},
  };
  drawingWith(1, false);
  // The editor state is not reset between rows, so each command is armed over the one before.
  for (const TieRow& row : rows) {
    SCOPED_TRACE(std::string(row.item) + " tie " + std::to_string(row.tie) + " snap " + std::to_string(row.snap));
    g_ed.GridSnapMode = row.tie;
    g_ed.SnapMode = row.snap;
    // Cleared for each row, or the 1 saved by the second Move1 row would carry over into the
    // third.
    g_ed.GridSnapSaved = 0;
    MainForm->item(row.item)->setEnabled(true);
    MainForm->item(row.item)->trigger();
    EXPECT_EQ(g_ed.GridSnapMode, row.tieAfter);
    EXPECT_EQ(g_ed.GridSnapSaved, row.savedAfter);
  }
}

// The rotation dialog through the keyboard: the angle typed into its edit and
// Enter arm the command; Esc arms nothing.
TEST_F(EditArming, RotationDialogByKeys) {
  // Without a driver the dialog runs its real modal loop, so the keys pass through Qt's own event
  // handling.
  forms::setDialogDriver(nullptr);
  drawingWith(1, false);
  auto keysThen = [](const QString& typed, int finalKey) {
    // The trigger blocks until the dialog closes, so the keys must be queued before it. The timer
    // fires inside the dialog's event loop, after keysThen has returned, which is why the text and
    // the key are captured by value.
    QTimer::singleShot(0, [typed, finalKey] {
      QWidget* w = QApplication::activeModalWidget();
      EXPECT_EQ(w, Rotate);
      QWidget* target = Rotate->Edit1;
      for (QChar c : typed) {
        // The line edit inserts the event's text, so the key code can stay 0.
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &down);
      }
      QKeyEvent key(QEvent::KeyPress, finalKey, Qt::NoModifier);
      // The last key goes to the edit as it would from the keyboard; Enter or Esc passes on from
      // there to the dialog.
      QApplication::sendEvent(target, &key);
    });
  };
  keysThen("45", Qt::Key_Return);
  MainForm->Rotate1->setEnabled(true);
  MainForm->Rotate1->trigger();
  EXPECT_EQ(g_ed.CommandCode, kCmdRotate);
  EXPECT_EQ(g_ed.RotatePending, 1);
  EXPECT_NEAR(g_ed.RotateAngle, M_PI / 4, 1e-12);
  EXPECT_EQ(g_ed.DrawAreaMargins, 1);

  ResetEditorState();
  MainForm->ComputeDrawAreaRect();
  // The angle is typed before Esc, which shows that a number already in the edit arms nothing by
  // itself.
  keysThen("30", Qt::Key_Escape);
  MainForm->Rotate1->trigger();
  EXPECT_EQ(g_ed.CommandCode, kCmdNone);
  EXPECT_EQ(g_ed.RotatePending, 0);
  EXPECT_EQ(g_ed.DrawAreaMargins, 0);
  EXPECT_TRUE(MainForm->Undo1->isEnabled());
}

// Re-arms by the right button, misses and resizes never make the drawing
// area creep: the margins are a flag, never added to the rectangle.
TEST_F(EditArming, ReArmsAndAResizeKeepTheDrawingArea) {
  drawingWith(2, false);
  const ScreenRect area = g_ed.DrawAreaRect;
  MainForm->Move1->setEnabled(true);
  MainForm->Move1->trigger();
  // Several rounds make a small creep add up: 2 pixels at the right edge for each re-arm would be
  // 10 after five.
  for (int i = 0; i < 5; ++i) {
    click(1, 300, 300); // cancels the waiting pick
    EXPECT_EQ(g_ed.DrawAreaMargins, 0) << i;
    click(1, 300, 300); // re-arms the idle Move
    EXPECT_EQ(g_ed.MoveArmed, 1) << i;
    EXPECT_EQ(g_ed.DrawAreaMargins, 1) << i;
    EXPECT_TRUE(SameClip(forms::clipCursorRect(), Widened(area))) << i;
  }
  EXPECT_EQ(g_ed.DrawAreaRect.left, area.left);
  EXPECT_EQ(g_ed.DrawAreaRect.top, area.top);
  EXPECT_EQ(g_ed.DrawAreaRect.right, area.right);
  EXPECT_EQ(g_ed.DrawAreaRect.bottom, area.bottom);

  const QSize size = MainForm->size();
  // The loop ends with Move armed, so the window is resized with the margins on. Events are
  // processed after each change to let the form react, and the direct FormResize computes the area
  // once more at the old size.
  MainForm->resize(size.width() + 40, size.height() + 30);
  QApplication::processEvents();
  MainForm->resize(size);
  QApplication::processEvents();
  MainForm->FormResize();
  EXPECT_EQ(g_ed.DrawAreaRect.left, area.left);
  EXPECT_EQ(g_ed.DrawAreaRect.top, area.top);
  EXPECT_EQ(g_ed.DrawAreaRect.right, area.right);
  EXPECT_EQ(g_ed.DrawAreaRect.bottom, area.bottom);
}

// Creating with the model's files: the connection files opened in the model
// folder, the task's defaults and the first prompt.
class ConnectionArming : public DrawCommandTest {
protected:
  void SetUp() override {
    DrawCommandTest::SetUp();
    drawingWith(3, false);
    g_doc.ModelFilesActive = 1;
    // The folder is given with its closing slash, unlike the path that p returns.
    g_doc.ModelFolder = p("Model") + "/";
  }
  void TearDown() override {
    // Only an armed command has the net files open, so they are closed on that condition, before
    // the base class cleans up.
    if (g_ed.ConnectionState == 1) pilmar_zakrfile(0);
    DrawCommandTest::TearDown();
  }
};

TEST_F(ConnectionArming, OpensTheNetFilesAndWaitsForAContact) {
  // A leftover count, to show that arming sets it back to zero.
  g_ed.PointCount = 7;
  MainForm->Creating1->setEnabled(true);
  MainForm->Creating1->trigger();
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(g_ed.CommandCode, kCmdConnection);
  EXPECT_EQ(g_ed.ConnectionState, 1);
  EXPECT_EQ(g_ed.PointCount, 0);
  // Three is the number of entities drawn in SetUp.
  EXPECT_EQ(g_ed.ConnectionFirstObject, 3);
  // The prompt is padded with blanks to 34 characters: 15 of text and 19 spaces.
  EXPECT_EQ(prompt(), "Point a contact" + std::string(19, ' '));
  EXPECT_EQ(MainForm->CursorShapeNow(), crCross);
  EXPECT_EQ(g_ed.DrawAreaMargins, 0);
  const float defaults[8] = {1, 1, 2, 1, 5, 5, 3, 3};
  // The defaults are small whole numbers, which a float holds exactly, so plain equality will do.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g_doc.RouteParams[i], defaults[i]) << i;
  EXPECT_TRUE(has("Model/Serv/Nvesk.ink"));
  EXPECT_TRUE(has("Model/Tmp/Handler.dat"));
}

TEST_F(ConnectionArming, RefusalsSayWhyAndArmNothing) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  // 40000 would fit an unsigned 16-bit number but is above 32767, the signed limit. The case that
  // replaces the Serv folder stands last because the loop doesn't put the folder back.
  const Case cases[] = {
      {"object numbers past 16 bits", [] { g_doc.EntityCount = 40000; }},
      {"no model folder", [this] { g_doc.ModelFolder = p("Gone") + "/"; }},
      {"net files cannot be opened",
       [this] {
         (void)std::system(("rm -rf '" + p("Model/Serv") + "'").c_str());
         // With a plain file under the folder's name, nothing inside it can be opened or created,
         // even by code that makes missing folders.
         std::FILE* f = std::fopen(p("Model/Serv").c_str(), "wb"); // a file where the folder belongs
         if (f) std::fclose(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    const int count = g_doc.EntityCount;
    // Kept for comparison, because a refused command must not have written its route defaults.
    std::vector<float> params(g_doc.RouteParams, g_doc.RouteParams + 8);
    c.spoil();
    MainForm->Creating1Click();
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(g_ed.CommandCode, kCmdNone);
    EXPECT_EQ(g_ed.ConnectionState, 0);
    EXPECT_NE(MainForm->CursorShapeNow(), crCross);
    EXPECT_EQ(std::vector<float>(g_doc.RouteParams, g_doc.RouteParams + 8), params);
    // The count and the folder are put back so that the next case fails for its own reason alone.
    g_doc.EntityCount = count;
    g_doc.ModelFolder = p("Model") + "/";
  }
}

} // namespace
