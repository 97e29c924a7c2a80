/*
 * Browses block and drawing files and previews one of them. A click records the file name and
 * clears the box; a double click opens the file with its companion and asks for a drawing through
 * PreviewPending. PreviewPaintBox then makes a fresh image and calls Paintrisb1, which draws only
 * while that flag is set. The scroll handlers shift PreviewTransform and redraw when scrolling
 * ends. The files stay open between redraws and are closed on a new click, on closing the dialog
 * and in the destructor.
 */
#include "editor/forms/Viewelem.h"

#include <QFont>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

#include "editor/render/BlockPreview.h"
#include "editor/render/ViewSettings.h"
#include "platform/forms/scroll_adapter.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/sys/sys.h"

TViewcomp* Viewcomp = nullptr;

namespace {

// One scroll position moves the preview by 3.75 mm of the box.
constexpr float kScrollStep = 37.5f;
constexpr int kBoxSide = 393;
constexpr QRgb kWindowColour = 0xFFFFFFFF;

// The table in UTF-8 as written here; the list keeps it in code page 1251.
constexpr const char* kFilterUtf8 =
    "ист. питания, генератор:|G*.b|"
    "конденсаторы:|C_*.b|"
    "резисторы:|R*.b|"
    "громкоговоритель:|BA*.b|"
    "микросхема(аналог.):|DA*.b|"
    "микросхема(логич.элем.):|DD*.b|"
    "операц. усилитель:|D_*.b|"
    "светодиод:|HL*.b|"
    "катушка индуктивности:|L_*.b|"
    "реле, контакторы:|K*.b;k*.b|"
    "выключатель:|S*.b|"
    "трансформатор:|T_*.b|"
    "диод:|VD*.b|"
    "транзистор:|VT*.b|"
    "антенна:|WA*.b|"
    "заземление, корпус:|Z_*.b|"
    "гнездо, штырь:|X*.b|"
    "стабилизатор:|TS*.b|"
    "тиристор:|VS*.b|"
    "выпрямитель:|U*.b|"
    "фильтр кварцевый:|ZQ*.b|"
    "предохранитель:|F_*.b|"
    "все элементы:|*.b|"
    "рисунки (draft):|*.i";

// The scroll codes the handlers act on (line up, line down, thumb released,
// end of scroll); for them the transform's factors go back to 1, 0, 0, 1.
bool TakeScrollCode(int code, gdi::WorldTransform& t) {
  // Any other code leaves the transform untouched and makes the handler return.
  if (code != 0 && code != 1 && code != 4 && code != 8) return false;
  // Only the scale and rotation factors are reset; dx and dy keep the scroll offset gathered so
  // far.
  t.m11 = 1.0f;
  t.m12 = 0.0f;
  t.m21 = 0.0f;
  t.m22 = 1.0f;
  return true;
}

} // namespace

const std::string& TViewcomp::Filter() {
  // Converted on the first call and kept, so the returned reference stays valid.
  static const std::string table = psys::utf8_to_cp1251(kFilterUtf8);
  return table;
}

// ---- the paint box ------------------------------------------------------------------

PreviewPaintBox::PreviewPaintBox(QWidget* parent) : QWidget(parent) {}

void PreviewPaintBox::Invalidate() {
  // An image with a zero side would be null and could not be painted on, so each side is at least
  // 1.
  const int w = std::max(1, width()), h = std::max(1, height());
  picture_ = QImage(w, h, QImage::Format_RGB32);
  picture_.fill(kWindowColour);
  // The low-metric mapping measures with the screen's resolution.
  const double perMetre = logicalDpiX() / 0.0254;
  // Dots per metre, rounded: 96 dpi gives 96 / 0.0254 = 3779.5, stored as 3780.
  picture_.setDotsPerMeterX(static_cast<int>(perMetre + 0.5));
  picture_.setDotsPerMeterY(static_cast<int>(logicalDpiY() / 0.0254 + 0.5));
  if (OnPaint) {
    gdi::QtDeviceContext dc(&picture_);
    OnPaint(dc, w, h);
    dc.end();
  }
  update();
}

void PreviewPaintBox::paintEvent(QPaintEvent*) {
  // The kept picture is redrawn only when its size no longer fits; otherwise uncovering the box
  // just copies it.
  if (picture_.size() != size()) Invalidate();
  QPainter p(this);
  p.drawImage(0, 0, picture_);
}

void PreviewPaintBox::resizeEvent(QResizeEvent*) { Invalidate(); }

// ---- the form -----------------------------------------------------------------------

