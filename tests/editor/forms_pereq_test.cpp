// The component list: Podspec.blk as the dialog writes and steps back
// through it, driven by key presses and clicks and by its handlers.
#include "editor/document/ComponentList.h"
#include "editor/forms/Pereq.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"

#include "doc_model_support.h"
#include "tests/support/test_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each field is 82 bytes: 80 columns padded with blanks, then CR LF. The width counts bytes, so
// the text has to be in CP1251 already; Cyrillic in UTF-8 takes two bytes a letter and would get
// too few blanks. Longer text is cut at 80.
std::string Line80(const std::string& s) {
  std::string l = s;
  l.resize(80, ' ');
  return l + "\r\n";
}

// An entry as it stands after the digit before it: "5", CR LF, four lines.
std::string EntryBytes(const complist::Entry& e) {
  return "5\r\n" + Line80(e.name) + Line80(e.designators) + Line80(e.parameters) + Line80(e.remark);
}

std::string ReadList(const std::string& folder) {
  std::string bytes;
  psys::read_file(psys::join_path(folder, "Podspec.blk"), bytes);
  return bytes;
}

// The events carry key code 0 and only the text, which is what an edit inserts. Nothing is
// selected or cleared first, so the text joins what the field already holds.
void TypeText(QWidget* w, const QString& text) {
  w->setFocus();
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &release);
  }
}

