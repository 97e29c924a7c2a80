/*
 * Keeps the current pen in a dialog whose controls are read live through PenNumber, WidthMm and
 * LineType. Preview holds the style being tried and Saved the pen last confirmed: a change of pen
 * or line type edits Preview and redraws it through Paintline, OK copies Preview and the texts
 * into Saved, and Cancel copies Saved back. Each showing starts from Saved again and refits the
 * pen range, colour and width to the pen set in MainViewSettings, which may have changed since.
 */
#include "editor/forms/Curp.h"

#include "editor/forms/DialogNumbers.h"
#include "editor/render/PenColors.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/PenChoice.h"

#include "geometry/lumet.h"
#include "platform/gdi/qt_device_context.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

TCrpen1* Crpen1 = nullptr;

namespace {
// The pick engine's pen change reads the dialog through this, whichever
// dialog object Crpen1 holds at the time.
const PenChoice kDialogPenChoice{
    [] { return Crpen1 != nullptr; },
    [] { return Crpen1->PenNumber(); },
    [] { return Crpen1->WidthMm(); },
};
// The comma expression stores the pointer while this bool is initialised, so the link needs no
// call. The lambdas look at Crpen1 when they run, so the dialog may be created later; the last two
// need it to be non-null.
const bool kPenChoiceInstalled = (g_penChoice = &kDialogPenChoice, true);
} // namespace

namespace {

struct LineDash {
  const char* name;
  std::uint32_t n;
  float len[6];
};
// Row order is the index of the type box, because the constructor adds the names from here. A new
// row also needs the limit of 6 raised in FillLineDash and LineTypeName.
constexpr LineDash kLineDashTable[7] = {
    {"Solid", 0, {}},
    {"Dot", 2, {1, 4}},
    {"Dash1", 2, {4, 4}},
    {"Dash2", 2, {6, 4}},
    {"DashDot", 4, {8, 2, 1, 2}},
    {"DashD", 4, {6, 2, 2, 2}},
    {"DashDD", 6, {4, 2, 2, 2, 2, 2}},
};

constexpr const char* kPhotoWidths[5] = {"0.3", "1.4", "0.64", "0.28", "1."};
constexpr unsigned kPureBlue = 0x00FF0000;

// The flag of the first pen decides for the whole set: 1 means five pens with fixed widths, any
// other value eight pens.
bool PhotoplotterSet() { return MainViewSettings.pens[0].flag == 1; }

} // namespace

// Width and colour are left alone; just the pattern is reset. Index 3 gives n = 2 and lengths 6,
// 4, 0, 0, 0, 0, while -1 or 7 leaves n = 0.
void FillLineDash(PenStyleRecord& style, int index) {
  style.n = 0;
  std::memset(style.len, 0, sizeof style.len);
  if (index < 0 || index > 6) return;
  style.n = kLineDashTable[index].n;
  std::memcpy(style.len, kLineDashTable[index].len, sizeof style.len);
}

const char* LineTypeName(int index) { return index >= 0 && index <= 6 ? kLineDashTable[index].name : ""; }

// Pen 3 gives kPhotoWidths[2], "0.64". Callers must test for nullptr, on which they leave the
// width text as it is.
const char* PhotoplotterWidthText(int pen) { return pen >= 1 && pen <= 5 ? kPhotoWidths[pen - 1] : nullptr; }

