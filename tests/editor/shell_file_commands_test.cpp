// File > Copy, Trafaret, ReadTest and Renew Fcoord from the main window, and
// Close and Undo letting go of a tracing picture.
#include "core_plot_fixtures.h"
#include "shell_folder_suite.h"
#include "shell_support.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/document/DrawingReader.h"
#include "editor/document/Dump.h"
#include "editor/document/ElementRecords.h"
#include "editor/exchange/Rbmp.h"
#include "editor/shell/Controls.h"
#include "editor/shell/FileCommands.h"
#include "editor/shell/Main.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

namespace {

// Answers the file dialogs with a chosen file and notes the filter in force.
struct FileDialogs : ScriptedDialogs {
  // The command puts the dialog's filter back before it returns, so the values in force have to be
  // noted while the dialog is being answered.
  std::string filterSeen, extSeen;
  bool fileDialog(forms::FileDialog& d) override {
    filterSeen = d.Filter;
    extSeen = d.DefaultExt;
    return ScriptedDialogs::fileDialog(d);
  }
};

class ShellFileCommands : public StartFolderSuite {
protected:
  // The base SetUp has to run first, because dir_ is used right after it. The lib folder holds the
  // files to be added, apart from the model folder whose work files Close removes.
  void SetUp() override {
    StartFolderSuite::SetUp();
    ASSERT_TRUE(psys::create_dir(dir_ + "/lib"));
    forms::setDialogDriver(&dialogs_);
  }
  // Close runs while dialogs_ is still installed, so a question it asks gets a scripted answer.
  // The driver is then taken out before the fixture, which owns dialogs_, is destroyed. Clearing
  // the cursor clip undoes what an armed bloc placement leaves behind, as the clip belongs to the
  // process and not to the window.
  void TearDown() override {
    MainForm->FileCloseItemClick();
    forms::setDialogDriver(nullptr);
    ResetEditorState();
    forms::clipCursor(nullptr);
    StartFolderSuite::TearDown();
  }

  // A draft of two segments in the model folder, written through.
  void openDraft() {
    // The segments go straight into the database without an editor command, so the paths, the
    // document kind and EntityCount are set by hand. The commit then writes Untitl.i, which the
    // copy test uses as the part to add.
    g_doc.ModelFolder = p("Model");
    g_doc.DrawingPath = p("Model/Untitl.i");
    g_doc.CompanionPath = p("Model/Untitl.ppb");
    g_doc.DocumentKind = kDocDrawing;
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb); // the draft of an earlier row
    g_doc.PlotDb = vxpl_create_db();
    for (int i = 0; i < 2; ++i) {
      // The two segments run from (0,0) to (500,700) and from (1000,0) to (1500,700).
      plot_segment s = fx::Segment(fx::Header(0, 0, 0.0, i + 1), 1000 * i, 0, 1000 * i + 500, 700);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
    }
    g_doc.EntityCount = 2;
    ASSERT_TRUE(CommitPlotDb());
  }
  // A deleted entity can still turn up in the walk, marked by its first byte, so the number of
  // entries alone could be too high.
  static int liveEntities() {
    int n = 0;
    for (const std::string& e : fx::Walk(g_doc.PlotDb)) n += e[0] != VXPL_DELETED;
    return n;
  }
  // Enables the action first, because QAction::trigger does nothing on a disabled one. A test that
  // checks enabling by the command therefore looks at the state after this call.
  static void choose(QAction* a) {
    a->setEnabled(true);
    a->trigger();
    QApplication::processEvents();
  }
  // A small picture in the bitmap format, red.
  std::string bitmap(const std::string& rel) {
    // The size matters to the Trafaret test, which probes the picture's corners. The check below
    // is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    EXPECT_TRUE(img.save(QString::fromStdString(p(rel)), "BMP"));
    return p(rel);
  }

  FileDialogs dialogs_;
};