TViewcomp::TViewcomp(QWidget* parent) : forms::Dialog(parent) {
  setWindowTitle("View a  component");
  setFixedSize(751, 432);
  QFont f("Tahoma");
  f.setPixelSize(13);
  setFont(f);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(8, 8, 390, kBoxSide);
  Panel1->setAutoFillBackground(true);
  QPalette pal = Panel1->palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(kWindowColour));
  Panel1->setPalette(pal);
  PaintBox1 = new PreviewPaintBox(Panel1);
  PaintBox1->setGeometry(0, 0, kBoxSide, kBoxSide);
  ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
  ScrollBar1->setGeometry(8, 8 + kBoxSide, 390, 17);
  ScrollBar2 = new QScrollBar(Qt::Vertical, this);
  ScrollBar2->setGeometry(8 + 390, 8, 17, kBoxSide);
  for (QScrollBar* bar : {ScrollBar1, ScrollBar2}) {
    bar->setRange(0, 100);
    bar->setSingleStep(1);
    bar->setPageStep(10);
  }
  ScrollBar1->setValue(0);
  // The bar starts at its lower end, which together with PreviewPageY = 1 means no vertical shift:
  // 100 * 1 - 100 = 0.
  ScrollBar2->setValue(100);

  DriveComboBox1 = new forms::DriveComboBox(this);
  DriveComboBox1->setGeometry(430, 8, 313, 24);
  DirectoryListBox1 = new forms::DirectoryListBox(this);
  DirectoryListBox1->setGeometry(430, 40, 150, 280);
  FileListBox1 = new forms::FileListBox(this);
  FileListBox1->setGeometry(590, 40, 153, 280);
  FilterComboBox1 = new forms::FilterComboBox(this);
  FilterComboBox1->setGeometry(430, 328, 313, 24);
  OK = new QPushButton("Add", this);
  OK->setGeometry(480, 392, 100, 28);
  Cancel = new QPushButton("Cancel", this);
  Cancel->setGeometry(620, 392, 100, 28);
  setCancelButton(Cancel);

  // A new drive sets the folder list, and a change of folder sets the file list.
  DriveComboBox1->OnChange = [this] { DirectoryListBox1->setDirectory(DriveComboBox1->currentText().toStdString()); };
  DirectoryListBox1->OnChange = [this] { FileListBox1->setDirectory(DirectoryListBox1->Directory()); };
  FilterComboBox1->FileList = FileListBox1;
  FileListBox1->setShowDirectories(true);
  // The first folder is handed over directly, as the user has changed nothing yet.
  FileListBox1->setDirectory(DirectoryListBox1->Directory());
  FilterComboBox1->setFilter(Filter());
  FileListBox1->setMask(FilterComboBox1->Mask()); // "G*.b", the first category
  connect(FileListBox1, &QListWidget::itemClicked, this, [this] { ClicFile1(); });
  // The first click of a double click has already run ClicFile1, so Showb finds the entry in
  // PreviewFileName.
  connect(FileListBox1, &QListWidget::itemDoubleClicked, this, [this] { Showb(); });
  connect(OK, &QPushButton::clicked, this, [this] { done(forms::mrOk); });
  connect(Cancel, &QPushButton::clicked, this, [this] {
    Cancb();
    reject();
  });
  PaintBox1->OnPaint = [this](gdi::DeviceContext& dc, int w, int h) { Paintrisb1(dc, w, h); };
  new forms::ScrollBarAdapter(ScrollBar1, [this](int code, int& pos) { Scrolhor1(code, pos); });
  new forms::ScrollBarAdapter(ScrollBar2, [this](int code, int& pos) { Scrolvert1(code, pos); });
  Creatvcomp1();
}

TViewcomp::~TViewcomp() { closePreviewFiles(); }

void TViewcomp::Creatvcomp1() {
  // The viewer keeps its own copy of the pens as they are at start.
  PreviewViewSettings = MainViewSettings;
  PreviewViewSettings.rect[0] = 0;
  PreviewViewSettings.rect[1] = 0;
  PreviewViewSettings.rect[2] = 100;
  PreviewViewSettings.rect[3] = 100;
}

// fclose must not get a null pointer, hence the tests. Nulling both afterwards lets this run
// repeatedly without closing a file twice.
void TViewcomp::closePreviewFiles() {
  if (PreviewFile) std::fclose(PreviewFile);
  if (PreviewCompanionFile) std::fclose(PreviewCompanionFile);
  PreviewFile = PreviewCompanionFile = nullptr;
}

// Puts pages, scroll bars and transform back to their start together, since the scroll handlers
// compute the offset from page and position. No file is opened here; that waits for the double
// click.
void TViewcomp::ClicFile1() {
  PreviewPageX = 0;
  PreviewPageY = 1;
  closePreviewFiles();
  PreviewFileName = FileListBox1->FileName();
  PreviewTransform = gdi::WorldTransform{};
  ScrollBar1->setValue(0);
  ScrollBar2->setValue(100);
  PaintBox1->Invalidate();
}

