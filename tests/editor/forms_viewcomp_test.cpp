// The component viewer driven by real Qt events while it is shown modally:
// a folder opened in the folder list, a category chosen with the keys, files
// clicked and double-clicked, the scroll bars, "Add", Cancel, Esc and the
// window's close; and File > Select a component around it.
#include "core_test_support.h"
#include "render_support.h"
#include "shell_support.h"

#include "editor/document/DrawingWriter.h"
#include "editor/forms/Viewelem.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "platform/gdi/recording_device_context.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <cstdlib>

namespace {

void Key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A click (and with `twice` a double click) on the entry of a list, as the
// mouse delivers it.
bool ClickEntry(QListWidget* list, const QString& text, bool twice) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  if (found.isEmpty()) return false;
  list->scrollToItem(found[0]);
  const QPoint at = list->visualItemRect(found[0]).center();
  QWidget* vp = list->viewport();
  Mouse(vp, QEvent::MouseButtonPress, at);
  Mouse(vp, QEvent::MouseButtonRelease, at);
  if (twice) {
    Mouse(vp, QEvent::MouseButtonDblClick, at);
    Mouse(vp, QEvent::MouseButtonRelease, at);
  }
  return true;
}

void Click(QWidget* w) {
  const QPoint at = w->rect().center();
  Mouse(w, QEvent::MouseButtonPress, at);
  Mouse(w, QEvent::MouseButtonRelease, at);
}

QStringList Entries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

int InkedPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return n;
}

class FormsViewcomp : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    ShellApp();
    forms::setDialogDriver(&driver);
    SetDefaultViewSettings(MainViewSettings);
    ASSERT_TRUE(psys::create_dir(path("lib")));
    ASSERT_TRUE(psys::create_dir(path("lib/Rsub.b")));
    writeBloc("lib/R1.b");
    writeBloc("lib/R2.B");
    writeBloc("lib/C_1.b");
    writeBloc("lib/plan.i");
    write("lib/x.txt", "not a drawing");
    psys::set_current_dir(dir_);
  }
  void TearDown() override {
    forms::setDialogDriver(nullptr);
    CoreTempDir::TearDown();
  }
  // A small resistor (body, leads, two contacts, designator) by the
  // system's writer, with its picture.
  void writeBloc(const std::string& rel) {
    ScopedDb s;
    s.addPolyline(fx::Polyline(fx::Header(1, 0, 200.0), false,
                               {{0, 0}, {4000, 0}, {4000, 1500}, {0, 1500}, {0, 0}}));
    s.add(fx::Segment(fx::Header(1, 0, 200.0), -1500, 750, 0, 750));
    s.add(fx::Segment(fx::Header(1, 0, 200.0), 4000, 750, 5500, 750));
    for (int pin : {1, 2}) {
      entity_header contact = fx::Header(2, 0, 0.0);
      contact.role = 2;
      contact.ref1 = pin;
      const double x = pin == 1 ? -1500 : 5500;
      s.add(fx::Segment(contact, x, 750, x, 750));
    }
    s.addText(fx::Text(fx::Header(3, 0, 0.0), "R1", 1000, 2500, 1500, 1500));
    g_doc.DrawingPath = path(rel);
    ASSERT_TRUE(WriteDrawingFile(s.db, 0)) << rel;
    write(rel.substr(0, rel.size() - 2) + ".bmp", Bmp24(2, 2, {0, 0, 0, 0}));
  }
  // Opens the library through the folder list, as a double click does.
  void openLibrary(TViewcomp& d) {
    d.DirectoryListBox1->setDirectory(dir_);
    ASSERT_TRUE(ClickEntry(d.DirectoryListBox1, "lib", true));
    ASSERT_EQ(d.FileListBox1->Directory(), path("lib"));
  }
  ModalScript driver;
};

