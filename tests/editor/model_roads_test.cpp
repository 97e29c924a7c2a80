// A model worked on one step off the sample's main road, through the menus,
// the mouse and the real dialogs: back to the board after the
// specification, Save that follows the model, a commit that never writes
// the drawing without its texts, and an Add of a damaged drawing that adds
// nothing.
#include "doc_model_fixtures.h"
#include "folder_tree.h"
#include "model_in_step_support.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "editor/document/Designators.h"
#include "editor/document/WorkFiles.h"
#include "editor/forms/Curpath.h"
#include "editor/shell/Controls.h"
#include "tests/support/file_size_limit.h"

namespace {

int Designators() {
  int n = 0;
  for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
    n += l.kind == VXPL_TEXT && IsDesignatorText(l.h);
  return n;
}

std::string Caption() { return psys::utf8_to_cp1251(MainForm->windowTitle().toStdString()); }

void ClickButton(QAbstractButton* b) {
  SendMouse(b, b->rect().center(), QEvent::MouseButtonPress);
  SendMouse(b, b->rect().center(), QEvent::MouseButtonRelease);
}

// Runs `action` with the dialog driver off, so that the real boxes and file
// dialogs show; `answer` is called with each modal widget as it shows and
// must close it. Gives up (and fails) after five seconds.
void WithRealDialogs(const std::function<void()>& action, const std::function<void(QWidget*)>& answer) {
  forms::DialogDriver* driver = forms::dialogDriver();
  forms::setDialogDriver(nullptr);
  QWidget* last = nullptr;
  int ticks = 0;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (++ticks > 500) {
      ADD_FAILURE() << "a dialog stayed open";
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      return;
    }
    if (!modal || !modal->isVisible() || modal == last) return;
    last = modal;
    // Answered from the event loop, not from inside this timer: a dialog
    // that opens another one (the save dialog's question) waits in it, and
    // the timer must be free to find the second one.
    QTimer::singleShot(0, modal, [&, modal] { answer(modal); });
  });
  poll.start();
  action();
  poll.stop();
  QApplication::processEvents();
  forms::setDialogDriver(driver);
}

class ModelRoads : public SampleModelTest {
protected:
  // The sample copied into a folder of the user's and opened from there.
  void OpenUsersModel() {
    ASSERT_TRUE(psys::create_dir(p("user")));
    ASSERT_EQ(std::system(("cp -r '" + p("start/Samples/Astable") + "' '" + p("user/Astable") + "'").c_str()), 0);
    OpenSample("user/Astable/Astable.i");
  }
  // Draw > Rectangle dragged with the mouse: a change committed.
  void DrawRectangle(const std::function<void()>& armed = nullptr) {
    ChooseFromMenuBar("Draw1", MainForm->Square1);
    ASSERT_EQ(g_ed.CommandCode, kCmdRectangle);
    if (armed) armed();
    drag(QPoint(200, 200), QPoint(260, 240));
    EXPECT_EQ(g_ed.RectangleState, 0);
  }
  static bool Enabled(const char* name) { return ControlEnabled(*MainForm, name); }
};

