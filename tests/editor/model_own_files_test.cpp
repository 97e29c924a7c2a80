// A model reads only its own files, through the menus and the real
// dialogs: after the sample's specification sheet, Close and NewModel, the
// new model's sheet is the new model's; Open takes nothing an earlier model
// left; NewModel's "DELETE OLD MODEL" either keeps the old model whole or
// removes it whole; and Vesksir > vesk.data opens on the stored task.
#include "doc_model_fixtures.h"
#include "folder_tree.h"
#include "model_in_step_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstring>

#include "editor/document/CleanUp.h"
#include "editor/document/ComponentList.h"
#include "editor/forms/Curpath.h"
#include "editor/forms/Parvesk.h"

namespace {

void ClickButton(QAbstractButton* b) {
  SendMouse(b, b->rect().center(), QEvent::MouseButtonPress);
  SendMouse(b, b->rect().center(), QEvent::MouseButtonRelease);
}

// Every text of the drawing, in code page 1251.
std::vector<std::string> Texts(const list_db* db) {
  std::vector<std::string> out;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_TEXT));
    if (item.page == -1) return out;
    std::vector<char> buf(4096);
    vxpl_read_entity(item, buf.data(), static_cast<std::uint32_t>(buf.size()));
    plot_text e;
    std::memcpy(&e, buf.data(), sizeof e);
    out.emplace_back(buf.data() + offsetof(plot_text, t) + offsetof(text, str), e.t.len);
  }
}

class ModelOwnFiles : public SampleModelTest {
protected:
  std::string model() const { return p("start/Model"); }

  // File > Zurezeduation: OK in the real folder dialog (it shows the model
  // folder), Yes to the frame.
  void SheetThroughTheMenu() {
    dialogs_.onModal = [](QDialog& d) {
      QTimer::singleShot(0, &d, [&d] {
        ClickButton(Form5->OK);
        if (d.isVisible()) {
          ADD_FAILURE() << "the folder dialog stayed open";
          d.reject();
        }
      });
      return d.exec() == QDialog::Accepted ? int(forms::mrOk) : int(forms::mrCancel);
    };
    dialogs_.onMessage = [](const std::string&) { return int(forms::mrYes); };
    ChooseFromMenuBar("File1", MainForm->Zurezeduation1);
    dialogs_.onModal = nullptr;
    dialogs_.onMessage = nullptr;
  }
  // File > Close, Discard to "Save changes?".
  void CloseDiscarding() {
    dialogs_.onMessage = [](const std::string& t) { return int(t == "Save changes?" ? forms::mrNo : forms::mrOk); };
    ChooseFromMenuBar("File1", MainForm->FileCloseItem);
    dialogs_.onMessage = nullptr;
    ASSERT_EQ(g_doc.PlotDb, nullptr);
  }
  // A resistor put down through File > Add and a click.
  void AddResistor(double xMm, double yMm) {
    dialogs_.fileChosen = std::string(ORV_START_DIR) + "/Lib/R_MLT.b";
    dialogs_.filter = 5;
    ChooseFromMenuBar("File1", MainForm->add1);
    dialogs_.fileChosen.clear();
    click(ClientPointOf(xMm * 1000, yMm * 1000));
    ASSERT_EQ(g_ed.PlacingState, 0);
  }
  // Files under the model folder (folders left out).
  std::vector<std::string> ModelFiles() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : FolderTree(model())) names.push_back(name);
    return names;
  }
};