TEST_F(FormsViewcomp, BrowsePreviewAndAdd) {
  TViewcomp d;
  EXPECT_EQ(d.windowTitle(), "View a  component");
  EXPECT_EQ(d.OK->text(), "Add");
  ASSERT_EQ(d.FilterComboBox1->count(), 24);
  EXPECT_EQ(d.FilterComboBox1->itemText(2), QString::fromUtf8("резисторы:"));
  EXPECT_EQ(d.FilterComboBox1->Mask(), "G*.b");
  int inkAfterDouble = -1, inkAfterClick = -1;
  QStringList resistors, everything;
  driver.script = [&](QDialog&) {
    openLibrary(d);
    d.FilterComboBox1->setFocus();
    Key(d.FilterComboBox1, Qt::Key_Down);
    Key(d.FilterComboBox1, Qt::Key_Down); // "резисторы:", R*.b, whatever the letter case
    resistors = Entries(d.FileListBox1);
    ASSERT_TRUE(ClickEntry(d.FileListBox1, "R1.b", true));
    EXPECT_EQ(d.PreviewKind, 1);
    EXPECT_NE(d.PreviewFile, nullptr);
    EXPECT_NE(d.PreviewCompanionFile, nullptr);
    inkAfterDouble = InkedPixels(d.PaintBox1->Picture());
    // The dialog as the user sees it goes to $ORV_SHOTS when that names a
    // folder (tools/screenshots.sh).
    if (const char* shots = std::getenv("ORV_SHOTS"); shots && *shots) {
      EXPECT_TRUE(d.grab().save(QDir(shots).filePath("dorvik-component-viewer.png")));
    }
    // A bloc whose extension is in capitals is previewed as a bloc.
    ASSERT_TRUE(ClickEntry(d.FileListBox1, "R2.B", false));
    EXPECT_EQ(d.PreviewFile, nullptr);
    inkAfterClick = InkedPixels(d.PaintBox1->Picture());
    ASSERT_TRUE(ClickEntry(d.FileListBox1, "R2.B", true));
    EXPECT_EQ(d.PreviewKind, 1);
    EXPECT_NE(d.PreviewFile, nullptr);
    for (int i = 0; i < 30; ++i) Key(d.FilterComboBox1, Qt::Key_Down); // to the last: "*.i"
    everything = Entries(d.FileListBox1);
    Click(d.OK);
  };
  EXPECT_EQ(forms::showModal(d), forms::mrOk);
  EXPECT_EQ(resistors, (QStringList{"[Rsub.b]", "R1.b", "R2.B"}));
  EXPECT_GT(inkAfterDouble, 50);
  EXPECT_EQ(inkAfterClick, 0);
  EXPECT_EQ(everything, QStringList{"plan.i"});
  // Closing closed the files; the selection stays for File > Add.
  EXPECT_EQ(d.PreviewFile, nullptr);
  EXPECT_EQ(d.PreviewPageY, 1);
}

TEST_F(FormsViewcomp, OtherEntriesOpenNothingAndCancelEscCloseShutTheFiles) {
  TViewcomp d;
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    driver.script = [&](QDialog&) {
      openLibrary(d);
      d.FileListBox1->setMask("*"); // every name, to reach the other entries
      ASSERT_TRUE(ClickEntry(d.FileListBox1, "C_1.b", true));
      ASSERT_NE(d.PreviewFile, nullptr);
      for (const char* other : {"x.txt", "[Rsub.b]"}) {
        ASSERT_TRUE(ClickEntry(d.FileListBox1, other, true)) << other;
        EXPECT_EQ(d.PreviewFile, nullptr) << other;
        EXPECT_EQ(d.PreviewCompanionFile, nullptr) << other;
        EXPECT_EQ(InkedPixels(d.PaintBox1->Picture()), 0) << other;
      }
      EXPECT_EQ(d.SelectedFile(), "");
      ASSERT_TRUE(ClickEntry(d.FileListBox1, "C_1.b", true));
      d.PreviewPageX = 3;
      if (way == 0) Click(d.Cancel);
      if (way == 1) Key(d.FileListBox1, Qt::Key_Escape);
      if (way == 2) {
        QCloseEvent close;
        QApplication::sendEvent(&d, &close);
      }
    };
    EXPECT_EQ(forms::showModal(d), forms::mrCancel);
    EXPECT_EQ(d.PreviewFile, nullptr);
    EXPECT_EQ(d.PreviewCompanionFile, nullptr);
    EXPECT_EQ(d.PreviewPageX, 0);
  }
}

