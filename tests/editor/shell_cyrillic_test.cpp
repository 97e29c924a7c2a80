// Started in a folder named in Cyrillic, the editor holds its paths in code
// page 1251 and finds the UTF-8 names on disk: the folder box, a drawing
// written and read back, the element list, the file dialogs and the folder
// chooser. Names the code page cannot hold are refused with a message.
#include "editor/document/Dump.h"
#include "editor/document/ElementRecords.h"
#include "editor/forms/Curpath.h"
#include "editor/forms/Rtext.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

#include "core_plot_fixtures.h"
#include "shell_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::string kProekt = "\xCF\xF0\xEE\xE5\xEA\xF2";                  // "Проект" in 1251
const std::string kShemyRezistor = "\xD1\xF5\xE5\xEC\xFB/\xF0\xE5\xE7\xE8\xF1\xF2\xEE\xF0.b"; // "Схемы/резистор.b"

// Records messages in Unicode too, so a refused name can be checked as shown.
struct RecordingDialogs : ScriptedDialogs {
  std::vector<QString> shown;
  std::vector<std::string> captions;
  int messageBox(const std::string& text, const std::string& caption, int buttons) override {
    shown.push_back(forms::qstr(text));
    captions.push_back(caption);
    return ScriptedDialogs::messageBox(text, caption, buttons);
  }
  int messageBoxText(const QString& text, const QString& caption, int) override {
    shown.push_back(text);
    captions.push_back(caption.toStdString());
    return forms::mrOk;
  }
};

class ShellCyrillic : public ::testing::Test {
protected:
  void SetUp() override {
    ShellApp();
    char tmpl[] = "/tmp/orv_cyr_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    previous_ = fs::current_path();
    fs::create_directories(root_ / "Проект" / "Схемы");
    std::ofstream(root_ / "Проект" / "Схемы" / "резистор.b", std::ios::binary) << "bloc";
    fs::current_path(root_ / "Проект");
    ResetEditorState();
    ResetDocumentState();
    forms::setDialogDriver(&dialogs_);
    CreateForms();
  }
  void TearDown() override {
    EndFormsTest();
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_, previous_;
  RecordingDialogs dialogs_;
};

TEST_F(ShellCyrillic, FolderBoxDrawingAndElementList) {
  const std::string start = fs::canonical(root_).string() + "/" + kProekt + "/";
  EXPECT_EQ(g_doc.StartFolder, start);
  EXPECT_TRUE(MainForm->Edit2->text().endsWith(QStringLiteral("/Проект/")));
  EXPECT_FALSE(MainForm->Edit2->text().contains(QStringLiteral("Р")));

  // A drawing committed there lands in the UTF-8 folder and reads back.
  g_doc.DrawingPath = start + "Untitl.i";
  g_doc.PlotDb = vxpl_create_db();
  plot_circle c = fx::Circle(fx::Header(), 10, 20, 5);
  ASSERT_TRUE(vxpl_add_circle(g_doc.PlotDb, &c));
  ASSERT_TRUE(CommitPlotDb());
  EXPECT_TRUE(fs::exists(root_ / "Проект" / "Untitl.i"));
  EXPECT_TRUE(fs::exists(root_ / "Проект" / "Handler.dat"));
  list_db* back = vxpl_create_db();
  ASSERT_TRUE(LoadDbFromHandler(back));
  EXPECT_EQ(fx::Walk(back).size(), 1u);
  vxpl_destroy_db(back);
  EXPECT_TRUE(dialogs_.shown.empty());

  // The element list stores the path byte for byte in 1251; read back, the
  // path finds the UTF-8 file.
  ASSERT_TRUE(psys::create_dir(start + "Model"));
  ASSERT_TRUE(psys::create_dir(start + "Model/Serv"));
  g_doc.ModelFolder = start + "Model";
  const std::string element = start + kShemyRezistor;
  ASSERT_TRUE(BeginElementListLine(element));
  ASSERT_TRUE(CompleteElementListLine(100, 200));
  std::string raw;
  {
    std::ifstream in(root_ / "Проект" / "Model" / "Serv" / "Prizn.dat", std::ios::binary);
    raw.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_EQ(raw.size(), 131u);
  EXPECT_EQ(raw.substr(0, 80), element + std::string(80 - element.size(), ' '));
  std::vector<ElementListLine> lines;
  ASSERT_TRUE(ReadElementList(lines));
  ASSERT_EQ(lines.size(), 1u);
  std::string bloc;
  ASSERT_TRUE(psys::read_file(lines[0].path, bloc));
  EXPECT_EQ(bloc, "bloc");
}

// The Qt file dialogs themselves, answered through their widgets: a Cyrillic
// file to open or a new one to save comes back as a 1251 path, a name the code page cannot hold is
// refused with a message naming it.
TEST_F(ShellCyrillic, FileDialogsConvertAtTheWidgetAndRefuseForeignNames) {
  std::ofstream(root_ / "Проект" / "中文.i", std::ios::binary) << "x";
  forms::setDialogDriver(nullptr);
  const std::string proekt = fs::canonical(root_).string() + "/" + kProekt;
  struct Answer {
    forms::FileDialog::Kind kind;
    QString file;
    std::string expected; // 1251; empty: refused
  } answers[] = {
      {forms::FileDialog::Open, QString::fromStdString((root_ / "Проект" / "Схемы" / "резистор.b").string()),
       proekt + "/" + kShemyRezistor},
      {forms::FileDialog::Save, QString::fromStdString((root_ / "Проект" / "Схемы" / "Новый.i").string()),
       proekt + "/\xD1\xF5\xE5\xEC\xFB/\xCD\xEE\xE2\xFB\xE9.i"},
      {forms::FileDialog::Open, QString::fromStdString((root_ / "Проект" / "中文.i").string()), ""},
  };
  for (const Answer& a : answers) {
    QStringList boxes;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (auto* fd = qobject_cast<QFileDialog*>(w)) {
        fd->selectFile(a.file);
        static_cast<QDialog*>(fd)->accept(); // public as a dialog
      } else if (auto* mb = qobject_cast<QMessageBox*>(w)) {
        boxes << mb->text();
        mb->accept();
      }
    });
    answer.start();
    forms::FileDialog d(a.kind);
    d.Filter = "Bloc(*.b)|*.b|All files(*.*)|(*.*)";
    d.FilterIndex = 2;
    const bool ok = d.Execute(MainForm);
    answer.stop();
    EXPECT_EQ(ok, !a.expected.empty()) << a.file.toStdString();
    if (ok) {
      EXPECT_EQ(d.FileName, a.expected);
      EXPECT_EQ(psys::current_dir(), proekt + "/\xD1\xF5\xE5\xEC\xFB");
      EXPECT_TRUE(boxes.isEmpty());
    } else {
      EXPECT_TRUE(d.FileName.empty());
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_TRUE(boxes[0].contains(QStringLiteral("中文.i"))) << boxes[0].toStdString();
    }
  }
}