TEST_F(ShellFileCommands, CopyOfADrawingAddsItAgainAndUndoTakesItAway) {
  openDraft();
  // The part is the draft's own drawing, so adding it doubles the two segments to four.
  ASSERT_TRUE(psys::copy_file(p("Model/Untitl.i"), p("lib/Part.i")));
  const std::string before = DumpDb(g_doc.PlotDb);
  g_doc.AddedFilePath = p("lib/Part.i");
  // Turned off first, so that finding it enabled afterwards is the command's doing.
  MainForm->Undo1->setEnabled(false);
  choose(MainForm->Copybloc1);

  EXPECT_EQ(liveEntities(), 4);
  EXPECT_EQ(g_ed.CommandCode, 19);
  EXPECT_EQ(g_ed.PlacingState, 0);
  // A drawing is read at once and its file let go, with no placement armed; a bloc keeps its file
  // open until it is put down.
  EXPECT_EQ(g_doc.DocumentFile, nullptr);
  EXPECT_EQ(MainForm->CursorShapeNow(), crArrow);
  EXPECT_TRUE(MainForm->Undo1->isEnabled());
  // The working drawing holds the copy: it reads back with four entities.
  list_db* reread = vxpl_create_db();
  // Reading the file from disk shows that the copy was committed and does not live in memory
  // alone.
  std::FILE* f = psys::open_file(p("Model/Untitl.i"), "rb");
  ASSERT_NE(f, nullptr);
  ReadDrawingFile(f, nullptr, reread, 0);
  std::fclose(f);
  int n = 0;
  for (const std::string& e : fx::Walk(reread)) n += e[0] != VXPL_DELETED;
  vxpl_destroy_db(reread);
  EXPECT_EQ(n, 4);

  choose(MainForm->Undo1);
  EXPECT_EQ(liveEntities(), 2);
  // Sizes are compared and not bytes, since the reload may bring the entities back in another
  // order.
  EXPECT_EQ(DumpDb(g_doc.PlotDb).size(), before.size());

  // A snapshot that cannot be written (a file where its folder goes): the
  // copy is made, and Undo stays off rather than closing the document.
  (void)std::system(("rm -rf '" + p("Model/Tmp") + "'").c_str());
  ASSERT_TRUE(psys::write_file(p("Model/Tmp"), "in the way"));
  MainForm->Undo1->setEnabled(true);
  std::string said;
  // The handler holds a reference to the local string, so the old one is put back as soon as the
  // command is done.
  auto old = SetCoreMessageHandler([&](std::string_view t) { said = t; });
  choose(MainForm->Copybloc1);
  SetCoreMessageHandler(old);
  EXPECT_NE(said.find("Undo is not available"), std::string::npos);
  EXPECT_EQ(liveEntities(), 4);
  EXPECT_FALSE(MainForm->Undo1->isEnabled());
}

