// Close, Exit and the window's close button ask before changed work goes;
// Undo is offered only while a snapshot of the last change exists and never
// ends the document. Driven through the menus, the tool bar and the real
// "Save changes?" box with key and mouse events on the offscreen window.
#include "doc_model_fixtures.h"
#include "doc_reader_support.h"
#include "doc_file_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/document/Undo.h"
#include "editor/document/WorkFiles.h"
#include "editor/shell/Main.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

namespace {

void Click(QWidget* w) {
  const QPoint at = w->rect().center();
  SendMouse(w, at, QEvent::MouseButtonPress);
  SendMouse(w, at, QEvent::MouseButtonRelease);
}

void Key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// How the user answers the real box.
enum class Answer { Esc, CancelButton, DiscardButton };

class ShellLostWork : public ShownWindowFileTest {
protected:

  static std::string segments() { return docfx::TwoSegments(); }
  void openModel() { openSavedModel(segments()); }

  // Runs `action` with the real message box: `answer` is given to it with
  // real events once it shows. Returns the box's text ("" when none showed).
  std::string withRealBox(const std::function<void()>& action, Answer answer) {
    std::string text;
    WithRealMessageBoxes(
        action,
        [&](QMessageBox& box) {
          text = box.text().toStdString();
          switch (answer) {
          case Answer::Esc: Key(&box, Qt::Key_Escape); break;
          case Answer::CancelButton: Click(box.button(QMessageBox::Cancel)); break;
          case Answer::DiscardButton: Click(box.button(QMessageBox::Discard)); break;
          }
          if (box.isVisible()) {
            ADD_FAILURE() << "the box stayed open";
            box.done(QMessageBox::Cancel);
          }
        },
        &dialogs_, true);
    return text;
  }
};

TEST_F(ShellLostWork, CloseAsksOnlyAfterAChangeAndCancelKeepsEveryFile) {
  // Opened and closed unchanged: nothing is asked.
  openModel();
  EXPECT_EQ(g_doc.DocumentChanged, 0);
  ChooseFromMenuBar("File1", MainForm->FileCloseItem);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(g_doc.PlotDb, nullptr);

  openModel();
  DrawCircle();
  EXPECT_EQ(g_doc.DocumentChanged, 1);
  const auto before = FolderTree(dir_);
  struct Way {
    const char* name;
    std::function<void()> act;
    Answer answer;
  } ways[] = {
      {"File > Close, Esc", [] { ChooseFromMenuBar("File1", MainForm->FileCloseItem); }, Answer::Esc},
      {"File > Exit, Cancel", [] { ChooseFromMenuBar("File1", MainForm->FileExitItem); }, Answer::CancelButton},
      {"Close button of the tool bar, Esc", [] { Click(MainForm->SpeedButton2); }, Answer::Esc},
      {"Exit button of the tool bar, Cancel", [] { Click(MainForm->SpeedButton3); }, Answer::CancelButton},
      {"the window's close button, Esc", [] { MainForm->close(); }, Answer::Esc},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(withRealBox(w.act, w.answer), "Save changes?");
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_NE(g_doc.PlotDb, nullptr);
    EXPECT_EQ(g_doc.ModelRegime, 1);
    EXPECT_EQ(g_doc.DocumentChanged, 1);
    EXPECT_EQ(FolderTree(dir_), before); // byte for byte, the work files included
  }

  // Discard does what Close always did: the model's work files go, the
  // saved model stays.
  const auto saved = FolderTree(p("m"));
  EXPECT_EQ(withRealBox([] { ChooseFromMenuBar("File1", MainForm->FileCloseItem); }, Answer::DiscardButton),
            "Save changes?");
  EXPECT_EQ(g_doc.PlotDb, nullptr);
  EXPECT_FALSE(has("start/Model/Serv/Zapis.ink"));
  EXPECT_FALSE(has("start/Model/Untitl.i"));
  EXPECT_EQ(FolderTree(p("m")), saved);
}

TEST_F(ShellLostWork, SaveInTheQuestionRunsSaveAsAndItsCancelCancelsTheClose) {
  openModel();
  DrawCircle();
  dialogs_.messageAnswer = forms::mrYes; // Save
  dialogs_.fileChosen.clear();           // ... and the save dialog cancelled
  MainForm->FileCloseItem->trigger();
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Save changes?"});
  EXPECT_NE(g_doc.PlotDb, nullptr);
  EXPECT_TRUE(has("start/Model/Serv/Zapis.ink"));

  // Saved as a model: then the Close goes on.
  ASSERT_TRUE(psys::create_dir(p("out")));
  dialogs_.messages.clear();
  run(&TMainForm::FileCloseItemClick, "out/board.i", 2);
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Save changes?"});
  EXPECT_EQ(g_doc.PlotDb, nullptr);
  EXPECT_EQ(get("out/board/Zapis.ink"), "3\r\nrec1\r\nrec2\r\n");
  // The saved model holds the circle.
  dialogs_.messageAnswer = forms::mrOk;
  run(&TMainForm::FileOpenItemClick, "out/board/board.i", 4);
  EXPECT_EQ(docfx::Entities(g_doc.PlotDb).size(), 3u);
}

TEST_F(ShellLostWork, TextCancelThenUndoKeepsTheDocumentAndItsFiles) {
  openModel();
  const auto before = FolderTree(dir_);
  // Text > Textout, the real dialog closed with Esc.
  forms::setDialogDriver(nullptr);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    QWidget* d = QApplication::activeModalWidget();
    if (!d) return;
    shown = true;
    Key(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
  });
  MainForm->Textout1->trigger();
  forms::setDialogDriver(&dialogs_);
  EXPECT_TRUE(shown);
  // Nothing to undo: the item is off, and Undo itself does nothing.
  EXPECT_FALSE(MainForm->Undo1->isEnabled());
  ChooseFromMenuBar("Edit1", MainForm->Undo1);
  MainForm->Undo1Click();
  EXPECT_NE(g_doc.PlotDb, nullptr);
  EXPECT_EQ(g_doc.ModelRegime, 1);
  EXPECT_EQ(docfx::Entities(g_doc.PlotDb).size(), 2u);
  EXPECT_EQ(FolderTree(dir_), before);

