// A new model routed as a new user routes it: File > NewModel, three
// elements put down and joined through the menus and the mouse, the board
// shown and routed. A scheme task on the board is asked about once; a board
// task lays no crossing copper; a scheme task's traces are kept, shown,
// dropped and brought back as a board's are.
#include "doc_file_support.h"
#include "folder_tree.h"
#include "sample_start_folder.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/document/WorkFiles.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

// The contacts that stand for a pin.
std::vector<Contact> PinContacts(const list_db* db) {
  std::vector<Contact> out = Contacts(db);
  std::erase_if(out, [](const Contact& c) { return c.pin <= 0; });
  return out;
}

// The router's traces in the drawing: temporary markers but the failed
// connections.
int Traces(const list_db* db) {
  int n = 0;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_POLYLINE) | VXPL_KIND_BIT(VXPL_SEGMENT));
    if (item.page == -1) return n;
    entity_header h;
    vxpl_read_entity(item, &h, sizeof h);
    if (h.role == 7 && h.owner != -1) ++n;
  }
}

int Connections(const list_db* db) { return CountRole(db, VXPL_POLYLINE, 6); }

class RouteTaskKind : public DocFileTest {
protected:
  void SetUp() override {
    DocFileTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StageSampleStartFolder(p("start")));
    MainForm->resize(1000, 700);
    MainForm->show();
    QApplication::processEvents();
    MainForm->ComputeDrawAreaRect();
    g_ed.SavedClipRect = ScreenRect{0, 0, 1900, 1000};
  }
  void TearDown() override {
    g_ed.GridVisible = 0;
    g_ed.GridSnapMode = 0;
    g_ed.GridStep = 0;
    DocFileTest::TearDown();
    MainForm->hide();
  }

  static void mouse(QEvent::Type type, Qt::MouseButton b, QPoint at) {
    QWidget* w = MainForm->Client;
    const Qt::MouseButton held = type == QEvent::MouseButtonPress ? b : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : b,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  static void click(QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    mouse(QEvent::MouseMove, Qt::NoButton, at);
    mouse(QEvent::MouseButtonPress, b, at);
    mouse(QEvent::MouseButtonRelease, b, at);
    QApplication::processEvents();
  }
  static void drag(QPoint a, QPoint b) {
    mouse(QEvent::MouseMove, Qt::NoButton, a);
    QWidget* w = MainForm->Client;
    for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, a}, std::pair{QEvent::MouseMove, (a + b) / 2},
                            std::pair{QEvent::MouseMove, b}, std::pair{QEvent::MouseButtonRelease, b}}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    }
    QApplication::processEvents();
  }
  static QPoint at(double xMm, double yMm) { return ClientPointOf(xMm * 1000, yMm * 1000); }

  // File > NewModel; three resistors put down through File > Add and a click
  // each on a 2.54 mm grid; three nets joined with Connection > Creating by
  // clicks on their pins (each ended with the right button); ViewScheme >
  // Plata.
  void NewModelOfThree(bool joinOnBoard = false) {
    MainForm->NewModel1->trigger();
    ASSERT_EQ(g_doc.ModelRegime, 1) << ::testing::PrintToString(dialogs_.messages);
    ASSERT_EQ(g_doc.ModelView, kViewScheme);
    g_ed.GridVisible = 1;
    g_ed.GridStep = 2.54;
    g_ed.GridSnapMode = 2;
    // The three elements on a diagonal: each net must pass the middle one.
    for (auto [x, y] : {std::pair{20.32, 20.32}, std::pair{40.64, 35.56}, std::pair{60.96, 50.80}}) {
      dialogs_.fileChosen = std::string(ORV_START_DIR) + "/Lib/R_MLT.b";
      dialogs_.filter = 5;
      MainForm->add1->trigger();
      QApplication::processEvents();
      click(at(x, y));
      ASSERT_EQ(g_ed.PlacingState, 0);
    }
    ASSERT_EQ(PinContacts(g_doc.PlotDb).size(), 6u);
    // Without the grid a rectangle is one drag.
    g_ed.GridVisible = 0;
    g_ed.GridSnapMode = 0;
    if (joinOnBoard) {
      ASSERT_NO_FATAL_FAILURE(ShowBoard());
    }
    // Nets R1.2-R3.1, R2.2-R3.2 and R1.1-R2.1, each pin clicked.
    const int nets[3][4] = {{1, 2, 3, 1}, {2, 2, 3, 2}, {1, 1, 2, 1}};
    for (const auto& n : nets) {
      MainForm->Creating1->setEnabled(true);
      MainForm->Creating1->trigger();
      QApplication::processEvents();
      ASSERT_EQ(g_ed.ConnectionState, 1);
      for (int k = 0; k < 2; ++k) {
        const std::vector<Contact> cs = PinContacts(g_doc.PlotDb);
        const auto c = std::find_if(cs.begin(), cs.end(),
                                    [&](const Contact& x) { return x.owner == n[2 * k] && x.pin == n[2 * k + 1]; });
        ASSERT_NE(c, cs.end());
        click(at(c->x / 1000, c->y / 1000));
      }
      const Contact last = PinContacts(g_doc.PlotDb).front();
      click(at(last.x / 1000, last.y / 1000), Qt::RightButton);
    }
    ASSERT_EQ(Connections(g_doc.PlotDb), 3) << ::testing::PrintToString(dialogs_.messages);
    // Joined on the scheme, the connections make a scheme task; on the
    // board, a board task with 90-degree traces.
    ASSERT_EQ(Task().substr(0, 8), joinOnBoard ? "    2.00" : "    1.00");
    if (!joinOnBoard) ASSERT_NO_FATAL_FAILURE(ShowBoard());
    ASSERT_EQ(Connections(g_doc.PlotDb), 3);
  }
  static void ShowBoard() {
    MainForm->Plata1->setEnabled(true);
    MainForm->Plata1->trigger();
    QApplication::processEvents();
    ASSERT_EQ(g_doc.ModelView, kViewBoard);
  }
  std::string Task() const { return get("start/Model/Veskd8.dat"); }

  // Runs `action` with real message boxes: each box that shows is answered
  // with the next of `answers` by a click on that button; returns their texts.
  std::vector<std::string> withRealBoxes(const std::function<void()>& action,
                                         std::vector<QMessageBox::StandardButton> answers) {
    std::vector<std::string> texts;
    // A box that no answer closes fails the test instead of waiting.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "a box stayed open";
        w->close();
      }
    });
    limit.start(60000);
    WithRealMessageBoxes(
        action,
        [&](QMessageBox& box) {
          texts.push_back(box.text().toStdString());
          const QMessageBox::StandardButton answer = answers.empty() ? QMessageBox::Ok : answers.front();
          if (!answers.empty()) answers.erase(answers.begin());
          QAbstractButton* button = box.button(answer);
          if (!button) {
            ADD_FAILURE() << "no such button on \"" << texts.back() << "\"";
            box.done(QMessageBox::Cancel);
            return;
          }
          button->click();
        },
        &dialogs_, false);
    return texts;
  }
  // An element moved: one message, traces and files gone; Undo of the move
  // gives them back, and the view is the routed one again.
  void MoveDropsAndUndoBringsBack(int routed, const char* view) {
    // Saved as a model and opened again, the traces come along; the opened
    // drawing is in number order, which an edit of a model's files needs.
    const int shownView = g_doc.ModelView;
    run(&TMainForm::Saveas1Click, "start/Saved.i", 2);
    MainForm->FileCloseItemClick();
    run(&TMainForm::FileOpenItemClick, "start/Saved/Saved.i", 4);
    ASSERT_EQ(g_doc.ModelView, shownView) << ::testing::PrintToString(dialogs_.messages);
    ASSERT_EQ(Traces(g_doc.PlotDb), routed) << ::testing::PrintToString(dialogs_.messages);
    dialogs_.messages.clear();
    const std::vector<Contact> cs = PinContacts(g_doc.PlotDb);
    // The middle element, well inside the view.
    const Contact c = *std::find_if(cs.begin(), cs.end(), [](const Contact& x) { return x.owner == 2 && x.pin == 1; });
    MainForm->Move1->setEnabled(true);
    MainForm->Move1->trigger();
    QApplication::processEvents();
    // A click on the resistor's outline picks the element (the footprint's
    // body is 2.4 mm high from 2 mm on, the symbol's 4 mm from 3.5 mm on).
    const bool board = std::string(view) == "board";
    const QPoint body = at(c.x / 1000 + (board ? 5.08 : 7.5), c.y / 1000 + (board ? 1.2 : 2.0));
    click(body);
    ASSERT_NE(g_ed.PickFound, 0) << ::testing::PrintToString(dialogs_.messages);
    drag(body, body + (at(c.x / 1000 + 10.16, c.y / 1000) - at(c.x / 1000, c.y / 1000)));
    ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
    EXPECT_NE(dialogs_.messages[0].find("no longer match the " + std::string(view)), std::string::npos)
        << dialogs_.messages[0];
    EXPECT_EQ(Traces(g_doc.PlotDb), 0);
    EXPECT_FALSE(has("start/Model/S0001.I"));

    // Undo of the move gives the view back as routed, traces and files.
    dialogs_.messages.clear();
    ASSERT_TRUE(MainForm->Undo1->isEnabled());
    MainForm->Undo1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Traces(g_doc.PlotDb), routed);
    EXPECT_TRUE(has("start/Model/S0001.I"));
    EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
    // And it is the routed view again: the next write keeps them.
    MainForm->Square1->trigger();
    drag(at(48, 40), at(56, 45));
    EXPECT_EQ(Traces(g_doc.PlotDb), routed);
    EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
  }
  std::string Routecheck() {
    const std::string cmd =
        "'" + std::string(ORV_START_DIR) + "/routecheck' '" + p("start") + "' >'" + p("routecheck.txt") + "' 2>&1";
    (void)std::system(cmd.c_str());
    return get("routecheck.txt");
  }
};

