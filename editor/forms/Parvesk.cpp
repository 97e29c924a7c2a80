/*
 * Edits the eight routing parameters in g_doc.RouteParams: the task kind at index 0, shown as
 * radio buttons, and seven numbers shown in the edits. Each showing loads them from the header of
 * Veskd8.dat where it can be read, and notes values and texts in shown_. OK compares the controls
 * with that note, so untouched fields keep their full precision, then stores the result and
 * rewrites the header if the file exists. Cancel refills the controls from g_doc.
 */
#include "editor/forms/Parvesk.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <string>

#include "editor/document/WorkFiles.h"
#include "editor/state/DocumentState.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

TForm1* Form1 = nullptr;

namespace {

constexpr const char* kCaption = "Vesk.data";
constexpr const char* kDefaults[7] = {"1.", "2.", "1.", "5.", "5.", "3.", "3."};
constexpr const char* kStartTexts[7] = {"1", "2", "1", "5", "5", "3", "3"};
constexpr const char* kLabels[7] = {"Размер конт.  площ-ки", "Стремление к цели ", "Цена шага ", "Цена поворота",
                                    "Цена пересечений ", "Масштаб по X", "Масштаб по Y "};

} // namespace

// Builds a header of 64 characters, eight fields of 8. The first six have two decimals and the
// last two have four. A value too wide for its field makes the whole result empty, as one longer
// field would shift those after it.
std::string FormatRouteParams(const float p[8]) {
  std::string out;
  for (int i = 0; i < 8; ++i) {
    std::string f = psys::format_fixed(p[i], 8, i < 6 ? 2 : 4);
    if (f.size() != 8) return {};
    out += f;
  }
  return out;
}

TForm1::TForm1(QWidget* parent) : forms::Dialog(parent) {
  setWindowTitle(kCaption);
  auto* lay = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(QString::fromUtf8("Режим"), this);
  auto* radios = new QVBoxLayout(GroupBox1);
  Scheme1 = new QRadioButton(QString::fromUtf8("Схема"), GroupBox1);
  Plata1 = new QRadioButton(QString::fromUtf8("Плата 45"), GroupBox1);
  Plata2 = new QRadioButton(QString::fromUtf8("Плата 90"), GroupBox1);
  Scheme1->setChecked(true);
  radios->addWidget(Scheme1);
  radios->addWidget(Plata1);
  radios->addWidget(Plata2);
  lay->addWidget(GroupBox1);

  auto* grid = new QGridLayout;
  QLabel** labels[7] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7};
  QLineEdit** edits[7] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7};
  for (int i = 0; i < 7; ++i) {
    *labels[i] = new QLabel(QString::fromUtf8(kLabels[i]), this);
    *edits[i] = new QLineEdit(kStartTexts[i], this);
    // Each label sits above its edit, two pairs side by side: i = 3 puts the label in row 2,
    // column 1 and the edit in row 3.
    grid->addWidget(*labels[i], 2 * (i / 2), i % 2);
    grid->addWidget(*edits[i], 2 * (i / 2) + 1, i % 2);
  }
  Edit2->setMaxLength(5);
  Edit6->setMaxLength(4);
  Edit7->setMaxLength(4);
  lay->addLayout(grid);

  CheckBox1 = new QCheckBox(QString::fromUtf8("Применить по умолчанию"), this);
  lay->addWidget(CheckBox1);
  auto* row = new QHBoxLayout;
  Button1 = new QPushButton("OK", this);
  Button2 = new QPushButton("Cancel", this);
  Button1->setDefault(true);
  row->addWidget(Button1);
  row->addWidget(Button2);
  lay->addLayout(row);
  setCancelButton(Button2);

  connect(Button1, &QPushButton::clicked, this, [this] {
    if (Button1Click()) accept();
  });
  connect(Button2, &QPushButton::clicked, this, [this] {
    Button2Click();
    reject();
  });
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool) { CheckBox1Click(); });
  Edit1->setFocus();
  // FormCreate reads the edits, so they must exist by now.
  FormCreate();
}