// README step 6, then ViewScheme > Plata: the folder dialog opens on the
// model folder and its OK takes it; after Plata the window is the model's
// again: its caption, the MODEL regime, its menus and the designators the
// board showed before the sheet.
TEST_F(ModelRoads, SpecificationThenPlataGivesTheModelBack) {
  OpenSample();
  const std::string model = workfiles::ModelWorkDir();
  // README step 2: routed, so the board shows traces through what follows.
  MainForm->withoutsort1->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(psys::file_exists(psys::join_path(model, "S0001.I")));
  // README step 3: designators numbered on the scheme and shown on the board.
  ChooseFromMenuBar("ViewScheme1", MainForm->PrincScheme1);
  ChooseFromMenuBar("Options1", MainForm->Indexelem1);
  ChooseFromMenuBar("ViewScheme1", MainForm->Plata1);
  ChooseFromMenuBar("Options1", MainForm->Indexelem1);
  ASSERT_EQ(g_doc.ModelView, kViewBoard);
  const int designators = Designators();
  ASSERT_GT(designators, 5);
  const std::string caption = Caption();
  const char* const menus[] = {"Vesksir1", "Connection1", "Show1", "Creating1", "Delcontact1", "Delconnection1",
                               "N3", "RenewFcoord1", "Freecont1", "Fastencont1"};
  std::map<std::string, bool> before;
  for (const char* m : menus) before[m] = Enabled(m);
  ASSERT_TRUE(before["Vesksir1"] && before["Connection1"] && before["Show1"]);

  // The folder dialog shows the model folder in its path line; OK there.
  std::string pathLine;
  dialogs_.onModal = [&](QDialog& d) {
    QTimer::singleShot(0, &d, [&] {
      pathLine = forms::cpstr(Form5->Edit1->text());
      ClickButton(Form5->OK);
      if (d.isVisible()) {
        ADD_FAILURE() << "the folder dialog stayed open";
        d.reject();
      }
    });
    return d.exec() == QDialog::Accepted ? int(forms::mrOk) : int(forms::mrCancel);
  };
  dialogs_.onMessage = [](const std::string&) { return int(forms::mrYes); };
  ChooseFromMenuBar("File1", MainForm->Zurezeduation1);
  dialogs_.onModal = nullptr;
  dialogs_.onMessage = nullptr;
  EXPECT_EQ(psys::resolve_path(pathLine), psys::resolve_path(model));
  EXPECT_EQ(psys::resolve_path(forms::cpstr(MainForm->Edit2->text())), psys::resolve_path(model));
  for (const std::string& m : dialogs_.messages) EXPECT_EQ(m.find("component list"), std::string::npos) << m;
  ASSERT_TRUE(psys::file_exists(psys::join_path(model, "Spec0001.i")));
  EXPECT_NE(Caption().find("Spec0001.i"), std::string::npos) << Caption();
  EXPECT_FALSE(Enabled("Vesksir1"));

  ChooseFromMenuBar("ViewScheme1", MainForm->Plata1);
  EXPECT_EQ(Caption(), caption);
  EXPECT_EQ(g_doc.ModelRegime, 1);
  EXPECT_EQ(g_doc.ModelView, kViewBoard);
  EXPECT_EQ(psys::resolve_path(g_doc.DrawingPath), psys::resolve_path(psys::join_path(model, "Untitl.i")));
  for (const char* m : menus) EXPECT_EQ(Enabled(m), before[m]) << m;
  EXPECT_TRUE(Enabled("PrincScheme1"));
  EXPECT_EQ(Designators(), designators);
  consistency::ExpectModelConsistent("Plata after the specification");
  // The Vesksir menu is usable: its route runs on the board.
  dialogs_.messages.clear();
  QMenu* vesksir = MainForm->submenu("Vesksir1");
  ASSERT_NE(vesksir, nullptr);
  EXPECT_TRUE(vesksir->menuAction()->isEnabled());
  MainForm->withoutsort1->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(psys::file_exists(psys::join_path(model, "S0001.I")));
  EXPECT_EQ(Designators(), designators);
  consistency::ExpectModelConsistent("routing after the specification");
  g_doc.DocumentChanged = 0; // discarded at the end without a question
}

