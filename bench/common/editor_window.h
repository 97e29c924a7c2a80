// The editor's main window as the benches that go through it use it: shown
// at 1000 × 700 with the stroke font loaded, and its dialogs answered as a
// user opening one drawing would answer them.
#pragma once

#include <QApplication>
#include <string>

#include "bench/common/stroke_font.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "platform/forms/forms.h"

namespace benchmix {

// File > Open chooses `file` with the filter "Draft"; message boxes and
// modal forms are answered OK at once.
struct OpenDraftAnswers : forms::DialogDriver {
  std::string file;
  int messageBox(const std::string&, const std::string&, int) override { return forms::mrOk; }
  int modal(QDialog&) override { return forms::mrOk; }
  bool fileDialog(forms::FileDialog& d) override {
    d.FileName = file;
    d.FilterIndex = 3;
    return true;
  }
  bool colorDialog(unsigned&) override { return false; }
};

inline void ShowMainWindow() {
  LoadStrokeFont();
  CreateForms();
  MainForm->resize(1000, 700);
  MainForm->show();
  QApplication::processEvents();
}

} // namespace benchmix
