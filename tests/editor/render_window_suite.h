// Suites that drive the main window: the forms are created once per suite,
// every test starts from the load-time editor and document state.
#pragma once

#include <gtest/gtest.h>

#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "tests/editor/shell_support.h"

class MainWindowSuite : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ShellApp();
    ResetEditorState();
    ResetDocumentState();
    CreateForms();
    MainForm->resize(1000, 700);
  }
  static void TearDownTestSuite() { DestroyForms(); }
};