// Close of a changed model opened from a folder of the user's: Save offers
// that model's own file, in the form Model, in the real save dialog; the
// save writes it there. After a Save as the caption names the new file and
// the next Save offers it; with no document the caption is the program's.
TEST_F(ModelRoads, SaveFollowsTheModel) {
  OpenUsersModel();
  const std::string own = p("user/Astable/Astable.i");
  const std::string opened = Caption();
  EXPECT_EQ(opened, own + "            MODEL");
  DrawRectangle();
  ASSERT_EQ(g_doc.DocumentChanged, 1);
  const std::string savedBefore = [&] {
    std::string b;
    psys::read_file(own, b);
    return b;
  }();

  std::string folderShown, fileShown, filterShown, asked;
  WithRealDialogs([] { ChooseFromMenuBar("File1", MainForm->FileCloseItem); },
                  [&](QWidget* w) {
                    if (auto* box = qobject_cast<QMessageBox*>(w)) {
                      asked += box->text().toStdString() + "|";
                      // "Save changes?" Save; the save dialog's own "Replace?" Yes.
                      QAbstractButton* b = box->button(QMessageBox::Save);
                      if (!b) b = box->button(QMessageBox::Yes);
                      ASSERT_NE(b, nullptr) << box->text().toStdString();
                      ClickButton(b);
                    } else if (auto* d = qobject_cast<QFileDialog*>(w)) {
                      folderShown = psys::utf8_to_cp1251(d->directory().absolutePath().toStdString());
                      fileShown = d->selectedFiles().isEmpty()
                                      ? std::string()
                                      : psys::utf8_to_cp1251(d->selectedFiles().first().toStdString());
                      filterShown = d->selectedNameFilter().toStdString();
                      static_cast<QDialog*>(d)->accept(); // as OK does, with its own checks
                    } else {
                      ADD_FAILURE() << "an unexpected dialog";
                      if (auto* dd = qobject_cast<QDialog*>(w)) dd->reject();
                    }
                  });
  EXPECT_NE(asked.find("Save changes?"), std::string::npos) << asked;
  EXPECT_EQ(psys::resolve_path(folderShown), psys::resolve_path(p("user/Astable")));
  EXPECT_EQ(psys::resolve_path(fileShown), psys::resolve_path(own));
  EXPECT_EQ(filterShown.rfind("Model", 0), 0u) << filterShown;
  // Saved there and closed: the window bears the program's name.
  EXPECT_EQ(g_doc.PlotDb, nullptr);
  EXPECT_EQ(Caption(), "Orvalen");
  std::string savedAfter;
  ASSERT_TRUE(psys::read_file(own, savedAfter));
  EXPECT_NE(savedAfter, savedBefore);

  // Opened again, it holds the rectangle; Save as names the new file.
  OpenSample("user/Astable/Astable.i");
  ASSERT_TRUE(psys::create_dir(p("copies")));
  dialogs_.fileChosen = p("copies/board.i");
  dialogs_.filter = 2;
  ChooseFromMenuBar("File1", MainForm->Saveas1);
  dialogs_.fileChosen.clear();
  const std::string copy = p("copies/board/board.i");
  ASSERT_TRUE(psys::file_exists(copy));
  EXPECT_EQ(Caption(), copy + "            MODEL");
  // The next Save offers the copy.
  DrawRectangle();
  struct Offer : SampleDialogs {
    std::string file, folder;
    int filter = 0;
    bool fileDialog(forms::FileDialog& d) override {
      file = d.FileName;
      folder = d.InitialDir;
      filter = d.FilterIndex;
      return false; // cancelled
    }
  } offer;
  forms::setDialogDriver(&offer);
  offer.messageAnswer = forms::mrYes; // Save
  ChooseFromMenuBar("File1", MainForm->FileCloseItem);
  forms::setDialogDriver(&dialogs_);
  EXPECT_EQ(offer.file, copy);
  EXPECT_EQ(psys::resolve_path(offer.folder), psys::resolve_path(p("copies/board")));
  EXPECT_EQ(offer.filter, 2);
  EXPECT_NE(g_doc.PlotDb, nullptr); // the save was cancelled: the model stays open
  g_doc.DocumentChanged = 0;
}

