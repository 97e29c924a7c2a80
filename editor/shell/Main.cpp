/*
 * Builds the main window and carries its events to the form's handlers. The constructor creates
 * the menus from the table, then the widgets, and runs FormCreate last because it uses both. Mouse
 * events enter through ClientArea, are clamped to the cursor confinement and go on to the form in
 * client coordinates. Drawing goes to a back buffer owned by ClientArea: an invalidation makes the
 * next paint run FormPaint on it first, while a plain update only copies it to the screen. Resizes
 * and moves recompute the rectangles in g_ed, which other code shares, from the same sizes that
 * place the bars.
 */
#include "editor/shell/Main.h"

#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "editor/render/ViewSettings.h"
#include "editor/document/CompanionBinding.h"
#include "editor/shell/CommandLinePlot.h"
#include "editor/shell/Controls.h"
#include "editor/forms/Curp.h"
#include "editor/forms/Penchg.h"
#include "editor/document/TextMeasure.h"
#include "editor/forms/about.h"
#include "editor/commands/CompletionBlocks.h"
#include "editor/commands/PendingCommands.h"

#include "platform/forms/scroll_adapter.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/sys/sys.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QStatusTipEvent>
#include <QWindow>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QToolButton>

// Set first thing in the constructor and cleared in the destructor, so it is null before the
// window exists and after it is gone.
TMainForm* MainForm = nullptr;

namespace {

// LayoutClient and Geometry both take the tool bar height from here, which keeps the placed panel
// and the computed drawing area in step. Buttons 30 high plus the layout margins of 2 above and
// below need 34, so they fit into 36.
constexpr int kSpeedPanelHeight = 36;

// Caption and pattern alternate, separated by bars. Draft and Model share the pattern *.i, so only
// the position of the entry tells them apart. BuildComponents also preselects an entry by number,
// so inserting or reordering entries changes what that number selects.
const char* const kOpenFilter =
    "Plotter file(*.plt)|*.plt|Plotter file(*.hpg)|*.hpg|Draft(*.i)|*.i|Model|*.i|Bloc(*.b)|*.b|"
    "Veskd8.dat|Veskd8.dat|Gerber file(*.gbr)|*.gbr;*.gbx;*.ger;*.gtl;*.gbl;*.gto;*.gbo;*.gts;*.gbs;*.cmp;*.sol;*.pho;*.art|"
    "DXF files(*.dxf)|*.dxf|Ko_text(*.grf)|*.grf|"
    "All files(*.*)|*.*";
// Here too Draft and Model differ only by position. ChooseBlocFile replaces this list for the
// length of one dialog and puts it back.
const char* const kSaveFilter =
    "Draft, (*.i)|*.i|Model|*.i|HPGL files(*.hpg)|*.hpg|Gerber files(*.gbr)|*.gbr|DXF files(*.dxf)|*.dxf|"
    "(*.bmp)|*.bmp";

// Left gives 0, right 1 and middle 2; a further button, such as a side button, also falls through
// to 0 and is handled like the left one.
int ButtonOf(Qt::MouseButton b) { return b == Qt::RightButton ? 1 : (b == Qt::MiddleButton ? 2 : 0); }

} // namespace

// ---- the pick-box cursor ------------------------------------------------------------

QImage CursrecImage() {
  // The format needs an alpha channel, since the untouched pixels must stay transparent; qRgb
  // yields fully opaque black.
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  // One pass draws all four sides: i runs along the rows 10 and 21 and along the columns 10 and
  // 21, which gives a box of 12 by 12 pixels. The corners are simply set twice.
  for (int i = 10; i <= 21; ++i) {
    img.setPixel(i, 10, qRgb(0, 0, 0));
    img.setPixel(i, 21, qRgb(0, 0, 0));
    img.setPixel(10, i, qRgb(0, 0, 0));
    img.setPixel(21, i, qRgb(0, 0, 0));
  }
  return img;
}

// The hot spot 16, 16 lies at the middle of the box, whose pixels run from 10 to 21, so the point
// reported by the mouse is the centre of the pick area.
QCursor MakeCursrec() { return QCursor(QPixmap::fromImage(CursrecImage()), 16, 16); }

// ---- client area --------------------------------------------------------------------