// README step 6 on the routed, numbered sample, then Close > Discard, either
// with the sheet still shown or after Plata brought the model back: the
// model folder keeps no file of the sample. NewModel then asks nothing;
// three resistors placed and numbered have no component list, so the sheet
// command makes no sheet (the sample's table is gone); with a list of their
// own, the sheet lists them and nothing of the sample.
TEST_F(ModelOwnFiles, ANewModelAfterTheSamplesSheetTakesNothingOfIt) {
  for (const bool backToTheBoard : {false, true}) {
    SCOPED_TRACE(backToTheBoard ? "closed after Plata" : "closed with the sheet shown");
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    MainForm->withoutsort1->trigger();
    QApplication::processEvents();
    ChooseFromMenuBar("ViewScheme1", MainForm->PrincScheme1);
    ChooseFromMenuBar("Options1", MainForm->Indexelem1);
    ChooseFromMenuBar("ViewScheme1", MainForm->Plata1);
    ASSERT_TRUE(psys::file_exists(psys::join_path(model(), "S0001.I")));
    SheetThroughTheMenu();
    for (const char* f : {"Podspec.txt", "0001.g", "Spec0001.i", "Veskd7.dat"})
      ASSERT_TRUE(psys::file_exists(psys::join_path(model(), f))) << f;
    if (backToTheBoard) {
      ChooseFromMenuBar("ViewScheme1", MainForm->Plata1);
      ASSERT_EQ(g_doc.ModelRegime, 1);
    }
    ASSERT_NO_FATAL_FAILURE(CloseDiscarding());
    EXPECT_EQ(ModelFiles(), std::vector<std::string>{});

    dialogs_.messages.clear();
    ChooseFromMenuBar("File1", MainForm->NewModel1);
    ASSERT_EQ(g_doc.ModelRegime, 1);
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{}) << "NewModel asked about an old model";
    ASSERT_NO_FATAL_FAILURE(AddResistor(40.64, 40.64));
    ASSERT_NO_FATAL_FAILURE(AddResistor(81.28, 40.64));
    ASSERT_NO_FATAL_FAILURE(AddResistor(121.92, 40.64));
    ChooseFromMenuBar("Options1", MainForm->Indexelem1);

    dialogs_.messages.clear();
    SheetThroughTheMenu();
    ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
    EXPECT_NE(dialogs_.messages[0].find("no component list"), std::string::npos) << dialogs_.messages[0];
    EXPECT_FALSE(psys::file_exists(psys::join_path(model(), "Spec0001.i")));
    EXPECT_EQ(g_doc.ModelRegime, 1) << "the model's window gave way to a sheet";

    {
      complist::SpecListFile list;
      std::string error;
      ASSERT_TRUE(list.Open(model(), error)) << error;
      ASSERT_TRUE(list.Write({psys::utf8_to_cp1251("Резисторы"), "R1-R3", "MLT-0.25 10k", ""}));
    }
    SheetThroughTheMenu();
    ASSERT_TRUE(psys::file_exists(psys::join_path(model(), "Spec0001.i")));
    ASSERT_NE(g_doc.PlotDb, nullptr);
    const std::vector<std::string> texts = Texts(g_doc.PlotDb);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "R1...R3"), texts.end()) << ::testing::PrintToString(texts);
    for (const std::string& t : texts)
      for (const char* sample : {"C1", "HL1", "VT1", "X1", "R4"})
        EXPECT_EQ(t.find(sample), std::string::npos) << "the sheet shows \"" << t << "\"";
    ASSERT_NO_FATAL_FAILURE(CloseDiscarding());
    EXPECT_EQ(ModelFiles(), std::vector<std::string>{});
  }
}

// Files an earlier model left in the model folder (a session that ended
// without Close, an older build's Close): Open of the sample keeps only what
// the sample brings, and its sheet comes from its own component list.
TEST_F(ModelOwnFiles, OpenTakesNothingAnEarlierModelLeft) {
  const std::string sample = p("start/Samples/Astable");
  const char* const left[] = {"Podspec.txt", "0001.g",    "0002.G",    "Spec0001.i", "Spec0001.ppb", "Veskd7.dat",
                              "Veskvr1.dat", "S0001.I",   "S0002.I",   "Bad.i",      "Mrak0.i",      "Rispr.i",
                              "Rispr.ppb",   "Ris_m.i",   "Ris2.i",    "Podspec.blk", "Handler1.dat",
                              "Serv/Tmppriz.dat", "Serv/Zapis.ink", "Serv/Shcepn.g"};
  ASSERT_TRUE(psys::create_dir(model()));
  ASSERT_TRUE(psys::create_dir(psys::join_path(model(), "Serv")));
  for (const char* f : left) ASSERT_TRUE(psys::write_file(psys::join_path(model(), f), "left by another model C9"));
  ASSERT_NO_FATAL_FAILURE(OpenSample());
  for (const char* f : left) {
    const std::string name = psys::file_name_of(f);
    std::string bytes;
    if (!psys::read_file(psys::join_path(model(), f), bytes)) continue;
    // What is there now is the sample's own, or written by Open.
    EXPECT_NE(bytes, "left by another model C9") << f;
    if (std::string(f).find("Serv/") == std::string::npos && name != "Untitl.i") {
      std::string own;
      EXPECT_TRUE(psys::read_file(psys::join_path(sample, name), own)) << f << " is not the sample's";
      EXPECT_EQ(bytes, own) << f;
    }
  }
  SheetThroughTheMenu();
  ASSERT_NE(g_doc.PlotDb, nullptr);
  for (const std::string& t : Texts(g_doc.PlotDb)) EXPECT_EQ(t.find("C9"), std::string::npos) << t;
  ASSERT_NO_FATAL_FAILURE(CloseDiscarding());
}