TCrpen1::TCrpen1(QWidget* parent) : forms::Dialog(parent) {
  setWindowTitle("Curpen");
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel("Number of pen ", this);
  Label2 = new QLabel("Width of line mm", this);
  Label3 = new QLabel("Type of line", this);
  Edit1 = new QLineEdit("1", this);
  Edit1->setReadOnly(true);
  Edit1->setMaxLength(1);
  UpDowncol = new forms::UpDown(Edit1, 1, 8, 1, this);
  UpDowncol->OnClick = [this] { UpDowncolClick(); };
  Edit2 = new QLineEdit("0.", this);
  Edit2->setMaxLength(4);
  Shapecol = new forms::Shape(this);
  Shapecol->setBrushColor(0);
  tline = new forms::ComboBox(this);
  for (const LineDash& d : kLineDashTable) tline->addItem(d.name);
  tline->setItemIndex(0);
  tline->OnChange = [this] { tlineChange(); };
  Panel1 = new QFrame(this);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setMinimumSize(200, 30);
  auto* pl = new QVBoxLayout(Panel1);
  pl->setContentsMargins(0, 0, 0, 0);
  PaintBox1 = new forms::PaintBox(Panel1);
  pl->addWidget(PaintBox1);
  Button1 = new QPushButton("OK", this);
  Button2 = new QPushButton("Cancel", this);
  // Cancel is the default button, the one QDialog presses on Enter, so confirming a pen takes the
  // OK button itself.
  Button2->setDefault(true);
  setCancelButton(Button2);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(UpDowncol, 0, 2);
  grid->addWidget(Shapecol, 0, 3);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Edit2, 1, 1);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(tline, 2, 1, 1, 3);
  grid->addWidget(Panel1, 3, 0, 1, 4);
  grid->addWidget(Button1, 4, 1);
  grid->addWidget(Button2, 4, 2);
  // The image is made on the first paint and again after a resize; other repaints reuse it.
  // Paintline's own update() leads to one more paint, which then finds the size matching.
  PaintBox1->OnPaint = [this](QPainter& p) {
    if (PreviewImage.isNull() || PreviewImage.size() != PaintBox1->size()) Paintline();
    p.drawImage(0, 0, PreviewImage);
  };
  connect(Button1, &QPushButton::clicked, this, [this] {
    Button1Click();
    accept();
  });
  connect(Button2, &QPushButton::clicked, this, [this] {
    Button2Click();
    reject();
  });
  // Comes last because FormCreate takes its start values from the controls built above.
  FormCreate();
}

void TCrpen1::FormCreate() {
  tline->setItemIndex(0);
  Saved.penText = forms::cpstr(Edit1->text());
  Saved.widthText = forms::cpstr(Edit2->text());
  Saved.typeText = forms::cpstr(tline->Text());
  Saved.color = Shapecol->BrushColor();
  Saved.typeIndex = tline->ItemIndex();
  Saved.style = PenStyleRecord{};
  Saved.style.width = 0;
  // The library writes its colour straight into the three floats, so rgb must keep the layout of
  // color.
  ko_create_color_by_colorref(reinterpret_cast<color*>(Saved.style.rgb), Saved.color);
  FillLineDash(Saved.style, Saved.typeIndex);
  Preview = Saved.style;
}

void TCrpen1::showEvent(QShowEvent* e) {
  FormActivate();
  QDialog::showEvent(e);
}

void TCrpen1::FormActivate() {
  Edit1->setText(forms::qstr(Saved.penText));
  Edit2->setText(forms::qstr(Saved.widthText));
  tline->setText(forms::qstr(Saved.typeText));
  const int pen = static_cast<int>(LeadingNumber(Edit1->text()));
  // The range of the set first: a position set under the other set's
  // maximum would be cut to it (a saved pen 7 became 5 after a showing in
  // the photoplotter set).
  UpDowncol->setMax(PhotoplotterSet() ? 5 : 8);
  UpDowncol->setPosition(pen);
  if (!PhotoplotterSet()) {
    const std::string w = forms::cpstr(Edit2->text());
    // Widths left from a showing in the photoplotter set go back to "0.". The match is on the
    // exact text, so "0.30" would stay.
    if (w == "0.3" || w == "0.28" || w == "0.64" || w == "1.4") Edit2->setText("0.");
    // PenColorRef takes an index from 0, so pen 1 asks for colour 0.
    Shapecol->setBrushColor(PenColorRef(pen - 1, &MainViewSettings));
    Saved.style.width = static_cast<float>(LeadingNumber(Edit2->text()));
    Preview.width = Saved.style.width;
  } else {
    Edit2->setMaxLength(4);
    Shapecol->setBrushColor(kPureBlue);
    if (const char* w = PhotoplotterWidthText(UpDowncol->Position())) {
      Edit2->setText(w);
      Preview.width = static_cast<float>(LeadingNumber(Edit2->text()));
      Saved.style.width = Preview.width;
    }
  }
  ko_create_color_by_colorref(reinterpret_cast<color*>(Saved.style.rgb), Shapecol->BrushColor());
  // Drops whatever was tried in an earlier showing. Width and colour must be in Saved.style before
  // this copy, or the preview would miss them.
  Preview = Saved.style;
  Paintline();
}

