/*
 * Checks the main window as it stands after creation, with no document open, and how its drawing
 * surface behaves when resized and repainted. The forms are built once for the suite, so the tests
 * share one MainForm and the globals g_doc, g_ed and the view settings. The menu, start state and
 * filter tests only read these, while the later ones resize, paint or change the cursor. Expected
 * values are literal, so a changed caption, default or filter order fails here.
 */
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/render/ViewSettings.h"

#include "shell_support.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// There is no per-test set-up: a size, cursor or buffer that one test changes is still there for
// the next. A test that needs a particular state must set it itself.
class ShellMainWindow : public ::testing::Test {
protected:
  // Qt needs its application object before any widget is constructed, so ShellApp() leads. The
  // globals are reset before the forms are created, so the reset cannot wipe start values such as
  // StartFolder that the tests read.
  static void SetUpTestSuite() {
    ShellApp();
    ResetEditorState();
    ResetDocumentState();
    CreateForms();
    MainForm->resize(1000, 700);
  }
  static void TearDownTestSuite() { DestroyForms(); }
};

// Every item of the menu bar as "path|caption|enabled", in menu order.
std::vector<std::string> MenuTree() {
  std::vector<std::string> out;
  // A std::function, because the lambda calls itself for submenus. A parent's line is added before
  // its children's, and the path grows by one name per level: "Options1", then "Options1/Grid1",
  // then "Options1/Grid1/on1".
  std::function<void(QMenu*, const std::string&)> walk = [&](QMenu* m, const std::string& path) {
    for (QAction* a : m->actions()) {
      std::string p = path + "/" + a->objectName().toStdString();
      // A separator is written as "-" whatever its text, as in "File1/N1|-|1". The flag is the
      // item's own: "Draw1/Polyline1" is 0 while its child "Draw1/Polyline1/free1" is 1.
      out.push_back(p + "|" + (a->isSeparator() ? "-" : a->text().toStdString()) + "|" + (a->isEnabled() ? "1" : "0"));
      if (a->menu()) walk(a->menu(), p);
    }
  };
  // The top level is handled outside walk, which would put a slash before the first name.
  for (QAction* a : MainForm->menuBar()->actions()) {
    out.push_back(a->objectName().toStdString() + "|" + a->text().toStdString() + "|" + (a->isEnabled() ? "1" : "0"));
    if (a->menu()) walk(a->menu(), a->objectName().toStdString());
  }
  return out;
}

