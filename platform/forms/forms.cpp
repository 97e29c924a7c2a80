/*
 * Puts Qt's dialogs and widgets behind an interface that keeps its strings in code page 1251,
 * converting on the way in and out and refusing names or text the code page cannot hold. Message
 * boxes, modal forms, the colour dialog and the file dialog go to the installed driver when there
 * is one, and to Qt otherwise. The widgets report to their owner through callbacks that may be
 * left empty. The file dialog and the folder list also move the process's current folder, which
 * new folder and file lists start from. The cursor functions keep their confinement rectangle and
 * last position in globals here.
 */
#include "platform/forms/forms.h"

#include "platform/sys/sys.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QScreen>

#include <algorithm>

namespace forms {

namespace {
// Null means the real Qt dialogs are shown. The pointer is only borrowed, so the driver has to
// outlive its use or be reset with setDialogDriver(nullptr).
DialogDriver* g_driver = nullptr;
ClipRect g_clip;
bool g_clipActive = false;
} // namespace

QString qstr(std::string_view cp1251) { return QString::fromStdString(psys::cp1251_to_utf8(cp1251)); }

// Gives no sign when a character has no place in the code page; pathFromText and textFromWidget
// are the checked ways for input that will be stored.
std::string cpstr(const QString& text) { return psys::utf8_to_cp1251(text.toStdString()); }

void refuseName(QWidget* parent, const QString& name) {
  const QString text = QStringLiteral("The name \"%1\" has characters that code page 1251 cannot hold, so the "
                                      "drawings and lists cannot record it. Rename it or choose another one.")
                           .arg(name);
  // Goes through messageBoxText because the name holds the very characters that messageBox, which
  // takes code page 1251, could not show.
  messageBoxText(parent, text, QApplication::applicationName(), mbOK);
}

// On refusal the user has already been told and `out` is empty, so the caller only has to stop.
bool pathFromText(QWidget* parent, const QString& name, std::string& out) {
  if (psys::utf8_to_cp1251_exact(name.toStdString(), out)) return true;
  refuseName(parent, name);
  out.clear();
  return false;
}

// Works on whole code points, so a character outside the basic plane is not split into surrogates.
// Line breaks are let through, and a character that occurs several times is listed once, in order
// of first appearance.
QString charactersOutside1251(const QString& text) {
  QString out;
  for (const char32_t c : text.toStdU32String()) {
    if (c == U'\n' || c == U'\r' || psys::unicode_to_cp1251(c) >= 0) continue;
    const QString one = QString::fromStdU32String(std::u32string(1, c));
    if (!out.contains(one)) out += one;
  }
  return out;
}

bool textFromWidget(QWidget* parent, const QString& text, std::string& out) {
  const QString bad = charactersOutside1251(text);
  if (bad.isEmpty()) {
    out = psys::utf8_to_cp1251(text.toStdString());
    return true;
  }
  QStringList named;
  // Names each character with its code in at least four hex digits: a Greek alpha, 0x3B1, becomes
  // U+03B1.
  for (const char32_t c : bad.toStdU32String())
    named << QStringLiteral("\"%1\" (U+%2)")
                 .arg(QString::fromStdU32String(std::u32string(1, c)),
                      QString::number(static_cast<unsigned>(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
  messageBoxText(parent,
                 QStringLiteral("The text has characters that code page 1251 cannot hold, so the drawing cannot "
                                "record them: %1. Remove or replace them.")
                     .arg(named.join(QStringLiteral(", "))),
                 QApplication::applicationName(), mbOK);
  out.clear();
  return false;
}

// ---- filters ----------------------------------------------------------------------

std::vector<FilterEntry> parseFilter(std::string_view filter) {
  std::vector<FilterEntry> out;
  std::vector<std::string> parts;
  size_t pos = 0;
  // The bound is <= so that the piece behind a final bar is taken too, even when empty: "A|*.a|"
  // splits into "A", "*.a" and "". An empty filter gives one empty piece and so no entries.
  while (pos <= filter.size()) {
    size_t bar = filter.find('|', pos);
    if (bar == std::string_view::npos) bar = filter.size();
    parts.emplace_back(filter.substr(pos, bar - pos));
    pos = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  // A last piece without a partner serves as both caption and pattern, so a bare "*.txt" is a
  // valid filter; the empty piece left by a final bar is dropped.
  if (parts.size() % 2 == 1 && !parts.back().empty()) out.push_back({parts.back(), parts.back()});
  return out;
}

std::vector<std::string> filterPatterns(std::string_view pattern) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= pattern.size()) {
    size_t semi = pattern.find(';', pos);
    if (semi == std::string_view::npos) semi = pattern.size();
    std::string p(pattern.substr(pos, semi - pos));
    // Spaces go wherever they stand, so "*.dwg; *.dxf" gives "*.dwg" and "*.dxf".
    p.erase(std::remove(p.begin(), p.end(), ' '), p.end());
    // "(*.*)" is how the all-files entry is written; it and "*.*" mean every
    // file here, also names without an extension.
    if (p.size() > 2 && p.front() == '(' && p.back() == ')') p = p.substr(1, p.size() - 2);
    // Has to follow the removal of the parentheses: "(*.*)" becomes "*.*" and only then "*".
    if (p == "*.*") p = "*";
    if (!p.empty()) out.push_back(p);
    pos = semi + 1;
  }
  return out;
}

// One matching pattern is enough. An empty pattern yields no patterns and therefore matches no
// file.
bool filterMatches(std::string_view pattern, std::string_view fileName) {
  for (const std::string& p : filterPatterns(pattern))
    if (psys::wildcard_match(p, fileName)) return true;
  return false;
}

// ---- dialogs ----------------------------------------------------------------------

void setDialogDriver(DialogDriver* driver) { g_driver = driver; }
DialogDriver* dialogDriver() { return g_driver; }

namespace {

int showMessageBox(QWidget* parent, const QString& text, const QString& caption, int buttons) {
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  box.setText(text);
  if (buttons == mbOKCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  } else if (buttons == mbYesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  } else if (buttons == mbYesNoCancel) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (buttons == mbSaveDiscardCancel) {
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    // Makes Esc and the window's close button count as Cancel, so leaving the box never discards
    // anything.
    box.setEscapeButton(QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  // Save and Discard come back as mrYes and mrNo, so a caller handles mbSaveDiscardCancel with the
  // same branches as mbYesNoCancel.
  switch (box.exec()) {
  case QMessageBox::Ok: return mrOk;
  case QMessageBox::Save: return mrYes;
  case QMessageBox::Discard: return mrNo;
  case QMessageBox::Yes: return mrYes;
  case QMessageBox::No: return mrNo;
  default: return mrCancel;
  }
}

} // namespace

int messageBox(QWidget* parent, std::string_view text, std::string_view caption, int buttons) {
  if (g_driver) return g_driver->messageBox(std::string(text), std::string(caption), buttons);
  return showMessageBox(parent, qstr(text), qstr(caption), buttons);
}

// Forwards to the driver's code page 1251 messageBox, so a driver that implements only that one
// also receives the Qt texts.
int DialogDriver::messageBoxText(const QString& text, const QString& caption, int buttons) {
  return messageBox(cpstr(text), cpstr(caption), buttons);
}

int messageBoxText(QWidget* parent, const QString& text, const QString& caption, int buttons) {
  if (g_driver) return g_driver->messageBoxText(text, caption, buttons);
  return showMessageBox(parent, text, caption, buttons);
}

int showModal(QDialog& dialog) {
  if (g_driver) return g_driver->modal(dialog);
  int r = dialog.exec();
  // Qt's Accepted (1) and Rejected (0) become mrOk and mrCancel; another code that the form passed
  // to done() reaches the caller unchanged.
  return r == QDialog::Accepted ? mrOk : (r == 0 ? mrCancel : r);
}

bool chooseColor(QWidget* parent, unsigned& colorref) {
  if (g_driver) return g_driver->colorDialog(colorref);
  QColor c = QColorDialog::getColor(colorFromRef(colorref), parent);
  // Qt reports a cancelled dialog as an invalid colour; `colorref` then keeps its old value.
  if (!c.isValid()) return false;
  colorref = refFromColor(c);
  return true;
}

bool FileDialog::Execute(QWidget* parent) {
  bool ok = false;
  if (g_driver) {
    ok = g_driver->fileDialog(*this);
  } else {
    std::vector<FilterEntry> entries = parseFilter(Filter);
    QStringList qfilters;
    for (const FilterEntry& e : entries) {
      QStringList pats;
      for (const std::string& p : filterPatterns(e.pattern)) pats << QString::fromStdString(p);
      // Qt reads the patterns from the last pair of parentheses, so a caption may contain its own:
      // "All files (*.*)" becomes "All files (*.*) (*)".
      qfilters << qstr(e.caption) + " (" + pats.join(' ') + ")";
    }
    QFileDialog dlg(parent, qstr(Title), qstr(InitialDir.empty() ? psys::current_dir() : InitialDir));
    dlg.setNameFilters(qfilters);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // FilterIndex counts from 1. Values outside the list leave Qt's own selection, and the filters
    // must already be set for the choice to be found.
    if (FilterIndex >= 1 && FilterIndex <= qfilters.size()) dlg.selectNameFilter(qfilters.at(FilterIndex - 1));
    if (kind_ == Save) {
      dlg.setAcceptMode(QFileDialog::AcceptSave);
      dlg.setFileMode(QFileDialog::AnyFile);
    } else {
      dlg.setAcceptMode(QFileDialog::AcceptOpen);
      dlg.setFileMode(FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!DefaultExt.empty()) dlg.setDefaultSuffix(QString::fromStdString(DefaultExt[0] == '.' ? DefaultExt.substr(1) : DefaultExt));
    if (!FileName.empty()) dlg.selectFile(qstr(FileName));
    std::string chosen;
    // pathFromText comes last because it shows a message on failure, which only makes sense for an
    // accepted dialog with a file. It fills a local string, so a refused name leaves FileName as
    // it was.
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() &&
        pathFromText(parent, dlg.selectedFiles().first(), chosen)) {
      FileName = chosen;
      // Back to counting from 1; a filter that is not found gives -1 + 1 = 0.
      FilterIndex = static_cast<int>(qfilters.indexOf(dlg.selectedNameFilter())) + 1;
      ok = true;
    }
  }
  // Applies to a driver's answer as well, so scripted runs see the same change of folder as a user
  // does.
  if (ok) {
    // The dialogs do not keep the current folder: the chosen file's folder
    // becomes current, and the file commands rely on that.
    std::string folder = psys::folder_of(FileName);
    if (!folder.empty()) psys::set_current_dir(folder);
  }
  return ok;
}

// ---- controls -----------------------------------------------------------------------

RadioButton::RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  connect(this, &QRadioButton::clicked, this, [this] {
    if (OnClick) OnClick();
  });
}

// Qt's clicked signal does not fire for setChecked, so OnClick is called by hand, and only when
// the button goes from unchecked to checked.
void RadioButton::setCheckedByCode(bool checked) {
  bool was = isChecked();
  setChecked(checked);
  if (checked && !was && OnClick) OnClick();
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent) {
  auto* grid = new QGridLayout(this);
  // Rounds up and fills column by column: 5 items in 2 columns need (5 + 1) / 2 = 3 rows, with
  // items 0 to 2 in the first column and 3 and 4 in the second. A column count of 0 or less gives
  // a single column.
  int rows = columns > 0 ? (static_cast<int>(items.size()) + columns - 1) / columns : static_cast<int>(items.size());
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items.at(i), this);
    buttons_.push_back(b);
    grid->addWidget(b, rows > 0 ? i % rows : i, rows > 0 ? i / rows : 0);
    connect(b, &QRadioButton::clicked, this, [this] {
      if (OnClick) OnClick();
    });
  }
}

int RadioGroup::ItemIndex() const {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

void RadioGroup::setItemIndex(int index) {
  // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
  // states are set; otherwise an index of -1 could not clear the group.
  for (QRadioButton* b : buttons_) b->setAutoExclusive(false);
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(static_cast<int>(i) == index);
  for (QRadioButton* b : buttons_) b->setAutoExclusive(true);
  // Called for each valid index, even the one already selected, unlike
  // RadioButton::setCheckedByCode.
  if (index >= 0 && index < count() && OnClick) OnClick();
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // activated and textEdited fire for the user's actions, not for setItemIndex or setText, so
  // OnChange stays quiet when code changes the value. typed_ is updated first because the handler
  // may ask for ItemIndex().
  connect(this, &QComboBox::activated, this, [this](int) {
    typed_ = false;
    if (OnChange) OnChange();
  });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) {
    typed_ = true;
    if (OnChange) OnChange();
  });
}

int ComboBox::ItemIndex() const {
  // Typing into the edit line leaves Qt's current index on the earlier item, so typed text is
  // looked up in the list instead; -1 when no item equals it.
  if (!typed_) return currentIndex();
  int i = findText(currentText(), Qt::MatchExactly);
  return i;
}

void ComboBox::setItemIndex(int index) {
  typed_ = index < 0;
  setCurrentIndex(index);
  if (index < 0) setEditText(QString());
}

// Text equal to an item selects that item; other text stands in the edit line only and is marked
// as typed.
void ComboBox::setText(const QString& text) {
  int i = findText(text, Qt::MatchExactly);
  if (i >= 0) {
    setCurrentIndex(i);
    typed_ = false;
  } else {
    setEditText(text);
    typed_ = true;
  }
}

UpDown::UpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent), associate_(associate), min_(min), max_(max), position_(position) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* up = new QPushButton(QStringLiteral("\u25B2"), this);
  auto* down = new QPushButton(QStringLiteral("\u25BC"), this);
  up->setFixedWidth(22);
  down->setFixedWidth(22);
  lay->addWidget(up);
  lay->addWidget(down);
  connect(up, &QPushButton::clicked, this, [this] { stepUp(); });
  connect(down, &QPushButton::clicked, this, [this] { stepDown(); });
  if (associate_) associate_->setText(QString::number(position_));
}