ClientArea::ClientArea(TMainForm* form) : QWidget(form), form_(form) {
  // Without tracking, Qt sends move events only while a button is held, and FormMouseMove would
  // miss the free movement between clicks.
  setMouseTracking(true);
  // Tells Qt not to erase the background before a paint. In return paintEvent has to cover every
  // pixel itself, which it does with the window colour outside the drawing area and the buffer
  // inside it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Only marks the buffer as stale and asks for a paint. Qt merges update requests, so several calls
// before the next paint lead to one run of FormPaint.
void ClientArea::invalidate() {
  paintPending_ = true;
  update();
}

void ClientArea::paintEvent(QPaintEvent*) {
  // After an invalidation the paint handler completes the armed command and
  // redraws the drawing into the back buffer; otherwise (an exposure, a
  // preview drawn by a mouse handler) the buffer is shown as it stands.
  if (paintPending_) {
    // Cleared before the handler runs, not after: an invalidate() made inside FormPaint sets it
    // again and so gets its own later paint instead of being wiped out here.
    paintPending_ = false;
    inPaintEvent_ = true;
    form_->FormPaint();
    inPaintEvent_ = false;
  }
  // The buffer shows only in the drawing area: the tool bar, the status bar
  // and the scroll bars lie over the rest of this widget, and whatever the
  // handlers drew there stays out of sight. The rest keeps the window's
  // colour, so no paint changes a pixel outside the drawing area.
  QPainter p(this);
  // The same rectangle serves twice: subtracted from the widget it leaves the strips to fill with
  // the window colour, and then it clips the buffer copy. The two parts therefore meet without gap
  // or overlap.
  const QRect area = form_->DrawingArea();
  const QRegion outside = QRegion(rect()).subtracted(QRegion(area));
  for (const QRect& r : outside) p.fillRect(r, palette().color(QPalette::Window));
  p.setClipRect(area);
  // Drawn at 0, 0 because the buffer has the size of the whole widget, so buffer coordinates equal
  // client coordinates, tool bar strip included.
  p.drawImage(0, 0, buffer_);
}

// Drops a pending redraw, so repaint(), which paints before it returns, copies the buffer without
// calling FormPaint. A caller that still needs the redraw has to invalidate again afterwards.
void ClientArea::showNow() {
  paintPending_ = false;
  repaint();
}

// The old picture is not copied over: the new buffer starts white and FormPaint redraws it at the
// next paint. LayoutClient and FormResize use the child widgets, so BuildComponents must have run
// before a resize event is delivered.
void ClientArea::resizeEvent(QResizeEvent*) {
  // At least 1 by 1, because a QImage of zero width or height is null and cannot be painted on.
  QImage next(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  next.fill(Qt::white);
  buffer_ = next;
  paintPending_ = true;
  form_->LayoutClient();
  form_->FormResize();
}

namespace {

// Positions reach the handlers clamped to the cursor confinement (kept in
// screen coordinates), as a confined cursor could not leave it.
QPoint ConfinedPosition(TMainForm* form, QMouseEvent* e) {
  // Clamping happens in screen coordinates, and the resulting shift is then applied to the client
  // position. If clamping turns screen x 910 into 900, a client x of 700 becomes 690. The clamped
  // screen position is also the one noted as the cursor position.
  const QPoint p = e->position().toPoint();
  const QPoint s = form->ClientToScreen(p);
  int sx = s.x(), sy = s.y();
  forms::clampToClip(sx, sy);
  forms::noteCursorPos(sx, sy);
  return p + QPoint(sx - s.x(), sy - s.y());
}

} // namespace

// Press, release and move all go through ConfinedPosition, so a drag that leaves the confinement
// reports the same limited coordinates to each handler.
void ClientArea::mousePressEvent(QMouseEvent* e) {
  const QPoint p = ConfinedPosition(form_, e);
  form_->MousDn(ButtonOf(e->button()), p.x(), p.y());
}

void ClientArea::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = ConfinedPosition(form_, e);
  form_->MousUp(ButtonOf(e->button()), p.x(), p.y());
}

void ClientArea::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = ConfinedPosition(form_, e);
  form_->FormMouseMove(p.x(), p.y());
}