// Choosing pen 2 in the photoplotter set writes "1.4" into the width edit; in the other set the
// typed width stays and just the colour follows the pen.
void TCrpen1::UpDowncolClick() {
  const int pen = UpDowncol->Position();
  if (!PhotoplotterSet()) {
    Shapecol->setBrushColor(PenColorRef(pen - 1, &MainViewSettings));
  } else {
    Shapecol->setBrushColor(kPureBlue);
    if (const char* w = PhotoplotterWidthText(pen)) {
      Edit2->setText(w);
      Preview.width = static_cast<float>(LeadingNumber(Edit2->text()));
      Saved.style.width = Preview.width;
    }
  }
  ko_create_color_by_colorref(reinterpret_cast<color*>(Preview.rgb), Shapecol->BrushColor());
  Paintline();
}

void TCrpen1::tlineChange() {
  // The box can report no selection (-1); the first type, Solid, is taken then, so the index used
  // below is valid.
  if (tline->ItemIndex() < 0) tline->setItemIndex(0);
  FillLineDash(Preview, tline->ItemIndex());
  tline->setText(tline->itemText(tline->ItemIndex()));
  Preview.width = 0;
  ko_create_color_by_colorref(reinterpret_cast<color*>(Preview.rgb), Shapecol->BrushColor());
  Paintline();
}

void TCrpen1::Paintline() {
  // The preview is drawn into an image the paint box shows: a segment across
  // the panel at mid height, dashed in the preview style (lengths in pixels).
  const QRect r = PaintBox1->rect();
  // A panel not laid out yet has no area, and an image of that size could not be painted on.
  if (r.width() <= 0 || r.height() <= 0) return;
  QImage img(r.size(), QImage::Format_RGB32);
  img.fill(palette().color(QPalette::Base));
  {
    // The inner block ends the device context before the image is copied into PreviewImage, so
    // drawing on it is finished by then.
    gdi::QtDeviceContext dc(&img);
    // QRect::bottom() is top + height - 1, and the division is on integers: a height of 30 gives
    // (0 + 29) / 2 = 14.
    const double y = r.top() + (r.top() + r.bottom()) / 2;
    segment s{{static_cast<double>(r.left()), y}, {static_cast<double>(r.right()), y}};
    // The cast relies on PenStyleRecord having the field order and sizes of the library's curve
    // style; a field added or moved there breaks the drawing.
    ko_styled_segment_draw(&s, reinterpret_cast<const curve_style*>(&Preview), &dc);
  }
  PreviewImage = img;
  PaintBox1->update();
}

void TCrpen1::Button1Click() {
  Saved.penText = forms::cpstr(Edit1->text());
  Saved.widthText = forms::cpstr(Edit2->text());
  // With no type selected, Preview may still hold an older pattern, so box and pattern are both
  // set to Solid before they are saved.
  if (tline->ItemIndex() < 0) {
    tline->setItemIndex(0);
    tline->setText(tline->itemText(0));
    FillLineDash(Preview, 0);
  }
  Saved.typeText = forms::cpstr(tline->Text());
  Saved.color = Shapecol->BrushColor();
  Saved.typeIndex = tline->ItemIndex();
  Saved.style = Preview;
}

void TCrpen1::Button2Click() {
  Edit1->setText(forms::qstr(Saved.penText));
  // The position comes from the text restored just above, so the two lines must stay in this
  // order.
  UpDowncol->setPosition(static_cast<int>(LeadingNumber(Edit1->text())));
  Edit2->setText(forms::qstr(Saved.widthText));
  tline->setText(forms::qstr(Saved.typeText));
  Shapecol->setBrushColor(Saved.color);
  tline->setItemIndex(Saved.typeIndex);
  Preview = Saved.style;
}

// Read from the edit and not from Saved, so a pen chosen but not yet confirmed already counts.
int TCrpen1::PenNumber() const { return static_cast<int>(LeadingNumber(Edit1->text())); }
double TCrpen1::WidthMm() const { return LeadingNumber(Edit2->text()); }
int TCrpen1::LineType() const { return tline->ItemIndex() < 0 ? 0 : tline->ItemIndex(); }