void UpDown::setPosition(int p) {
  // std::clamp needs its lower bound not to exceed the upper one. When max_ is below min_, the
  // upper bound becomes min_ and so does the position: with min 1 and max 0, a request for 5 gives
  // 1.
  position_ = std::clamp(p, min_, std::max(min_, max_));
  if (associate_) associate_->setText(QString::number(position_));
}

void UpDown::setMax(int m) {
  max_ = m;
  // A lowered maximum pulls the position down and rewrites the edit text; otherwise both stay.
  if (position_ > max_) setPosition(max_);
}

// At the maximum the position stays, or jumps to min_ when Wrap is set. OnClick runs after the
// move, so it sees the new position, and also when nothing moved.
void UpDown::stepUp() {
  if (position_ < max_) setPosition(position_ + 1);
  else if (Wrap) setPosition(min_);
  if (OnClick) OnClick();
}

void UpDown::stepDown() {
  if (position_ > min_) setPosition(position_ - 1);
  else if (Wrap) setPosition(max_);
  if (OnClick) OnClick();
}

Shape::Shape(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Box);
  setMinimumSize(24, 24);
}

void Shape::setBrushColor(unsigned colorref) {
  color_ = colorref;
  update();
}

void Shape::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // Leaves one pixel on each side for the box frame: a 24 by 24 widget is filled over 22 by 22.
  // The frame is painted afterwards by QFrame.
  p.fillRect(rect().adjusted(1, 1, -1, -1), colorFromRef(color_));
  QFrame::paintEvent(e);
}

