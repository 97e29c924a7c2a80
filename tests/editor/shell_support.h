// Test support for the editor's windows: one offscreen application for the
// whole test program, and a dialog driver that answers as data.
#pragma once

#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"
#include "platform/gdi/qt_device_context.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPoint>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

inline QApplication& ShellApp() {
  static int argc = 1;
  static char name[] = "dorvik_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = qobject_cast<QApplication*>(QCoreApplication::instance());
    return a ? a : new QApplication(argc, argv);
  }();
  return *app;
}

struct ScriptedDialogs : forms::DialogDriver {
  std::vector<std::string> messages;
  int messageAnswer = forms::mrOk;
  int modalAnswer = forms::mrCancel;
  bool colorAnswer = false;
  unsigned colorChosen = 0;
  std::string fileChosen;

  int messageBox(const std::string& text, const std::string&, int) override {
    messages.push_back(text);
    return messageAnswer;
  }
  int modal(QDialog&) override { return modalAnswer; }
  bool fileDialog(forms::FileDialog& d) override {
    if (fileChosen.empty()) return false;
    d.FileName = fileChosen;
    return true;
  }
  bool colorDialog(unsigned& c) override {
    if (colorAnswer) c = colorChosen;
    return colorAnswer;
  }
};

// A modal dialog really run: `script` drives it with real events once it
// shows, and must close it.
inline int RunModalScript(QDialog& d, const std::function<void(QDialog&)>& script) {
  QTimer::singleShot(0, &d, [&] {
    script(d);
    if (d.isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      d.done(QDialog::Rejected);
    }
  });
  return d.exec() == QDialog::Accepted ? forms::mrOk : forms::mrCancel;
}

// Messages answered as above, but a modal dialog really runs, driven by
// `script`.
struct ModalScript : ScriptedDialogs {
  std::function<void(QDialog&)> script;
  int modal(QDialog& d) override { return RunModalScript(d, script); }
};

// Runs `action` with the real message boxes in place of the driver that
// answers as data (`restore`, put back afterwards). A box shows only once the
// events before it are through, so it is looked for until it is there;
// `answer` gives each box its answer with real events. With `onlyFirst`,
// the look-out ends at the first box.
inline void WithRealMessageBoxes(const std::function<void()>& action, const std::function<void(QMessageBox&)>& answer,
                                 forms::DialogDriver* restore, bool onlyFirst) {
  forms::setDialogDriver(nullptr);
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (onlyFirst) poll.stop();
    answer(*box);
  });
  poll.start();
  action();
  QApplication::processEvents();
  forms::setDialogDriver(restore);
}

// Installs a scripted driver for the lifetime of a test.
struct DriverScope {
  ScriptedDialogs dialogs;
  DriverScope() { forms::setDialogDriver(&dialogs); }
  ~DriverScope() { forms::setDialogDriver(nullptr); }
};

// The end of a test that created the forms: they go with the driver and the
// open document, and the states start from their load-time values again.
inline void EndFormsTest() {
  DestroyForms();
  forms::setDialogDriver(nullptr);
  if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = nullptr;
  ResetEditorState();
  ResetDocumentState();
}

// The client pixel of a world point under the main window's paint mapping.
inline QPoint ClientPointOf(double x, double y) {
  QImage img(8, 8, QImage::Format_RGB32);
  gdi::QtDeviceContext dc(&img);
  ApplyViewMapping(dc, MainForm->Geometry());
  const gdi::Point d = dc.lp_to_dp(gdi::Point{std::int32_t(x), std::int32_t(y)});
  return QPoint(d.x, d.y);
}

// The left button on the main window's drawing area at a client pixel;
// `held` is whether it is down during the event.
inline void ClientMouse(QEvent::Type type, QPoint at, bool held) {
  QWidget* w = MainForm->Client;
  const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), b,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : (held ? Qt::LeftButton : Qt::NoButton),
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A drag with the left button from `a` to `b`, through their middle.
inline void ClientDrag(QPoint a, QPoint b) {
  ClientMouse(QEvent::MouseMove, a, false);
  ClientMouse(QEvent::MouseButtonPress, a, true);
  ClientMouse(QEvent::MouseMove, (a + b) / 2, true);
  ClientMouse(QEvent::MouseMove, b, true);
  ClientMouse(QEvent::MouseButtonRelease, b, false);
}
