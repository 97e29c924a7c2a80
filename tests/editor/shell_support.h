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

// Messages answered as above, but a modal dialog really runs: `script` drives
// it with real events once it shows, and must close it.
struct ModalScript : ScriptedDialogs {
  std::function<void(QDialog&)> script;
  int modal(QDialog& d) override {
    QTimer::singleShot(0, &d, [&] {
      script(d);
      if (d.isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        d.done(QDialog::Rejected);
      }
    });
    return d.exec() == QDialog::Accepted ? forms::mrOk : forms::mrCancel;
  }
};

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
