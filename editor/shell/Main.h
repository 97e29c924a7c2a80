// The main window: menus, tool bar with the folder box, status bar, scroll
// bars and the drawing area whose back buffer every handler draws on.
#pragma once

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QMainWindow>

#include <map>
#include <memory>
#include <string>

#include "editor/state/WindowTerms.h"
#include "editor/shell/MainMenu.h"
#include "editor/render/ViewSettings.h"
#include "platform/forms/forms.h"
#include "platform/forms/print_dialog.h"

namespace gdi {
class QtDeviceContext;
class DeviceContext;
}

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QToolButton;
class TMainForm;

// The drawing area: the client area of the main window below the menu. It
// shows the back buffer and forwards the mouse to the form's handlers.
class ClientArea : public QWidget {
public:
  explicit ClientArea(TMainForm* form);
  QImage& backBuffer() { return buffer_; }
  // The next paint runs the form's paint handler before showing the buffer.
  void invalidate();
  bool paintPending() const { return paintPending_; }
  // Shows the buffer as it stands at once, without running the paint handler.
  void showNow();
  bool inPaintEvent() const { return inPaintEvent_; }

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

private:
  TMainForm* form_;
  QImage buffer_;
  bool paintPending_ = true;
  bool inPaintEvent_ = false;
};

// The font of the font dialog: the face, the height in logical units as the
// form designer gives it (negative: character height in pixels), colour, style.
struct FormFont {
  std::string Name = "TIMES NEW ROMAN CYR";
  int Height = -15;
  unsigned Color = 0; // 0x00BBGGRR
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

// The pick box "Cursrec", cursor shape 5.
QCursor MakeCursrec();
QImage CursrecImage(); // 32 x 32: black outline of pixels 10..21, transparent elsewhere

class TMainForm : public QMainWindow, public WindowTerms {
public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // ---- event handlers -----------------------------------------------------
  void FormCreate();
  void FormResize();
  void FormPaint();
  void FormDestroy();
  void ApplicationHint();
  void UpdateMenuItems();
  void GetKey(int key);
  void MousDn(int button, int x, int y);
  void MousUp(int button, int x, int y);
  void FormMouseMove(int x, int y);
  void ScrollHor(int code, int& position);
  void ScrolVert(int code, int& position);
  void Edit2Click();

  void NONE() {}
  // Open of a file already chosen (the Open dialog's, or the command line's
  // drawing exchange file); `wantModel` for the dialog's model entry.
  void OpenChosenFile(const std::string& chosen, bool wantModel);
  void NewPelmora1Click(); void NewModel1Click(); void FileOpenItemClick(); void Selectacomponent1Click();
  void add1Click(); void Copybloc1Click(); void Preview1Click(); void ReadTest1Click(); void Trafaret1Click();
  void RenewFcoord1Click(); void Savebloc1Click(); void Saveas1Click(); void Print1Click();
  void FileCloseItemClick(); void Zurezeduation1Click(); void FileExitItemClick();
  void Zoomin1Click(); void Zoom2Click(); void Zoom1Click(); void Orig1Click(); void Redraw1Click(); void All1Click();
  void OutPen1Click(); void Currentpen1Click(); void Carrentfonttext1Click(); void on1Click(); void off1Click();
  void tonearest1Click(); void toend1Click(); void tomiddle1Click(); void tocentre1Click(); void off2Click();
  void Componentslist1Click(); void Indexelem1Click(); void FormatglClick();
  void nearestpoint1Click(); void nearestend1Click(); void free1Click(); void Polylinefilled1Click();
  void Square1Click(); void Rectfilled1Click(); void Circle1Click(); void Arc1Click(); void Ellips1Click();
  void Ellarc1Click(); void Textout1Click(); void Textrect1Click(); void Textdraft1Click();
  void new2Click(); void add2Click(); void new3Click(); void add3Click();
  void N2Click(); void N3Click(); void PreviousG1Click();
  void Undo1Click(); void Move1Click(); void Rotate1Click(); void Mirror1Click(); void Scale1Click();
  void Copypr1Click(); void Copymirror1Click(); void Delete1Click(); void PenPrim1Click();
  void Otrezokpolyline1Click(); void Moveuzel1Click();
  void veskdata1Click(); void sortshlong1Click(); void sortlongshort1Click(); void withoutsort1Click();
  void inverse1Click(); void Creating1Click(); void Delcontact1Click(); void Delconnection1Click();
  void Plata1Click(); void PrincScheme1Click(); void About1Click();

  // ---- components ------------------------------------------------------------
#define ORV_DECLARE_ITEM(name, parent, caption, enabled, hint, handler) QAction* name = nullptr;
  ORV_MAIN_MENU(ORV_DECLARE_ITEM)
#undef ORV_DECLARE_ITEM
  // The action of a menu item by its component name (nullptr when unknown).
  QAction* item(const std::string& name) const;
  QMenu* submenu(const std::string& name) const;

