// Working on the sample model after routing it, through the menus, the mouse
// and the keyboard: edits after drawing are not refused, the traces stay on
// screen through picks and commands that change nothing, and Undo of a view
// rebuild gives back exactly the drawing the rebuild replaced, in sight.
#include "doc_file_support.h"
#include "exchange_support.h"
#include "model_consistency.h"
#include "sample_start_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QEventLoop>
#include <QTimer>

#include "editor/document/WorkFiles.h"
#include "editor/edit/NumberOrder.h"
#include "editor/edit/PickBoxes.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"

namespace {

using consistency::ExpectModelConsistent;

struct Live {
  int kind;
  entity_header h;
  std::vector<double> xy; // the first points of a segment or polyline
};

std::vector<Live> LiveOf(const list_db* db) {
  std::vector<Live> out;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS);
    if (item.page == -1) return out;
    std::vector<double> buf(vx_get_boxed_obj_size(item) / 8 + 1);
    vxpl_read_entity(item, buf.data(), vx_get_boxed_obj_size(item));
    Live l{vxpl_entity_kind(item), *reinterpret_cast<const entity_header*>(buf.data()), {}};
    if (l.kind == VXPL_SEGMENT) {
      const auto* e = reinterpret_cast<const plot_segment*>(buf.data());
      l.xy = {e->s.p1.x, e->s.p1.y, e->s.p2.x, e->s.p2.y};
    } else if (l.kind == VXPL_POLYLINE) {
      const auto* e = reinterpret_cast<const plot_polyline*>(buf.data());
      for (std::uint32_t i = 0; i < e->pl.n; ++i) l.xy.insert(l.xy.end(), {e->pl.p[i].x, e->pl.p[i].y});
    }
    out.push_back(std::move(l));
  }
}

int CountRole(const list_db* db, int role) {
  int n = 0;
  for (const Live& l : LiveOf(db)) n += l.h.role == role ? 1 : 0;
  return n;
}

class RoutedModel : public DocFileTest {
protected:
  void SetUp() override {
    DocFileTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StageSampleStartFolder(p("start")));
  }
  void OpenSample() {
    run(&TMainForm::FileOpenItemClick, "start/Samples/Astable/Astable.i", 4);
    ASSERT_EQ(g_doc.ModelRegime, 1) << ::testing::PrintToString(dialogs_.messages);
    ASSERT_EQ(g_doc.ModelView, kViewBoard);
    MainForm->resize(1000, 700);
    MainForm->ComputeDrawAreaRect();
    MainForm->All1Click();
    QApplication::processEvents();
  }
  static QPoint device(double x, double y) { return ClientPointOf(x, y); }
  static void drag(QPoint a, QPoint b) { ClientDrag(a, b); }
  static void esc() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(MainForm, &press);
    QApplication::sendEvent(MainForm, &release);
  }
  // The scheme of the sample routes 14 of its 16 connections (its later
  // passes have no board to read), so a scheme run asks only for a report.
  void Route(void (TMainForm::*how)(), const char* report = "Routed 16 of 16 connections on ") {
    dialogs_.messages.clear();
    (MainForm->*how)();
    ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
    ASSERT_EQ(dialogs_.messages[0].rfind(report, 0), 0u) << dialogs_.messages[0];
    dialogs_.messages.clear();
    ASSERT_GT(CountRole(g_doc.PlotDb, 7), 0);
  }
  // Draw > Rectangle dragged between two world points.
  void Rectangle(double x1, double y1, double x2, double y2) {
    MainForm->Square1->trigger();
    drag(device(x1, y1), device(x2, y2));
    ASSERT_EQ(g_ed.RectangleState, 0);
  }
  // The first contact of the element with the lowest number.
  static Live FirstContact() {
    std::vector<Live> contacts;
    for (const Live& l : LiveOf(g_doc.PlotDb))
      if (l.kind == VXPL_SEGMENT && l.h.role == 2 && l.h.ref1 > 0) contacts.push_back(l);
    EXPECT_FALSE(contacts.empty());
    if (contacts.empty()) return {};
    return *std::min_element(contacts.begin(), contacts.end(), [](const Live& a, const Live& b) {
      return std::tie(a.h.owner, a.h.ref1) < std::tie(b.h.owner, b.h.ref1);
    });
  }
  // Edit > Move armed and the element of a contact picked by a window round it.
  void PickElementOf(const Live& c) {
    MainForm->Move1->setEnabled(true);
    MainForm->Move1->trigger();
    drag(device(c.xy[0] - 1500, c.xy[1] + 1500), device(c.xy[0] + 1500, c.xy[1] - 1500));
  }
  // The client area as painted now.
  static QImage Screen() {
    MainForm->Client->repaint();
    return MainForm->Client->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // Pixels of the traces' colour (the pen of the first trace marker).
  static int TracePixels(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return n;
  }
  static QRgb TraceColour() {
    for (const Live& l : LiveOf(g_doc.PlotDb))
      if (l.h.role == 7 && l.h.owner != -1) {
        float c[3];
        GetPenColor(c, l.h.pen, &MainViewSettings);
        return qRgb(int(c[0] * 255 + 0.5f), int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f));
      }
    ADD_FAILURE() << "no trace";
    return 0;
  }
  std::vector<std::string> Refusals() const {
    std::vector<std::string> out;
    for (const std::string& m : dialogs_.messages)
      if (m.find("order of their numbers") != std::string::npos) out.push_back(m);
    return out;
  }
};