// i runs from 0 to 6 and is not checked. Edit i belongs to RouteParams[i + 1], as index 0 is the
// task kind.
QLineEdit* TForm1::edit(int i) const {
  QLineEdit* const e[7] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7};
  return e[i];
}

// Building the dialog thus overwrites parameters 1 to 7 with the start texts; the kind at index 0
// is left as it was.
void TForm1::FormCreate() {
  for (int i = 0; i < 7; ++i) g_doc.RouteParams[i + 1] = static_cast<float>(psys::leading_number(edit(i)->text().toStdString()));
}

void TForm1::CheckBox1Click() {
  // Clearing the tick does not bring the former values back. Setting it changes the controls
  // alone; g_doc follows on OK.
  if (!CheckBox1->isChecked()) return;
  Scheme1->setChecked(true);
  for (int i = 0; i < 7; ++i) edit(i)->setText(kDefaults[i]);
}

// These are the numbers stored in the task, not the order of the buttons; -1 means none is
// checked.
int TForm1::checkedKind() const {
  return Scheme1->isChecked() ? 1 : Plata1->isChecked() ? 0 : Plata2->isChecked() ? 2 : -1;
}

void TForm1::showKind(float p1) {
  // The fraction is ignored, so 1.9 counts as 1. Other kinds leave the buttons as they are.
  const double whole = std::trunc(p1);
  if (whole == 1.0) Scheme1->setChecked(true);
  else if (whole == 0.0) Plata1->setChecked(true);
  else if (whole == 2.0) Plata2->setChecked(true);
}

void TForm1::showEvent(QShowEvent* e) {
  ShowStored();
  forms::Dialog::showEvent(e);
}

void TForm1::ShowStored() {
  float p[8];
  for (int i = 0; i < 8; ++i) p[i] = g_doc.RouteParams[i];
  const std::string dir = workfiles::ModelWorkDir();
  std::string bytes;
  if (!dir.empty() && psys::read_file(workfiles::WorkFilePath(dir, "Veskd8.dat"), bytes)) {
    // The header's eight fields of 8 columns; one that is no finite number
    // (a damaged or short header) leaves its value as it was.
    for (int i = 0; i < 8 && std::size_t(8 * i + 8) <= bytes.size(); ++i) {
      // Field i covers bytes 8i to 8i + 7. A file of 20 bytes supplies fields 0 and 1, and the
      // other six keep the values from g_doc.
      double v = 0;
      if (psys::parse_double(std::string_view(bytes).substr(8 * i, 8), v) && std::isfinite(v) && std::fabs(v) < 1e7)
        p[i] = static_cast<float>(v);
    }
  }
  for (int i = 0; i < 8; ++i) g_doc.RouteParams[i] = p[i];
  // A task kind the dialog has no button for shows none checked.
  const double whole = std::trunc(p[0]);
  if (whole != 0.0 && whole != 1.0 && whole != 2.0) {
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
    // lifted while all three are cleared.
    for (QRadioButton* r : {Scheme1, Plata1, Plata2}) r->setAutoExclusive(false);
    for (QRadioButton* r : {Scheme1, Plata1, Plata2}) r->setChecked(false);
    for (QRadioButton* r : {Scheme1, Plata1, Plata2}) r->setAutoExclusive(true);
  } else {
    showKind(p[0]);
  }
  {
    // Keeps this reset from reaching CheckBox1Click.
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->setChecked(false);
  }
  shown_.valid = true;
  shown_.kind = checkedKind();
  for (int i = 0; i < 8; ++i) shown_.p[i] = p[i];
  for (int i = 0; i < 7; ++i) {
    edit(i)->setText(QString::fromStdString(psys::format_fixed(p[i + 1], 0, 2)));
    // Read back from the edit because its length limit may cut the text: 12.5 is formatted as
    // "12.50", but Edit6 holds four characters and shows "12.5". Comparing with the uncut text
    // would report a change nobody made.
    shown_.texts[i] = edit(i)->text();
  }
}

