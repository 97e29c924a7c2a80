// A new DRAFT drawing in a temporary start folder with the main window up,
// the mouse driven through the drawing area's events, and the drawing read
// back from its files.
#pragma once

#include "core_plot_fixtures.h"
#include "shell_support.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor/document/DrawingReader.h"
#include "editor/document/WorkFiles.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/sys/sys.h"

// Answers the modal dialogs through a function the test sets.
struct DrawDialogs : ScriptedDialogs {
  std::function<int(QDialog&)> onModal;
  int modal(QDialog& d) override { return onModal ? onModal(d) : modalAnswer; }
};

class DrawCommandTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ShellApp();
    ResetEditorState();
    ResetDocumentState();
    CreateForms();
    MainForm->resize(1000, 700);
    MainForm->show();
    QApplication::processEvents();
  }
  static void TearDownTestSuite() { DestroyForms(); }

  void SetUp() override {
    forms::setDialogDriver(&dialogs_);
    previousHandler_ = SetCoreMessageHandler([this](std::string_view t) { messages_.emplace_back(t); });
    char tmpl[] = "/tmp/orv_draw_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_ = psys::current_dir();
    ResetEditorState();
    MainForm->ComputeDrawAreaRect();
    g_doc.StartFolder = dir_ + "/";
    ASSERT_TRUE(psys::create_dir(dir_ + "/Model"));
    ASSERT_TRUE(psys::create_dir(dir_ + "/Model/Serv"));
    MainForm->FileCloseItemClick();
    MainForm->NewPelmora1->trigger();
    QApplication::processEvents();
    ASSERT_EQ(g_doc.DrawingPath, p("Model/Untitl.i"));
  }
  void TearDown() override {
    forms::clipCursor(nullptr);
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    ResetDocumentState();
    ResetEditorState();
    SetCoreMessageHandler(previousHandler_);
    forms::setDialogDriver(nullptr);
    psys::set_current_dir(saved_);
    (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::string p(const std::string& rel) const { return dir_ + "/" + rel; }
  bool has(const std::string& rel) const { return psys::file_exists(p(rel)); }
  std::string prompt() const { return MainForm->StatusBar->panelText(1).toStdString(); }
  // No grid and no snapping: a click lands on exactly the point it names.
  static void gridAndSnapOff() {
    g_ed.GridVisible = 0;
    g_ed.GridSnapMode = 0;
    g_ed.SnapMode = 0;
  }

  // A press or release on the drawing area, as the user's mouse gives it.
  static void mouse(QEvent::Type type, int button, int x, int y) {
    const Qt::MouseButton b = button == 1 ? Qt::RightButton : (button == 2 ? Qt::MiddleButton : Qt::LeftButton);
    QWidget* w = MainForm->Client;
    const QPointF at(x, y);
    QMouseEvent e(type, at, w->mapToGlobal(at), b, type == QEvent::MouseButtonPress ? b : Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  static void press(int button, int x, int y) { mouse(QEvent::MouseButtonPress, button, x, y); }
  static void release(int button, int x, int y) { mouse(QEvent::MouseButtonRelease, button, x, y); }
  static void click(int button, int x, int y) {
    press(button, x, y);
    release(button, x, y);
  }

  // World coordinates of a client point under the paint's mapping.
  static cpoint world(int x, int y) {
    QImage img(8, 8, QImage::Format_RGB32);
    gdi::QtDeviceContext dc(&img);
    ApplyViewMapping(dc, MainForm->Geometry());
    const gdi::Point l = dc.dp_to_lp(gdi::Point{x, y});
    return cpoint{double(l.x), double(l.y)};
  }

  // A drawing of `live` segments and one deleted one, committed.
  void drawingWith(int live, bool withDeleted) {
    g_doc.PlotDb = vxpl_create_db();
    if (withDeleted) {
      plot_segment s = fx::Segment(fx::Header(0, 0, 0.0, 9), 0, 0, 1, 1);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
      fx::DeleteHead(g_doc.PlotDb);
    }
    for (int i = 0; i < live; ++i) {
      plot_segment s = fx::Segment(fx::Header(0, 0, 0.0, i + 1), i * 1000.0, 0, i * 1000.0 + 500, 500);
      ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
    }
    g_doc.EntityCount = live;
  }

  // The database's live entities from the head, as kind and bytes.
  static std::vector<std::string> live(const list_db* db) {
    std::vector<std::string> out;
    if (!db) return out;
    for (std::string& s : fx::Walk(db))
      if (s[0] != VXPL_DELETED) out.push_back(std::move(s));
    return out;
  }
  template <class T>
  static T as(const std::string& item) {
    T t{};
    std::memcpy(&t, item.data() + 1, std::min(sizeof t, item.size() - 1));
    return t;
  }

  // The working drawing read back with the reader into a fresh database.
  std::vector<std::string> readBack() {
    std::FILE* f = std::fopen(p("Model/Untitl.i").c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    std::FILE* c = std::fopen(p("Model/Untitl.ppb").c_str(), "rb");
    list_db* db = vxpl_create_db();
    const int saveCount = g_doc.EntityCount;
    EXPECT_EQ(ReadDrawingFile(f, c, db, 0), kDrawingRead);
    g_doc.EntityCount = saveCount;
    std::fclose(f);
    if (c) std::fclose(c);
    std::vector<std::string> out = live(db);
    vxpl_destroy_db(db);
    return out;
  }

  DrawDialogs dialogs_;
  std::vector<std::string> messages_;
  CoreMessageHandler previousHandler_;
  std::string dir_, saved_;
};