void Shape::mousePressEvent(QMouseEvent*) {
  if (OnMouseDown) OnMouseDown();
}

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {}

void PaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (OnPaint) OnPaint(p);
}

StatusPanels::StatusPanels(const std::vector<int>& widths, QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(false);
  for (int w : widths) {
    auto* l = new QLabel(this);
    l->setMinimumWidth(w);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    addWidget(l, 0);
    panels_.push_back(l);
  }
}

// The panel accessors accept an index out of range: reading gives an empty value and setting does
// nothing.
QString StatusPanels::panelText(int i) const {
  return i >= 0 && i < panelCount() ? panels_[static_cast<size_t>(i)]->text() : QString();
}

void StatusPanels::setPanelAlignment(int i, Qt::Alignment alignment) {
  if (i >= 0 && i < panelCount()) panels_[static_cast<size_t>(i)]->setAlignment(alignment);
}

Qt::Alignment StatusPanels::panelAlignment(int i) const {
  return i >= 0 && i < panelCount() ? panels_[static_cast<size_t>(i)]->alignment() : Qt::Alignment();
}

void StatusPanels::setPanelText(int i, const QString& text) {
  if (i >= 0 && i < panelCount()) panels_[static_cast<size_t>(i)]->setText(text);
}

// ---- folder lists ---------------------------------------------------------------------

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent), dir_(psys::current_dir()) {
  refill();
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (openEntry(item) && OnChange) OnChange();
  });
}