TEST_F(ShellMainWindow, MenuTreeCaptionsAndStartState) {
  const std::vector<std::string> expected = {
      "File1|&File|1",
      "File1/NewPelmora1|NewPelmora|1", "File1/NewModel1|NewModel|1", "File1/FileOpenItem|&Open|1",
      "File1/Selectacomponent1|Select a component|0", "File1/add1|&Add|0", "File1/Copybloc1|Copy|0",
      "File1/Preview1|&Preview|0", "File1/ReadTest1|ReadTest|1", "File1/Trafaret1|Trafaret|1",
      "File1/RenewFcoord1|&Renew  Fcoord|0", "File1/Savebloc1|Save &bloc|0", "File1/Saveas1|&Save as|0",
      "File1/Print1|Print|0", "File1/FileCloseItem|&Close|0", "File1/Zurezeduation1|Zurezeduation|1",
      "File1/N1|-|1", "File1/FileExitItem|E&xit|1",
      "View1|&View|1",
      "View1/Zoomin1|Zoom &in|0", "View1/Zoom2|Zoom&+|0", "View1/Zoom1|Zoom &-|0", "View1/Orig1|Original|0",
      "View1/Redraw1|Redraw|0", "View1/All1|All|0",
      "Options1|Op&tions|1",
      "Options1/OutPen1|Change colour of pen|1", "Options1/Currentpen1|Current pen|1",
      "Options1/Carrentfonttext1|Carrent text font|1", "Options1/Grid1|Grid|1", "Options1/Grid1/on1|on|1",
      "Options1/Grid1/off1|off|1", "Options1/iecrntpoint1|Tie current point|1",
      "Options1/iecrntpoint1/tonearestp1|to nearest point|1", "Options1/iecrntpoint1/toend1|to end point|1",
      "Options1/iecrntpoint1/tomiddle1|to middle|1", "Options1/iecrntpoint1/tocentre1|to centre|1",
      "Options1/iecrntpoint1/tointersectionpoint1|to cross point|1", "Options1/iecrntpoint1/off2|off|1",
      "Options1/Componentslist1|Component List|1", "Options1/Indexelem1|Index elem|1",
      "Options1/Formatgl|Format of sheet|1",
      "Draw1|Draw|1",
      "Draw1/Polyline1|Polyline|0", "Draw1/Polyline1/nearestpoint1|nearest point|1",
      "Draw1/Polyline1/nearestend1|nearest end|1", "Draw1/Polyline1/free1|free|1",
      "Draw1/Polylinefilled1|Polyline_filled|0", "Draw1/Square1|Rectangle|0", "Draw1/Rectfilled1|Rect_filled|0",
      "Draw1/Circle1|Circle|0", "Draw1/Arc1|Arc|0", "Draw1/Ellips1|Ellips|0", "Draw1/Ellarc1|Ell_arc|0",
      "Draw1/Text1|Text|0", "Draw1/Text1/Textout1|Textout|0", "Draw1/Text1/Textrect1|Textrect|0",
      "Draw1/Text1/Textdraft1|Textdraft|0", "Draw1/Freecont1|Free cont|0", "Draw1/Freecont1/new2|new|1",
      "Draw1/Freecont1/add2|add|1", "Draw1/Fastencont1|Fasten cont|0", "Draw1/Fastencont1/new3|new|1",
      "Draw1/Fastencont1/add3|add|1",
      "Show1|&Show|1",
      "Show1/N2|S&chemePrinc|0", "Show1/N3|&Graph|0", "Show1/PreviousG1|PreviousG|0",
      "Edit1|&Edit|1",
      "Edit1/Undo1|Undo|0", "Edit1/Move1|Move|0", "Edit1/Rotate1|Rotate|0", "Edit1/Mirror1|Mirror|0",
      "Edit1/Scale1|Scale|0", "Edit1/Copypr1|Copy_pr|0", "Edit1/Copymirror1|Copy_mirror|0",
      "Edit1/Delete1|Delete|0", "Edit1/PenPrim1|PenPrimitive|0", "Edit1/Otrezokpolyline1|Otrezok-polyline|0",
      "Edit1/Moveuzel1|Move-uzel|0",
      "Vesksir1|&Vesksir|0",
      "Vesksir1/veskdata1|vesk.data|1", "Vesksir1/direct1|direct|1", "Vesksir1/direct1/sortshlong1|sort(shortlong)|1",
      "Vesksir1/direct1/sortlongshort1|sort(longshort)|1", "Vesksir1/direct1/withoutsort1|withoutsort|1",
      "Vesksir1/inverse1|inverse|1",
      "Connection1|Co&nnection|1",
      "Connection1/Creating1|C&reating|0", "Connection1/Delcontact1|&Del contact|0",
      "Connection1/Delconnection1|D&el connection|0",
      "ViewScheme1|ViewScheme|0",
      "ViewScheme1/Plata1|Plata|0", "ViewScheme1/PrincScheme1|PrincScheme|0",
      "About1|About|1",
  };
  // The whole list is compared, so a missing, extra or moved item fails as well as a changed
  // caption. The "&" shortcut marks are part of the captions.
  EXPECT_EQ(MenuTree(), expected);
  EXPECT_EQ(MainForm->FileOpenItem->statusTip(), "Open an existing file");
  EXPECT_EQ(MainForm->item("FileExitItem"), MainForm->FileExitItem);
}

TEST_F(ShellMainWindow, StartStateWithoutArguments) {
  EXPECT_EQ(QApplication::applicationName(), "Dorvik");
  EXPECT_EQ(MainForm->windowTitle(), "Orvalen");
  // This holds only while nothing changes the working directory between creating the forms and
  // this test.
  std::string start = std::filesystem::current_path().string() + "/";
  EXPECT_EQ(g_doc.StartFolder, start);
  EXPECT_EQ(MainForm->Edit2->text().toStdString(), start);
  EXPECT_TRUE(MainForm->Edit2->isReadOnly());
  // The tool bar agrees with the menu: its close button is off like File > Close, and opening
  // stays possible.
  EXPECT_FALSE(MainForm->SpeedButton2->isEnabled());
  EXPECT_FALSE(MainForm->SpeedButton1->isEnabled());
  EXPECT_FALSE(MainForm->SpeedButton4->isEnabled());
  EXPECT_TRUE(MainForm->OpenBtn->isEnabled());
  EXPECT_FALSE(MainForm->ScrollBar1->isEnabled());
  EXPECT_FALSE(MainForm->ScrollBar2->isEnabled());
  EXPECT_EQ(MainForm->StatusBar->panelCount(), 2);
  EXPECT_EQ(MainForm->StatusBar->panelText(1), "Coords of Cursor");
  EXPECT_EQ(MainForm->StatusBar->panelAlignment(1), Qt::AlignCenter);
  EXPECT_EQ(SheetFormat[2], 420);
  EXPECT_EQ(SheetFormat[3], 297);
  // The sheet is in millimetres and the world in micrometres, so 420 x 297 becomes 420000 x
  // 297000.
  EXPECT_DOUBLE_EQ(ViewWorldRect.x2, 420000.0);
  EXPECT_DOUBLE_EQ(ViewWorldRect.y2, 297000.0);
  EXPECT_EQ(g_ed.VScrollPos, 50);
  EXPECT_EQ(MainViewSettings.PlotterMode, 1);
  EXPECT_FLOAT_EQ(MainViewSettings.pens[1].width, 1.4f);
  EXPECT_EQ(g_doc.PlotDb, nullptr);
}