void TViewcomp::Showb() {
  PreviewPending = 1;
  const std::string ext = psys::lower_extension(PreviewFileName);
  if (ext != ".i" && ext != ".b") return;
  // The files of the click before are closed already; a second double click
  // on the same entry opens them once more.
  closePreviewFiles();
  // The pointer stays null when the file is missing, and the paint tests for that before
  // rewinding.
  if (psys::file_exists(PreviewFileName)) PreviewFile = psys::open_file(PreviewFileName, "rb");
  PreviewKind = ext == ".b" ? 1 : 2;
  // The extension is swapped, its dot included: "R1.b" gives "R1.ppb". The companion is optional.
  const std::string companion = PreviewFileName.substr(0, PreviewFileName.size() - ext.size()) + ".ppb";
  if (psys::file_exists(companion)) PreviewCompanionFile = psys::open_file(companion, "rb");
  PaintBox1->Invalidate();
}

void TViewcomp::Paintrisb1(gdi::DeviceContext& dc, int w, int h) {
  // GDI accepts a world transform only in the advanced graphics mode, so this comes before
  // set_world_transform.
  dc.set_graphics_mode(gdi::GraphicsMode::Advanced);
  const gdi::MapMode oldMode = dc.set_map_mode(gdi::MapMode::LoMetric);
  if (PreviewPending == 1) {
    if (PreviewKind == 1 || PreviewKind == 2) {
      // The origin is converted before the world transform is set, so scrolling does not shift it
      // twice. In a 393 x 393 box a bloc starts at pixel (98 + 50, 193) = (148, 193), a drawing at
      // (98 - 160, 393) = (-62, 393).
      const gdi::Point device = PreviewKind == 1 ? gdi::Point{w / 4 + 50, h - 200} : gdi::Point{w / 4 - 160, h};
      const gdi::Point logical = dc.dp_to_lp(device);
      PreviewOrigin[0] = logical.x;
      PreviewOrigin[1] = logical.y;
    }
    dc.set_world_transform(PreviewTransform);
    DrawBlockFilePreview(PreviewFile, PreviewCompanionFile, PreviewOrigin[0], PreviewOrigin[1], dc);
    // The files stay open, so the redraw after a scroll must find them at their beginning.
    if (PreviewFile) std::rewind(PreviewFile);
    if (PreviewCompanionFile) std::rewind(PreviewCompanionFile);
    // Later paints leave the box cleared until Showb or the end of a scroll sets the flag again.
    PreviewPending = 0;
  }
  dc.set_map_mode(oldMode);
}

// Line steps change only the offset; the picture is redrawn on code 8. At an end of the bar the
// position jumps to the other end, so line steps can go on without limit.
void TViewcomp::Scrolhor1(int code, int& position) {
  if (!TakeScrollCode(code, PreviewTransform)) return;
  switch (code) {
  case 0:
    PreviewTransform.dx += kScrollStep;
    if (position == 0) position = 100;
    break;
  case 1:
    PreviewTransform.dx -= kScrollStep;
    if (position == 100) position = 0;
    break;
  case 4:
    if (position == 100) ++PreviewPageX;
    if (position == 0) --PreviewPageX;
    // The offset is computed anew from page and position: page 0, position 40 gives -37.5 * 40 =
    // -1500, or 150 mm to the left. A thumb released at either end changes the page first.
    PreviewTransform.dx = -kScrollStep * static_cast<float>(100 * PreviewPageX + position);
    break;
  default:
    PreviewPending = 1;
    PaintBox1->Invalidate();
    break;
  }
}

// Mirrors Scrolhor1 with opposite signs, because y grows upward in the low-metric mapping and the
// bar starts at 100.
void TViewcomp::Scrolvert1(int code, int& position) {
  if (!TakeScrollCode(code, PreviewTransform)) return;
  switch (code) {
  case 0:
    PreviewTransform.dy -= kScrollStep;
    if (position == 0) position = 100;
    break;
  case 1:
    PreviewTransform.dy += kScrollStep;
    if (position == 100) position = 0;
    break;
  case 4:
    if (position == 100) --PreviewPageY;
    if (position == 0) ++PreviewPageY;
    // Page 1, position 60 gives -37.5 * (100 - 60) = -1500, the same as forty line-up steps from
    // the start.
    PreviewTransform.dy = -kScrollStep * static_cast<float>(100 * PreviewPageY - position);
    break;
  default:
    PreviewPending = 1;
    PaintBox1->Invalidate();
    break;
  }
}

void TViewcomp::Cancb() {
  PreviewPageX = 0;
  PreviewPageY = 1;
  closePreviewFiles();
}

void TViewcomp::Closeviewcmp1() {
  PreviewPageX = 0;
  PreviewPageY = 1;
  closePreviewFiles();
}

// The files are closed before the base class ends the dialog. After Cancel this repeats what Cancb
// did, which does no harm since the pointers are null by then.
void TViewcomp::done(int result) {
  Closeviewcmp1();
  forms::Dialog::done(result);
}

// Reads the file list rather than PreviewFileName, so a file can be added without having been
// previewed.
std::string TViewcomp::SelectedFile() const {
  const std::string name = FileListBox1->FileName();
  return !name.empty() && psys::file_exists(name) ? name : std::string();
}