TEST_F(FormsViewcomp, ScrollTable) {
  TViewcomp d;
  struct Step {
    bool vertical;
    int code, position;
    float dx, dy;
    int pageX, pageY, positionAfter;
  };
  const Step steps[] = {
      {false, 1, 5, -37.5f, 0, 0, 1, 5},         // right arrow
      {false, 1, 100, -75.0f, 0, 0, 1, 0},       // at the end it wraps to 0
      {false, 0, 0, -37.5f, 0, 0, 1, 100},       // left arrow at 0 wraps to 100
      {false, 4, 100, -7500.0f, 0, 1, 1, 100},   // thumb released at the end: a page on
      {false, 4, 40, -5250.0f, 0, 1, 1, 40},
      {false, 2, 40, -5250.0f, 0, 1, 1, 40},     // a trough click does nothing
      {true, 0, 60, -5250.0f, -37.5f, 1, 1, 60}, // up arrow
      {true, 4, 60, -5250.0f, -1500.0f, 1, 1, 60},
      {true, 4, 0, -5250.0f, -7500.0f, 1, 2, 0}, // thumb at the top: a page up
      {true, 1, 100, -5250.0f, -7462.5f, 1, 2, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.vertical << " " << s.code << " " << s.position);
    int pos = s.position;
    if (s.vertical) d.Scrolvert1(s.code, pos);
    else d.Scrolhor1(s.code, pos);
    EXPECT_FLOAT_EQ(d.PreviewTransform.dx, s.dx);
    EXPECT_FLOAT_EQ(d.PreviewTransform.dy, s.dy);
    EXPECT_EQ(d.PreviewPageX, s.pageX);
    EXPECT_EQ(d.PreviewPageY, s.pageY);
    EXPECT_EQ(pos, s.positionAfter);
  }
  EXPECT_EQ(d.PreviewPending, 0);
  int pos = 40;
  d.Scrolhor1(8, pos);
  EXPECT_EQ(d.PreviewPending, 0) << "the end of the scroll drew the preview again";

  // Through the bars: an arrow step and the end of the scroll move the
  // drawn preview; a click in the file list puts everything back.
  driver.script = [&](QDialog&) {
    openLibrary(d);
    d.FileListBox1->setMask("*.b");
    ASSERT_TRUE(ClickEntry(d.FileListBox1, "R1.b", true));
    const QImage before = d.PaintBox1->Picture();
    d.ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_FLOAT_EQ(d.PreviewTransform.dx, -37.5f);
    EXPECT_EQ(d.PreviewPending, 0);
    EXPECT_NE(d.PaintBox1->Picture(), before);
    EXPECT_EQ(d.ScrollBar1->value(), 1);
    ASSERT_TRUE(ClickEntry(d.FileListBox1, "R1.b", false));
    EXPECT_EQ(d.PreviewTransform, gdi::WorldTransform{});
    EXPECT_EQ(d.ScrollBar1->value(), 0);
    EXPECT_EQ(d.ScrollBar2->value(), 100);
    Click(d.OK);
  };
  EXPECT_EQ(forms::showModal(d), forms::mrOk);
}

TEST_F(FormsViewcomp, OriginsOfBlocsAndDrawingsInA400Box) {
  TViewcomp d;
  for (int kind : {1, 2}) {
    gdi::RecordingDeviceContext dc({400, 400}, {96, 96});
    d.PreviewKind = kind;
    d.PreviewPending = 1;
    d.Paintrisb1(dc, 400, 400);
    EXPECT_EQ(d.PreviewPending, 0);
    EXPECT_EQ(dc.graphics_mode(), gdi::GraphicsMode::Advanced);
    EXPECT_EQ(dc.map_mode(), gdi::MapMode::Text); // the mapping is put back
    // 0.1 mm units at 96 pixels per inch, y upwards from the top edge.
    if (kind == 1) {
      EXPECT_EQ(d.PreviewOrigin[0], 397); // 150 pixels
      EXPECT_EQ(d.PreviewOrigin[1], -529); // 200 pixels down
    } else {
      EXPECT_EQ(d.PreviewOrigin[0], -159); // -60 pixels
      EXPECT_EQ(d.PreviewOrigin[1], -1058); // 400 pixels down
    }
  }
}

TEST_F(FormsViewcomp, SelectAComponentArmsOnAddOnly) {
  CreateForms();
  ASSERT_NE(Viewcomp, nullptr);
  for (bool add : {false, true}) {
    SCOPED_TRACE(add);
    driver.script = [&](QDialog&) {
      openLibrary(*Viewcomp);
      Viewcomp->FileListBox1->setMask("*.b");
      ASSERT_TRUE(ClickEntry(Viewcomp->FileListBox1, "R1.b", true));
      Click(add ? Viewcomp->OK : Viewcomp->Cancel);
    };
    g_ed.CommandCode = kCmdNone;
    const std::string before = psys::current_dir();
    MainForm->Selectacomponent1Click();
    EXPECT_EQ(psys::current_dir(), before) << "browsing left the current folder moved";
    EXPECT_EQ(g_ed.CommandCode, add ? kCmdSelectComponent : kCmdNone);
    EXPECT_EQ(g_ed.SelectComponentFlag, 0);
    EXPECT_EQ(g_ed.SelectedComponentPath, add ? path("lib/R1.b") : "");
    EXPECT_EQ(Viewcomp->PreviewFile, nullptr);
  }
  EndFormsTest();
}

} // namespace