// Where the model's texts file cannot be replaced (a folder or a link to the
// full device in its place), a commit of a command drawn with the mouse
// leaves the working drawing and its texts as they were and the commit of
// File > Open writes no drawing, each with one message naming the texts
// file; under a file-size limit nothing is replaced either.
TEST_F(ModelRoads, CommitNeverWritesTheDrawingWithoutItsTexts) {
  enum How { TextsFolder, TextsOnFullDevice, SizeLimit };
  for (How how : {TextsFolder, TextsOnFullDevice, SizeLimit}) {
    SCOPED_TRACE(how);
    OpenSample();
    const std::string model = workfiles::ModelWorkDir();
    const std::string drawing = psys::join_path(model, "Untitl.i"), texts = psys::join_path(model, "Untitl.ppb");
    // The old pair, the working drawing with a text of its own.
    ChooseFromMenuBar("Options1", MainForm->Indexelem1);
    ASSERT_TRUE(psys::file_exists(texts));
    std::string oldDrawing, oldTexts;
    ASSERT_TRUE(psys::read_file(drawing, oldDrawing));
    ASSERT_TRUE(psys::read_file(texts, oldTexts));
    if (how != SizeLimit) {
      ASSERT_EQ(std::remove(texts.c_str()), 0);
    }
    if (how == TextsFolder) {
      ASSERT_TRUE(psys::create_dir(texts));
    } else if (how == TextsOnFullDevice) {
      ASSERT_EQ(::symlink("/dev/full", texts.c_str()), 0);
    }
    messages_.clear();
    dialogs_.messages.clear();
    {
      // The limit stands from the arming on: only the change's commit meets it.
      std::unique_ptr<FileSizeLimit> limit;
      DrawRectangle([&] {
        if (how == SizeLimit) limit = std::make_unique<FileSizeLimit>(oldTexts.size() / 2);
      });
    }
    std::vector<std::string> said = messages_;
    said.insert(said.end(), dialogs_.messages.begin(), dialogs_.messages.end());
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    if (how != SizeLimit) EXPECT_NE(said[0].find("\"" + texts + "\""), std::string::npos) << said[0];
    std::string nowDrawing;
    ASSERT_TRUE(psys::read_file(drawing, nowDrawing));
    EXPECT_TRUE(nowDrawing == oldDrawing) << "the drawing was written without its texts";
    if (how == SizeLimit) {
      std::string nowTexts;
      ASSERT_TRUE(psys::read_file(texts, nowTexts));
      EXPECT_TRUE(nowTexts == oldTexts);
      g_doc.DocumentChanged = 0;
      MainForm->FileCloseItem->trigger();
      continue;
    }

    // The same through File > Open: the commit of the model opened again.
    g_doc.DocumentChanged = 0;
    ChooseFromMenuBar("File1", MainForm->FileCloseItem);
    ASSERT_TRUE(psys::write_file(drawing, "old drawing"));
    messages_.clear();
    dialogs_.messages.clear();
    dialogs_.fileChosen = p("start/Samples/Astable/Astable.i");
    dialogs_.filter = 4;
    ChooseFromMenuBar("File1", MainForm->FileOpenItem);
    dialogs_.fileChosen.clear();
    said = messages_;
    for (const std::string& m : dialogs_.messages)
      if (m != "Regime - MODEL") said.push_back(m);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("\"" + texts + "\""), std::string::npos) << said[0];
    // The drawing left in the folder is no file of the model opened (Open
    // removes it), and none was written without its texts.
    EXPECT_FALSE(psys::file_exists(drawing));
    struct stat st {};
    ASSERT_EQ(::lstat(texts.c_str(), &st), 0);
    EXPECT_TRUE(how == TextsFolder ? S_ISDIR(st.st_mode) : S_ISLNK(st.st_mode));
    g_doc.DocumentChanged = 0;
    MainForm->FileCloseItem->trigger();
    if (how == TextsFolder) {
      ASSERT_EQ(::rmdir(texts.c_str()), 0);
    } else {
      ASSERT_EQ(std::remove(texts.c_str()), 0);
    }
  }
}

// File > Add of a drawing whose texts file breaks inside a record, into the
// sample model: one message naming the file, nothing added, every model
// file byte for byte as before. The whole drawing is added; after an Add
// the Open dialog starts on the filter Model again.
TEST_F(ModelRoads, AddOfADamagedDrawingAddsNothing) {
  OpenSample();
  ASSERT_TRUE(psys::create_dir(p("d")));
  for (const char* ext : {".i", ".ppb"})
    ASSERT_TRUE(psys::copy_file(p(std::string("start/Ramka/Ramkp1") + ext), p(std::string("d/frame") + ext)));
  std::string texts;
  ASSERT_TRUE(psys::read_file(p("d/frame.ppb"), texts));
  ASSERT_GT(texts.size(), 400u);
  ASSERT_TRUE(psys::write_file(p("d/broken.ppb"), texts.substr(0, texts.size() - 30)));
  ASSERT_TRUE(psys::copy_file(p("d/frame.i"), p("d/broken.i")));

  const std::string model = workfiles::ModelWorkDir();
  const auto files = FolderTree(g_doc.ModelFolder, true);
  const int count = g_doc.EntityCount;
  messages_.clear();
  dialogs_.messages.clear();
  dialogs_.fileChosen = p("d/broken.i");
  dialogs_.filter = 3;
  ChooseFromMenuBar("File1", MainForm->add1);
  dialogs_.fileChosen.clear();
  std::vector<std::string> said = messages_;
  said.insert(said.end(), dialogs_.messages.begin(), dialogs_.messages.end());
  ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
  EXPECT_NE(said[0].find("\"" + p("d/broken.i") + "\""), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("broken.ppb"), std::string::npos) << said[0];
  EXPECT_EQ(g_doc.EntityCount, count);
  EXPECT_TRUE(FolderTree(g_doc.ModelFolder, true) == files) << "a model file changed";
  EXPECT_EQ(MainForm->OpenDialog.FilterIndex, 4);
  consistency::ExpectModelConsistent("Add of a damaged drawing");

  // The whole drawing is added.
  dialogs_.messages.clear();
  dialogs_.fileChosen = p("d/frame.i");
  ChooseFromMenuBar("File1", MainForm->add1);
  dialogs_.fileChosen.clear();
  EXPECT_GT(g_doc.EntityCount, count + 10);
  EXPECT_EQ(MainForm->OpenDialog.FilterIndex, 4);
  EXPECT_EQ(MainForm->OpenDialog.DefaultExt, ".i");
  g_doc.DocumentChanged = 0;
}

