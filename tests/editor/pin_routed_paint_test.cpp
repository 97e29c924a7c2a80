// The window's picture of the routed traces while an armed command holds
// them out of the drawing: once their results are gone, the next paint shows
// none of them, though nothing of the drawing changed.
#include "doc_file_support.h"
#include "sample_start_folder.h"

#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QImage>

#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"

namespace {

class PinRoutedPaint : public DocFileTest {
protected:
  void SetUp() override {
    DocFileTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StageSampleStartFolder(p("start")));
  }
  static QImage Screen() {
    MainForm->Client->repaint();
    return MainForm->Client->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // Pixels of the traces' colour: the pen of the first trace marker.
  static int TracePixels(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return n;
  }
  static bool TraceColour(QRgb& out) {
    obj_handle cursor = g_doc.PlotDb->head;
    for (;;) {
      obj_handle item = vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE) | VXPL_KIND_BIT(VXPL_SEGMENT));
      if (item.page == -1) return false;
      entity_header h;
      vxpl_read_entity(item, &h, sizeof h);
      if (h.role != 7 || h.owner == -1) continue;
      float c[3];
      GetPenColor(c, h.pen, &MainViewSettings);
      out = qRgb(int(c[0] * 255 + 0.5f), int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f));
      return true;
    }
  }
};

// The sample routed, Draw > Rectangle armed: the traces stay in sight. Their
// result files deleted from the model's folder: the next paint leaves them
// out, and a later arming does not bring them back.
TEST_F(PinRoutedPaint, TracesWhoseResultsAreGoneAreNotPainted) {
  run(&TMainForm::FileOpenItemClick, "start/Samples/Astable/Astable.i", 4);
  ASSERT_EQ(g_doc.ModelView, kViewBoard) << ::testing::PrintToString(dialogs_.messages);
  MainForm->resize(1000, 700);
  MainForm->ComputeDrawAreaRect();
  MainForm->All1Click();
  dialogs_.messages.clear();
  MainForm->withoutsort1->trigger();
  ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
  QRgb colour = 0;
  ASSERT_TRUE(TraceColour(colour));
  MainForm->Redraw1Click();
  const int routed = TracePixels(Screen(), colour);
  ASSERT_GT(routed, 200);

  MainForm->Square1->trigger();
  QApplication::processEvents();
  ASSERT_EQ(TracePixels(Screen(), colour), routed) << "the armed command hid the traces";

  ASSERT_TRUE(psys::delete_file(p("start/Model/S0001.I")));
  EXPECT_LT(TracePixels(Screen(), colour), routed / 10);
  MainForm->Move1->setEnabled(true);
  MainForm->Move1->trigger();
  QApplication::processEvents();
  EXPECT_LT(TracePixels(Screen(), colour), routed / 10);
}

} // namespace
