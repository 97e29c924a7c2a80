// An open model for the designator and view tests: in a temporary folder
// (ModelTempDir) or with the main window shown (ModelWindowTest), the core
// messages collected; and choosing a main-window command the way a user
// does: the menu opened by a click on its title in the menu bar, the item
// chosen by releasing the mouse on it.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core_test_support.h"
#include "render_window_suite.h"
#include "editor/shell/Main.h"
#include "editor/state/CoreMessages.h"
#include "objects/quorn/quorn.h"
#include "tests/support/test_folder.h"

// The model regime and its files in use, the scheme shown.
inline void OpenModelState(const std::string& model) {
  g_doc.ModelFolder = model;
  g_doc.DrawingPath = psys::join_path(model, "Untitl.i");
  g_doc.ModelRegime = 1;
  g_doc.ModelFilesActive = 1;
  g_doc.ModelView = kViewScheme;
}

class ModelTempDir : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    makeModel();
    OpenModelState(path("Model"));
    quiet = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
  }
  void TearDown() override {
    SetCoreMessageHandler(quiet);
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    CoreTempDir::TearDown();
  }
  CoreMessageHandler quiet;
  std::vector<std::string> messages;
};

class ModelWindowTest : public MainWindowSuite {
protected:
  static void SetUpTestSuite() {
    MainWindowSuite::SetUpTestSuite();
    MainForm->show();
    QApplication::processEvents();
  }
  void SetUp() override {
    forms::setDialogDriver(&dialogs);
    quiet = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
    ASSERT_TRUE(psys::create_dir(model()));
    ASSERT_TRUE(psys::create_dir(psys::join_path(model(), "Serv")));
    g_doc.StartFolder = dir.path() + "/";
    OpenModelState(model());
    g_doc.PlotDb = vxpl_create_db();
  }
  void TearDown() override {
    SetCoreMessageHandler(quiet);
    forms::setDialogDriver(nullptr);
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    ResetDocumentState();
    ResetEditorState();
  }
  std::string model() const { return psys::join_path(dir.path(), "Model"); }

  TestFolder dir{"modelwindow"};
  ScriptedDialogs dialogs;
  CoreMessageHandler quiet;
  std::vector<std::string> messages;
};

inline void SendMouse(QWidget* w, QPoint at, QEvent::Type type) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void ChooseFromMenuBar(const char* menuName, QAction* item) {
  QMenuBar* bar = MainForm->menuBar();
  QMenu* menu = MainForm->submenu(menuName);
  ASSERT_NE(menu, nullptr);
  const QPoint title = bar->actionGeometry(menu->menuAction()).center();
  SendMouse(bar, title, QEvent::MouseButtonPress);
  SendMouse(bar, title, QEvent::MouseButtonRelease);
  QApplication::processEvents();
  ASSERT_TRUE(menu->isVisible()) << "the menu did not open";
  const QPoint at = menu->actionGeometry(item).center();
  SendMouse(menu, at, QEvent::MouseMove);
  SendMouse(menu, at, QEvent::MouseButtonRelease);
  QApplication::processEvents();
}