TEST_F(ShellCyrillic, FolderChooserCreatesInTheListedFolder) {
  TForm5& f = *Form5;
  fs::create_directory(root_ / "Проект" / "中文");
  ASSERT_TRUE(f.DirectoryListBox1->setDirectory(g_doc.StartFolder));
  // The process's folder is elsewhere: a relative name still means the listed one.
  fs::current_path(root_);
  f.Edit1->setText(QStringLiteral("Новая"));
  ASSERT_TRUE(f.OKClick());
  EXPECT_TRUE(fs::is_directory(root_ / "Проект" / "Новая"));
  EXPECT_FALSE(fs::exists(root_ / "Новая"));
  EXPECT_EQ(f.DirectoryListBox1->Directory(),
            fs::canonical(root_).string() + "/" + kProekt + "/\xCD\xEE\xE2\xE0\xFF");

  // A name the code page cannot hold: typed, or opened in the list.
  ASSERT_TRUE(f.DirectoryListBox1->setDirectory(g_doc.StartFolder));
  f.Edit1->setText(QStringLiteral("新"));
  EXPECT_FALSE(f.OKClick());
  EXPECT_FALSE(fs::exists(root_ / "Проект" / "新"));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].contains(QStringLiteral("\"新\"")));
  EXPECT_EQ(dialogs_.captions[0], "Dorvik");
  const auto found = f.DirectoryListBox1->findItems(QStringLiteral("中文"), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  EXPECT_FALSE(f.DirectoryListBox1->openEntry(found[0]));
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_TRUE(dialogs_.shown[1].contains(QStringLiteral("中文")));
  EXPECT_EQ(f.DirectoryListBox1->findItems(QStringLiteral("Схемы"), Qt::MatchExactly).size(), 1);
}

// A text typed for Draw > Text with characters 1251 cannot hold is refused
// with a message naming them, and the dialog stays open to mend it; it is
// never stored with '?' in their place.
TEST_F(ShellCyrillic, ATextTheCodePageCannotHoldIsRefusedNamingItsCharacters) {
  struct TextScript : RecordingDialogs {
    bool stayedOpen = false;
    int modal(QDialog& d) override {
      QTimer::singleShot(0, &d, [&] {
        RtextForm->Memo1->setPlainText(QString::fromUtf8("R\u2081 = 5 \u03A9"));
        RtextForm->OKBtn->click();
        stayedOpen = d.isVisible();
        RtextForm->Memo1->setPlainText(QString::fromUtf8("R1 = 5 \u041E\u043C"));
        RtextForm->OKBtn->click();
        if (d.isVisible()) d.done(QDialog::Rejected);
      });
      return d.exec() == QDialog::Accepted ? forms::mrOk : forms::mrCancel;
    }
  } script;
  forms::setDialogDriver(&script);
  MainForm->Textout1Click();
  EXPECT_TRUE(script.stayedOpen);
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_TRUE(script.shown[0].contains(QString::fromUtf8("\"\u2081\" (U+2081)"))) << script.shown[0].toStdString();
  EXPECT_TRUE(script.shown[0].contains(QString::fromUtf8("\"\u03A9\" (U+03A9)"))) << script.shown[0].toStdString();
  EXPECT_EQ(g_ed.TextState, 1);
  EXPECT_EQ(g_ed.TextString, "R1 = 5 \xCE\xEC"); // "Ом" in 1251
  forms::setDialogDriver(&dialogs_);
}

TEST(ShellStartFolder, AFolderTheCodePageCannotHoldIsRefusedByName) {
  char tmpl[] = "/tmp/orv_cjk_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path previous = fs::current_path();
  fs::create_directory(fs::path(tmpl) / "图纸");
  fs::current_path(fs::path(tmpl) / "图纸");
  std::string message;
  EXPECT_FALSE(CheckStartFolder(message));
  EXPECT_NE(message.find("图纸"), std::string::npos);
  fs::current_path(fs::path(tmpl));
  EXPECT_TRUE(CheckStartFolder(message));
  fs::current_path(previous);
  fs::remove_all(tmpl);
}

} // namespace
