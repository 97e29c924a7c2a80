// A temporary folder per test, entered and removed again; the document and
// editor state start from their load-time values.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

class CoreTempDir : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orv_core_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_cwd_ = psys::current_dir();
    ResetEditorState();
    ResetDocumentState();
    g_doc.StartFolder = dir_ + "/";
  }
  void TearDown() override {
    psys::set_current_dir(saved_cwd_);
    std::string cmd = "chmod -R u+w '" + dir_ + "' && rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
    ResetEditorState();
    ResetDocumentState();
  }
  std::string path(std::string_view rel) const { return psys::join_path(dir_, rel); }
  std::string read(std::string_view rel) const {
    std::string s;
    psys::read_file(path(rel), s);
    return s;
  }
  void write(std::string_view rel, std::string_view data) const {
    ASSERT_TRUE(psys::write_file(path(rel), data)) << rel;
  }
  // A model folder with Serv, as NewModel leaves it.
  void makeModel() {
    ASSERT_TRUE(psys::create_dir(path("Model")));
    ASSERT_TRUE(psys::create_dir(path("Model/Serv")));
    g_doc.ModelFolder = path("Model");
  }

  std::string dir_;
  std::string saved_cwd_;
};