  // After a change, Text > Cancel leaves the Undo of that change.
  DrawCircle();
  MainForm->Textout1->trigger(); // the driver cancels
  EXPECT_TRUE(MainForm->Undo1->isEnabled());
  ChooseFromMenuBar("Edit1", MainForm->Undo1);
  EXPECT_EQ(docfx::Entities(g_doc.PlotDb).size(), 2u);
  EXPECT_NE(g_doc.PlotDb, nullptr);
  EXPECT_FALSE(MainForm->Undo1->isEnabled());
}

// Every path that arms a command or merges a file takes a snapshot; when it
// cannot be written Undo stays off, so it can neither restore an older
// snapshot nor close the document.
TEST_F(ShellLostWork, FailedSnapshotLeavesUndoOffOnEveryPath) {
  put("lib/part.b", segments());
  put("lib/part.bmp", "BM");
  put("lib/sheet.i", segments());
  put("lib/plot.plt", "IN;PU0,0;PD400,400;\n");
  put("lib/plan.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n");
  struct Path {
    const char* name;
    std::function<void()> act;
  } paths[] = {
      {"Draw > Circle", [] { MainForm->Circle1->trigger(); }},
      {"Draw > Rectangle", [] { MainForm->Square1->trigger(); }},
      {"Draw > Polyline_filled", [] { MainForm->Polylinefilled1->trigger(); }},
      {"Draw > Polyline > free", [] { MainForm->free1->trigger(); }},
      {"Draw > Text > Textout, OK", [this] { dialogs_.modalAnswer = forms::mrOk; MainForm->Textout1->trigger(); }},
      {"Draw > Free cont > new", [] { MainForm->new2->trigger(); }},
      {"Edit > Move", [] { MainForm->Move1->trigger(); }},
      {"Edit > Rotate", [this] { dialogs_.modalAnswer = forms::mrOk; MainForm->Rotate1->trigger(); }},
      {"Edit > Mirror", [] { MainForm->Mirror1->trigger(); }},
      {"Edit > Delete", [] { MainForm->Delete1->trigger(); }},
      {"Edit > Copy_pr", [] { MainForm->Copypr1->trigger(); }},
      {"File > Add a drawing", [this] { run(&TMainForm::add1Click, "lib/sheet.i", 5); }},
      {"File > Copy of that drawing", [] { MainForm->Copybloc1Click(); }},
      {"File > Add a bloc", [this] { run(&TMainForm::add1Click, "lib/part.b", 5); }},
      {"File > Add an HPGL plot", [this] { run(&TMainForm::add1Click, "lib/plot.plt", 5); }},
      {"File > Add a DXF file", [this] { run(&TMainForm::add1Click, "lib/plan.dxf", 5); }},
      {"File > Preview", [this] { run(&TMainForm::Preview1Click, "lib/part.bmp", 1); }},
      {"ViewScheme > Plata", [] { MainForm->Plata1Click(); }},
  };
  openModel();
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    // Undo was on for an earlier command; now the snapshot cannot be
    // written (a folder stands where its file belongs).
    std::system(("rm -rf '" + p("start/Model/Tmp") + "'").c_str());
    MainForm->Undo1->setEnabled(true);
    ASSERT_TRUE(psys::create_dir(p("start/Model/Tmp")));
    ASSERT_TRUE(psys::create_dir(p("start/Model/Tmp/Handler.dat")));
    dialogs_.messages.clear();
    dialogs_.modalAnswer = forms::mrCancel;
    path.act();
    bool told = false;
    for (const std::string& m : dialogs_.messages) told = told || m.find("Undo is not available") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_FALSE(MainForm->Undo1->isEnabled());
    EXPECT_FALSE(UndoSnapshotExists());
    // Whatever is armed or pending ends here, as Esc and the placement would.
    CloseDocumentStreams();
    const int entities = g_doc.EntityCount;
    ResetEditorState();
    MainForm->ComputeDrawAreaRect();
    forms::clipCursor(nullptr);
    MainForm->Undo1Click(); // does nothing
    EXPECT_NE(g_doc.PlotDb, nullptr);
    EXPECT_EQ(g_doc.EntityCount, entities);
    std::system(("rm -rf '" + p("start/Model/Tmp") + "'").c_str());
  }
}