namespace {
// Entries the list shows but the system cannot address carry this mark.
constexpr int kRefusedRole = Qt::UserRole + 1;
} // namespace

bool DirectoryListBox::openEntry(QListWidgetItem* item) {
  if (!item) return false;
  // Checked before the conversion, because the shown name has no exact form in code page 1251 and
  // could not lead back to the folder.
  if (item->data(kRefusedRole).toBool()) {
    refuseName(this, item->text());
    return false;
  }
  std::string name = cpstr(item->text());
  std::string target = name == ".." ? psys::folder_of(dir_) : psys::join_path(dir_, name);
  // An empty path is taken as the root folder.
  if (target.empty()) target = "/";
  return setDirectory(target);
}

// Changes the current folder of the whole process, not just the list. On failure it returns false
// with dir_ and the entries untouched. It does not call OnChange; the double-click handler does
// that after a successful open.
bool DirectoryListBox::setDirectory(const std::string& dir) {
  std::string r = psys::resolve_path(dir);
  if (!psys::dir_exists(r) || !psys::set_current_dir(r)) return false;
  // Read back from the system, so dir_ holds the path as the system reports it rather than as it
  // was passed.
  dir_ = psys::current_dir();
  refill();
  return true;
}

void DirectoryListBox::refill() {
  clear();
  if (dir_ != "/") addItem(QStringLiteral(".."));
  std::vector<std::string> refused;
  for (const std::string& name : psys::list_subdirs(dir_, &refused)) addItem(qstr(name));
  // Folders the code page cannot name are shown as they are, so the user
  // sees them, and refused when opened.
  for (const std::string& name : refused) {
    // Giving the list as parent both inserts the item and makes the list its owner; clear()
    // deletes it on the next refill.
    auto* item = new QListWidgetItem(QString::fromStdString(name), this);
    item->setData(kRefusedRole, true);
  }
}

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent), dir_(psys::current_dir()) { refill(); }