// A Qt button reports its click on the release, and only when that falls inside the button, so
// both events use the centre.
void Click(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  const QPointF global = w->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// A line edit leaves Esc unhandled, so Qt passes the event up to the dialog, which closes on it.
void PressEsc(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

class ComponentListDialog : public FormsSuite {
protected:
  // The last name is a global that a blank name field falls back on; left over from another test,
  // it would change what gets written.
  void SetUp() override { complist::LastComponentName.clear(); }
  TestFolder folder{"pereq"};
};

TEST_F(ComponentListDialog, TypedEntryIsWrittenAndEscCloses) {
  MainForm->Edit2->setText(forms::qstr(folder.path()));
  bool ran = false;
  bool previousEnabledAtStart = true;
  // Queued before the dialog opens because Componentslist1Click blocks until it closes; the timer
  // fires inside the modal loop. `ran` proves that the script was reached at all.
  QTimer::singleShot(0, Form3, [&] {
    ran = true;
    // Read before the first write, since a stored entry gives the button something to go back to.
    previousEnabledAtStart = Form3->Button1->isEnabled();
    TypeText(Form3->ComboBox1->lineEdit(), QString::fromUtf8("Резисторы"));
    TypeText(Form3->Edit1, "R1-R4");
    TypeText(Form3->Edit2, QString::fromUtf8("МЛТ-0,25 10 кОм"));
    Click(Form3->Button2);
    PressEsc(Form3->Edit1);
    if (Form3->isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      // Without this a dialog that ignored Esc would keep the modal loop, and the whole test run,
      // waiting forever.
      Form3->done(QDialog::Rejected);
    }
  });
  MainForm->Componentslist1Click();
  ASSERT_TRUE(ran);
  EXPECT_FALSE(previousEnabledAtStart); // a new list has nothing to go back to
  // The typed name in CP1251, spelled out as bytes so that this check does not lean on the
  // converter.
  const std::string resistors = "\xD0\xE5\xE7\xE8\xF1\xF2\xEE\xF0\xFB";
  const std::string params = psys::utf8_to_cp1251("МЛТ-0,25 10 кОм");
  // The empty remark still takes a full line of blanks. The closing 5 is the pending back-link for
  // the next entry: an entry is five lines, its header and four fields.
  const std::string expected = "0" + EntryBytes({resistors, "R1-R4", params, ""}) + "5";
  EXPECT_EQ(ReadList(folder.path()), expected);
  // 1 for the leading 0, 3 + 4 * 82 = 331 for the entry, 1 for the pending digit.
  EXPECT_EQ(expected.size(), 333u);
  EXPECT_EQ(complist::LastComponentName, resistors);
}

TEST_F(ComponentListDialog, StepsBackAndRewritesInPlace) {
  ASSERT_TRUE(Form3->OpenList(folder.path()));
  EXPECT_EQ(ReadList(folder.path()), "0");
  const complist::Entry e1{"A", "R1", "p1", "r1"}, e2{"B", "R2", "p2", ""}, e3{"C", "R3", "p3", "r3"};
  for (const auto& e : {e1, e2, e3}) {
    Form3->ComboBox1->setEditText(forms::qstr(e.name));
    Form3->Edit1->setText(forms::qstr(e.designators));
    Form3->Edit2->setText(forms::qstr(e.parameters));
    Form3->Edit3->setText(forms::qstr(e.remark));
    Form3->Button2Click();
  }
  ASSERT_EQ(ReadList(folder.path()), "0" + EntryBytes(e1) + "5" + EntryBytes(e2) + "5" + EntryBytes(e3) + "5");
  // Offset 332 = 1 + 331 is the back-link to entry 1, directly followed by the "5", CR LF that
  // opens entry 2.
  ASSERT_EQ(ReadList(folder.path()).substr(332, 4), "55\r\n"); // the second header

  // After a write the list stands behind the last entry, so the first step back shows entry 3 and
  // the second entry 2.
  Form3->Button1Click();
  EXPECT_EQ(Form3->Edit2->text(), "p3");
  Form3->Button1Click();
  EXPECT_EQ(Form3->ComboBox1->currentText(), "B");
  EXPECT_EQ(Form3->Edit1->text(), "R2");
  EXPECT_EQ(Form3->Edit3->text(), "");
  EXPECT_TRUE(Form3->Button1->isEnabled());

  // "Запись" now replaces entry 2; entry 3 stays.
  const complist::Entry e2b{"B2", "R2,R5", "p2b", "new"};
  Form3->ComboBox1->setEditText("B2");
  Form3->Edit1->setText("R2,R5");
  Form3->Edit2->setText("p2b");
  Form3->Edit3->setText("new");
  // Entries have a fixed length, so the replacement covers exactly the old 331 bytes and entry 3
  // keeps its place.
  Form3->Button2Click();
  EXPECT_EQ(ReadList(folder.path()), "0" + EntryBytes(e1) + "5" + EntryBytes(e2b) + "5" + EntryBytes(e3) + "5");

  // Back to the first entry: the button goes off there.
  Form3->Button1Click();
  Form3->Button1Click();
  Form3->Button1Click();
  EXPECT_EQ(Form3->ComboBox1->currentText(), "A");
  EXPECT_FALSE(Form3->Button1->isEnabled());

  // A parameters field of one blank writes nothing; a blank name takes the last one.
  Form3->List.Close();
  ASSERT_TRUE(Form3->OpenList(folder.path()));
  // A reopened list stands at its end, with entries to go back to.
  EXPECT_TRUE(Form3->Button1->isEnabled());
  const std::string before = ReadList(folder.path());
  Form3->Edit2->setText(" ");
  Form3->Button2Click();
  EXPECT_EQ(ReadList(folder.path()), before);
  Form3->ComboBox1->setEditText(" ");
  Form3->Edit2->setText("p4");
  Form3->Button2Click();
  // The old file ends in the pending digit, so the new entry starts at before.size(); its "5", CR
  // LF takes 3 bytes and the name follows. The name is B2, the last one written, not C, the last
  // one in the file.
  EXPECT_EQ(ReadList(folder.path()).substr(before.size() + 3, 2), "B2");
  Form3->CloseList();
}

TEST_F(ComponentListDialog, FullWidthFieldsRoundTripAndCorruptLinksStop) {
  ASSERT_TRUE(Form3->OpenList(folder.path()));
  const QString longText(100, QChar('x'));
  Form3->Edit1->setText(longText); // the edit holds 80
  EXPECT_EQ(Form3->Edit1->text().size(), 80);
  Form3->Edit2->setText("p");
  Form3->Button2Click();
  EXPECT_EQ(ReadList(folder.path()).size(), 333u);
  Form3->Button1Click();
  // With all 80 columns used there is no padding to trim, so a lost or extra column would show
  // here.
  EXPECT_EQ(Form3->Edit1->text(), QString(80, QChar('x')));
  EXPECT_FALSE(Form3->Button1->isEnabled());
  Form3->CloseList();

  // A damaged pending digit: nothing is read, the button goes off.
  std::string bytes = ReadList(folder.path());
  for (char bad : {'7', 'a'}) {
    // The last byte is the pending back-link. 7 is a digit but not the length of an entry, and a
    // is no digit at all.
    bytes.back() = bad;
    folder.put("Podspec.blk", bytes);
    ASSERT_TRUE(Form3->OpenList(folder.path()));
    Form3->Button1Click();
    EXPECT_EQ(Form3->Edit2->text(), "") << bad;
    EXPECT_FALSE(Form3->Button1->isEnabled()) << bad;
    Form3->CloseList();
  }
  // A back-link pointing before the start of the file.
  folder.put("Podspec.blk", "0\r\n5");
  // The link asks for five lines back, but only the line with the 0 precedes it.
  ASSERT_TRUE(Form3->OpenList(folder.path()));
  Form3->Button1Click();
  EXPECT_FALSE(Form3->Button1->isEnabled());
  Form3->CloseList();
}

} // namespace
