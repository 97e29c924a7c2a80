// Qt adapters for the editor's forms: the few class-library behaviours the
// forms rely on that Qt does not have, each written once here.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QPaintEvent;
class QMouseEvent;
class QPainter;
class QVBoxLayout;

namespace forms {

// Modal results as the forms compare them.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };
// Button sets of a message box.
// mbSaveDiscardCancel answers mrYes for Save, mrNo for Discard and mrCancel
// for Cancel, Esc and the box's close button; mbYesNoCancel answers mrCancel
// for Cancel, Esc and the close button too.
enum MsgButtons { mbOK = 0, mbOKCancel = 1, mbYesNoCancel = 3, mbYesNo = 4, mbSaveDiscardCancel = 5 };

// Texts inside the system are code page 1251; these convert at the Qt boundary.
QString qstr(std::string_view cp1251);
std::string cpstr(const QString& text);
// A file or folder name typed or chosen in a widget, as the system holds it
// (1251). A name the code page cannot hold is refused with a message naming
// it (caption: the application's name) and false returned; it is never
// turned into '?'.
bool pathFromText(QWidget* parent, const QString& name, std::string& out);
void refuseName(QWidget* parent, const QString& name);
// The characters of a text that code page 1251 cannot hold, each once, in
// the order they first appear (empty when it holds them all).
QString charactersOutside1251(const QString& text);
// A text typed in a widget as the system holds it (1251). A text with
// characters the code page cannot hold is refused with a message naming
// them and false returned; it is never turned into '?'.
bool textFromWidget(QWidget* parent, const QString& text, std::string& out);

// ---- filters ---------------------------------------------------------------
// A filter string "Caption|pattern|Caption|pattern".
struct FilterEntry {
  std::string caption;
  std::string pattern;
};
std::vector<FilterEntry> parseFilter(std::string_view filter);
// The patterns of one entry (separated by ';'); "*.*" and "(*.*)" mean every
// file, names without an extension included.
std::vector<std::string> filterPatterns(std::string_view pattern);
bool filterMatches(std::string_view pattern, std::string_view fileName);

class FileDialog;
class PrintDialog;
class PrintJob;

// Tests (and scripted runs) answer dialogs as data instead of showing them.
class DialogDriver {
public:
  virtual ~DialogDriver() = default;
  virtual int messageBox(const std::string& text, const std::string& caption, int buttons) = 0;
  // A message with characters 1251 cannot hold (a refused name); by default
  // answered as above with those characters as '?'.
  virtual int messageBoxText(const QString& text, const QString& caption, int buttons);
  // May set the dialog's controls and click its buttons; returns the modal result.
  virtual int modal(QDialog& dialog) = 0;
  // Sets FileName (and FilterIndex); false for Cancel.
  virtual bool fileDialog(FileDialog& dialog) = 0;
  // Sets the chosen colour (0x00BBGGRR); false for Cancel.
  virtual bool colorDialog(unsigned& colorref) {
    (void)colorref;
    return false;
  }
  // Print dialog: the job for the chosen printer, or null for Cancel (the
  // default).
  virtual std::unique_ptr<PrintJob> printDialog(PrintDialog& dialog);
};
void setDialogDriver(DialogDriver* driver);
DialogDriver* dialogDriver();

// The class library's message box: caption, text, buttons; waits for the user.
int messageBox(QWidget* parent, std::string_view text, std::string_view caption, int buttons = mbOK);
// The same for a text in Unicode: a message naming a name 1251 cannot hold.
int messageBoxText(QWidget* parent, const QString& text, const QString& caption, int buttons = mbOK);
// Shows a dialog modally (or lets the driver answer it).
int showModal(QDialog& dialog);

// An open or save dialog with the class library's filter string, 1-based
// filter index, default extension and title.
class FileDialog {
public:
  enum Kind { Open, Save };
  explicit FileDialog(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  std::string Filter;
  int FilterIndex = 1;
  std::string DefaultExt; // with or without the dot
  std::string Title;
  std::string FileName;   // the chosen file after Execute
  std::string InitialDir;
  bool FileMustExist = false;
  // Shows the dialog; true with FileName set on OK. The chosen file's folder
  // becomes the current folder, as the file commands expect.
  bool Execute(QWidget* parent = nullptr);

private:
  Kind kind_;
};

// The colour dialog: true with the chosen colour on OK.
bool chooseColor(QWidget* parent, unsigned& colorref);

// ---- controls ----------------------------------------------------------------
// A radio button whose click handler also runs when it is checked in code.
class RadioButton : public QRadioButton {
public:
  explicit RadioButton(const QString& text, QWidget* parent = nullptr);
  std::function<void()> OnClick;
  void setCheckedByCode(bool checked); // fires OnClick when it becomes checked
};

// A radio group with an item index (-1 for no selection).
class RadioGroup : public QGroupBox {
public:
  RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);
  int ItemIndex() const;
  void setItemIndex(int index); // fires OnClick like a user's choice
  int count() const { return static_cast<int>(buttons_.size()); }
  QRadioButton* button(int i) const { return buttons_.at(static_cast<size_t>(i)); }
  std::function<void()> OnClick;

private:
  std::vector<QRadioButton*> buttons_;
};

// A combo box that keeps an item index: typing a text that is no item leaves
// no item selected (-1), as the forms test.
class ComboBox : public QComboBox {
public:
  explicit ComboBox(QWidget* parent = nullptr);
  int ItemIndex() const;
  void setItemIndex(int index);
  QString Text() const { return currentText(); }
  void setText(const QString& text);
  std::function<void()> OnChange;

private:
  bool typed_ = false;
};

// An up-down spin tied to an edit: Position, Min, Max, optional wrap.
class UpDown : public QWidget {
public:
  UpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent = nullptr);
  int Position() const { return position_; }
  void setPosition(int p);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void setMax(int m);
  bool Wrap = false;
  void stepUp();   // as a click on the upper arrow
  void stepDown(); // as a click on the lower arrow
  std::function<void()> OnClick;

private:
  QLineEdit* associate_;
  int min_, max_, position_;
};