// Unlike the folder list, takes the path as given and leaves the process's current folder alone.
void FileListBox::setDirectory(const std::string& dir) {
  dir_ = dir;
  refill();
}

void FileListBox::setMask(const std::string& pattern) {
  mask_ = pattern;
  refill();
}

std::vector<std::string> FileListBox::files() const {
  std::vector<std::string> out;
  // Lists everything and filters here, since the mask may hold several patterns separated by
  // semicolons.
  for (const std::string& name : psys::list_dir(dir_, "*"))
    if (filterMatches(mask_, name)) out.push_back(name);
  return out;
}

void FileListBox::setShowDirectories(bool on) {
  showDirs_ = on;
  refill();
}

std::string FileListBox::FileName() const {
  const QListWidgetItem* item = currentItem();
  if (!item) return {};
  return psys::join_path(dir_, cpstr(item->text()));
}

void FileListBox::refill() {
  clear();
  if (showDirs_)
    for (const std::string& name : psys::list_subdirs(dir_))
      if (filterMatches(mask_, name)) addItem(qstr("[" + name + "]"));
  for (const std::string& name : files()) addItem(qstr(name));
}

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
  addItem(QStringLiteral("/"));
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
    if (OnChange) OnChange();
  });
}

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent) {
  setFilter("All files (*.*)|*.*");
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
    if (FileList) FileList->setMask(Mask());
  });
}

