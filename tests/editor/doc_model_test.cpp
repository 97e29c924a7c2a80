// File > NewModel: the model folder made in the start folder, the old
// model's files deleted only when confirmed.
#include "editor/forms/Curpath.h"
#include "editor/shell/Main.h"

#include "doc_model_support.h"
#include "tests/support/test_folder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The forms are created once for the suite and shared by its tests, so each test puts its own
// scripted dialogs in place. TearDown takes the driver away before `dialogs` is destroyed and
// resets the document state, so that one test's start folder and model regime do not reach the
// next.
class NewModel : public FormsSuite {
protected:
  void SetUp() override { forms::setDialogDriver(&dialogs); }
  void TearDown() override {
    forms::setDialogDriver(nullptr);
    ResetDocumentState();
  }
  ScriptedDialogs dialogs;
};

// The result of the read is dropped: a missing file shows up as text that differs from what the
// test expects.
std::string Read(const std::string& path) {
  std::string s;
  psys::read_file(path, s);
  return s;
}

TEST_F(NewModel, MakesTheModelFolderEvenUnderAFolderNamedModels) {
  TestFolder base("newmodel");
  // The start folder's path contains "Model" but it has no Model folder.
  const std::string start = psys::join_path(base.path(), "Models");
  ASSERT_TRUE(psys::create_dir(start));
  // StartFolder carries a trailing slash, while the expected paths are joined from `start` without
  // it.
  g_doc.StartFolder = start + "/";
  // The handler is called directly, so it runs whether or not the menu item is enabled.
  MainForm->NewModel1Click();
  const std::string model = psys::join_path(start, "Model");
  // Serv lies inside Model, so this one check covers both folders.
  EXPECT_TRUE(psys::dir_exists(psys::join_path(model, "Serv")));
  EXPECT_EQ(MainForm->Edit2->text(), forms::qstr(model));
  EXPECT_EQ(g_doc.ModelFolder, model);
  EXPECT_EQ(Read(psys::join_path(model, "Serv/Prizn1.dat")), "S");
  EXPECT_TRUE(dialogs.messages.empty()); // nothing to confirm
  EXPECT_EQ(g_doc.ModelRegime, 1);
  EXPECT_EQ(g_doc.ModelView, kViewScheme);
  EXPECT_EQ(g_doc.DrawingPath, psys::join_path(model, "Untitl.i"));
  EXPECT_TRUE(MainForm->windowTitle().endsWith("Untitl.i            MODEL"));
  EXPECT_FALSE(MainForm->NewModel1->isEnabled());
  EXPECT_TRUE(MainForm->FileCloseItem->isEnabled());
}

TEST_F(NewModel, OldModelFilesGoOnlyWhenConfirmed) {
  TestFolder base("newmodel");
  const std::string model = psys::join_path(base.path(), "Model");
  const std::vector<std::string> files = {"Serv/Zapis.ink", "Serv/Nvesk.ink", "Serv/Shcepn.g", "Veskd8.dat",
                                          "Podspec.blk", "Serv/Prizn.dat"};
  ASSERT_TRUE(psys::create_dir(model));
  ASSERT_TRUE(psys::create_dir(psys::join_path(model, "Serv")));
  g_doc.StartFolder = base.path() + "/";
  // Both rounds write the full set of files again, so neither depends on what the other left on
  // disk.
  for (int answer : {forms::mrCancel, forms::mrOk}) {
    for (const auto& f : files) psys::write_file(psys::join_path(model, f), "x");
    psys::write_file(psys::join_path(model, "Other.i"), "keep");
    dialogs.messages.clear();
    dialogs.messageAnswer = answer;
    // Starting from 0, a regime of 1 after OK can only come from this click.
    g_doc.ModelRegime = 0;
    MainForm->NewModel1Click();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"     Confirmation"});
    // One comparison serves both rounds: after Cancel each file must exist (true == true), after
    // OK none may (false == false).
    for (const auto& f : files) EXPECT_EQ(psys::file_exists(psys::join_path(model, f)), answer == forms::mrCancel) << f;
    EXPECT_EQ(Read(psys::join_path(model, "Serv/Prizn1.dat")), "S"); // either way
    EXPECT_EQ(Read(psys::join_path(model, "Other.i")), "keep");
    EXPECT_EQ(g_doc.ModelRegime, answer == forms::mrOk ? 1 : 0);
  }
}

} // namespace

namespace {

// The folder box: Esc in the current-path dialog puts its folder back and
// leaves the box as it was; OK shows the folder chosen.
TEST_F(NewModel, FolderBoxEscKeepsTheNotedFolder) {
  // Takes away the scripted driver from SetUp, so that Form5 runs as a real dialog.
  forms::setDialogDriver(nullptr);
  TestFolder a("folderbox"), b("folderbox");
  ASSERT_TRUE(Form5->DirectoryListBox1->setDirectory(a.path()));
  MainForm->Edit2->setText("unchanged");
  // Queued before Edit2Click because that call does not return until the dialog closes; the timer
  // fires inside the dialog's own event loop.
  QTimer::singleShot(0, Form5, [&] {
    Form5->DirectoryListBox1->setDirectory(b.path());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Form5->Edit1, &press);
    // A dialog still open here would keep Edit2Click waiting forever, so the failure is recorded
    // and the dialog closed by hand.
    if (Form5->isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      Form5->done(QDialog::Rejected);
    }
  });
  MainForm->Edit2Click();
  EXPECT_EQ(MainForm->Edit2->text(), "unchanged");
  EXPECT_EQ(Form5->DirectoryListBox1->Directory(), a.path());
  EXPECT_EQ(Form5->Edit1->text(), forms::qstr(a.path()));

  QTimer::singleShot(0, Form5, [&] {
    Form5->DirectoryListBox1->setDirectory(b.path());
    Form5->DirectoryListBox1Change(); // as browsing to it does
    Form5->OK->click();
  });
  // Esc left the list at `a` and the box at "unchanged", so `b` in the box comes from this OK.
  MainForm->Edit2Click();
  EXPECT_EQ(MainForm->Edit2->text(), forms::qstr(b.path()));
}

} // namespace