// Route (sorted or not), draw a rectangle, then Edit > Move of an element:
// it moves, the traces go with the one message, and the drawing and the
// model's files agree. A second rectangle and a second move as well.
TEST_F(RoutedModel, MoveAfterRoutingAndDrawingMoves) {
  const std::vector<std::pair<const char*, void (TMainForm::*)()>> runs = {
      {"without sort", &TMainForm::withoutsort1Click},
      {"short first", &TMainForm::sortshlong1Click},
  };
  for (const auto& [name, how] : runs) {
    SCOPED_TRACE(name);
    OpenSample();
    ASSERT_NO_FATAL_FAILURE(Route(how));
    ASSERT_NO_FATAL_FAILURE(Rectangle(10000, 10000, 30000, 25000));
    EXPECT_GT(CountRole(g_doc.PlotDb, 7), 0) << "a rectangle keeps the traces";
    ExpectModelConsistent("the rectangle");

    const Live c = FirstContact();
    dialogs_.messages.clear();
    // Armed, the drawing holds no marker, and the pick's kept boxes know it.
    MainForm->Move1->setEnabled(true);
    MainForm->Move1->trigger();
    const std::vector<Live> live = LiveOf(g_doc.PlotDb);
    EXPECT_EQ(CountRole(g_doc.PlotDb, 7), 0);
    EXPECT_NE(ReadNumberOrder(g_doc.PlotDb), NumberOrder::Broken);
    std::vector<std::int32_t> boxed;
    for (const pickboxes::Entry& e : *pickboxes::For(g_doc.PlotDb))
      if (e.kind < 32 && (VXPL_LIVE_KINDS & (1u << e.kind))) boxed.push_back(e.number);
    std::vector<std::int32_t> numbers;
    for (auto l = live.rbegin(); l != live.rend(); ++l) numbers.push_back(l->h.number);
    EXPECT_EQ(boxed, numbers);
    PickElementOf(c);
    ASSERT_NE(g_ed.PickFound, 0) << ::testing::PrintToString(dialogs_.messages);
    drag(device(c.xy[0], c.xy[1]), device(c.xy[0] + 10000, c.xy[1]));
    EXPECT_TRUE(Refusals().empty()) << ::testing::PrintToString(dialogs_.messages);
    bool moved = false;
    for (const Live& l : LiveOf(g_doc.PlotDb))
      if (l.kind == VXPL_SEGMENT && l.h.role == 2 && l.h.owner == c.h.owner && l.h.ref1 == c.h.ref1)
        moved = std::abs(l.xy[0] - (c.xy[0] + 10000)) < 1500;
    EXPECT_TRUE(moved);
    EXPECT_EQ(CountRole(g_doc.PlotDb, 7), 0);
    EXPECT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
    EXPECT_FALSE(has("start/Model/S0001.I"));
    ExpectModelConsistent("the move");

    ASSERT_NO_FATAL_FAILURE(Rectangle(40000, 10000, 50000, 20000));
    const Live d = FirstContact();
    dialogs_.messages.clear();
    PickElementOf(d);
    ASSERT_NE(g_ed.PickFound, 0) << ::testing::PrintToString(dialogs_.messages);
    drag(device(d.xy[0], d.xy[1]), device(d.xy[0], d.xy[1] + 5000));
    EXPECT_TRUE(Refusals().empty()) << ::testing::PrintToString(dialogs_.messages);
    ExpectModelConsistent("the second move");

    g_doc.DocumentChanged = 0;
    MainForm->FileCloseItemClick();
  }
}

