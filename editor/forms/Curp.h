// The current-pen dialog ("Curpen"): pen number 1 to 8, line width in
// millimetres and line type. Its controls are the current pen itself: the
// paint handler reads them when it creates an entity.
#pragma once

#include "platform/forms/dialog.h"
#include <QImage>

#include <cstdint>
#include <string>

#include "platform/forms/forms.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

// A line style with room for a pattern of six entries: the width, the colour
// and the dash pattern (count and lengths), laid out as the geometry
// library's curve style.
struct PenStyleRecord {
  float width = 0.0f;
  float rgb[3] = {0, 0, 0};
  std::uint32_t n = 0;
  float len[6] = {0, 0, 0, 0, 0, 0};
};
static_assert(sizeof(PenStyleRecord) == 44);

// The line types by the index of the type box: 0 Solid to 6 DashDD; any
// other index is solid. The record is cleared first.
void FillLineDash(PenStyleRecord& style, int index);
const char* LineTypeName(int index);

// The pen last confirmed with OK.
struct oldf {
  std::string penText = "1";
  std::string widthText = "0.";
  std::string typeText = "Solid";
  unsigned color = 0; // 0x00BBGGRR
  int typeIndex = 0;
  PenStyleRecord style;
};

class TCrpen1 : public forms::Dialog {
public:
  explicit TCrpen1(QWidget* parent = nullptr);
  void FormCreate();
  void FormActivate();
  void UpDowncolClick();
  void tlineChange();
  void Paintline();
  void Button1Click();
  void Button2Click();

  // The current pen as the commands read it.
  int PenNumber() const;     // 1 to 8
  double WidthMm() const;    // 0 when the text is no number
  int LineType() const;      // 0 to 6

  QLineEdit* Edit1;
  forms::UpDown* UpDowncol;
  QLineEdit* Edit2;
  forms::Shape* Shapecol;
  forms::ComboBox* tline;
  QFrame* Panel1;
  forms::PaintBox* PaintBox1;
  QPushButton* Button1;
  QPushButton* Button2;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;

  oldf Saved;            // the saved current pen
  PenStyleRecord Preview; // what Paintline draws with
  QImage PreviewImage;    // the preview line as the paint box shows it

protected:
  void showEvent(QShowEvent* e) override;
};

extern TCrpen1* Crpen1;

// Photoplotter widths of pens 1 to 5 as texts; nullptr for other pens.
const char* PhotoplotterWidthText(int pen);
