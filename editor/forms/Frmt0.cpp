/*
 * Lets the user choose a sheet size from a list or type it. A choice in gost fills the two edits,
 * and okClick checks them and writes the size both to SheetFormat, shared with the view settings,
 * and to LastSheetFormat. Cancel and a refused entry go through showLast, which puts the last
 * confirmed values back into the controls.
 */
#include "editor/forms/Frmt0.h"

#include "editor/forms/DialogNumbers.h"
#include "editor/render/ViewSettings.h"

#include "platform/forms/forms.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormat0* Format0 = nullptr;

namespace {

struct GostSize {
  const char* name;
  const char* width;
  const char* height;
};
// Rows stand in the order of the buttons in gost, since gostClick uses the button's index here.
// The sizes are texts because okClick compares them with the edits as typed.
constexpr GostSize kGost[] = {
    {"A4", "210", "297"}, {"A3", "420", "297"}, {"A2", "594", "420"}, {"A1", "841", "594"}, {"A0", "1189", "841"},
};

} // namespace

TFormat0::TFormat0(QWidget* parent) : forms::Dialog(parent) {
  setWindowTitle(forms::qstr("\xD4\xEE\xF0\xEC\xE0\xF2 \xEB\xE8\xF1\xF2\xE0")); // "Формат листа"
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel(forms::qstr("\xE5\xE4\xE8\xED\xE8\xF6\xFB \xE8\xE7\xEC\xE5\xF0\xE5\xED\xE8\xFF \xEC\xEC"), this);
  Label2 = new QLabel(forms::qstr("\xD8\xE8\xF0\xE8\xED\xE0"), this);
  Label3 = new QLabel(forms::qstr("\xC2\xFB\xF1\xEE\xF2\xE0"), this);
  Width = new QLineEdit("420", this);
  Height = new QLineEdit("297", this);
  Width->setMaxLength(4);
  Height->setMaxLength(4);
  gost = new forms::RadioGroup(forms::qstr("\xC3\xCE\xD1\xD2"), {"A4", "A3", "A2", "A1", "A0"}, 1, this);
  gost->setItemIndex(1);
  gost->OnClick = [this] { gostClick(); };
  ok = new QPushButton("OK", this);
  cancel = new QPushButton("Cancel", this);
  setCancelButton(cancel);
  grid->addWidget(Label1, 0, 0, 1, 2);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Width, 1, 1);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(Height, 2, 1);
  grid->addWidget(gost, 0, 2, 3, 1);
  grid->addWidget(ok, 3, 0);
  grid->addWidget(cancel, 3, 1);
  connect(ok, &QPushButton::clicked, this, [this] {
    okClick();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    cancelClick();
    reject();
  });
  Format0Create();
}

// The defaults of formatkas, 420 by 297 and index 1, match the controls' start state, so a first
// Cancel changes nothing.
void TFormat0::Format0Create() { LastSheetFormat = formatkas{}; }

void TFormat0::gostClick() {
  int i = gost->ItemIndex();
  // No button is chosen (-1) after a size of the user's own; the edits must then keep their text.
  if (i < 0 || i >= 5) return;
  Width->setText(kGost[i].width);
  Height->setText(kGost[i].height);
}

void TFormat0::showLast() {
  Width->setText(forms::qstr(LastSheetFormat.widthText));
  Height->setText(forms::qstr(LastSheetFormat.heightText));
  // Showing the saved values must not refill the edits from the choice.
  auto handler = gost->OnClick;
  gost->OnClick = nullptr;
  gost->setItemIndex(LastSheetFormat.gostIndex);
  gost->OnClick = handler;
}

void TFormat0::okClick() {
  const std::string w = forms::cpstr(Width->text());
  const std::string h = forms::cpstr(Height->text());
  double wv = 0, hv = 0;
  bool valid = !w.empty() && !h.empty() && w != " " && h != " ";
  if (valid) {
    wv = LeadingNumber(Width->text());
    hv = LeadingNumber(Height->text());
    // The size is stored as whole numbers, so "0.5", which would be cut to 0, is refused as well.
    valid = wv > 0 && hv > 0 && static_cast<int>(wv) > 0 && static_cast<int>(hv) > 0;
  }
  if (!valid) {
    showLast();
    return;
  }
  SheetFormat[0] = 0;
  SheetFormat[1] = 0;
  // The fraction is dropped: "210.9" stores 210, while widthText keeps the text as typed.
  SheetFormat[2] = static_cast<std::int32_t>(wv);
  SheetFormat[3] = static_cast<std::int32_t>(hv);
  LastSheetFormat.widthText = w;
  LastSheetFormat.heightText = h;
  LastSheetFormat.width = SheetFormat[2];
  LastSheetFormat.height = SheetFormat[3];
  // Stays -1 unless both texts equal a row exactly. 500 by 297 matches none, and neither does
  // "297.0" for 297.
  int standard = -1;
  for (const GostSize& g : kGost)
    if (w == g.width && h == g.height) standard = gost->ItemIndex();
  LastSheetFormat.gostIndex = standard;
  if (standard < 0) {
    auto handler = gost->OnClick;
    gost->OnClick = nullptr;
    gost->setItemIndex(-1);
    gost->OnClick = handler;
  }
}

void TFormat0::cancelClick() { showLast(); }
