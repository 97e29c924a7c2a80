// Dorvik, the editor.
#include "editor/shell/CommandLinePlot.h"
#include "editor/document/CompanionBinding.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"

#include "platform/forms/forms.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt sets the locale from the environment; numbers in files and dialogs
  // are always read and written with a decimal point.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(ApplicationTitle());
  std::string message;
  if (!CheckStartFolder(message)) {
    // The name is UTF-8 that the code page cannot hold: shown as it is.
    std::fprintf(stderr, "%s\n", message.c_str());
    forms::messageBoxText(nullptr, QString::fromStdString(message), QString(ApplicationTitle()), forms::mbOK);
    return 1;
  }
  if (!BindCompanionLibraries(message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    forms::messageBox(nullptr, message, ApplicationTitle(), forms::mbOK);
    return 1;
  }
  if (argc > 1) SetCommandLineFile(argv[1]);
  CreateForms();
  MainForm->show();
  ShowStartMessages();
  int rc = app.exec();
  DestroyForms();
  return rc;
}