TEST_F(ShellFileCommands, CopyThatCannotOpenItsFileChangesNothing) {
  struct Row {
    const char* name;
    std::string added;
    bool messaged;
  } rows[] = {
      {"nothing added yet", "", false},
      {"file gone", p("lib/Gone.i"), true},
      {"bloc path past 80 columns", p("lib/" + std::string(90, 'r') + ".b"), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    openDraft();
    g_doc.ModelFilesActive = 1;
    // The long name gets a real file, so its refusal comes from the path's length and not from a
    // missing file. The 90 letters alone pass the 80 columns, whatever the folder.
    if (row.added.size() > 80) {
      ASSERT_TRUE(psys::write_file(row.added, "bloc"));
    }
    g_doc.AddedFilePath = row.added;
    g_ed.CommandCode = kCmdNone;
    const std::string before = DumpDb(g_doc.PlotDb);
    MainForm->Undo1->setEnabled(false);
    dialogs_.messages.clear();
    std::string coreMessage;
    auto old = SetCoreMessageHandler([&](std::string_view t) { coreMessage = t; });
    choose(MainForm->Copybloc1);
    SetCoreMessageHandler(old);

    // A refusal may be reported through the dialogs or through the core message handler; either
    // one counts.
    EXPECT_EQ(!dialogs_.messages.empty() || !coreMessage.empty(), row.messaged);
    EXPECT_EQ(DumpDb(g_doc.PlotDb), before);
    EXPECT_EQ(g_ed.CommandCode, kCmdNone);
    EXPECT_EQ(g_ed.PlacingState, 0);
    // A refused copy must leave neither a half-made list line nor a snapshot, or a later placement
    // or Undo would act on a copy that was not made.
    EXPECT_FALSE(ElementListLinePending());
    EXPECT_FALSE(has("Model/Tmp/Handler.dat"));
    EXPECT_FALSE(MainForm->Undo1->isEnabled());
    // Each row ends with Close, so the next one opens its draft afresh.
    MainForm->FileCloseItemClick();
  }
}

TEST_F(ShellFileCommands, CopyOfABlocInAModelArmsThePlacementAndKeepsItsListLineWhole) {
  openDraft();
  g_doc.ModelFilesActive = 1;
  g_doc.ModelView = kViewNone;
  ASSERT_TRUE(psys::write_file(p("Model/Serv/Zapis.ink"), FormatZapisHeader(1)));
  ASSERT_TRUE(psys::write_file(p("lib/R1.b"), "bloc"));
  g_doc.AddedFilePath = p("lib/R1.b");
  // The placement clips the cursor to the drawing area, so that rectangle has to be computed
  // before the command runs.
  MainForm->ComputeDrawAreaRect();
  choose(MainForm->Copybloc1);

  EXPECT_EQ(g_ed.CommandCode, 19);
  // State 2 is the armed bloc, waiting to be put down; a copied drawing ends in state 0.
  EXPECT_EQ(g_ed.PlacingState, 2);
  EXPECT_EQ(g_doc.ModelRegime, 1);
  EXPECT_EQ(MainForm->CursorShapeNow(), crCross);
  EXPECT_NE(g_doc.DocumentFile, nullptr); // read when the bloc is put down
  const forms::ClipRect clip = forms::clipCursorRect();
  // Guards the two comparisons below, which would also hold if both rectangles were all zeros.
  EXPECT_GT(g_ed.DrawAreaRect.bottom, g_ed.DrawAreaRect.top);
  EXPECT_EQ(clip.left, g_ed.DrawAreaRect.left);
  EXPECT_EQ(clip.bottom, g_ed.DrawAreaRect.bottom);
  for (const char* n : kCopyBlocEnabled) EXPECT_TRUE(ControlEnabled(*MainForm, n)) << n;
  EXPECT_TRUE(ControlEnabled(*MainForm, "PenPrim1"));
  EXPECT_TRUE(ControlEnabled(*MainForm, "Plata1"));
  EXPECT_FALSE(ControlEnabled(*MainForm, "PrincScheme1"));
  EXPECT_TRUE(ControlEnabled(*MainForm, "Undo1"));

  // Nothing of the line is in the list until the bloc is put down.
  EXPECT_EQ(read("Model/Serv/Prizn.dat"), "");
  // Stands in for the click that puts the bloc down: the line begun by the copy gets its
  // coordinates and is written to the list whole.
  ASSERT_TRUE(CompleteElementListLine(1500, 2500));
  const std::string line = read("Model/Serv/Prizn.dat");
  ASSERT_EQ(line.size(), static_cast<size_t>(kPriznLineBytes));
  // The path is padded with blanks to 80 columns, then each coordinate is set right in ten: 1500
  // becomes six blanks and four digits.
  EXPECT_EQ(line.substr(0, 80), p("lib/R1.b") + std::string(80 - p("lib/R1.b").size(), ' '));
  EXPECT_EQ(line.substr(80, 20), "      1500      2500");

  // The next copy armed but never put down leaves the list as it was, and
  // Close forgets its line.
  choose(MainForm->Copybloc1);
  EXPECT_EQ(g_ed.PlacingState, 2);
  EXPECT_EQ(read("Model/Serv/Prizn.dat"), line);
  g_doc.DocumentChanged = 0; // the work is discarded without a question
  MainForm->FileCloseItemClick();
  EXPECT_FALSE(ElementListLinePending());
}

TEST_F(ShellFileCommands, ReadTestShowsAPictureUntilCloseAndAlwaysGivesTheFilterBack) {
  // The main window keeps one OpenDialog, so its own filter must come back after each outcome:
  // nothing chosen, an unreadable picture and a good one.
  MainForm->OpenDialog.Filter = "Pelmora file(*.i)|*.i";
  MainForm->OpenDialog.DefaultExt = "i";
  ASSERT_TRUE(psys::write_file(p("broken.bmp"), "BM not a picture"));
  struct Row {
    std::string file;
    bool shown;
  } rows[] = {{"", false}, {p("broken.bmp"), false}, {bitmap("good.bmp"), true}};
  // The good picture comes last, because it stays loaded for the Close after the loop.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // These start in the state opposite to the one a loaded picture brings, so a failed read must
    // leave them untouched and a good one must flip them all.
    for (const char* n : {"FileOpenItem", "NewModel1", "NewPelmora1", "Trafaret1", "ReadTest1"})
      SetControlEnabled(*MainForm, n, true);
    SetControlEnabled(*MainForm, "FileCloseItem", false);
    dialogs_.fileChosen = row.file;
    MainForm->ReadTest1->trigger();
    EXPECT_EQ(dialogs_.filterSeen, kBitmapFilter);
    EXPECT_EQ(dialogs_.extSeen, kBitmapExt);
    EXPECT_EQ(MainForm->OpenDialog.Filter, "Pelmora file(*.i)|*.i");
    EXPECT_EQ(MainForm->OpenDialog.DefaultExt, "i");
    EXPECT_EQ(g_ed.TracingImageLoaded, row.shown ? 1 : 0);
    EXPECT_EQ(BackgroundBitmap.Loaded(), row.shown);
    EXPECT_EQ(ControlEnabled(*MainForm, "FileCloseItem"), row.shown);
    for (const char* n : {"FileOpenItem", "NewModel1", "NewPelmora1", "Trafaret1", "ReadTest1"})
      EXPECT_EQ(ControlEnabled(*MainForm, n), !row.shown) << n;
  }
  choose(MainForm->FileCloseItem);
  EXPECT_FALSE(BackgroundBitmap.Loaded());
  EXPECT_EQ(g_ed.TracingImageLoaded, 0);
}

