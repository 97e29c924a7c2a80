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

#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

#include <QApplication>

#include <cstdio>

const char* ApplicationTitle() { return "Dorvik"; }

namespace {

void ShowAssertion(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  if (QApplication::instance()) forms::messageBox(nullptr, message, ApplicationTitle(), forms::mbOK);
}

} // namespace

void CreateForms() {
  QApplication::setApplicationName(ApplicationTitle());
  psys::set_assert_hook(&ShowAssertion);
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
