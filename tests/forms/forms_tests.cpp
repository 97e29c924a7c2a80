/*
 * Checks the forms layer over Qt: file-filter parsing and matching, index-keeping controls, cursor
 * confinement, CP1251 conversion, cancel handling in dialogs and path text taken from widgets. The
 * tests that build widgets call App() first, because Qt needs an application object before a
 * widget exists. Filter, cursor and plain text conversion tests run without it. Cursor confinement
 * and the dialog driver are set through free functions and persist between calls, so the tests
 * using them pass a null pointer at the end.
 */
#include "platform/forms/dialog.h"
#include "platform/forms/forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The function-local static creates the application on the first call and returns the same object
// afterwards. The argument variables are static too, since QApplication keeps referring to argc
// and argv for as long as it lives.
QApplication& App() {
  static int argc = 1;
  static char name[] = "forms_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: torn down among the other statics at exit, after an
  // event loop ran, the application crashes the test program.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

TEST(Filters, EntriesAndPatterns) {
  auto e = forms::parseFilter("Plotter file(*.plt)|*.plt|Model|*.i|All files(*.*)|(*.*)");
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1].caption, "Model");
  EXPECT_EQ(e[1].pattern, "*.i");
  struct Case {
    const char* pattern;
    const char* file;
    bool match;
  } cases[] = {
      {"*.plt", "PLOT.PLT", true},  {"*.plt", "plot.hpg", false}, {"Veskd8.dat", "VESKD8.DAT", true},
      {"(*.*)", "README", true},    {"*.*", "Makefile", true},    {"(*.*)", "a.tar.gz", true},
      {"*.b;*.i", "x.i", true},     {"*.b;*.i", "x.g", false},
  };
  // Matching ignores case, and a pattern list split by semicolons matches if one part does:
  // "*.b;*.i" takes x.i but not x.g. "*.*" also takes names without a dot, such as README.
  for (const Case& c : cases) EXPECT_EQ(forms::filterMatches(c.pattern, c.file), c.match) << c.pattern << " " << c.file;
}

TEST(Controls, RadioGroupComboAndUpDownKeepTheirIndex) {
  App();
  forms::RadioGroup g("Tie", {"All", "Origin point", "No"}, 2);
  int clicks = 0;
  g.OnClick = [&] { ++clicks; };
  g.setItemIndex(1);
  EXPECT_EQ(g.ItemIndex(), 1);
  g.setItemIndex(-1);
  EXPECT_EQ(g.ItemIndex(), -1);
  // Two index changes, to 1 and then to -1, add up to a single OnClick run.
  EXPECT_EQ(clicks, 1);

  forms::ComboBox c;
  c.addItems({"Solid", "Dot"});
  c.setItemIndex(1);
  EXPECT_EQ(c.ItemIndex(), 1);
  // Text that equals no item drops the index to -1; text equal to an item selects it again.
  c.setText("Wavy");
  EXPECT_EQ(c.ItemIndex(), -1);
  c.setText("Solid");
  EXPECT_EQ(c.ItemIndex(), 0);

  QLineEdit e;
  forms::UpDown u(&e, 1, 8, 1);
  u.stepDown();
  EXPECT_EQ(u.Position(), 1);
  for (int i = 0; i < 10; ++i) u.stepUp();
  EXPECT_EQ(u.Position(), 8);
  EXPECT_EQ(e.text(), "8");
  // Lowering the maximum below the current position pulls the position down, so the edit goes from
  // 8 to 5.
  u.setMax(5);
  EXPECT_EQ(e.text(), "5");
}

TEST(Controls, RadioButtonClickRunsWhenCheckedInCode) {
  App();
  forms::RadioButton r("FotoPlotter");
  int clicks = 0;
  r.OnClick = [&] { ++clicks; };
  r.setCheckedByCode(true);
  r.setCheckedByCode(true);
  // The second call finds the button already checked and adds no click.
  EXPECT_EQ(clicks, 1);
}