// A drawing opened with the filter Model from a folder without element
// records: the box says what is missing and what was opened instead. After
// an Add, File > Open's real dialog starts on the filter Model again.
TEST_F(ModelRoads, ElementIsNotSaysWhatWasOpenedInstead) {
  ASSERT_TRUE(psys::create_dir(p("plain")));
  for (const char* ext : {".i", ".ppb"})
    ASSERT_TRUE(psys::copy_file(p(std::string("start/Samples/Astable/Astable") + ext), p(std::string("plain/board") + ext)));
  dialogs_.messages.clear();
  dialogs_.fileChosen = p("plain/board.i");
  dialogs_.filter = 4;
  ChooseFromMenuBar("File1", MainForm->FileOpenItem);
  dialogs_.fileChosen.clear();
  ASSERT_EQ(dialogs_.messages.size(), 2u) << ::testing::PrintToString(dialogs_.messages);
  const std::string& said = dialogs_.messages[0];
  for (const std::string& part : {std::string("Element is not"), std::string("Zapis.ink"), "\"" + p("plain") + "\"",
                                  "\"" + p("plain/board.i") + "\"", std::string("as a drawing (DRAFT)")})
    EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
  EXPECT_EQ(g_doc.ModelRegime, 0);

  // Add of a drawing, then Close: Open's own dialog shows the filter Model.
  dialogs_.fileChosen = p("plain/board.i");
  dialogs_.filter = 3;
  ChooseFromMenuBar("File1", MainForm->add1);
  dialogs_.fileChosen.clear();
  g_doc.DocumentChanged = 0;
  ChooseFromMenuBar("File1", MainForm->FileCloseItem);
  std::string filter;
  WithRealDialogs([] { ChooseFromMenuBar("File1", MainForm->FileOpenItem); },
                  [&](QWidget* w) {
                    auto* d = qobject_cast<QFileDialog*>(w);
                    ASSERT_NE(d, nullptr);
                    filter = d->selectedNameFilter().toStdString();
                    d->reject();
                  });
  EXPECT_EQ(filter.rfind("Model", 0), 0u) << filter;
  EXPECT_EQ(g_doc.PlotDb, nullptr);
}

// The board's drawing by hand, then the sheet in its place, then Plata: the
// rebuilt board leaves the rectangle out and says so once; after the sheet,
// Undo brings back the sheet, not the board's drawing, and the message
// does not promise it.
TEST_F(ModelRoads, PlataAfterTheSheetSaysWhatItLeftOut) {
  OpenSample();
  ASSERT_NO_FATAL_FAILURE(DrawRectangle());
  dialogs_.onModal = [&](QDialog& d) {
    QTimer::singleShot(0, &d, [&] {
      ClickButton(Form5->OK);
      if (d.isVisible()) d.reject();
    });
    return d.exec() == QDialog::Accepted ? int(forms::mrOk) : int(forms::mrCancel);
  };
  dialogs_.onMessage = [](const std::string&) { return int(forms::mrYes); };
  ChooseFromMenuBar("File1", MainForm->Zurezeduation1);
  dialogs_.onModal = nullptr;
  dialogs_.onMessage = nullptr;
  ASSERT_NE(g_doc.DrawingPath.find("Spec0001"), std::string::npos) << g_doc.DrawingPath;
  messages_.clear();
  ChooseFromMenuBar("ViewScheme1", MainForm->Plata1);
  ASSERT_EQ(g_doc.ModelView, kViewBoard);
  EXPECT_EQ(messages_,
            std::vector<std::string>{"The rebuilt board leaves out 1 entity drawn by hand on the model's drawing "
                                     "before the sheet; it cannot be brought back."});
}

} // namespace