  ClientArea* Client = nullptr;
  QWidget* SpeedPanel = nullptr;
  QToolButton* OpenBtn = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  QLineEdit* Edit2 = nullptr;
  forms::StatusPanels* StatusBar = nullptr;
  QScrollBar* ScrollBar1 = nullptr;
  QScrollBar* ScrollBar2 = nullptr;
  QLabel* Image1 = nullptr;
  forms::FileDialog OpenDialog{forms::FileDialog::Open};
  forms::FileDialog SaveDialog1{forms::FileDialog::Save};
  forms::FileDialog OpenPictureDialog1{forms::FileDialog::Open};
  FormFont FontDialog1;
  FormFont Font; // the main window's font: new texts take it

  // The part of the client area that shows the drawing: below the tool bar,
  // above the horizontal scroll bar and the status bar, left of the vertical
  // scroll bar (client coordinates). Nothing is shown outside it.
  QRect DrawingArea() const;
  // The client rectangle of the drawing area (client coordinates).
  int ClientWidth() const;
  int ClientHeight() const;
  // The sizes the view mapping needs, read off the components.
  ClientGeometry Geometry() const;
  // Client to screen coordinates of the drawing area.
  QPoint ClientToScreen(QPoint p) const;
  void SetCursorShape(int shape) override;
  // The rest of the terms the handlers below the shell use.
  void ShowPromptText(const char* text) override;
  void EnableControls(const char* const* names, int count, bool enabled) override;
  void SetUndoEnabled(bool enabled) override;
  void Relayout() override { FormResize(); }
  void PaintNow() override { FormPaint(); }
  void Repaint() override { Invalidate(); }
  void ShowOriginalView() override { Orig1Click(); }
  void ClientToScreen(int& x, int& y) const override;
  std::string ChooseBlocFile() override;
  int CursorShapeNow() const { return cursorShape_; }
  void LayoutClient();
  // DrawAreaRect from the current sizes (the rule FormCreate and FormResize share).
  void ComputeDrawAreaRect();
  // Loads the stroke font through Vantis in the start folder.
  void LoadStrokeFont();

  // The back buffer every handler draws on; the widget only copies it.
  QImage& BackBuffer();
  // Repaint: the paint handler redraws the buffer at the next paint.
  void Invalidate();
  // Shows what a handler drew on the buffer (a preview) without repainting.
  void ShowBuffer();

protected:
  void closeEvent(QCloseEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* e) override;

private:
  void BuildMenus();
  void BuildComponents();
  std::map<std::string, QAction*> items_;
  std::map<std::string, QMenu*> menus_;
  int cursorShape_ = crDefault;
  QString hint_; // the application's current hint
  // A context with the main window's mapping in which the document code
  // measures texts between paints.
  std::unique_ptr<QImage> measureImage_;
  std::unique_ptr<gdi::QtDeviceContext> measureDc_;
  void UpdateMeasureContext();
  bool destroyed_ = false;

  // Start-up problems and window moves (shell)
public:
  // Why the stroke font did not load (empty when it did); main() shows it
  // once the window is up, so creating the forms never waits on a box.
  std::string StrokeFontProblem;

protected:
  // The drawing area's screen rectangle and an active cursor confinement
  // follow the window when it moves.
  void moveEvent(QMoveEvent* e) override;

public:
  // ---- view commands and scroll bars ----
  // Both bars back to the whole-sheet positions (vertical 50, horizontal 0).
  void ResetScrollBars();

public:
  // ---- mouse move ----
  // Where the moves draw their previews: the back buffer unless a test puts
  // a context of its own here.
  gdi::DeviceContext* MoveContext = nullptr;

  // ---- printing ----
  forms::PrintDialog PrintDialog1;

  // ---- the paint handler ----
private:
  // No paint starts inside another (a box opened by a handler runs its own
  // event loop); one asked for meanwhile follows the running one.
  bool painting_ = false;
  bool repaintAfter_ = false;
  // The deletion's question is up: the paints it lets through do not ask again.
  bool askingDelete_ = false;
  void AskDeleteQuestion();

public:

  // ---- Save as (no control is bound to these two) ----
  void FileSaveItemClick() {}
  void FileSaveAsItemClick() {}
  // Save as; true when the work is kept: a drawing or model form written
  // whole, or the document written back in the form it came in (the
  // document's changed state is then cleared, and the file written becomes
  // its own: the caption names it). With `proposeOwnFile` the dialog offers
  // the document's own file in its form, when it has one.
  bool SaveDocumentAs(bool proposeOwnFile = false);
  // Before the document ends: when it changed since it was opened or saved,
  // asks "Save changes?" (Save / Discard / Cancel). True when it may end:
  // nothing changed, Discard, or a Save as that kept the work.
  bool AskSaveChanges();
  // After Undo restored a model's files: the model view and its menu
  // entries follow the restored view flag.
  void RestoreViewFromFiles();
};

extern TMainForm* MainForm;