// ---- main window --------------------------------------------------------------------

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  // Both globals are set before anything is built, so code called during construction, FormCreate
  // included, can already reach the window through them.
  MainForm = this;
  g_windowTerms = this;
  InstallPaintCompletions();
  setWindowTitle("Orvalen");
  setPalette(QPalette(Qt::white));
  BuildMenus();
  BuildComponents();
  setWindowState(Qt::WindowMaximized);
  resize(1024, 720);
  FormCreate();
  // Text measures kept for the commit are the old fonts' once the system's change.
  connect(qApp, &QGuiApplication::fontDatabaseChanged, this, [] { ForgetTextMeasures(); });
}

TMainForm::~TMainForm() {
  // The context registered for measuring belongs to this form and is freed once this body ends, so
  // it is withdrawn first.
  SetTextMeasureContext(nullptr);
  // Cleared only while they still point here; if another form has registered itself since, its
  // entry survives.
  if (MainForm == this) MainForm = nullptr;
  if (g_windowTerms == this) g_windowTerms = nullptr;
}

void TMainForm::UpdateMeasureContext() {
  // Created at the first call and kept. The one-pixel image is just a surface for the context to
  // attach to. The context holds a pointer to the image, and since it is declared after the image
  // in the class it is destroyed before it.
  if (!measureDc_) {
    measureImage_ = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    measureDc_ = std::make_unique<gdi::QtDeviceContext>(measureImage_.get());
  }
  // The mapping is renewed from the current sizes at each call. If it cannot be applied, the
  // context is not registered by this call and any earlier registration stays as it was.
  if (ApplyViewMapping(*measureDc_, Geometry())) SetTextMeasureContext(measureDc_.get());
}

