// File > Save as: the target's name, the saved model folder and its way back
// through Open, the picture, and the refusals.
#include "doc_reader_support.h"
#include "doc_file_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/document/SaveAs.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "platform/sys/sys.h"

namespace {

// Covers the way from a typed target name to the files on disk. The first two tests call the
// naming rules directly, while the others go through the main form's Open and Save as commands and
// then look at the temporary folder. They share one drawing of two segments, opened either as a
// saved model or as a plain drawing, and that choice decides what save filter 2 produces: a model
// folder or a single drawing file. Filter numbers belong to their own dialog, so 4 opens a model
// in Open but writes Gerber in Save as.
TEST(DocSaveAsNames, ExtensionRule) {
  struct Case {
    const char* path;
    const char* ext;
    const char* want;
  } cases[] = {
      {"/w/board", "hpg", "/w/board.hpg"},
      {"/w/board.i", "dxf", "/w/board.dxf"},
      {"/w/plan.dwg.old", "i", "/w/plan.i"},
      {"/w/v1.2/plan", "gbr", "/w/v1.2/plan.gbr"},
      {"/w/v1.2/plan.x", "bmp", "/w/v1.2/plan.bmp"},
  };
  // The file name is cut at its first dot, so plan.dwg.old becomes plan.i. Dots in folder names do
  // not count: in /w/v1.2/plan the folder keeps its .2 and the name just gains .gbr.
  for (const Case& c : cases) EXPECT_EQ(WithSaveExtension(c.path, c.ext), c.want) << c.path;
}

TEST(DocSaveAsNames, ModelFolder) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/w/board/board.i", "/w/board/"},
      {"/w/board.i", "/w/board/"},
      {"/w/myboard/board.i", "/w/myboard/board/"},
  };
  // The parent folder is reused only when its whole name equals the file's. myboard merely ends in
  // board, so board.i there still gets a board folder of its own.
  for (const Case& c : cases) {
    const ModelSaveTarget t = ModelSaveTargetOf(c.path);
    EXPECT_EQ(t.folder, c.folder) << c.path;
    EXPECT_EQ(t.name, "board");
  }
}

class DocSaveAs : public DocFileTest {
protected:
  static std::string segments() {
    using namespace docfx;
    return Drawing(Pair({P(1, 2), P(30, 40), Attr(0, 1), End()}) + Pair({P(5, 5), P(9, 9), Attr(0, 2), End()}));
  }
  void openModel() { openSavedModel(segments()); }
};

TEST_F(DocSaveAs, ModelSavedClosedReopenedIsTheSame) {
  openModel();
  const auto before = docfx::Entities(g_doc.PlotDb);
  const std::string drawingPath = g_doc.DrawingPath;
  // With no file chosen the dialog counts as cancelled, so this trigger only lets the preset
  // filter be read.
  dialogs_.fileChosen.clear();
  MainForm->Saveas1->trigger(); // the dialog opens on Model
  EXPECT_EQ(MainForm->SaveDialog1.FilterIndex, 2);
  ASSERT_TRUE(psys::create_dir(p("out")));
  run(&TMainForm::Saveas1Click, "out/board.i", 2);
  // Saving writes a copy; the open model stays on its working path.
  EXPECT_EQ(g_doc.DrawingPath, drawingPath);
  for (const char* f : {"Zapis.ink", "Nvesk.ink", "Prizn1.dat", "S0001.I", "board.i", "Untitl.i"})
    EXPECT_TRUE(psys::file_exists(p("out/board/") + f)) << f;
  // Kept to compare after the reopen: the working folder must then hold the same records as before
  // the close.
  const std::string servZapis = get("start/Model/Serv/Zapis.ink");
  MainForm->FileCloseItem->trigger();
  run(&TMainForm::FileOpenItemClick, "out/board/board.i", 4);
  ASSERT_EQ(g_doc.ModelRegime, 1);
  const auto after = docfx::Entities(g_doc.PlotDb);
  // Equal counts are required first, because the loop indexes both lists by the same i.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes);
  EXPECT_EQ(get("start/Model/Serv/Zapis.ink"), servZapis);
  EXPECT_EQ(get("start/Model/Serv/Nvesk.ink"), "nets");
}

