// Test support for the editor's windows: one offscreen application for the
// whole test program, and a dialog driver that answers as data.
#pragma once

#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"

#include <QApplication>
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