// A plain lookup in the map BuildMenus filled; find() is used rather than operator[], so an
// unknown name yields nullptr and adds no entry.
QAction* TMainForm::item(const std::string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

QMenu* TMainForm::submenu(const std::string& name) const {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

void TMainForm::BuildMenus() {
  // One table row in usable form. The name column serves twice, as text for lookups and as a
  // pointer to the QAction member of the same name, so the loop below can fill the members without
  // naming them.
  struct Row {
    const char* name;
    const char* parent;
    const char* caption;
    bool enabled;
    const char* hint;
    void (TMainForm::*handler)();
    QAction* TMainForm::*member;
  };
#define ORV_ITEM_ROW(name, parent, caption, enabled, hint, handler) \
  {#name, parent, caption, enabled, hint, &TMainForm::handler, &TMainForm::name},
  static const Row rows[] = {ORV_MAIN_MENU(ORV_ITEM_ROW)};
#undef ORV_ITEM_ROW
  // A row whose children follow is a submenu; the table lists parents first.
  std::map<std::string, bool> hasChildren;
  // Collected in a pass of its own because a row must be known as a submenu at the moment it is
  // created, before its children have been reached.
  for (const Row& r : rows)
    if (r.parent) hasChildren[r.parent] = true;
  for (const Row& r : rows) {
    QAction* action = nullptr;
    // Top-level rows carry the text "nullptr" as parent. No menu has that name, so submenu() finds
    // nothing and the item goes to the menu bar. A child listed before its parent would end up
    // there as well.
    QMenu* parentMenu = r.parent ? submenu(r.parent) : nullptr;
    if (std::string(r.caption) == "-") {
      action = parentMenu ? parentMenu->addSeparator() : nullptr;
    } else if (hasChildren.count(r.name)) {
      QMenu* m = parentMenu ? parentMenu->addMenu(r.caption) : menuBar()->addMenu(r.caption);
      m->setObjectName(r.name);
      menus_[r.name] = m;
      // A submenu is represented by its menu action, so enabling or disabling it by name works as
      // for a plain item and closes or opens the way to all its children.
      action = m->menuAction();
    } else {
      action = parentMenu ? parentMenu->addAction(r.caption) : menuBar()->addAction(r.caption);
      if (r.handler != &TMainForm::NONE) {
        auto handler = r.handler;
        // Decided once, while the row name is at hand; the handler pointer alone would not tell
        // it.
        const bool arms = ArmsACommand(r.name);
        connect(action, &QAction::triggered, this, [this, handler, arms] {
          // Pending commands end before the new handler runs, so a command it arms does not meet
          // one still waiting.
          if (arms) EndPendingCommands();
          (this->*handler)();
        });
      }
    }
    // Only a separator without a parent menu leaves no action; there is nothing to name or
    // register then.
    if (!action) continue;
    action->setObjectName(r.name);
    action->setEnabled(r.enabled);
    if (*r.hint) action->setStatusTip(r.hint);
    // The member and the items_ entry hold the same action, so a change through either one is seen
    // through the other.
    this->*(r.member) = action;
    items_[r.name] = action;
  }
}

void TMainForm::BuildComponents() {
  Client = new ClientArea(this);
  setCentralWidget(Client);

  // The tool bar, status bar and scroll bars are children of Client rather than of the
  // QMainWindow's own bar areas. LayoutClient has to place them, and client coordinates start at
  // the top of the tool bar, not of the drawing.
  SpeedPanel = new QWidget(Client);
  SpeedPanel->setAutoFillBackground(true);
  SpeedPanel->setPalette(QPalette(QColor(240, 240, 240)));
  auto* bar = new QHBoxLayout(SpeedPanel);
  bar->setContentsMargins(4, 2, 4, 2);
  // Makes a button in the tool bar's layout and ties it to a form method, so that a button runs
  // the same handler as its menu item.
  auto makeButton = [this, bar](const char* hint, QStyle::StandardPixmap icon, void (TMainForm::*handler)()) {
    auto* b = new QToolButton(SpeedPanel);
    b->setToolTip(hint);
    b->setIcon(style()->standardIcon(icon));
    b->setFixedSize(30, 30);
    bar->addWidget(b);
    // Close and Preview end a pending command, as their menu items do.
    const bool ends = handler == &TMainForm::FileCloseItemClick || handler == &TMainForm::Preview1Click;
    connect(b, &QToolButton::clicked, this, [this, handler, ends] {
      if (ends) EndPendingCommands();
      (this->*handler)();
    });
    return b;
  };
  OpenBtn = makeButton("Open", QStyle::SP_DialogOpenButton, &TMainForm::FileOpenItemClick);
  SpeedButton1 = makeButton("Save as", QStyle::SP_DialogSaveButton, &TMainForm::Saveas1Click);
  SpeedButton2 = makeButton("Close", QStyle::SP_DialogCloseButton, &TMainForm::FileCloseItemClick);
  SpeedButton3 = makeButton("Exit", QStyle::SP_DialogCancelButton, &TMainForm::FileExitItemClick);
  SpeedButton4 = makeButton("Preview", QStyle::SP_FileDialogContentsView, &TMainForm::Preview1Click);
  // Save as, Close and Preview start disabled, as their rows in the menu table do; Open and Exit
  // are usable from the start.
  SpeedButton1->setEnabled(false);
  SpeedButton2->setEnabled(false);
  SpeedButton4->setEnabled(false);
  Edit2 = new QLineEdit(SpeedPanel);
  Edit2->setReadOnly(true);
  Edit2->setMinimumWidth(320);
  // The box is read-only and acts as a button: eventFilter turns a mouse release on it into
  // Edit2Click.
  Edit2->installEventFilter(this);
  bar->addWidget(Edit2);
  bar->addStretch(1);

  StatusBar = new forms::StatusPanels({150, 180}, Client);
  StatusBar->setPanelText(1, "Coords of Cursor");
  StatusBar->setPanelAlignment(1, Qt::AlignCenter);

  ScrollBar1 = new QScrollBar(Qt::Horizontal, Client);
  ScrollBar1->setRange(0, 50);
  ScrollBar1->setPageStep(0);
  ScrollBar1->setEnabled(false);
  ScrollBar2 = new QScrollBar(Qt::Vertical, Client);
  ScrollBar2->setRange(0, 50);
  ScrollBar2->setPageStep(0);
  // Matches the VScrollPos of 50 that FormCreate sets. The adapter is attached only afterwards, so
  // this first value does not reach ScrolVert.
  ScrollBar2->setValue(50);
  new forms::ScrollBarAdapter(ScrollBar1, [this](int code, int& pos) { ScrollHor(code, pos); });
  new forms::ScrollBarAdapter(ScrollBar2, [this](int code, int& pos) { ScrolVert(code, pos); });

  Image1 = new QLabel(Client);
  Image1->setEnabled(false);
  Image1->setScaledContents(true);
  Image1->setGeometry(1813, 104, 600, 400);
  Image1->hide();

  OpenDialog.Filter = kOpenFilter;
  OpenDialog.FilterIndex = 4;
  OpenDialog.DefaultExt = ".i";
  OpenDialog.Title = "Open";
  OpenDialog.FileMustExist = true;
  SaveDialog1.Filter = kSaveFilter;
  SaveDialog1.Title = "Save";
  OpenPictureDialog1.Filter = "Bitmaps (*.bmp)|*.bmp";
  OpenPictureDialog1.FileMustExist = true;
}

// Places the bars from the edges inwards. With W 1000, Hc 700, S 20 and H and V 16, the status bar
// starts at y 680, the horizontal bar at y 664 with width 984, and the vertical bar at x 984
// running from y 36 for 628 pixels, down to the horizontal one. The sizes are the size hints
// Geometry also reports; using other values here would pull the bars and the drawing area apart.
void TMainForm::LayoutClient() {
  const int W = Client->width(), Hc = Client->height();
  const int S = StatusBar->sizeHint().height();
  const int H = ScrollBar1->sizeHint().height();
  const int V = ScrollBar2->sizeHint().width();
  SpeedPanel->setGeometry(0, 0, W, kSpeedPanelHeight);
  StatusBar->setGeometry(0, Hc - S, W, S);
  ScrollBar1->setGeometry(0, Hc - S - H, W - V, H);
  ScrollBar2->setGeometry(W - V, kSpeedPanelHeight, V, Hc - S - H - kSpeedPanelHeight);
}

QRect TMainForm::DrawingArea() const {
  const ClientGeometry g = Geometry();
  // A QRect made from two points includes the second one, hence the -1 on both axes. With the
  // sizes W 1000, Hc 700, S 20, H and V 16 it spans x 0 to 983 and y 36 to 663.
  return QRect(QPoint(0, g.T), QPoint(g.W - g.V - 1, g.Hc - g.S - g.H - 1));
}

int TMainForm::ClientWidth() const { return Client->width(); }
int TMainForm::ClientHeight() const { return Client->height(); }

// Takes size hints and not the current child sizes, so the result is right even before
// LayoutClient has placed the bars.
ClientGeometry TMainForm::Geometry() const {
  ClientGeometry g;
  g.W = Client->width();
  g.Hc = Client->height();
  g.T = kSpeedPanelHeight;
  g.S = StatusBar->sizeHint().height();
  g.H = ScrollBar1->sizeHint().height();
  g.V = ScrollBar2->sizeHint().width();
  return g;
}

// From the window's own geometry, which every move updates at once; the
// platform's idea of the window position may lag behind a move.
QPoint TMainForm::ClientToScreen(QPoint p) const { return geometry().topLeft() + Client->mapTo(this, p); }

// Overload for callers that know the window only through WindowTerms: the arguments are client
// coordinates on entry and screen coordinates on return.
void TMainForm::ClientToScreen(int& x, int& y) const {
  const QPoint s = ClientToScreen(QPoint(x, y));
  x = s.x();
  y = s.y();
}

// Borrows the Save as dialog: its filter and extension are kept aside and restored whether or not
// a file was chosen, so the next Save as offers its own list again. Cancel gives an empty string.
std::string TMainForm::ChooseBlocFile() {
  const std::string filter = SaveDialog1.Filter, ext = SaveDialog1.DefaultExt;
  SaveDialog1.Filter = "Pelmora file(*.b)|*.b";
  SaveDialog1.DefaultExt = "b";
  const std::string chosen = SaveDialog1.Execute() ? SaveDialog1.FileName : std::string();
  SaveDialog1.Filter = filter;
  SaveDialog1.DefaultExt = ext;
  return chosen;
}

QImage& TMainForm::BackBuffer() { return Client->backBuffer(); }

void TMainForm::ShowPromptText(const char* text) {
  // The bytes are read as Latin-1, one character each. Calls made before the status bar exists are
  // ignored.
  if (StatusBar) StatusBar->setPanelText(1, QString::fromLatin1(text));
}

void TMainForm::EnableControls(const char* const* names, int count, bool enabled) {
  for (int i = 0; i < count; ++i) SetControlEnabled(*this, names[i], enabled);
}

void TMainForm::SetUndoEnabled(bool enabled) {
  if (Undo1) Undo1->setEnabled(enabled);
}

void TMainForm::SetCursorShape(int shape) {
  // The requested number is remembered even when the switch has no case for it and shows the
  // arrow, so CursorShapeNow() reports what was asked for, not what is displayed.
  cursorShape_ = shape;
  switch (shape) {
  case crCross: Client->setCursor(Qt::CrossCursor); break;
  case crHourGlass: Client->setCursor(Qt::WaitCursor); break;
  case crCursrec: Client->setCursor(MakeCursrec()); break;
  default: Client->setCursor(Qt::ArrowCursor); break;
  }
}

// ---- creation -------------------------------------------------------------------------

void TMainForm::FormCreate() {
  g_doc.PreviousDrawingPath.clear();
  g_ed.VScrollPos = 50;
  g_ed.HScrollPos = 0;
  SetDefaultViewSettings(MainViewSettings);
  SetPlotterMode(MainViewSettings, 1);
  LoadStrokeFont();
  Font = FontDialog1;
  SetCursorShape(crDefault);
  // Empty when the code page cannot name the folder: main() refuses to start
  // there, and an empty start folder is never taken for the root.
  std::string start = psys::current_dir();
  // The stored folder ends in a slash so that a file name can be appended directly: "/work"
  // becomes "/work/", while a folder that already ends in one is left alone.
  if (!start.empty() && start.back() != '/') start += '/';
  g_doc.StartFolder = start;
  // The active-form change of the class library is the focus window change here.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { UpdateMenuItems(); });
  SpeedButton2->setEnabled(false);
  ScrollBar1->setEnabled(false);
  ScrollBar2->setEnabled(false);
  OpenCommandLinePlot(*this);
  Edit2->setText(forms::qstr(g_doc.StartFolder));
  // Places the bars already during creation, without waiting for the first resize event.
  LayoutClient();
  g_ed.PaintClientRect = ScreenRect{0, 0, ClientWidth(), ClientHeight()};
  forms::ClipRect clip = forms::clipCursorRect();
  // Remembers the clip rectangle found at start as the unconfined state. moveEvent compares
  // against it to tell whether a command is confining the cursor.
  g_ed.SavedClipRect = ScreenRect{clip.left, clip.top, clip.right, clip.bottom};
  ComputeDrawAreaRect();
  if (g_doc.DocumentKind == 1) {
    // The view rectangle and the sheet format get the same corners, 0, 0 and 420, 297, so the view
    // starts on exactly the whole sheet; the world rectangle is derived after the four values are
    // set.
    MainViewSettings.rect[0] = 0;
    MainViewSettings.rect[1] = 0;
    MainViewSettings.rect[2] = 420;
    MainViewSettings.rect[3] = 297;
    RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);
    SheetFormat[0] = 0;
    SheetFormat[1] = 0;
    SheetFormat[2] = 420;
    SheetFormat[3] = 297;
  }
}

// The drawing area in screen coordinates, drawn in by a few pixels. With the client origin at
// screen 100, 50 and W 1000, Hc 700, T 36, S 20, H and V 16, it runs from 100, 92 to 1076, 712. As
// it depends on the window position as well as on the sizes, both resizes and moves must call
// this.
void TMainForm::ComputeDrawAreaRect() {
  const ClientGeometry g = Geometry();
  QPoint topLeft = ClientToScreen(QPoint(0, g.T + 6));
  QPoint bottomRight = ClientToScreen(QPoint(g.W - g.V - 8, g.Hc - g.H - g.S - 2));
  g_ed.DrawAreaRect = ScreenRect{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

void TMainForm::FormResize() {
  // Both rectangles are renewed before the redraw is requested, so the paint that follows works
  // with the new sizes.
  g_ed.PaintClientRect = ScreenRect{0, 0, ClientWidth(), ClientHeight()};
  ComputeDrawAreaRect();
  Invalidate();
}

void TMainForm::Invalidate() { Client->invalidate(); }

// Leaves the pending flag alone. If a redraw is already pending, the next paint still runs
// FormPaint before showing the buffer.
void TMainForm::ShowBuffer() { Client->update(); }

// ---- small handlers ---------------------------------------------------------------------

void TMainForm::ApplicationHint() { StatusBar->SimpleText = hint_; }

bool TMainForm::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    // Qt sends the tip when the pointer enters an item and an empty one when it leaves, which
    // clears the text again. Returning true keeps the base class from handling the tip too.
    hint_ = static_cast<QStatusTipEvent*>(e)->tip();
    ApplicationHint();
    return true;
  }
  return QMainWindow::event(e);
}

void TMainForm::UpdateMenuItems() {
  // Works in one direction only: a disabled Open enables Close, but nothing here disables Close
  // again. It runs whenever the focus window changes.
  if (!FileOpenItem->isEnabled()) FileCloseItem->setEnabled(true);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit2 && event->type() == QEvent::MouseButtonRelease) {
    Edit2Click();
    // The release is consumed, so the line edit itself does not see it; other events pass through
    // the base class.
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::keyReleaseEvent(QKeyEvent* e) {
  // A held key produces repeated release events, which are skipped so that GetKey runs once per
  // real release. Escape is passed as 27, while other keys keep their Qt codes; letters arrive as
  // capitals whatever the shift state.
  if (!e->isAutoRepeat()) GetKey(e->key() == Qt::Key_Escape ? 27 : e->key());
  QMainWindow::keyReleaseEvent(e);
}

void TMainForm::closeEvent(QCloseEvent* e) {
  // The window's close button ends the document as Exit does: changed work
  // is asked about first, and Cancel keeps the window and every file.
  if (!destroyed_ && !AskSaveChanges()) {
    e->ignore();
    return;
  }
  if (!destroyed_) {
    // Set before the call, so a close arriving while FormDestroy runs does not start it a second
    // time.
    destroyed_ = true;
    FormDestroy();
  }
  QMainWindow::closeEvent(e);
}

void TMainForm::About1Click() {
  if (AboutBox) forms::showModal(*AboutBox);
}

void TMainForm::Currentpen1Click() {
  if (Crpen1) forms::showModal(*Crpen1);
  // The cursor reset and the redraw follow in any case, even when the dialog does not exist and
  // nothing was shown.
  SetCursorShape(crArrow);
  Invalidate();
}

void TMainForm::OutPen1Click() {
  if (OKBottomDlg) forms::showModal(*OKBottomDlg);
}

void TMainForm::LoadStrokeFont() {
  // The font files lie in the start folder, which is current at creation.
  StrokeFontProblem.clear();
  // No bound loader, or a result of 1, leaves the problem text empty. Any other result is
  // explained below by looking at the files.
  if (!g_companions.alf || g_companions.alf() == 1) return;
  std::string missing;
  // The names are relative, so they are looked up in the current folder, the one named in the
  // message. If both are absent the list reads "let1.dat, let2.dat"; if neither is, the files
  // exist but could not be used, and the message calls them damaged.
  for (const char* name : {"let1.dat", "let2.dat"})
    if (!psys::file_exists(name)) missing += std::string(missing.empty() ? "" : ", ") + name;
  const std::string folder = psys::current_dir();
  StrokeFontProblem = missing.empty()
                          ? "The stroke font files let1.dat and let2.dat in " + folder +
                                " are damaged: texts in the stroke font will be drawn incompletely."
                          : "The stroke font file " + missing + " is missing in " + folder +
                                ": texts in the stroke font will not be drawn.";
}

void TMainForm::moveEvent(QMoveEvent* e) {
  // The old rectangle must be read before ComputeDrawAreaRect overwrites it, since the distance
  // moved is the difference of the two top left corners.
  const ScreenRect before = g_ed.DrawAreaRect;
  ComputeDrawAreaRect();
  const int dx = g_ed.DrawAreaRect.left - before.left, dy = g_ed.DrawAreaRect.top - before.top;
  // A command armed before the move confined the cursor to the old place:
  // the confinement moves with the window. The whole-screen rectangle that
  // ends a confinement does not move.
  const forms::ClipRect clip = forms::clipCursorRect();
  const ScreenRect& saved = g_ed.SavedClipRect;
  // Any difference from the rectangle saved at start counts as a confinement.
  const bool confined = !(clip.left == saved.left && clip.top == saved.top && clip.right == saved.right &&
                          clip.bottom == saved.bottom);
  if (confined && (dx != 0 || dy != 0)) {
    // All four edges shift by the same amount, so the size is kept: a move by 30, -10 turns 100,
    // 92, 1076, 712 into 130, 82, 1106, 702.
    const forms::ClipRect moved{clip.left + dx, clip.top + dy, clip.right + dx, clip.bottom + dy};
    forms::clipCursor(&moved);
  }
  QMainWindow::moveEvent(e);
}
