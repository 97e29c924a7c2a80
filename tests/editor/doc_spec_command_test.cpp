// File > Zurezeduation over a run of sheets: the folder chosen in the folder
// box, the frame asked for, one sheet per command and the question whether
// to go on, answered as data.
#include "editor/document/ComponentList.h"
#include "editor/forms/Curpath.h"
#include "editor/shell/Main.h"
#include "editor/document/CompanionBinding.h"

#include "doc_model_support.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

struct SpecDialogs : forms::DialogDriver {
  std::string folder;
  std::vector<std::string> asked; // the questions, in UTF-8
  bool drawFrame = true, goOn = true;
  int messageBox(const std::string& text, const std::string& caption, int) override {
    const std::string t = psys::cp1251_to_utf8(text);
    if (psys::cp1251_to_utf8(caption) != "Спецификация") return forms::mrOk;
    asked.push_back(t);
    if (t == "Начертить таблицу?") return drawFrame ? forms::mrYes : forms::mrNo;
    return goOn ? forms::mrYes : forms::mrNo;
  }
  int modal(QDialog& d) override {
    if (auto* f = dynamic_cast<TForm5*>(&d)) f->DirectoryListBox1->setDirectory(folder);
    return forms::mrOk;
  }
  bool fileDialog(forms::FileDialog&) override { return false; }
};

// Whether the drawing holds a text with these (UTF-8) characters.
bool HasText(const list_db* db, const std::string& utf8) {
  const std::string want = psys::utf8_to_cp1251(utf8);
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_TEXT));
    if (item.page == -1) return false;
    std::vector<char> buf(4096);
    vxpl_read_entity(item, buf.data(), static_cast<std::uint32_t>(buf.size()));
    plot_text e;
    std::memcpy(&e, buf.data(), sizeof e);
    if (std::string(buf.data() + offsetof(plot_text, t) + offsetof(text, str), e.t.len) == want) return true;
  }
}

class SpecCommand : public FormsSuite {
protected:
  void SetUp() override {
    driver.folder = dir.path();
    forms::setDialogDriver(&driver);
    g_doc.StartFolder = std::string(ORV_START_DIR) + "/";
    g_doc.SpecSheetNext = 0;
  }
  void TearDown() override {
    forms::setDialogDriver(nullptr);
    if (g_doc.PlotDb) vxpl_destroy_db(g_doc.PlotDb);
    g_doc.PlotDb = nullptr;
  }
  void WriteList(int entries) {
    complist::SpecListFile list;
    std::string error;
    ASSERT_TRUE(list.Open(dir.path(), error)) << error;
    for (int i = 0; i < entries; ++i)
      list.Write({"Group" + std::to_string(i), "R" + std::to_string(i + 1), "P" + std::to_string(i), ""});
  }
  TestFolder dir{"speccmd"};
  SpecDialogs driver;
};

TEST_F(SpecCommand, ThreeSheetsOneByOneThenAnew) {
  WriteList(45);
  MainForm->Zurezeduation1Click();
  ASSERT_NE(g_companions.ISQ, nullptr);
  const int sheets = *g_companions.ISQ;
  ASSERT_GE(sheets, 3) << "the list should fill at least three sheets";
  EXPECT_EQ(MainForm->Edit2->text(), forms::qstr(dir.path()));
  ASSERT_TRUE(g_doc.PlotDb);
  EXPECT_TRUE(HasText(g_doc.PlotDb, "Перечень элементов")); // the first sheet's frame
  EXPECT_TRUE(HasText(g_doc.PlotDb, "Group0"));
  EXPECT_EQ(driver.asked, (std::vector<std::string>{"Начертить таблицу?", "Продолжить вывод позже, No-прервать"}));
  EXPECT_EQ(g_doc.SpecSheetNext, 1);
  // The sheet is a drawing of its own: a model's working drawing stays.
  EXPECT_EQ(g_doc.DrawingPath, psys::join_path(dir.path(), "Spec0001.i"));
  EXPECT_TRUE(psys::file_exists(g_doc.DrawingPath));

  for (int k = 2; k <= sheets; ++k) {
    driver.asked.clear();
    MainForm->Zurezeduation1Click();
    EXPECT_FALSE(HasText(g_doc.PlotDb, "Перечень элементов")) << k; // a later sheet's frame
    EXPECT_TRUE(HasText(g_doc.PlotDb, "Лист")) << k;
    EXPECT_EQ(driver.asked.size(), k < sheets ? 2u : 1u) << k;
    EXPECT_EQ(g_doc.SpecSheetNext, k < sheets ? k : 0) << k;
  }
  // The run is over: the next command starts anew on the first sheet.
  MainForm->Zurezeduation1Click();
  EXPECT_TRUE(HasText(g_doc.PlotDb, "Group0"));
  EXPECT_EQ(g_doc.SpecSheetNext, 1);

  // No to going on: the next command starts anew as well.
  driver.goOn = false;
  MainForm->Zurezeduation1Click();
  EXPECT_EQ(g_doc.SpecSheetNext, 0);
}

TEST_F(SpecCommand, OneSheetAsksOnlyForTheFrame) {
  WriteList(2);
  driver.drawFrame = false;
  for (int run = 0; run < 2; ++run) {
    driver.asked.clear();
    MainForm->Zurezeduation1Click();
    EXPECT_EQ(*g_companions.ISQ, 1);
    EXPECT_EQ(driver.asked, std::vector<std::string>{"Начертить таблицу?"});
    EXPECT_EQ(g_doc.SpecSheetNext, 0);
    EXPECT_TRUE(HasText(g_doc.PlotDb, "Group1"));
    // No frame: only the sheet's texts.
    obj_handle cursor = g_doc.PlotDb->head;
    EXPECT_EQ(vxpl_next_entity(g_doc.PlotDb, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE) | VXPL_KIND_BIT(VXPL_SEGMENT)).page,
              -1);
  }
}

} // namespace
