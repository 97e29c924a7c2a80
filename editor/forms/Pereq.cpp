/*
 * Lets the user enter component-list records one after another and step back through those already
 * in the list. OpenList has to succeed before the buttons can work on List. "Запись" hands the
 * fields to the list at once, so Cancel does not take back records already written; OK and Cancel
 * both just close the dialog, and closing the list is left to CloseList. Button1 is enabled only
 * while there may be an earlier record to load.
 */
#include "editor/forms/Pereq.h"

#include "editor/state/DocumentState.h"
#include "platform/forms/forms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm3* Form3 = nullptr;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Field texts as the list holds them: code page 1251, one line.
std::string field_text(const QString& text) { return forms::cpstr(text); }

} // namespace

TForm3::TForm3(QWidget* parent) : forms::Dialog(parent) {
  setWindowTitle(u("Перечень элементов"));
  auto* grid = new QGridLayout(this);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setEditable(true);
  // A name typed by hand is not added to the drop-down, which keeps its six items.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : {"Резисторы", "Конденсаторы", "Диоды", "Индуктивности", "Транзисторы", "Микросхемы"})
    ComboBox1->addItem(u(item));
  // Adding items to an empty combo box selects the first one, so its text is cleared again.
  ComboBox1->setEditText(QString());
  Edit1 = new QLineEdit(this);
  Edit2 = new QLineEdit(this);
  Edit3 = new QLineEdit(this);
  // A longer field would break the fixed entry size the list steps back by.
  ComboBox1->lineEdit()->setMaxLength(complist::kFieldWidth);
  for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
    e->setMaxLength(complist::kFieldWidth);
    e->setMinimumWidth(360);
  }
  const char* labels[] = {"Наименование", "Поз.обозначение", "Параметры", "Примечание"};
  QWidget* fields[] = {ComboBox1, Edit1, Edit2, Edit3};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(u(labels[i]), this), i, 0);
    grid->addWidget(fields[i], i, 1);
  }
  Button1 = new QPushButton(u("Предыдущий"), this);
  Button2 = new QPushButton(u("Запись"), this);
  Button3 = new QPushButton("OK", this);
  Button4 = new QPushButton("Cancel", this);
  // Otherwise Enter in a field would press one of these buttons and step back or write a record
  // unasked.
  for (QPushButton* b : {Button1, Button2, Button3, Button4}) b->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  for (QPushButton* b : {Button1, Button2, Button3, Button4}) row->addWidget(b);
  grid->addLayout(row, 4, 0, 1, 2);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { accept(); });
  connect(Button4, &QPushButton::clicked, this, [this] { QDialog::reject(); });
  setCancelButton(Button4);
}

bool TForm3::OpenList(const std::string& folder) {
  std::string error;
  if (!List.Open(folder, error)) {
    forms::messageBox(this, error, "Dorvik");
    return false;
  }
  Button1->setEnabled(List.HasEntries());
  ClearEdits();
  return true;
}

// The name in ComboBox1 is left alone, so the next record starts with the same component name.
void TForm3::ClearEdits() {
  Edit1->clear();
  Edit2->clear();
  Edit3->clear();
}

void TForm3::Button2Click() {
  // A single space stands for the name written last: after "Диоды", entering " " gives "Диоды"
  // again. An empty name is not replaced.
  if (ComboBox1->currentText() == " ") ComboBox1->setEditText(forms::qstr(complist::LastComponentName));
  // A single space in the parameters field ends the call with nothing written, no message and the
  // fields kept.
  if (Edit2->text() == " ") return;
  complist::Entry e{field_text(ComboBox1->currentText()), field_text(Edit1->text()), field_text(Edit2->text()),
                    field_text(Edit3->text())};
  // On failure the fields and LastComponentName stay as they are, so the user can press the button
  // again.
  if (!List.Write(e)) {
    forms::messageBox(this, "Cannot write " + std::string(complist::kFileName), "Dorvik");
    return;
  }
  complist::LastComponentName = e.name;
  // The component list is one of the model's files: the work has changed.
  if (g_doc.PlotDb || g_doc.ModelRegime != 0) g_doc.DocumentChanged = 1;
  ClearEdits();
  Button1->setEnabled(true);
}

// Clearing first means the fields are blank when no earlier record is found. Once the first record
// is loaded, the button goes off until the next successful write.
void TForm3::Button1Click() {
  ClearEdits();
  complist::Entry e;
  const auto r = List.Previous(e);
  if (r == complist::SpecListFile::Back::None) {
    Button1->setEnabled(false);
    return;
  }
  ComboBox1->setEditText(forms::qstr(e.name));
  Edit1->setText(forms::qstr(e.designators));
  Edit2->setText(forms::qstr(e.parameters));
  Edit3->setText(forms::qstr(e.remark));
  if (r == complist::SpecListFile::Back::LoadedFirst) Button1->setEnabled(false);
}
