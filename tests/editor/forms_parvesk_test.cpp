// The routing-parameters dialog, driven by real key events while it is shown
// modally, and its handlers on a model's routing task.
#include "core_test_support.h"
#include "editor/forms/Parvesk.h"
#include "shell_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>


namespace {

void Key(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}
// Replaces the text of an edit the way a user does: select all, then type.
void Type(QLineEdit* e, const QString& text) {
  e->setFocus();
  QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QApplication::sendEvent(e, &all);
  Key(e, Qt::Key_Backspace);
  for (QChar c : text) Key(e, 0, QString(c));
}

const std::string kRest = "       9        \r\n       1\r\n 9888.00\r\n\xFF";

class FormsParvesk : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    ShellApp();
    forms::setDialogDriver(&driver);
    makeModel();
    ASSERT_TRUE(psys::create_dir(path("Model/Model")));
    write("Model/Model/Veskd8.dat", std::string(64, 'x') + kRest);
    write("Model/Veskd8.dat", "the model folder's own, not the task");
  }
  void TearDown() override {
    forms::setDialogDriver(nullptr);
    CoreTempDir::TearDown();
  }
  ModalScript driver;
};

TEST_F(FormsParvesk, OkThroughKeysRefusesBadFieldsThenWritesTheHeader) {
  TForm1 d;
  EXPECT_EQ(d.windowTitle(), "Vesk.data");
  const float start[8] = {0, 1, 2, 1, 5, 5, 3, 3};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(g_doc.RouteParams[i], start[i]) << i;
  const std::string before = read("Model/Model/Veskd8.dat");
  std::vector<std::string> atRefusal;
  driver.script = [&](QDialog&) {
    d.Plata2->click();
    Type(d.Edit6, "1000"); // 1000.0000 needs 9 columns
    Key(d.Edit6, Qt::Key_Return);
    Type(d.Edit6, "3");
    Type(d.Edit7, "0"); // a cell step of 0
    Key(d.Edit7, Qt::Key_Return);
    Type(d.Edit7, "3");
    Type(d.Edit2, "x"); // no number
    Key(d.Edit2, Qt::Key_Return);
    atRefusal.push_back(read("Model/Model/Veskd8.dat"));
    Type(d.Edit2, "2");
    Type(d.Edit3, " "); // a single blank: the default
    Key(d.Edit3, Qt::Key_Return);
  };
  EXPECT_EQ(forms::showModal(d), forms::mrOk);
  EXPECT_EQ(driver.messages.size(), 3u);
  ASSERT_EQ(atRefusal.size(), 1u);
  EXPECT_EQ(atRefusal[0], before);
  EXPECT_EQ(read("Model/Model/Veskd8.dat"),
            "    2.00    1.00    2.00    1.00    5.00    5.00  3.0000  3.0000" + kRest);
  EXPECT_EQ(read("Model/Veskd8.dat"), "the model folder's own, not the task");
  EXPECT_EQ(d.Edit3->text(), "1.");
  const float want[8] = {2, 1, 2, 1, 5, 5, 3, 3};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(g_doc.RouteParams[i], want[i]) << i;
}

TEST_F(FormsParvesk, CancelAndEscPutTheStoredValuesBack) {
  TForm1 d;
  const float stored[8] = {0, 1.5f, 2, 1, 5, 5, 3, 3};
  for (int i = 0; i < 8; ++i) g_doc.RouteParams[i] = stored[i];
  for (bool esc : {false, true}) {
    driver.script = [&](QDialog&) {
      d.Scheme1->click();
      Type(d.Edit1, "7");
      if (esc) Key(d.Edit1, Qt::Key_Escape);
      else d.Button2->click();
    };
    EXPECT_EQ(forms::showModal(d), forms::mrCancel);
    EXPECT_TRUE(d.Plata1->isChecked());
    EXPECT_FALSE(d.Scheme1->isChecked());
    EXPECT_FALSE(d.Plata2->isChecked());
    EXPECT_EQ(d.Edit1->text(), "1.50");
    EXPECT_FLOAT_EQ(g_doc.RouteParams[1], 1.5f);
  }
  EXPECT_EQ(read("Model/Model/Veskd8.dat"), std::string(64, 'x') + kRest);
}

TEST_F(FormsParvesk, DefaultsBoxAndNoTaskFile) {
  TForm1 d;
  d.Plata1->setChecked(true);
  d.Edit4->setText("9");
  d.CheckBox1->setChecked(true);
  EXPECT_TRUE(d.Scheme1->isChecked());
  EXPECT_EQ(d.Edit4->text(), "5.");
  d.Edit4->setText("9");
  d.CheckBox1->setChecked(false); // unchecking changes nothing
  EXPECT_EQ(d.Edit4->text(), "9");

  g_doc.ModelFolder.clear(); // no model: only the stored values change
  ASSERT_TRUE(d.Button1Click());
  EXPECT_FLOAT_EQ(g_doc.RouteParams[0], 1.0f);
  EXPECT_FLOAT_EQ(g_doc.RouteParams[4], 9.0f);
  EXPECT_EQ(read("Model/Model/Veskd8.dat"), std::string(64, 'x') + kRest);
}

