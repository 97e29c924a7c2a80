// The sample model opened as a new user opens it (File > Open, filter
// "Model") with the main window up, the mouse driven through the drawing
// area's events, and the shared check that the drawing and the model's files
// still agree.
#pragma once

#include "model_consistency.h"
#include "sample_start_folder.h"
#include "shell_support.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPrinter>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor/document/WorkFiles.h"
#include "editor/render/ViewSettings.h"
#include "editor/document/CompanionBinding.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/forms/print_dialog.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/sys/sys.h"

struct SampleDialogs : ScriptedDialogs {
  int filter = 1;
  std::function<int(QDialog&)> onModal;
  std::function<int(const std::string&)> onMessage;
  bool fileDialog(forms::FileDialog& d) override {
    if (fileChosen.empty()) return false;
    d.FileName = fileChosen;
    d.FilterIndex = filter;
    return true;
  }
  int modal(QDialog& d) override { return onModal ? onModal(d) : modalAnswer; }
  QPrinter* printer = nullptr; // File > Print prints to it; null: Cancel
  std::unique_ptr<forms::PrintJob> printDialog(forms::PrintDialog&) override {
    if (!printer) return nullptr;
    return std::make_unique<forms::QtPrintJob>(*printer);
  }
  int messageBox(const std::string& text, const std::string& caption, int buttons) override {
    if (onMessage) {
      messages.push_back(text);
      return onMessage(text);
    }
    return ScriptedDialogs::messageBox(text, caption, buttons);
  }
};

class SampleModelTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ShellApp();
    ResetEditorState();
    ResetDocumentState();
    CreateForms();
    // The stroke font measures the designators a pick must find.
    std::string why;
    BindCompanionLibraries(why);
    MainForm->resize(1000, 700);
    MainForm->show();
    QApplication::processEvents();
  }
  static void TearDownTestSuite() { EndFormsTest(); }

  void SetUp() override {
    forms::setDialogDriver(&dialogs_);
    previousHandler_ = SetCoreMessageHandler([this](std::string_view t) { messages_.emplace_back(t); });
    char tmpl[] = "/tmp/orv_instep_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_ = psys::current_dir();
    ResetEditorState();
    g_ed.GridVisible = 0;
    MainForm->ComputeDrawAreaRect();
    const std::string start = p("start");
    ASSERT_TRUE(psys::create_dir(start));
    g_doc.StartFolder = start + "/";
    ASSERT_NO_FATAL_FAILURE(StageSampleStartFolder(start, {"let1.dat", "let2.dat"}));
  }
  void TearDown() override {
    forms::clipCursor(nullptr);
    if (MainForm->FileCloseItem->isEnabled()) MainForm->FileCloseItem->trigger();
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

  // File > Open with the filter "Model", then the board filling the window.
  void OpenSample(const std::string& rel = "start/Samples/Astable/Astable.i") {
    dialogs_.fileChosen = p(rel);
    dialogs_.filter = 4;
    MainForm->FileOpenItemClick();
    dialogs_.fileChosen.clear();
    ASSERT_EQ(g_doc.ModelRegime, 1) << ::testing::PrintToString(dialogs_.messages);
    ASSERT_NE(g_doc.PlotDb, nullptr);
    MainForm->All1Click();
    consistency::ExpectModelConsistent("Open");
  }

  // The element list names the library of the build's start folder; this
  // points it at a copy of the library in the test's own start folder,
  // which the test may damage.
  void OwnLibrary() {
    const std::string built = std::string(ORV_START_DIR) + "/Lib";
    const std::string own = p("start/Lib");
    ASSERT_EQ(std::system(("cp -r '" + built + "' '" + own + "'").c_str()), 0);
    const std::string list = workfiles::WorkFilePath(workfiles::ModelWorkDir(), workfiles::kPriznFile);
    std::string text;
    ASSERT_TRUE(psys::read_file(list, text));
    for (size_t at = 0; at + 80 <= text.size(); at += 131) {
      std::string path = text.substr(at, 80);
      path.erase(path.find_last_not_of(' ') + 1);
      ASSERT_EQ(path.rfind(built, 0), 0u) << path;
      path = own + path.substr(built.size());
      ASSERT_LE(path.size(), 80u);
      path.resize(80, ' ');
      text.replace(at, 80, path);
    }
    ASSERT_TRUE(psys::write_file(list, text));
  }

  // A file cut to half its length.
  void halve(const std::string& path) {
    std::string b;
    ASSERT_TRUE(psys::read_file(path, b));
    ASSERT_TRUE(psys::write_file(path, b.substr(0, b.size() / 2)));
  }

  void arm(QAction* item) {
    item->setEnabled(true);
    item->trigger();
    QApplication::processEvents();
  }

  static void mouse(QEvent::Type type, int x, int y, bool held = false) {
    QWidget* w = MainForm->Client;
    const QPointF at(x, y);
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress || held ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), b, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  static void click(QPoint at) {
    mouse(QEvent::MouseMove, at.x(), at.y());
    mouse(QEvent::MouseButtonPress, at.x(), at.y());
    mouse(QEvent::MouseButtonRelease, at.x(), at.y());
    // A step that asks for a repaint completes in it.
    QApplication::processEvents();
  }
  static void drag(QPoint a, QPoint b) {
    mouse(QEvent::MouseMove, a.x(), a.y());
    mouse(QEvent::MouseButtonPress, a.x(), a.y());
    mouse(QEvent::MouseMove, (a.x() + b.x()) / 2, (a.y() + b.y()) / 2, true);
    mouse(QEvent::MouseMove, b.x(), b.y(), true);
    mouse(QEvent::MouseButtonRelease, b.x(), b.y());
    QApplication::processEvents();
  }

  // The client pixel of a world point under the paint's mapping.
  static QPoint device(cpoint w) { return ClientPointOf(w.x, w.y); }

  // The contact point of element e's pin.
  static cpoint pinOf(int e, int pin) {
    for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
      if (l.kind == VXPL_SEGMENT && l.h.role == 2 && l.h.owner == e && l.h.ref1 == pin) return l.points[0];
    ADD_FAILURE() << "no pin " << pin << " of element " << e;
    return {};
  }
  static int countRole(int kind, int role) {
    int n = 0;
    for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb)) n += l.kind == kind && l.h.role == role;
    return n;
  }
  static int elements() {
    int n = 0;
    for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
      if (l.h.grouped == 1 && (l.h.role == 1 || l.h.role == 2)) n = std::max(n, l.h.owner);
    return n;
  }

  SampleDialogs dialogs_;
  std::vector<std::string> messages_;
  CoreMessageHandler previousHandler_;
  std::string dir_, saved_;
};