// Routed on the board, a scheme task asks once; Yes makes it a board task
// with 90-degree traces, and the routed board has no crossing.
TEST_F(RouteTaskKind, YesRoutesTheSchemeTaskAsABoard) {
  ASSERT_NO_FATAL_FAILURE(NewModelOfThree());
  const std::vector<std::string> boxes =
      withRealBoxes([] { MainForm->withoutsort1->trigger(); }, {QMessageBox::Yes, QMessageBox::Ok});
  ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find("scheme task"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1].rfind("Routed 3 of 3 connections on ", 0), 0u) << boxes[1];
  // The task is a board task now, in the model and where the router read it.
  EXPECT_EQ(Task().substr(0, 8), "    2.00");
  EXPECT_EQ(get("start/VESKD8.DAT").substr(0, 8), "    2.00");
  EXPECT_EQ(get("start/Sloitr.dat"), "N");
  const std::string check = Routecheck();
  EXPECT_NE(check.find("crossings 0,"), std::string::npos) << check;
  EXPECT_NE(check.find("violations 0"), std::string::npos) << check;
  EXPECT_GT(Traces(g_doc.PlotDb), 0);

  // A board task is not asked about again.
  dialogs_.messages.clear();
  MainForm->withoutsort1->trigger();
  ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_EQ(dialogs_.messages[0].rfind("Routed 3 of 3", 0), 0u);
}