// The dialog opens on what the model stores: the task file's header, or
// with no task file what RouteParams holds. OK through the keyboard with
// nothing changed leaves the task file byte for byte; a changed task kind
// changes only its own field.
TEST_F(FormsParvesk, ShowsTheStoredTaskAndOkWithoutAChangeWritesNothing) {
  struct Row {
    const char* what;
    std::string header; // empty: no task file
    const char* checked;
    const char* texts[7];
    float p[8];
  };
  const Row rows[] = {
      {"board at 45 degrees", "    0.00    1.50    2.00    1.00    5.00    5.00  2.5400  2.5400", "Plata1",
       {"1.50", "2.00", "1.00", "5.00", "5.00", "2.54", "2.54"}, {0, 1.5f, 2, 1, 5, 5, 2.54f, 2.54f}},
      {"scheme", "    1.00    1.00    3.00    1.00    4.00    5.00  3.0000  1.2700", "Scheme1",
       {"1.00", "3.00", "1.00", "4.00", "5.00", "3.00", "1.27"}, {1, 1, 3, 1, 4, 5, 3, 1.27f}},
      {"board at 90 degrees", "    2.00    1.00    2.00    1.00    5.00    5.00  0.6350  3.0000", "Plata2",
       {"1.00", "2.00", "1.00", "5.00", "5.00", "0.63", "3.00"}, {2, 1, 2, 1, 5, 5, 0.635f, 3}},
      {"no task file", "", "Plata2", {"1.00", "2.00", "1.00", "5.00", "5.00", "3.00", "3.00"},
       {2, 1, 2, 1, 5, 5, 3, 3}},
      // Written by another hand: OK without a change must not put the
      // header in this program's own format.
      {"a header of other widths", "2.0000001.0000002.0000001.0000005.0000005.0000002.5400002.540000", "Plata2",
       {"1.00", "2.00", "1.00", "5.00", "5.00", "2.54", "2.54"}, {2, 1, 2, 1, 5, 5, 2.54f, 2.54f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string task = "Model/Model/Veskd8.dat";
    if (row.header.empty()) {
      ASSERT_TRUE(psys::delete_file(path(task)));
      const float held[8] = {2, 1, 2, 1, 5, 5, 3, 3};
      for (int i = 0; i < 8; ++i) g_doc.RouteParams[i] = held[i];
    } else {
      write(task, row.header + kRest);
      // What an earlier dialog or model left: not what this model stores.
      for (float& v : g_doc.RouteParams) v = 7;
    }
    TForm1 d;
    std::string checked;
    QString texts[7];
    driver.script = [&](QDialog&) {
      checked = d.Scheme1->isChecked() ? "Scheme1" : d.Plata1->isChecked() ? "Plata1" : d.Plata2->isChecked() ? "Plata2" : "";
      QLineEdit* e[7] = {d.Edit1, d.Edit2, d.Edit3, d.Edit4, d.Edit5, d.Edit6, d.Edit7};
      for (int i = 0; i < 7; ++i) texts[i] = e[i]->text();
      Key(d.Edit1, Qt::Key_Return);
    };
    EXPECT_EQ(forms::showModal(d), forms::mrOk);
    EXPECT_EQ(checked, row.checked);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(texts[i].toStdString(), row.texts[i]) << "Edit" << i + 1;
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(g_doc.RouteParams[i], row.p[i]) << "p" << i + 1;
    if (row.header.empty()) {
      EXPECT_FALSE(psys::file_exists(path(task)));
    } else {
      EXPECT_EQ(read(task), row.header + kRest);
    }
    EXPECT_TRUE(driver.messages.empty());

    // A changed task is written in this program's format (see above).
    if (row.header.empty() || row.header[0] != ' ') continue;
    // Another kind chosen: only the first field changes, the fields left as
    // shown keep their stored values (0.6350 though the edit shows 0.63).
    driver.script = [&](QDialog&) {
      (d.Scheme1->isChecked() ? d.Plata2 : d.Scheme1)->click();
      Key(d.Edit1, Qt::Key_Return);
    };
    EXPECT_EQ(forms::showModal(d), forms::mrOk);
    const std::string now = read(task);
    EXPECT_EQ(now.substr(8), row.header.substr(8) + kRest);
    EXPECT_EQ(now.substr(0, 8), row.checked == std::string("Scheme1") ? "    2.00" : "    1.00");
  }
}

} // namespace