TEST_F(DocSaveAs, ModelRefusals) {
  openModel();
  // Into the working model folder itself: its deletes would destroy the source.
  run(&TMainForm::Saveas1Click, "start/Model/Model.i", 2);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  // The header number is one more than the records that follow: 3 for rec1 and rec2. Finding both
  // intact shows that the refusal came before any delete.
  EXPECT_EQ(get("start/Model/Serv/Zapis.ink"), "3\r\nrec1\r\nrec2\r\n");
  // A folder that cannot be made.
  put("blocked", "a file");
  // blocked is a plain file, so no folder can be made beneath it.
  run(&TMainForm::Saveas1Click, "blocked/sub/board.i", 2);
  EXPECT_EQ(dialogs_.messages.size(), 1u);
}

// A model without element records is saved with its files all the same:
// a save that left them out would leave an earlier save's files beside the
// new drawing.
TEST_F(DocSaveAs, ModelWithoutElementsIsSavedWithItsFiles) {
  openModel();
  // Header 1 stands for no records.
  put("start/Model/Serv/Zapis.ink", "1\r\n");
  ASSERT_TRUE(psys::create_dir(p("out")));
  run(&TMainForm::Saveas1Click, "out/board.i", 2);
  EXPECT_TRUE(psys::file_exists(p("out/board/board.i")));
  EXPECT_EQ(get("out/board/Zapis.ink"), "1\r\n");
}

TEST_F(DocSaveAs, DrawingAndExchangeForms) {
  put("d/plan.i", segments());
  run(&TMainForm::FileOpenItemClick, "d/plan.i", 3);
  run(&TMainForm::Saveas1Click, "d/copy.dwg.old", 2); // Model in the drawing regime: a plain drawing
  // The name is cut at its first dot, giving copy.i, which must equal the working drawing Untitl.i
  // byte for byte.
  EXPECT_EQ(get("d/copy.i"), get("d/Untitl.i"));
  run(&TMainForm::Saveas1Click, "d/board", 3);
  EXPECT_NE(get("d/board.hpg").find("PD"), std::string::npos);
  // The typed .i gives way to the extension of the chosen form.
  run(&TMainForm::Saveas1Click, "d/board.i", 5);
  EXPECT_NE(get("d/board.dxf").find("LINE"), std::string::npos);
  run(&TMainForm::Saveas1Click, "d/board.i", 4);
  EXPECT_NE(get("d/board.gbr"), "<missing>");
  EXPECT_TRUE(dialogs_.messages.empty());
  // An exchange form does not create its target folder; the failed write must be reported once.
  run(&TMainForm::Saveas1Click, "nowhere/board", 3);
  EXPECT_EQ(dialogs_.messages.size(), 1u);
}

TEST_F(DocSaveAs, PictureIsOneBitBmp) {
  put("d/plan.i", segments());
  run(&TMainForm::FileOpenItemClick, "d/plan.i", 3);
  run(&TMainForm::Saveas1Click, "d/pic", 6);
  ASSERT_TRUE(psys::file_exists(p("d/pic.bmp")));
  const std::string bmp = get("d/pic.bmp");
  // The header reads below go no further than byte 28, so this keeps them inside the string.
  ASSERT_GT(bmp.size(), 30u);
  auto le32 = [&](size_t o) {
    // The casts to uint8_t stop sign extension: the width 1260 is stored as EC 04 00 00, and a
    // signed EC would set all the higher bits of the result.
    return int(uint8_t(bmp[o])) | int(uint8_t(bmp[o + 1])) << 8 | int(uint8_t(bmp[o + 2])) << 16 |
           int(uint8_t(bmp[o + 3])) << 24;
  };
  EXPECT_EQ(le32(18), 1260);
  // A BMP stored top-down has a negative height, so either row order is accepted.
  EXPECT_EQ(std::abs(le32(22)), 820);
  EXPECT_EQ(int(uint8_t(bmp[28])), 1); // bits per pixel
  // A second reading by an independent decoder, left out without failing the test where Python or
  // its imaging library is absent.
  if (psys::file_exists("/usr/bin/python3") &&
      std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0) {
    const std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; i=Image.open('" + p("d/pic.bmp") +
                            "'); assert i.size==(1260,820) and i.mode=='1', (i.size, i.mode)\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // The form must still show its picture after the save.
  EXPECT_FALSE(MainForm->Image1->pixmap().isNull());
}

TEST_F(DocSaveAs, CancelWritesNothing) {
  put("d/plan.i", segments());
  run(&TMainForm::FileOpenItemClick, "d/plan.i", 3);
  dialogs_.fileChosen.clear();
  MainForm->Saveas1->trigger();
  EXPECT_EQ(MainForm->CursorShapeNow(), crArrow);
  EXPECT_EQ(psys::list_dir(p("d"), "*").size(), 3u); // plan.i, Untitl.i, Handler.dat
}

} // namespace