// Connections joined while the board is shown start a board task: the run
// asks nothing and lays no crossing copper.
TEST_F(RouteTaskKind, JoinedOnTheBoardTheTaskIsABoardTask) {
  ASSERT_NO_FATAL_FAILURE(NewModelOfThree(true));
  dialogs_.messages.clear();
  MainForm->withoutsort1->trigger();
  ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_EQ(dialogs_.messages[0].rfind("Routed 3 of 3", 0), 0u) << dialogs_.messages[0];
  const std::string check = Routecheck();
  EXPECT_NE(check.find("crossings 0,"), std::string::npos) << check;
}

// No routes the task as it is: a scheme task, whose traces stay on the
// board through later writes, as a board task's do.
TEST_F(RouteTaskKind, NoRoutesAsTheTaskSaysAndKeepsTheTraces) {
  ASSERT_NO_FATAL_FAILURE(NewModelOfThree());
  const std::string task = Task();
  dialogs_.messageAnswer = forms::mrNo;
  MainForm->withoutsort1->trigger();
  ASSERT_EQ(dialogs_.messages.size(), 2u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_NE(dialogs_.messages[0].find("scheme task"), std::string::npos);
  EXPECT_EQ(dialogs_.messages[1].rfind("Routed 3 of 3", 0), 0u) << dialogs_.messages[1];
  EXPECT_EQ(Task().substr(0, 64), task.substr(0, 64));
  EXPECT_EQ(get("start/Sloitr.dat"), "Y");
  const int routed = Traces(g_doc.PlotDb);
  ASSERT_GT(routed, 0);
  dialogs_.messageAnswer = forms::mrOk;
  dialogs_.messages.clear();
  MainForm->Square1->trigger();
  drag(at(48, 22), at(56, 27));
  EXPECT_EQ(Traces(g_doc.PlotDb), routed);
  EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
  ASSERT_NO_FATAL_FAILURE(MoveDropsAndUndoBringsBack(routed, "board"));
}

// The task cannot take the answer (no room for its new version): one
// message, no run, and the task keeps its bytes.
TEST_F(RouteTaskKind, ATaskThatCannotBeWrittenStopsTheRun) {
  ASSERT_NO_FATAL_FAILURE(NewModelOfThree());
  const std::string task = Task();
  ASSERT_GT(task.size(), 200u);
  dialogs_.messageAnswer = forms::mrYes;
  dialogs_.messages.clear();
  {
    FileSizeLimit full(200);
    ASSERT_TRUE(full.ok());
    MainForm->withoutsort1->trigger();
  }
  ASSERT_EQ(dialogs_.messages.size(), 2u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_NE(dialogs_.messages[1].find("cannot be written"), std::string::npos) << dialogs_.messages[1];
  EXPECT_EQ(Task(), task);
  EXPECT_FALSE(has("start/S0001.I"));
  EXPECT_EQ(Traces(g_doc.PlotDb), 0);
  // With room again the same answer routes the board.
  dialogs_.messages.clear();
  MainForm->withoutsort1->trigger();
  EXPECT_EQ(Task().substr(0, 8), "    2.00");
  EXPECT_GT(Traces(g_doc.PlotDb), 0);
}

// A scheme task routed on the principal scheme: its traces survive a
// rectangle drawn, go with one message when an element moves, and come
// back with Undo.
TEST_F(RouteTaskKind, SchemeTracesAreKeptDroppedAndBroughtBack) {
  ASSERT_NO_FATAL_FAILURE(NewModelOfThree());
  MainForm->PrincScheme1->setEnabled(true);
  MainForm->PrincScheme1->trigger();
  QApplication::processEvents();
  ASSERT_EQ(g_doc.ModelView, kViewScheme);
  dialogs_.messages.clear();
  MainForm->withoutsort1->trigger();
  ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
  EXPECT_EQ(dialogs_.messages[0].rfind("Routed 3 of 3", 0), 0u) << dialogs_.messages[0];
  const int routed = Traces(g_doc.PlotDb);
  ASSERT_GT(routed, 0);
  ASSERT_TRUE(has("start/Model/S0001.I"));

  // A rectangle through the menu and the mouse keeps them.
  dialogs_.messages.clear();
  MainForm->Square1->trigger();
  drag(at(48, 22), at(56, 27));
  EXPECT_EQ(Traces(g_doc.PlotDb), routed);
  EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);

  ASSERT_NO_FATAL_FAILURE(MoveDropsAndUndoBringsBack(routed, "scheme"));
}

} // namespace

namespace {

// Cancel on the board question, by its button and by Esc on the real box:
// no run, and no file of the start folder or the model changes.
TEST_F(RouteTaskKind, CancelOrEscOnTheBoardQuestionRoutesNothing) {
  ASSERT_NO_FATAL_FAILURE(NewModelOfThree());
  for (const bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "Cancel");
    const auto before = FolderTree(p("start"), true);
    std::vector<std::string> texts;
    WithRealMessageBoxes(
        [] { MainForm->withoutsort1->trigger(); },
        [&](QMessageBox& box) {
          texts.push_back(box.text().toStdString());
          if (esc) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&box, &press);
          } else if (QAbstractButton* cancel = box.button(QMessageBox::Cancel)) {
            cancel->click();
          } else {
            ADD_FAILURE() << "the question has no Cancel";
            box.done(QMessageBox::No);
          }
        },
        &dialogs_, true);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("scheme task"), std::string::npos) << texts[0];
    EXPECT_TRUE(FolderTree(p("start"), true) == before) << "a file changed";
    EXPECT_FALSE(has("start/S0001.I"));
    EXPECT_EQ(Traces(g_doc.PlotDb), 0);
  }
}

} // namespace