// The traces stay on the screen through everything that changes nothing:
// a pick of an element then Esc, the arming of a draw command, View >
// Redraw, another command armed; the board's files keep every trace.
TEST_F(RoutedModel, PicksArmingsAndRedrawsKeepTheTraces) {
  OpenSample();
  ASSERT_NO_FATAL_FAILURE(Route(&TMainForm::withoutsort1Click));
  const QRgb colour = TraceColour();
  MainForm->Redraw1Click();
  const int routed = TracePixels(Screen(), colour);
  ASSERT_GT(routed, 200);
  const std::string result = get("start/Model/S0001.I");

  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const Live c = FirstContact();
  const std::vector<Step> steps = {
      {"a pick of an element", [&] { PickElementOf(c); }},
      {"Esc", [] { esc(); }},
      {"View > Redraw", [] { MainForm->Redraw1Click(); }},
      {"Draw > Rectangle armed", [] { MainForm->Square1->trigger(); }},
      {"View > Redraw again", [] { MainForm->Redraw1Click(); }},
      {"View > All", [] { MainForm->All1Click(); }},
      {"Edit > Move armed", [] {
         MainForm->Move1->setEnabled(true);
         MainForm->Move1->trigger();
       }},
  };
  for (const Step& s : steps) {
    s.act();
    QApplication::processEvents();
    EXPECT_EQ(TracePixels(Screen(), colour), routed) << "after " << s.name;
  }
  EXPECT_EQ(get("start/Model/S0001.I"), result);
  // The pick given up for a new one: the move that follows takes the traces
  // away, once, with their files.
  dialogs_.messages.clear();
  PickElementOf(c);
  ASSERT_NE(g_ed.PickFound, 0);
  drag(device(c.xy[0], c.xy[1]), device(c.xy[0] + 10000, c.xy[1]));
  EXPECT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_FALSE(has("start/Model/S0001.I"));
  EXPECT_LT(TracePixels(Screen(), colour), routed / 10);
}

// After a pick given up, the first change keeps the traces when the board is
// the same, and a move takes them away.
TEST_F(RoutedModel, TheChangeAfterAPickDecides) {
  OpenSample();
  ASSERT_NO_FATAL_FAILURE(Route(&TMainForm::withoutsort1Click));
  const QRgb colour = TraceColour();
  MainForm->Redraw1Click();
  const int routed = TracePixels(Screen(), colour);
  const Live c = FirstContact();
  PickElementOf(c);
  esc();
  MainForm->Redraw1Click();

  // A change that keeps the board keeps them too; a move takes them away.
  ASSERT_NO_FATAL_FAILURE(Rectangle(10000, 10000, 30000, 25000));
  EXPECT_GE(TracePixels(Screen(), colour), routed - 50);
  PickElementOf(c);
  ASSERT_NE(g_ed.PickFound, 0);
  drag(device(c.xy[0], c.xy[1]), device(c.xy[0] + 10000, c.xy[1]));
  MainForm->Redraw1Click();
  EXPECT_LT(TracePixels(Screen(), colour), routed / 10);
}