TEST(Cursor, PositionsAreClampedToTheConfinement) {
  forms::ClipRect r{10, 20, 110, 220};
  forms::clipCursor(&r);
  int x = 500, y = 0;
  forms::clampToClip(x, y);
  // The right edge is exclusive: with right at 110, x = 500 becomes 109. The top edge is
  // inclusive, so y = 0 becomes 20.
  EXPECT_EQ(x, 109);
  EXPECT_EQ(y, 20);
  forms::clipCursor(nullptr);
  x = 500;
  forms::clampToClip(x, y);
  EXPECT_EQ(x, 500);
}

TEST(Text, Cp1251AtTheQtBoundary) {
  EXPECT_EQ(forms::qstr("\xD4\xEE\xF0\xEC\xE0\xF2"), QString::fromUtf8("Формат"));
  EXPECT_EQ(forms::cpstr(QString::fromUtf8("Ширина")), "\xD8\xE8\xF0\xE8\xED\xE0");
}

// Esc and the frame's close stand for the cancel button: its handler runs
// once (also for a click on the button itself) and the dialog closes; a disabled cancel button leaves a plain reject.
TEST(Dialogs, EscAndCloseRunTheCancelButtonOnce) {
  App();
  enum How { Esc, Close, Click };
  struct Case {
    How how;
    bool enabled;
    int handlerRuns;
  } cases[] = {{Esc, true, 1}, {Close, true, 1}, {Click, true, 1}, {Esc, false, 0}};
  for (const Case& c : cases) {
    forms::Dialog d;
    auto* cancel = new QPushButton("Cancel", &d);
    cancel->setEnabled(c.enabled);
    int runs = 0;
    QObject::connect(cancel, &QPushButton::clicked, &d, [&] {
      ++runs;
      d.reject();
    });
    d.setCancelButton(cancel);
    // exec() blocks, so the action is queued beforehand and runs once the dialog's event loop
    // starts.
    QTimer::singleShot(0, &d, [&] {
      if (c.how == Esc) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &esc);
      } else if (c.how == Close) {
        d.close();
      } else {
        cancel->click();
      }
      // 99 differs from Rejected, so a dialog closed this way fails the result check below.
      if (d.isVisible()) d.done(99); // keeps a broken adapter from hanging the test
    });
    EXPECT_EQ(d.exec(), QDialog::Rejected) << c.how << c.enabled;
    EXPECT_EQ(runs, c.handlerRuns) << c.how << c.enabled;
  }
}

TEST(Text, PathsFromWidgetsAreRefusedNotMadeUp) {
  App();
  struct Refusals : forms::DialogDriver {
    QStringList texts;
    int messageBox(const std::string&, const std::string&, int) override { return forms::mrOk; }
    int modal(QDialog&) override { return forms::mrCancel; }
    bool fileDialog(forms::FileDialog&) override { return false; }
    int messageBoxText(const QString& text, const QString&, int) override {
      texts << text;
      return forms::mrOk;
    }
  } driver;
  forms::setDialogDriver(&driver);
  std::string out;
  EXPECT_TRUE(forms::pathFromText(nullptr, QString::fromUtf8("Проект/Схемы"), out));
  EXPECT_EQ(out, "\xCF\xF0\xEE\xE5\xEA\xF2/\xD1\xF5\xE5\xEC\xFB");
  // The Chinese characters have no CP1251 code, so the call fails, empties the path left in out by
  // the previous call and shows one message quoting the whole text.
  EXPECT_FALSE(forms::pathFromText(nullptr, QString::fromUtf8("Проект/图纸"), out));
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(driver.texts.size(), 1);
  EXPECT_TRUE(driver.texts[0].contains(QString::fromUtf8("\"Проект/图纸\"")));
  forms::setDialogDriver(nullptr);
}

} // namespace