TEST_F(ShellMainWindow, DialogFilters) {
  const auto open = forms::parseFilter(MainForm->OpenDialog.Filter);
  // The size is asserted, not just expected, because the lines below index up to open[9].
  ASSERT_EQ(open.size(), 10u);
  // FilterIndex counts from 1, so 4 selects open[3], the "Model" entry.
  EXPECT_EQ(MainForm->OpenDialog.FilterIndex, 4);
  EXPECT_EQ(open[3].caption, "Model");
  EXPECT_EQ(open[5].pattern, "Veskd8.dat");
  EXPECT_EQ(open[8].pattern, "*.grf");
  EXPECT_EQ(open[9].caption, "All files(*.*)");
  // The name has no dot, so a matcher that took "*.*" literally would hide it.
  EXPECT_TRUE(forms::filterMatches(open[9].pattern, "Gabar"));
  EXPECT_EQ(MainForm->OpenDialog.Title, "Open");
  EXPECT_EQ(MainForm->OpenDialog.DefaultExt, ".i");
  const auto save = forms::parseFilter(MainForm->SaveDialog1.Filter);
  ASSERT_EQ(save.size(), 6u);
  const char* savePatterns[] = {"*.i", "*.i", "*.hpg", "*.gbr", "*.dxf", "*.bmp"};
  // The first two entries share "*.i", so the pattern alone cannot tell which was chosen.
  for (size_t i = 0; i < save.size(); ++i) EXPECT_EQ(save[i].pattern, savePatterns[i]);
  EXPECT_EQ(MainForm->SaveDialog1.Title, "Save");
  EXPECT_EQ(MainForm->OpenPictureDialog1.Filter, "Bitmaps (*.bmp)|*.bmp");
}

TEST_F(ShellMainWindow, DrawAreaFollowsTheWindowSize) {
  MainForm->show();
  MainForm->resize(900, 640);
  QApplication::processEvents();
  // Called directly so the rectangle is computed for the final size, whichever resize events the
  // platform delivered.
  MainForm->FormResize();
  const ClientGeometry g = MainForm->Geometry();
  // DrawAreaRect is kept in screen coordinates, so both corners are converted from client ones.
  // With T at 36, the top edge lies at client y 42.
  const QPoint tl = MainForm->ClientToScreen(QPoint(0, g.T + 6));
  const QPoint br = MainForm->ClientToScreen(QPoint(g.W - g.V - 8, g.Hc - g.H - g.S - 2));
  EXPECT_EQ(g_ed.DrawAreaRect.left, tl.x());
  EXPECT_EQ(g_ed.DrawAreaRect.top, tl.y());
  EXPECT_EQ(g_ed.DrawAreaRect.right, br.x());
  EXPECT_EQ(g_ed.DrawAreaRect.bottom, br.y());
  EXPECT_EQ(g.T, 36);
  EXPECT_EQ(g_ed.PaintClientRect.right, g.W);
  // The same rule at creation and on resize.
  const ScreenRect once = g_ed.DrawAreaRect;
  // Computing again for an unchanged window must give the same bottom edge; an offset that added
  // up would show here.
  MainForm->ComputeDrawAreaRect();
  EXPECT_EQ(g_ed.DrawAreaRect.bottom, once.bottom);
  MainForm->hide();
}

TEST_F(ShellMainWindow, PreviewsSurviveAPaintUntilTheWindowIsInvalidated) {
  MainForm->show();
  QApplication::processEvents();
  // repaint() paints at once, so the back buffer exists before it is examined.
  MainForm->Client->repaint();
  QImage& buffer = MainForm->BackBuffer();
  ASSERT_FALSE(buffer.isNull());
  const QPoint p(buffer.width() / 2, buffer.height() / 2);
  // The red pixel stands for a preview drawn straight into the buffer. buffer is a reference, so
  // this changes the form's own image, not a copy.
  buffer.setPixel(p, qRgb(255, 0, 0));
  MainForm->ShowBuffer();
  // Without Invalidate(), a paint must reuse the buffer and not redraw it, or previews would
  // vanish.
  MainForm->Client->repaint();
  EXPECT_EQ(MainForm->BackBuffer().pixel(p), qRgb(255, 0, 0));
  // After Invalidate() the next paint redraws the buffer, and with no document the pixel turns
  // white again.
  MainForm->Invalidate();
  MainForm->Client->repaint();
  EXPECT_FALSE(MainForm->Client->paintPending());
  EXPECT_EQ(MainForm->BackBuffer().pixel(p), qRgb(255, 255, 255));
  MainForm->hide();
}

TEST_F(ShellMainWindow, PickBoxCursor) {
  QImage img = CursrecImage();
  ASSERT_EQ(img.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(img.pixel(10, 10)), 255);
  EXPECT_EQ(qAlpha(img.pixel(21, 15)), 255);
  // The box is hollow: its edge points are opaque, while its middle and the pixel just left of its
  // corner are transparent.
  EXPECT_EQ(qAlpha(img.pixel(15, 15)), 0);
  EXPECT_EQ(qAlpha(img.pixel(9, 10)), 0);
  MainForm->SetCursorShape(crCursrec);
  EXPECT_EQ(MainForm->CursorShapeNow(), 5);
}

} // namespace