// Undo puts back the model's files as they were, including files the
// command made, and the view with its menu entries.
TEST_F(ShellLostWork, UndoOfTheFirstElementRemovesItsRecordAndListLine) {
  // A model with free drawing and no element yet.
  ChooseFromMenuBar("File1", MainForm->NewModel1);
  ASSERT_EQ(g_doc.ModelRegime, 1);
  DrawCircle();
  ASSERT_EQ(g_doc.EntityCount, 1);
  ASSERT_FALSE(has("start/Model/Serv/Zapis.ink"));
  put("lib/part.b", segments());
  run(&TMainForm::add1Click, "lib/part.b", 5);
  ASSERT_EQ(g_ed.PlacingState, 2);
  ASSERT_TRUE(MainForm->Undo1->isEnabled());
  SendMouse(MainForm->Client, QPoint(400, 300), QEvent::MouseButtonPress);
  SendMouse(MainForm->Client, QPoint(400, 300), QEvent::MouseButtonRelease);
  QApplication::processEvents();
  ASSERT_EQ(g_doc.EntityCount, 3);
  ASSERT_TRUE(has("start/Model/Serv/Zapis.ink"));
  ASSERT_TRUE(has("start/Model/Serv/Prizn.dat"));

  ChooseFromMenuBar("Edit1", MainForm->Undo1);
  EXPECT_EQ(g_doc.EntityCount, 1);
  // The drawing and the model's files agree again: no element in either,
  // so the next view rebuild brings nothing back.
  EXPECT_FALSE(has("start/Model/Serv/Zapis.ink"));
  EXPECT_FALSE(has("start/Model/Serv/Prizn.dat"));
  EXPECT_EQ(get("start/Model/Serv/Prizn1.dat"), "S");
  MainForm->Plata1Click();
  EXPECT_EQ(g_doc.EntityCount, 1);
}

TEST_F(ShellLostWork, UndoOfAViewChangeBringsTheViewBack) {
  openModel();
  ASSERT_EQ(g_doc.ModelView, kViewScheme);
  ASSERT_TRUE(TakeUndoSnapshot());
  MainForm->Undo1->setEnabled(true);
  // What a board rebuild leaves: the flag, the view and its menu entries.
  put("start/Model/Serv/Prizn1.dat", "M");
  g_doc.ModelView = kViewBoard;
  MainForm->Plata1->setEnabled(false);
  MainForm->PrincScheme1->setEnabled(true);
  ChooseFromMenuBar("Edit1", MainForm->Undo1);
  EXPECT_EQ(get("start/Model/Serv/Prizn1.dat"), "S");
  EXPECT_EQ(g_doc.ModelView, kViewScheme);
  EXPECT_TRUE(MainForm->Plata1->isEnabled());
  EXPECT_FALSE(MainForm->PrincScheme1->isEnabled());
}

} // namespace
