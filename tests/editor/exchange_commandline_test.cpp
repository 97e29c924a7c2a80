// Dorvik started with the name of an HPGL file shows it as a plot; with a
// DXF file's, the drawing.
#include <gtest/gtest.h>

#include <QAction>
#include <QScrollBar>
#include <QToolButton>

#include <cstdio>
#include <string>

#include "editor/render/ViewSettings.h"
#include "editor/shell/CommandLinePlot.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "exchange_support.h"
#include "platform/forms/forms.h"
#include "shell_support.h"
#include "tests/support/test_folder.h"

namespace {

// Each test writes its input file, hands its path to start() and then looks at the global document
// state and at MainForm.
class CommandLinePlot : public ::testing::Test {
protected:
  // Both states are cleared before the name is set, and the name is set before CreateForms(),
  // because the tests expect the document to be open as soon as the forms exist.
  void start(const std::string& file) {
    ShellApp();
    ResetEditorState();
    ResetDocumentState();
    // 7 is a marker no sheet has: the plot test expects it untouched, the missing-file test
    // expects 420 in its place.
    SheetFormat[0] = SheetFormat[1] = SheetFormat[2] = SheetFormat[3] = 7;
    SetCommandLineFile(file);
    CreateForms();
  }
  // The drawing is destroyed while g_doc still holds its pointer, before the document state is
  // reset; it is null after a start without a readable file. Clearing the name keeps it from the
  // next test.
  void TearDown() override {
    DestroyForms();
    SetCommandLineFile("");
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    ResetEditorState();
    ResetDocumentState();
  }
};

TEST_F(CommandLinePlot, AnHpglFileOpensAsAPlot) {
  TestFolder folder("orv_cmdline");
  folder.put("plot.plt", "IN;SP2;PU0,0;PD100,0;PD100,100;PU;PU40,80;DI0,1;LBUP\x03");
  start(folder.path() + "/plot.plt");
  EXPECT_EQ(g_doc.DocumentKind, kDocHpgl);
  EXPECT_EQ(MainViewSettings.rect[0], 0);
  // The sheet in plotter units of 25 micrometres: 420000 / 25 = 16800 and 297000 / 25 = 11880.
  EXPECT_EQ(MainViewSettings.rect[2], 16800);
  EXPECT_EQ(MainViewSettings.rect[3], 11880);
  EXPECT_DOUBLE_EQ(ViewWorldRect.x2, 420000.0);
  EXPECT_DOUBLE_EQ(ViewWorldRect.y2, 297000.0);
  // The sheet format is left as it was.
  EXPECT_EQ(SheetFormat[2], 7);
  ASSERT_NE(g_doc.PlotDb, nullptr);
  // The same 25 micrometres turn PD100,100 into (2500,2500) and PU40,80 into (1000,2000). The
  // pen-up move adds no point to the polyline, it only places the label, whose text ends before
  // the \x03.
  EXPECT_EQ(xt::Described(g_doc.PlotDb), (std::vector<std::string>{"P1 (0,0) (2500,0) (2500,2500)",
                                                                   "T1 (1000,2000) 'UP'"}));
  EXPECT_FALSE(MainForm->FileOpenItem->isEnabled());
  EXPECT_FALSE(MainForm->OpenBtn->isEnabled());
  EXPECT_FALSE(MainForm->NewModel1->isEnabled());
  EXPECT_FALSE(MainForm->NewPelmora1->isEnabled());
  EXPECT_TRUE(MainForm->ScrollBar1->isEnabled());
  EXPECT_TRUE(MainForm->ScrollBar2->isEnabled());
  EXPECT_TRUE(MainForm->SpeedButton1->isEnabled());
  EXPECT_TRUE(MainForm->SpeedButton2->isEnabled());
  for (QAction* a : {MainForm->FileCloseItem, MainForm->Saveas1, MainForm->Savebloc1, MainForm->Print1,
                     MainForm->Zoomin1, MainForm->Zoom1, MainForm->Zoom2, MainForm->Orig1, MainForm->Redraw1,
                     MainForm->All1})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

// A DXF drawing named on the command line opens as Open opens it: a
// drawing (DRAFT) of the DXF's entities, not an HPGL plot of its numbers.
TEST_F(CommandLinePlot, ADxfFileOpensAsADrawing) {
  // The driver must be in place before start(), which already shows the messages, and is taken out
  // again because it is a local object.
  ScriptedDialogs dialogs;
  forms::setDialogDriver(&dialogs);
  TestFolder folder("orv_cmdline_dxf");
  folder.put("plan.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n5\n"
                         "0\nTEXT\n1\nA\n0\nENDSEC\n0\nEOF\n");
  start(folder.path() + "/plan.dxf");
  forms::setDialogDriver(nullptr);
  EXPECT_EQ(g_doc.DocumentKind, kDocDrawing);
  ASSERT_NE(g_doc.PlotDb, nullptr);
  const std::vector<xt::Ent> all = xt::InOrder(g_doc.PlotDb);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, VXPL_SEGMENT);
  // 0.001f widened to double is slightly more than 0.001, so 10 gives about 9999.9995; a plain
  // 10000 would miss the 1e-6 tolerance.
  EXPECT_NEAR(all[0].pts[1].x, 10 / static_cast<double>(0.001f), 1e-6);
  EXPECT_NEAR(all[0].pts[1].y, 5 / static_cast<double>(0.001f), 1e-6);
  EXPECT_EQ(g_doc.OwnFileForm, 5);
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"Regime - DRAFT", "Not read from the file: 1 DXF TEXT entities."}));
}

TEST_F(CommandLinePlot, AMissingFileStartsAsWithoutOne) {
  start("/nonexistent/folder/plot.plt");
  EXPECT_EQ(g_doc.DocumentKind, kDocDrawing);
  EXPECT_EQ(g_doc.PlotDb, nullptr);
  EXPECT_EQ(MainViewSettings.rect[2], 420);
  EXPECT_EQ(SheetFormat[2], 420);
  EXPECT_TRUE(MainForm->FileOpenItem->isEnabled());
  EXPECT_TRUE(MainForm->OpenBtn->isEnabled());
  EXPECT_FALSE(MainForm->SpeedButton2->isEnabled());
  EXPECT_FALSE(MainForm->ScrollBar1->isEnabled());
}

} // namespace