bool TForm1::unchangedSinceShown() const {
  if (!shown_.valid || checkedKind() != shown_.kind) return false;
  for (int i = 0; i < 7; ++i)
    if (edit(i)->text() != shown_.texts[i]) return false;
  return true;
}

void TForm1::Button2Click() {
  showKind(g_doc.RouteParams[0]);
  for (int i = 0; i < 7; ++i)
    edit(i)->setText(QString::fromStdString(psys::format_fixed(g_doc.RouteParams[i + 1], 0, 2)));
}

bool TForm1::Button1Click() {
  // Nothing changed since the dialog showed the stored task: the task file
  // keeps its bytes (the edits show two decimals of what may hold four).
  if (unchangedSinceShown()) {
    // g_doc gets the values as shown, and DocumentChanged is not set.
    for (int i = 0; i < 8; ++i) g_doc.RouteParams[i] = shown_.p[i];
    return true;
  }
  auto refuse = [this](QLineEdit* e, const std::string& text) {
    forms::messageBox(this, text, kCaption);
    e->setFocus();
    return false;
  };
  float p[8];
  // With no button checked, the stored kind is kept, so a kind this dialog cannot show survives an
  // OK.
  p[0] = Scheme1->isChecked() ? 1.0f : Plata1->isChecked() ? 0.0f : Plata2->isChecked() ? 2.0f : g_doc.RouteParams[0];
  // Checked on a copy first: a refusal leaves the edits and the stored values as they were.
  QString texts[7];
  for (int i = 0; i < 7; ++i) {
    // A single space stands for the default value; an empty edit does not and fails the parse
    // below.
    texts[i] = edit(i)->text() == " " ? QString(kDefaults[i]) : edit(i)->text();
    double v = 0;
    if (!psys::parse_double(texts[i].toStdString(), v) || !std::isfinite(v))
      return refuse(edit(i), "\"" + texts[i].toStdString() + "\" is no number.");
    // Indexes 5 and 6 are Edit6 and Edit7, the two scale fields.
    if (i >= 5 && !(v > 0.0)) return refuse(edit(i), "The cell step must be above 0.");
    p[i + 1] = static_cast<float>(v);
    // A field left as shown keeps the stored value, of which the edit may
    // show fewer decimals.
    if (shown_.valid && edit(i)->text() == shown_.texts[i]) p[i + 1] = shown_.p[i + 1];
    // Uses the same decimals as FormatRouteParams, shifted by one index. In Edit6 "999" becomes
    // "999.0000" and fits, while "1234" would need nine characters and is refused.
    if (psys::format_fixed(p[i + 1], 8, i < 5 ? 2 : 4).size() != 8)
      return refuse(edit(i), "\"" + texts[i].toStdString() + "\" is too wide for the routing task.");
  }
  // Puts defaults taken for a single space into the edits, now that every field has passed.
  for (int i = 0; i < 7; ++i)
    if (edit(i)->text() != texts[i]) edit(i)->setText(texts[i]);
  for (int i = 0; i < 8; ++i) g_doc.RouteParams[i] = p[i];

  const std::string dir = workfiles::ModelWorkDir();
  // With no work folder the values live in g_doc alone, and the dialog may close.
  if (dir.empty()) return true;
  const std::string task = workfiles::WorkFilePath(dir, "Veskd8.dat");
  std::string bytes;
  if (!psys::file_exists(task) || !psys::read_file(task, bytes)) return true;
  const std::string header = FormatRouteParams(p);
  // A file shorter than the header is padded with blanks first, so that the replacement below
  // covers all 64 bytes; whatever follows them stays as it is.
  if (bytes.size() < header.size()) bytes.resize(header.size(), ' ');
  bytes.replace(0, header.size(), header);
  workfiles::FileReplacement out;
  bool ok = out.open(task);
  if (ok) {
    out.write(bytes);
    // The write counts as done once commit succeeds; otherwise false keeps the dialog open and the
    // document is not marked as changed.
    ok = out.commit();
  }
  if (!ok) forms::messageBox(this, "The routing task \"" + task + "\" cannot be written.", kCaption);
  else g_doc.DocumentChanged = 1; // the routing task is one of the model's files
  return ok;
}
