/*
 * Brings the program's windows up and down around the event loop. CreateForms routes assertions
 * and document notices into message boxes, then builds the main window and the dialogs parented to
 * it. DestroyForms hands the notices back to their earlier handler and deletes that window.
 * CheckStartFolder needs no form and can run first, while ShowStartMessages reads the main window
 * and so follows CreateForms.
 */
#include "editor/shell/StartUp.h"

#include "editor/forms/Curp.h"
#include "editor/forms/Curpath.h"
#include "editor/forms/Edrot.h"
#include "editor/forms/Edscale.h"
#include "editor/forms/Frmt0.h"
#include "editor/shell/Main.h"
#include "editor/forms/Parvesk.h"
#include "editor/forms/Penchg.h"
#include "editor/forms/Pereq.h"
#include "editor/forms/Rtext.h"
#include "editor/forms/Setk.h"
#include "editor/forms/Viewelem.h"
#include "editor/forms/about.h"
#include "editor/state/CoreMessages.h"

#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

#include <QApplication>

#include <cstdio>
#include <utility>

const char* ApplicationTitle() { return "Dorvik"; }

namespace {

CoreMessageHandler g_previousCoreHandler;

// Standard error comes first, so the text gets out even when no QApplication exists to show a box.
void ShowAssertion(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  if (QApplication::instance()) forms::messageBox(nullptr, message, ApplicationTitle(), forms::mbOK);
}

} // namespace

void CreateForms() {
  QApplication::setApplicationName(ApplicationTitle());
  psys::set_assert_hook(&ShowAssertion);
  // Failures of the document code (a drawing that cannot be saved, a dump
  // that fails) reach the user, not only standard error.
  g_previousCoreHandler = SetCoreMessageHandler([](std::string_view text) {
    forms::messageBox(MainForm, text, ApplicationTitle(), forms::mbOK);
  });
  // Must exist before the dialogs below, since each takes this pointer as its parent.
  MainForm = new TMainForm();
  Crpen1 = new TCrpen1(MainForm);
  Rotate = new TRotate(MainForm);
  Scale = new TScale(MainForm);
  Form1 = new TForm1(MainForm);
  OKBottomDlg = new TOKBottomDlg(MainForm);
  Form3 = new TForm3(MainForm);
  RtextForm = new TRtextForm(MainForm);
  GridOn = new TGridOn(MainForm);
  AboutBox = new TAboutBox(MainForm);
  Form5 = new TForm5(MainForm);
  Viewcomp = new TViewcomp(MainForm);
  Format0 = new TFormat0(MainForm);
}

void DestroyForms() {
  // Restored before the window goes, because the handler being replaced passes MainForm to its
  // message box.
  SetCoreMessageHandler(std::move(g_previousCoreHandler));
  // A moved-from std::function has unspecified content, so it is emptied explicitly.
  g_previousCoreHandler = nullptr;
  // The dialogs are children of the main window and go with it.
  delete MainForm;
  MainForm = nullptr;
  Crpen1 = nullptr;
  Rotate = nullptr;
  Scale = nullptr;
  Form1 = nullptr;
  OKBottomDlg = nullptr;
  Form3 = nullptr;
  RtextForm = nullptr;
  GridOn = nullptr;
  AboutBox = nullptr;
  Form5 = nullptr;
  Viewcomp = nullptr;
  Format0 = nullptr;
}

bool CheckStartFolder(std::string& message) {
  // An empty result means the code page cannot hold the folder's name; on success message stays
  // untouched.
  if (!psys::current_dir().empty()) return true;
  const std::string native = psys::current_dir_native();
  message = "Dorvik cannot start in the folder \"" + native +
            "\": code page 1251, in which the drawings and lists record their paths, cannot hold its name. "
            "Start it from a folder named in Latin or Cyrillic letters.";
  return false;
}

void ShowStartMessages() {
  if (MainForm && !MainForm->StrokeFontProblem.empty())
    forms::messageBox(MainForm, MainForm->StrokeFontProblem, ApplicationTitle(), forms::mbOK);
}