TEST_F(ShellFileCommands, TrafaretDrawsThePictureOnceBelowTheToolBar) {
  MainForm->Client->repaint(); // no repaint pending that would wipe the picture
  dialogs_.fileChosen = bitmap("trace.bmp");
  choose(MainForm->Trafaret1);
  EXPECT_EQ(dialogs_.filterSeen, kBitmapFilter);
  const QImage& buffer = MainForm->BackBuffer();
  // The 6 by 4 picture has its top left corner at (0,40), so it covers columns 0 to 5 and rows 40
  // to 43. The first two probes are its opposite corners, the next two lie just outside it.
  EXPECT_EQ(buffer.pixelColor(0, 40), QColor(Qt::red));
  EXPECT_EQ(buffer.pixelColor(5, 43), QColor(Qt::red));
  EXPECT_NE(buffer.pixelColor(6, 40), QColor(Qt::red));
  EXPECT_NE(buffer.pixelColor(0, 39), QColor(Qt::red));
  EXPECT_FALSE(MainForm->Image1->pixmap().isNull());
  // Trafaret leaves this flag at 0 although the bitmap is loaded, whereas ReadTest sets it to 1.
  EXPECT_EQ(g_ed.TracingImageLoaded, 0);
  EXPECT_TRUE(ControlEnabled(*MainForm, "FileCloseItem"));
  for (const char* n : kTracingDisabled) EXPECT_FALSE(ControlEnabled(*MainForm, n)) << n;
  EXPECT_TRUE(BackgroundBitmap.Loaded());

  // Undo without a snapshot changes nothing; Close takes the picture away.
  openDraft();
  // An empty database replaces the draft's segments; Undo must keep even this one when there is no
  // snapshot to go back to.
  vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = vxpl_create_db();
  MainForm->Undo1Click();
  EXPECT_NE(g_doc.PlotDb, nullptr);
  EXPECT_TRUE(BackgroundBitmap.Loaded());
  g_doc.DocumentChanged = 0;
  MainForm->FileCloseItemClick();
  EXPECT_FALSE(BackgroundBitmap.Loaded());
}

TEST_F(ShellFileCommands, RenewFcoordRewritesTheWorkingDrawing) {
  openDraft();
  // With the file gone, finding it again proves that the command wrote it from the database.
  ASSERT_TRUE(psys::delete_file(p("Model/Untitl.i")));
  MainForm->SetCursorShape(crCross);
  choose(MainForm->RenewFcoord1);
  EXPECT_TRUE(has("Model/Untitl.i"));
  EXPECT_GT(psys::file_size(p("Model/Untitl.i")), 0);
  EXPECT_EQ(MainForm->CursorShapeNow(), crArrow);
  EXPECT_TRUE(dialogs_.messages.empty());

  // No database: the working drawing is left as it is.
  const std::string drawing = read("Model/Untitl.i");
  vxpl_destroy_db(g_doc.PlotDb);
  // The pointer is cleared along with the database, since both the command and the Close in
  // TearDown look at it.
  g_doc.PlotDb = nullptr;
  choose(MainForm->RenewFcoord1);
  EXPECT_EQ(read("Model/Untitl.i"), drawing);
  EXPECT_EQ(MainForm->CursorShapeNow(), crArrow);
}

} // namespace