// NewModel over an old model: Cancel at "DELETE OLD MODEL" keeps every file
// of it (the view mark becomes 'S'); OK removes every file of it. Nothing
// of a folder's kind is removed from the start folder.
TEST_F(ModelOwnFiles, NewModelKeepsTheOldModelWholeOrRemovesItWhole) {
  const char* const old[] = {"Serv/Zapis.ink", "Serv/Nvesk.ink", "Serv/Prizn.dat", "Veskd8.dat", "Veskd7.dat",
                             "Podspec.blk",    "Podspec.txt",    "0001.g",         "Spec0001.i", "Spec0001.ppb",
                             "S0001.I",        "Bad.i",          "Untitl.i",       "Rispr.i"};
  const char* const startOwn[] = {"Podspec.txt", "0001.g", "S0001.I", "BAD.I"};
  for (const char* f : startOwn) ASSERT_TRUE(psys::write_file(p("start/") + f, "the start folder's"));
  ASSERT_TRUE(psys::create_dir(model()));
  ASSERT_TRUE(psys::create_dir(psys::join_path(model(), "Serv")));
  for (const char* f : old) ASSERT_TRUE(psys::write_file(psys::join_path(model(), f), "old"));
  ASSERT_TRUE(MainForm->NewModel1->isEnabled());
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    dialogs_.messages.clear();
    dialogs_.onMessage = [ok](const std::string&) { return int(ok ? forms::mrOk : forms::mrCancel); };
    ChooseFromMenuBar("File1", MainForm->NewModel1);
    dialogs_.onMessage = nullptr;
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"     Confirmation"});
    std::vector<std::string> want = {"Serv/Prizn1.dat"};
    if (!ok) {
      for (const char* f : old) want.emplace_back(f);
      std::sort(want.begin(), want.end());
    }
    std::vector<std::string> now = ModelFiles();
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, want);
    for (const char* f : startOwn) EXPECT_TRUE(psys::file_exists(p("start/") + f)) << f;
    EXPECT_EQ(g_doc.ModelRegime, ok ? 1 : 0);
  }
  // The clean-up removes nothing in a folder that is none, and in the start
  // folder only the model's work files, never the specification's table
  // or sheets.
  for (const std::string& folder : {std::string(), std::string("start"), p("start")}) {
    RemoveModelWorkFiles(folder);
    const bool real = folder == p("start");
    for (const char* f : startOwn)
      EXPECT_EQ(psys::file_exists(p("start/") + f), !real || f[0] == 'P' || f[0] == '0') << f << " in \"" << folder << "\"";
  }
}

// Vesksir > vesk.data on the sample, whose task is a board task (2.00): the
// dialog shows "Плата 90" and the stored numbers, and OK leaves the task file
// byte for byte.
TEST_F(ModelOwnFiles, VeskDataShowsTheSamplesTaskAndOkKeepsItsBytes) {
  ASSERT_NO_FATAL_FAILURE(OpenSample());
  const std::string task = psys::join_path(model(), "Veskd8.dat");
  std::string before;
  ASSERT_TRUE(psys::read_file(task, before));
  ASSERT_EQ(before.substr(0, 8), "    2.00");
  g_doc.RouteParams[0] = 1; // what the dialog held at program start, or an earlier model
  bool board90 = false, scheme = true;
  QString cellX;
  dialogs_.onModal = [&](QDialog& d) {
    QTimer::singleShot(0, &d, [&] {
      board90 = Form1->Plata2->isChecked();
      scheme = Form1->Scheme1->isChecked();
      cellX = Form1->Edit6->text();
      ClickButton(Form1->Button1);
      if (d.isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        d.reject();
      }
    });
    return d.exec() == QDialog::Accepted ? int(forms::mrOk) : int(forms::mrCancel);
  };
  ChooseFromMenuBar("Vesksir1", MainForm->veskdata1);
  dialogs_.onModal = nullptr;
  EXPECT_TRUE(board90);
  EXPECT_FALSE(scheme);
  double stepX = 0;
  ASSERT_TRUE(psys::parse_double(before.substr(48, 8), stepX));
  EXPECT_EQ(cellX.toStdString(), psys::format_fixed(stepX, 0, 2));
  std::string after;
  ASSERT_TRUE(psys::read_file(task, after));
  EXPECT_EQ(after, before);
  EXPECT_FLOAT_EQ(g_doc.RouteParams[0], 2.0f);
}

} // namespace