// A coloured swatch (the class library's shape with a brush).
class Shape : public QFrame {
public:
  explicit Shape(QWidget* parent = nullptr);
  unsigned BrushColor() const { return color_; } // 0x00BBGGRR
  void setBrushColor(unsigned colorref);
  std::function<void()> OnMouseDown;

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

private:
  unsigned color_ = 0;
};

// A paint box whose OnPaint draws on a painter.
class PaintBox : public QWidget {
public:
  explicit PaintBox(QWidget* parent = nullptr);
  std::function<void(QPainter&)> OnPaint;

protected:
  void paintEvent(QPaintEvent*) override;
};

// A status bar of fixed panels with texts.
class StatusPanels : public QStatusBar {
public:
  StatusPanels(const std::vector<int>& widths, QWidget* parent = nullptr);
  QString panelText(int i) const;
  void setPanelText(int i, const QString& text);
  int panelCount() const { return static_cast<int>(panels_.size()); }
  void setPanelAlignment(int i, Qt::Alignment alignment);
  Qt::Alignment panelAlignment(int i) const;
  QString SimpleText;

private:
  std::vector<QLabel*> panels_;
};

// ---- folder lists ---------------------------------------------------------------
// The directory list changes the process's current folder whenever its folder
// is set, as the model-folder commands expect.
class DirectoryListBox : public QListWidget {
public:
  explicit DirectoryListBox(QWidget* parent = nullptr);
  std::string Directory() const { return dir_; }
  bool setDirectory(const std::string& dir); // false when it does not exist
  std::function<void()> OnChange;
  // Opens the entry as a double click does: ".." or a subfolder; a folder
  // whose name 1251 cannot hold is refused with a message. True when opened.
  bool openEntry(QListWidgetItem* item);

private:
  void refill();
  std::string dir_;
};

class FileListBox : public QListWidget {
public:
  explicit FileListBox(QWidget* parent = nullptr);
  void setDirectory(const std::string& dir);
  void setMask(const std::string& pattern);
  std::vector<std::string> files() const;
  std::string Directory() const { return dir_; }
  // Lists the subfolders that match the mask too, as "[name]", before the files.
  void setShowDirectories(bool on);
  // The selected entry as a path in the list's folder; empty when none is.
  std::string FileName() const;

private:
  void refill();
  std::string dir_, mask_ = "*";
  bool showDirs_ = false;
};

// Linux has no drives: the one entry is the root of the file system.
class DriveComboBox : public QComboBox {
public:
  explicit DriveComboBox(QWidget* parent = nullptr);
  std::function<void()> OnChange;
};

class FilterComboBox : public QComboBox {
public:
  explicit FilterComboBox(QWidget* parent = nullptr);
  void setFilter(const std::string& filter);
  std::string Mask() const;
  FileListBox* FileList = nullptr;

private:
  std::vector<FilterEntry> entries_;
};

// ---- cursor confinement -------------------------------------------------------------
struct ClipRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// The rectangle (screen coordinates) the cursor is confined to; an empty one
// confines nothing. Positions handed to handlers are clamped to it.
void clipCursor(const ClipRect* rect);
ClipRect clipCursorRect();
void clampToClip(int& x, int& y);
void setCursorPos(int x, int y); // best effort
// The last cursor position set or delivered to a handler (screen
// coordinates), which is known even where the platform cannot move it.
void noteCursorPos(int x, int y);
void lastCursorPos(int& x, int& y);

// The 16 standard colours as 0x00BBGGRR values and Qt colours.
QColor colorFromRef(unsigned colorref);
unsigned refFromColor(const QColor& color);

} // namespace forms
