// An export is no save, and Save proposes only the document's own file: a
// drawing opened from its .i file, changed and exported, still asks at
// Close, and its Save offers the .i file, not the export; the
// specification's sheet is a drawing of its own whose Save never offers the
// model's file (accepting the offer would write the sheet over the model),
// and back on the board Save offers the model's file again.
#include "doc_file_support.h"
#include "doc_model_fixtures.h"
#include "doc_reader_support.h"
#include "model_in_step_support.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/forms/Curpath.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

namespace {

// What Close's Save offers, seen in the save dialog: the dialog is given
// `accept` for an answer, with the offered file unchanged.
struct SaveOffer {
  bool shown = false;
  std::string file, folder;
  int filter = 0;
};

template <typename Base>
struct OfferSeen : Base {
  SaveOffer offer;
  bool accept = false;
  bool fileDialog(forms::FileDialog& d) override {
    offer.shown = true;
    offer.file = d.FileName;
    offer.folder = d.InitialDir;
    offer.filter = d.FilterIndex;
    return accept && !d.FileName.empty();
  }
};

class PinExportIsNoSave : public ShownWindowFileTest {
protected:
  // A circle drawn from the Draw menu with the mouse.
  void drawCircle() {
    ASSERT_NO_FATAL_FAILURE(DrawCircle());
    ASSERT_EQ(g_doc.DocumentChanged, 1);
  }
};

// Each export written whole, and the drawing still counts as changed: Close
// asks, and its Save offers the drawing's own .i file in the drawing form.
TEST_F(PinExportIsNoSave, AnExportedDrawingStillAsksAndOffersItsOwnFile) {
  put("d/plan.i", docfx::TwoSegments());
  ASSERT_TRUE(psys::create_dir(p("out")));
  struct Export {
    const char* name;
    const char* file;
    int filter;
  } exports[] = {{"DXF", "out/plan.dxf", 5}, {"HPGL", "out/plan.hpg", 3}, {"Gerber", "out/plan.gbr", 4}};
  for (const Export& e : exports) {
    SCOPED_TRACE(e.name);
    run(&TMainForm::FileOpenItemClick, "d/plan.i", 1);
    ASSERT_EQ(g_doc.ModelRegime, 0);
    ASSERT_NE(g_doc.PlotDb, nullptr);
    ASSERT_NO_FATAL_FAILURE(drawCircle());
    run(&TMainForm::Saveas1Click, e.file, e.filter);
    ASSERT_TRUE(has(e.file)) << ::testing::PrintToString(dialogs_.messages);
    EXPECT_EQ(g_doc.DocumentChanged, 1);

    OfferSeen<FileDialogAnswer> seen;
    seen.messageAnswer = forms::mrYes; // "Save changes?" Save; the offer cancelled
    forms::setDialogDriver(&seen);
    MainForm->FileCloseItem->trigger();
    QApplication::processEvents();
    forms::setDialogDriver(&dialogs_);
    EXPECT_EQ(seen.messages, std::vector<std::string>{"Save changes?"});
    EXPECT_TRUE(seen.offer.shown);
    EXPECT_EQ(psys::resolve_path(seen.offer.file), psys::resolve_path(p("d/plan.i")));
    EXPECT_EQ(seen.offer.filter, 1);
    ASSERT_NE(g_doc.PlotDb, nullptr) << "closed without the work saved";
    EXPECT_EQ(get("d/plan.i"), docfx::TwoSegments());
    g_doc.DocumentChanged = 0;
    MainForm->FileCloseItem->trigger();
    ASSERT_EQ(g_doc.PlotDb, nullptr);
  }
}

class PinSheetSave : public SampleModelTest {
protected:
  // The sample copied into a folder of the user's and opened from there.
  void openUsersModel() {
    ASSERT_TRUE(psys::create_dir(p("user")));
    ASSERT_EQ(std::system(("cp -r '" + p("start/Samples/Astable") + "' '" + p("user/Astable") + "'").c_str()), 0);
    OpenSample("user/Astable/Astable.i");
  }
  // File > Specification, its folder dialog answered OK on the folder it
  // shows, every question Yes.
  void specification() {
    dialogs_.onModal = [](QDialog& d) {
      QTimer::singleShot(0, &d, [&d] {
        Form5->OK->click();
        if (d.isVisible()) d.reject();
      });
      return d.exec() == QDialog::Accepted ? int(forms::mrOk) : int(forms::mrCancel);
    };
    dialogs_.onMessage = [](const std::string&) { return int(forms::mrYes); };
    ChooseFromMenuBar("File1", MainForm->Zurezeduation1);
    dialogs_.onModal = nullptr;
    dialogs_.onMessage = nullptr;
  }
  // Close with Save answered; the offer seen, accepted when `accept`.
  SaveOffer closeWithSave(bool accept) {
    OfferSeen<SampleDialogs> seen;
    seen.messageAnswer = forms::mrYes;
    seen.accept = accept;
    forms::setDialogDriver(&seen);
    MainForm->FileCloseItem->trigger();
    QApplication::processEvents();
    forms::setDialogDriver(&dialogs_);
    return seen.offer;
  }
};

TEST_F(PinSheetSave, TheSheetNeverOffersTheModelsFileAndTheBoardDoes) {
  ASSERT_NO_FATAL_FAILURE(openUsersModel());
  const std::string own = p("user/Astable/Astable.i");
  std::string modelBytes;
  ASSERT_TRUE(psys::read_file(own, modelBytes));
  ASSERT_NO_FATAL_FAILURE(specification());
  ASSERT_EQ(g_doc.ModelRegime, 0) << "no sheet shown";
  ASSERT_NE(g_doc.DrawingPath.find("Spec0001.i"), std::string::npos) << g_doc.DrawingPath;

  // On the sheet: whatever Save offers is accepted; it is never the model.
  g_doc.DocumentChanged = 1;
  const SaveOffer onSheet = closeWithSave(true);
  EXPECT_TRUE(onSheet.shown);
  EXPECT_NE(psys::resolve_path(onSheet.file), psys::resolve_path(own)) << "the sheet's Save offers the model's file";
  std::string nowBytes;
  ASSERT_TRUE(psys::read_file(own, nowBytes));
  EXPECT_TRUE(nowBytes == modelBytes) << "the sheet was written over the model";
  ASSERT_NE(g_doc.PlotDb, nullptr);

  // Back on the board, changed there: Save offers the model's file.
  ChooseFromMenuBar("ViewScheme1", MainForm->Plata1);
  ASSERT_EQ(g_doc.ModelRegime, 1);
  ChooseFromMenuBar("Draw1", MainForm->Square1);
  drag(QPoint(200, 200), QPoint(260, 240));
  ASSERT_EQ(g_doc.DocumentChanged, 1);
  const SaveOffer onBoard = closeWithSave(false);
  EXPECT_TRUE(onBoard.shown);
  EXPECT_EQ(psys::resolve_path(onBoard.file), psys::resolve_path(own));
  EXPECT_EQ(onBoard.filter, 2);
  ASSERT_NE(g_doc.PlotDb, nullptr);
  g_doc.DocumentChanged = 0;
}

} // namespace