// Undo of a view rebuild gives back the view the rebuild replaced, shown
// whole, and exactly the drawing it replaced: what an earlier Undo took away
// stays away.
TEST_F(RoutedModel, UndoOfARebuildShowsTheDrawingItReplaced) {
  put("lib/plan.dxf",
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\n0\n10\n5\n20\n5\n11\n25\n21\n5\n"
      "0\nLINE\n8\n0\n10\n25\n20\n5\n11\n25\n21\n25\n"
      "0\nLINE\n8\n0\n10\n25\n20\n25\n11\n5\n21\n25\n"
      "0\nENDSEC\n0\nEOF\n");
  OpenSample();
  const std::int32_t count = g_doc.EntityCount;
  const std::vector<Live> before = LiveOf(g_doc.PlotDb);

  // Each step as the window takes it: painted, and the indexes brought up
  // to date while it is idle.
  auto settle = [] {
    Screen();
    QApplication::processEvents();
    QEventLoop idle;
    QTimer::singleShot(60, &idle, &QEventLoop::quit);
    idle.exec();
    QApplication::processEvents();
  };
  settle();
  run(&TMainForm::add1Click, "lib/plan.dxf", 5);
  ASSERT_EQ(g_doc.EntityCount, count + 3) << ::testing::PrintToString(dialogs_.messages);
  settle();
  MainForm->Undo1->trigger();
  settle();
  ASSERT_EQ(g_doc.EntityCount, count);
  EXPECT_EQ(LiveOf(g_doc.PlotDb).size(), before.size());
  ExpectModelConsistent("Undo of the Add");

  for (const auto& [name, rebuild, view] :
       std::vector<std::tuple<const char*, void (TMainForm::*)(), std::int32_t>>{
           {"PrincScheme", &TMainForm::PrincScheme1Click, kViewScheme},
           {"Plata", &TMainForm::Plata1Click, kViewBoard}}) {
    SCOPED_TRACE(name);
    const std::int32_t old = g_doc.ModelView;
    const std::vector<Live> shown = LiveOf(g_doc.PlotDb);
    (MainForm->*rebuild)();
    settle();
    ASSERT_EQ(g_doc.ModelView, view);
    ASSERT_TRUE(MainForm->Undo1->isEnabled());
    MainForm->Undo1->trigger();
    settle();
    EXPECT_EQ(g_doc.ModelView, old);
    EXPECT_EQ(g_doc.EntityCount, static_cast<std::int32_t>(shown.size()));
    EXPECT_EQ(LiveOf(g_doc.PlotDb).size(), shown.size());
    ExpectModelConsistent(std::string("Undo of ") + name);
    // Shown whole: the view and the picture are the ones View > All gives.
    const xy_rect undone = ViewWorldRect;
    const QImage shownAfterUndo = Screen();
    MainForm->All1Click();
    QApplication::processEvents();
    const QImage all = Screen();
    EXPECT_TRUE(shownAfterUndo == all) << "the picture after Undo is not the whole drawing";
    int ink = 0;
    for (int y = 0; y < all.height(); ++y)
      for (int x = 0; x < all.width(); ++x) ink += qGray(all.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(ink, 1000);
    EXPECT_DOUBLE_EQ(undone.x1, ViewWorldRect.x1);
    EXPECT_DOUBLE_EQ(undone.y1, ViewWorldRect.y1);
    EXPECT_DOUBLE_EQ(undone.x2, ViewWorldRect.x2);
    EXPECT_DOUBLE_EQ(undone.y2, ViewWorldRect.y2);
    if (view == kViewBoard) continue;
    // Back on the board: saved and opened again, the model holds no line of
    // the undone file; then on to the scheme for the next round.
    run(&TMainForm::Saveas1Click, "start/Saved.i", 2);
    MainForm->FileCloseItemClick();
    run(&TMainForm::FileOpenItemClick, "start/Saved/Saved.i", 4);
    ASSERT_EQ(g_doc.ModelRegime, 1);
    EXPECT_EQ(g_doc.EntityCount, static_cast<std::int32_t>(before.size()));
    const std::set<std::vector<double>> dxf = {
        {5000, 5000, 25000, 5000}, {25000, 5000, 25000, 25000}, {25000, 25000, 5000, 25000}};
    for (const Live& l : LiveOf(g_doc.PlotDb))
      if (l.kind == VXPL_SEGMENT) {
        std::vector<double> r(l.xy);
        for (double& v : r) v = std::round(v);
        EXPECT_EQ(dxf.count(r), 0u) << "entity " << l.h.number;
      }
    MainForm->PrincScheme1Click();
  }
}

// The part of a test that needs the scheme's whole run: the board size
// the sample's scheme fits in.
constexpr const char* kSchemeGabar = "  300.00  300.00\r\n";

// Steps through the window, each painted and settled as the window takes it.
void Settle() {
  QApplication::processEvents();
  QEventLoop idle;
  QTimer::singleShot(30, &idle, &QEventLoop::quit);
  idle.exec();
  QApplication::processEvents();
}

void Choose(QAction* item) {
  item->setEnabled(true);
  item->trigger();
  Settle();
}

std::string RouteCheckOf(const std::string& folder, const std::string& out) {
  const std::string cmd = "'" + std::string(ORV_START_DIR) + "/routecheck' '" + folder + "' >'" + out + "' 2>&1";
  (void)std::system(cmd.c_str());
  std::string text;
  psys::read_file(out, text);
  return text;
}

// A scheme run's traces belong to the scheme: the board shows none, neither
// in the session nor after Save as, Close and Open; the board's Gerber holds
// none; the saved folder's task, board drawing and results check as routed;
// and back in the scheme they come again.
TEST_F(RoutedModel, ASchemeRunsTracesStayInTheSchemeThroughSaveAndOpen) {
  put("start/Gabar", kSchemeGabar);
  OpenSample();
  Choose(MainForm->PrincScheme1);
  ASSERT_EQ(g_doc.ModelView, kViewScheme);
  dialogs_.messages.clear();
  MainForm->withoutsort1->trigger();
  Settle();
  ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
  ASSERT_EQ(dialogs_.messages[0].rfind("Routed ", 0), 0u) << dialogs_.messages[0];
  const int routed = CountRole(g_doc.PlotDb, 7);
  ASSERT_GT(routed, 0);
  const QRgb colour = TraceColour();
  EXPECT_EQ(get("start/Model/Routview.dat"), "S");

  dialogs_.messages.clear();
  Choose(MainForm->Plata1);
  ASSERT_EQ(g_doc.ModelView, kViewBoard);
  EXPECT_EQ(CountRole(g_doc.PlotDb, 7), 0);
  EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
  run(&TMainForm::Saveas1Click, "start/plata.gbr", 4);
  const std::size_t board = xt::GerberReadBack(get("start/plata.gbr")).size();
  ASSERT_GT(board, 30u);

  run(&TMainForm::Saveas1Click, "start/Saved.i", 2);
  EXPECT_EQ(get("start/Saved/Routview.dat"), "S");
  g_doc.DocumentChanged = 0;
  MainForm->FileCloseItem->trigger();
  run(&TMainForm::FileOpenItemClick, "start/Saved/Saved.i", 4);
  ASSERT_EQ(g_doc.ModelRegime, 1);
  ASSERT_EQ(g_doc.ModelView, kViewBoard);
  MainForm->resize(1000, 700);
  MainForm->ComputeDrawAreaRect();
  MainForm->All1Click();
  Settle();
  EXPECT_EQ(CountRole(g_doc.PlotDb, 7), 0);
  EXPECT_EQ(TracePixels(Screen(), colour), 0);
  MainForm->Redraw1Click();
  EXPECT_EQ(TracePixels(Screen(), colour), 0);
  // Every export of the board: the Gerber holds the board alone.
  run(&TMainForm::Saveas1Click, "start/reopened.gbr", 4);
  EXPECT_EQ(xt::GerberReadBack(get("start/reopened.gbr")).size(), board);

  // The saved folder's results check against the task they were routed for.
  ASSERT_TRUE(psys::copy_file(p("start/Gabar"), p("start/Saved/Gabar")));
  const std::string check = RouteCheckOf(p("start/Saved"), p("routecheck.txt"));
  EXPECT_NE(check.find("violations 0\n"), std::string::npos) << check;

  dialogs_.messages.clear();
  Choose(MainForm->PrincScheme1);
  EXPECT_EQ(CountRole(g_doc.PlotDb, 7), routed);
  EXPECT_GT(TracePixels(Screen(), colour), 200);
  EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
}

// A model saved before the view was kept with its results (no view file
// beside them, as today's saved models are): routed on the board, it opens
// with its traces on the board, and from then on the view is kept.
TEST_F(RoutedModel, AModelSavedWithoutItsRoutedViewOpensAsBefore) {
  OpenSample();
  ASSERT_NO_FATAL_FAILURE(Route(&TMainForm::withoutsort1Click));
  const int routed = CountRole(g_doc.PlotDb, 7);
  const QRgb colour = TraceColour();
  MainForm->Redraw1Click();
  const int pixels = TracePixels(Screen(), colour);
  run(&TMainForm::Saveas1Click, "start/Saved.i", 2);
  ASSERT_EQ(get("start/Saved/Routview.dat"), "M");
  ASSERT_TRUE(psys::delete_file(p("start/Saved/Routview.dat")));
  g_doc.DocumentChanged = 0;
  MainForm->FileCloseItem->trigger();

  run(&TMainForm::FileOpenItemClick, "start/Saved/Saved.i", 4);
  ASSERT_EQ(g_doc.ModelView, kViewBoard);
  MainForm->resize(1000, 700);
  MainForm->ComputeDrawAreaRect();
  MainForm->All1Click();
  Settle();
  EXPECT_EQ(CountRole(g_doc.PlotDb, 7), routed);
  EXPECT_GT(TracePixels(Screen(), colour), pixels / 2);
  EXPECT_EQ(get("start/Model/Routview.dat"), "M");
  Choose(MainForm->PrincScheme1);
  EXPECT_EQ(CountRole(g_doc.PlotDb, 7), 0);
}

// Undo of a view rebuild brings that view's traces back with it, every
// pixel, also through View > Redraw and View > All: a board run undone from
// the scheme, and a scheme run undone from the board.
TEST_F(RoutedModel, UndoOfAViewSwitchShowsThatViewsTraces) {
  put("start/Gabar", kSchemeGabar);
  for (const bool scheme : {false, true}) {
    SCOPED_TRACE(scheme ? "routed in the scheme" : "routed on the board");
    OpenSample();
    if (scheme) Choose(MainForm->PrincScheme1);
    ASSERT_NO_FATAL_FAILURE(Route(&TMainForm::withoutsort1Click, scheme ? "Routed " : "Routed 16 of 16 connections on "));
    const std::int32_t view = g_doc.ModelView;
    const int routed = CountRole(g_doc.PlotDb, 7);
    const QRgb colour = TraceColour();
    MainForm->All1Click();
    Settle();
    const QImage shown = Screen();
    const int pixels = TracePixels(shown, colour);
    ASSERT_GT(pixels, 200);

    Choose(scheme ? MainForm->Plata1 : MainForm->PrincScheme1);
    ASSERT_NE(g_doc.ModelView, view);
    EXPECT_EQ(CountRole(g_doc.PlotDb, 7), 0);
    MainForm->Undo1->trigger();
    Settle();
    ASSERT_EQ(g_doc.ModelView, view);
    EXPECT_EQ(CountRole(g_doc.PlotDb, 7), routed);
    EXPECT_EQ(TracePixels(Screen(), colour), pixels);
    MainForm->Redraw1Click();
    EXPECT_EQ(TracePixels(Screen(), colour), pixels);
    MainForm->All1Click();
    Settle();
    const QImage back = Screen();
    EXPECT_EQ(TracePixels(back, colour), pixels);
    EXPECT_TRUE(back == shown) << "the view brought back is not the one routed";
    g_doc.DocumentChanged = 0;
    MainForm->FileCloseItemClick();
  }
}

// A rebuild makes the view from the element list: what the user drew is
// left out, and one message says how much and that Undo brings it back.
// Designators and connections are the rebuild's own and count for nothing.
TEST_F(RoutedModel, ARebuildSaysHowManyDrawnEntitiesItLeftOut) {
  OpenSample();
  for (QAction* step : {MainForm->PrincScheme1, MainForm->Indexelem1, MainForm->Plata1, MainForm->Indexelem1,
                        MainForm->PrincScheme1, MainForm->Plata1}) {
    dialogs_.messages.clear();
    Choose(step);
    if (step != MainForm->Indexelem1)
      EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
  }

  struct Case {
    int drawn;
    QAction* rebuild;
    const char* said;
  };
  for (const Case& c : {Case{1, MainForm->PrincScheme1,
                             "The rebuilt scheme leaves out 1 entity drawn by hand; Edit > Undo brings it back."},
                        Case{2, MainForm->PrincScheme1,
                             "The rebuilt scheme leaves out 2 entities drawn by hand; Edit > Undo brings them back."}}) {
    SCOPED_TRACE(c.said);
    ASSERT_EQ(g_doc.ModelView, kViewBoard);
    const Live near = FirstContact();
    const double x = near.xy[0] + 4000, y = near.xy[1] + 4000;
    for (int k = 0; k < c.drawn; ++k)
      ASSERT_NO_FATAL_FAILURE(Rectangle(x + 5000 * k, y, x + 3000 + 5000 * k, y + 3000));
    const std::int32_t count = g_doc.EntityCount;
    dialogs_.messages.clear();
    Choose(c.rebuild);
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{c.said});
    dialogs_.messages.clear();
    MainForm->Undo1->trigger();
    Settle();
    EXPECT_EQ(g_doc.ModelView, kViewBoard);
    EXPECT_EQ(g_doc.EntityCount, count);
    EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
    // Undo is used up; the drawing goes for the next round.
    MainForm->Plata1->setEnabled(true);
    Choose(MainForm->Plata1);
    EXPECT_EQ(dialogs_.messages.size(), 1u);
  }
}

// The run's view cannot be kept beside its results (a folder stands in the
// file's place): one message says so, and the run's traces stand all the
// same.
TEST_F(RoutedModel, ARunsViewThatCannotBeRecordedIsSaidOnce) {
  OpenSample();
  ASSERT_TRUE(psys::create_dir(p("start/Model/Routview.dat")));
  dialogs_.messages.clear();
  MainForm->withoutsort1->trigger();
  Settle();
  ASSERT_EQ(dialogs_.messages.size(), 2u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_EQ(dialogs_.messages[0].rfind("The view the traces were routed in cannot be recorded in \"", 0), 0u)
      << dialogs_.messages[0];
  EXPECT_EQ(dialogs_.messages[1].rfind("Routed 16 of 16 connections on ", 0), 0u) << dialogs_.messages[1];
  EXPECT_GT(CountRole(g_doc.PlotDb, 7), 0);
}

} // namespace
