// A suite over the editor's created forms, started with no dialog driver.
#pragma once

#include "shell_support.h"

#include <gtest/gtest.h>

class FormsSuite : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ShellApp();
    ResetEditorState();
    ResetDocumentState();
    forms::setDialogDriver(nullptr);
    CreateForms();
  }
  static void TearDownTestSuite() { EndFormsTest(); }
};