void FilterComboBox::setFilter(const std::string& filter) {
  // Must come before clear() and addItem(): both can change the current index, and the handler
  // then calls Mask(), which reads entries_. Emptying the box passes "*" to the file list, and the
  // first added caption passes the first new pattern.
  entries_ = parseFilter(filter);
  clear();
  for (const FilterEntry& e : entries_) addItem(qstr(e.caption));
}

std::string FilterComboBox::Mask() const {
  int i = currentIndex();
  return i >= 0 && i < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(i)].pattern : std::string("*");
}

// ---- cursor ---------------------------------------------------------------------------------

void clipCursor(const ClipRect* rect) {
  // A null or empty rectangle lifts the confinement. The rectangle is only recorded here; it takes
  // effect where clampToClip is called.
  if (rect && rect->right > rect->left && rect->bottom > rect->top) {
    g_clip = *rect;
    g_clipActive = true;
  } else {
    g_clip = ClipRect{};
    g_clipActive = false;
  }
}

ClipRect clipCursorRect() {
  if (g_clipActive) return g_clip;
  // No confinement: the whole screen, as the system reports it.
  ClipRect r;
  if (QGuiApplication::primaryScreen()) {
    QRect g = QGuiApplication::primaryScreen()->geometry();
    // QRect's right() and bottom() are the last pixels inside, while ClipRect's edges lie one past
    // them: a screen 1920 wide starting at 0 has right() 1919 and gives 1920.
    r = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
  }
  return r;
}

void clampToClip(int& x, int& y) {
  if (!g_clipActive) return;
  // The right and bottom edges are exclusive: with left 10 and right 20, x = 25 becomes 19.
  // clipCursor accepts only non-empty rectangles, so the bounds of std::clamp are in order.
  x = std::clamp(x, g_clip.left, g_clip.right - 1);
  y = std::clamp(y, g_clip.top, g_clip.bottom - 1);
}

namespace {
// The position last passed to noteCursorPos, not one asked from the system; 0, 0 until then.
int g_cursorX = 0, g_cursorY = 0;
} // namespace

void noteCursorPos(int x, int y) {
  g_cursorX = x;
  g_cursorY = y;
}

void lastCursorPos(int& x, int& y) {
  x = g_cursorX;
  y = g_cursorY;
}

void setCursorPos(int x, int y) {
  // Noted at once, so lastCursorPos gives the new position without waiting for a mouse event.
  noteCursorPos(x, y);
  QCursor::setPos(x, y);
}

// Red is in the lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF. The top byte is
// ignored.
QColor colorFromRef(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The inverse of colorFromRef; the alpha value is dropped and the top byte is 0.
unsigned refFromColor(const QColor& c) {
  return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) | (static_cast<unsigned>(c.blue()) << 16);
}

} // namespace forms
