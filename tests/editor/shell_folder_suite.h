// Suites that drive the shown main window, and those of them that work in a
// temporary start folder holding a model folder (Model, Model/Serv).
#pragma once

#include <QApplication>

#include <cstdlib>
#include <string>

#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"
#include "tests/editor/render_window_suite.h"

class ShownMainWindowSuite : public MainWindowSuite {
protected:
  // Shown, so the drawing area has its size and its back buffer.
  static void SetUpTestSuite() {
    MainWindowSuite::SetUpTestSuite();
    MainForm->show();
    QApplication::processEvents();
  }
};

class StartFolderSuite : public ShownMainWindowSuite {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orv_shell_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_ = psys::current_dir();
    g_doc.StartFolder = dir_ + "/";
    ASSERT_TRUE(psys::create_dir(dir_ + "/Model"));
    ASSERT_TRUE(psys::create_dir(dir_ + "/Model/Serv"));
  }
  void TearDown() override {
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
    ResetDocumentState();
    psys::set_current_dir(saved_);
    (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string p(const std::string& rel) const { return dir_ + "/" + rel; }
  void put(const std::string& rel, const std::string& bytes = "x") {
    psys::create_dir(psys::folder_of(p(rel)));
    ASSERT_TRUE(psys::write_file(p(rel), bytes));
  }
  bool has(const std::string& rel) const { return psys::file_exists(p(rel)); }
  std::string read(const std::string& rel) const {
    std::string s;
    psys::read_file(p(rel), s);
    return s;
  }

  std::string dir_, saved_;
};
