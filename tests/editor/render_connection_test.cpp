// Connections, Del contact, Del connection and contact sets completed in the
// paint, driven by the main window's mouse events on a small model.
#include "interact_draw_support.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "companions/pilmar/pilmar.h"
#include "editor/document/NetConnections.h"
#include "editor/interact/CommandTerms.h"
#include "editor/document/CompanionBinding.h"
#include "platform/forms/forms.h"

namespace {

// One call noted by a test's replacement for a companion function, with the count it was given.
struct PilmarCall {
  std::string name;
  std::int32_t n;
};
// At namespace scope because the replacements are lambdas without captures. SetUp empties it, so a
// test sees its own calls alone.
std::vector<PilmarCall> g_pilmarCalls;

// Fixture for commands on a model: it binds the companion libraries, switches the model regime on
// and makes an empty database. Tests add contacts directly, arm a command through g_ed or a menu
// handler and drive it with pointer events. The table of bound functions is copied in SetUp and
// restored in TearDown, since some tests overwrite its entries.
class RenderConnection : public DrawCommandTest {
protected:
  void SetUp() override {
    DrawCommandTest::SetUp();
    std::string message;
    ASSERT_TRUE(BindCompanionLibraries(message)) << message;
    saved_ = g_companions;
    g_pilmarCalls.clear();
    g_doc.ModelRegime = 1;
    g_doc.PlotDb = vxpl_create_db();
  }
  void TearDown() override {
    g_companions = saved_;
    DrawCommandTest::TearDown();
  }

  void contact(int owner, int pin, int x, int y) {
    // The count is raised first, so the first contact is number 1 and EntityCount stays equal to
    // the last number given. A contact is a segment of zero length, with its object in owner and
    // its pin in ref1.
    entity_header h = fx::Header(4, 0, 1016.0, ++g_doc.EntityCount);
    h.role = kRoleContact;
    h.owner = owner;
    h.ref1 = pin;
    const cpoint w = world(x, y);
    auto s = fx::Segment(h, w.x, w.y, w.x, w.y);
    ASSERT_TRUE(vxpl_add_segment(g_doc.PlotDb, &s));
  }
  // Connection > Creating as its arming leaves the state: the net files
  // opened for one new net, nothing picked yet.
  void armConnection() {
    float params[8] = {1, 1, 2, 1, 5, 5, 3, 3};
    // podgfile gets relative names, so the model's directory must be current before the call.
    ASSERT_TRUE(psys::set_current_dir(p("Model")));
    ASSERT_EQ(g_companions.podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params), 0);
    g_ed.CommandCode = kCmdConnection;
    g_ed.ContactPinCount = g_ed.ContactCoordCount = g_ed.PointCount = 0;
    // The number of entities before the net: with three contacts it is 3, and the first segment
    // becomes entity 4.
    g_ed.ConnectionFirstObject = static_cast<std::uint16_t>(g_doc.EntityCount);
    g_ed.ConnectionState = 1;
  }
  // Headers of the connection segments, which are polylines with the connection role. They are
  // sorted by entity number because tests index the result and the database's own order need not
  // follow the numbers.
  std::vector<entity_header> connections() {
    std::vector<entity_header> out;
    for (const std::string& item : live(g_doc.PlotDb)) {
      if (item[0] != VXPL_POLYLINE) continue;
      const auto e = as<plot_polyline>(item);
      if (e.h.role == kRoleConnection) out.push_back(e.h);
    }
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.number < b.number; });
    return out;
  }
  // The contacts' pin numbers and places, by pin.
  std::map<int, cpoint> contacts() {
    std::map<int, cpoint> out;
    for (const std::string& item : live(g_doc.PlotDb)) {
      if (item[0] != VXPL_SEGMENT) continue;
      const auto e = as<plot_segment>(item);
      if (e.h.role != kRoleContact) continue;
      EXPECT_EQ(e.h.pen, 4);
      EXPECT_EQ(e.h.width, 1016.0);
      // emplace refuses a second entry, so a pin number given twice shows up here instead of being
      // lost in the map.
      EXPECT_TRUE(out.emplace(e.h.ref1, e.s.p1).second) << "pin " << e.h.ref1 << " twice";
    }
    return out;
  }
  // The pointer moved over the drawing area with no button down.
  static void hover(int x, int y) {
    const QPointF at(x, y);
    QMouseEvent e(QEvent::MouseMove, at, MainForm->Client->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(MainForm->Client, &e);
  }
  static QPoint screen(int x, int y) { return MainForm->ClientToScreen(QPoint(x, y)); }
  static QPoint cursor() {
    int x = 0, y = 0;
    forms::lastCursorPos(x, y);
    return QPoint(x, y);
  }
  CompanionCalls saved_;
};

TEST_F(RenderConnection, ThreeContactsAndTheRightButtonWriteOneNet) {
  contact(1, 1, 200, 200);
  contact(2, 1, 400, 200);
  contact(3, 2, 400, 400);
  armConnection();
  // Two pixels off the contact: the pick must still take it.
  hover(202, 198);
  click(0, 202, 198);
  hover(400, 200);
  click(0, 400, 200);
  MainForm->FormPaint(); // a repaint picks nothing again
  EXPECT_EQ(g_ed.ContactPinCount, 4);
  ASSERT_EQ(connections().size(), 1u);
  click(0, 300, 300); // a miss: dropped, the cursor back on K2
  EXPECT_EQ(g_ed.PointCount, 2);
  EXPECT_EQ(cursor(), screen(400, 200));
  EXPECT_EQ(connections().size(), 1u);
  click(0, 400, 400);
  // Button 1 is the right one and ends the net. Three picks leave two segments, numbered 4 and 5
  // after the three contacts; ref1 to ref4 hold the object and pin at both ends.
  click(1, 400, 400);
  EXPECT_EQ(g_ed.ConnectionState, 0);

  const auto segs = connections();
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].number, 4);
  EXPECT_EQ(segs[1].number, 5);
  EXPECT_EQ((std::vector<int>{segs[0].ref1, segs[0].ref2, segs[0].ref3, segs[0].ref4}),
            (std::vector<int>{1, 1, 2, 1}));
  EXPECT_EQ((std::vector<int>{segs[1].ref1, segs[1].ref2, segs[1].ref3, segs[1].ref4}),
            (std::vector<int>{2, 1, 3, 2}));
  for (const auto& h : segs) {
    EXPECT_EQ(h.owner, 2);
    EXPECT_EQ(h.owner_index, 2);
  }
  EXPECT_EQ(readBack().size(), 5u); // the working drawing was written

  // The same net written by a direct Pilmar cycle gives the same files.
  ASSERT_TRUE(psys::create_dir(p("Ref")) && psys::create_dir(p("Ref/Serv")));
  // The same relative names now lead to Ref, so the two cycles do not overwrite each other. The
  // parameters must be those of armConnection for the files to match.
  ASSERT_TRUE(psys::set_current_dir(p("Ref")));
  float params[8] = {1, 1, 2, 1, 5, 5, 3, 3};
  ASSERT_EQ(pilmar_podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params), 0);
  std::vector<std::int32_t> pins = {1, 1, 2, 1, 3, 2};
  std::vector<float> coords;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{200, 200}, {400, 200}, {400, 400}}) {
    // Coordinates go to Pilmar as floats in millimetres, x then y, so three contacts give six
    // values.
    coords.push_back(float(ko_set_lunits(world(x, y).x, KO_LU_MM)));
    coords.push_back(float(ko_set_lunits(world(x, y).y, KO_LU_MM)));
  }
  const std::int16_t rec = pilmar_IKZC;
  ASSERT_GT(pilmar_zpcepn(pins.data(), 6, rec), 0);
  ASSERT_GT(pilmar_zpkoor(coords.data(), 6, pilmar_IKZNZ), 0);
  ASSERT_EQ(pilmar_crtnt(pins.data(), 6, 3, 5, rec), 0);
  ASSERT_EQ(pilmar_zakrfile(2), 0);
  auto bytes = [this](const std::string& rel) {
    std::string s;
    EXPECT_TRUE(psys::read_file(p(rel), s)) << rel;
    return s;
  };
  for (const char* f : {"Serv/Nvesk.ink", "Serv/Shcepn.g", "Veskd8.dat"}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(bytes(std::string("Model/") + f), bytes(std::string("Ref/") + f));
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(RenderConnection, AZoomParksTheConnectionAndThePaintResumesIt) {
  contact(1, 1, 200, 200);
  contact(2, 1, 400, 200);
  const cpoint k1 = world(200, 200), k2 = world(400, 200);
  armConnection();
  hover(200, 200);
  click(0, 200, 200);
  hover(300, 300);
  // The zoom interrupts the command after one pick. The paint must bring it back to state 2,
  // waiting for the next contact, and leave nothing in ConnectionStateSaved.
  MainForm->Zoom2Click();
  QApplication::processEvents();
  MainForm->FormPaint();
  EXPECT_EQ(g_ed.ConnectionState, 2);
  EXPECT_EQ(g_ed.ConnectionStateSaved, 0);
  // Where the contacts lie on the screen now.
  QImage img(8, 8, QImage::Format_RGB32);
  gdi::QtDeviceContext dc(&img);
  ApplyViewMapping(dc, MainForm->Geometry());
  // The contacts keep their world coordinates, so their new pixels are found with the window's own
  // mapping. CurrentPoint must have moved to the first contact's new pixel, and the second click
  // has to use the second's.
  const gdi::Point d1 = dc.lp_to_dp(gdi::Point{std::int32_t(k1.x), std::int32_t(k1.y)});
  const gdi::Point d2 = dc.lp_to_dp(gdi::Point{std::int32_t(k2.x), std::int32_t(k2.y)});
  ASSERT_NE(d2.x - d1.x, 200); // the zoom changed the scale
  EXPECT_EQ(g_ed.CurrentPoint.x, d1.x);
  EXPECT_EQ(g_ed.CurrentPoint.y, d1.y);
  hover(d2.x, d2.y);
  click(0, d2.x, d2.y);
  ASSERT_EQ(connections().size(), 1u);
  EXPECT_EQ(connections()[0].ref3, 2);
}

TEST_F(RenderConnection, AClosedEmptyConnectionOnlyClosesTheNetFiles) {
  contact(1, 1, 200, 200);
  armConnection();
  // Notes the call and reports a failure; the single recorded call below shows that an empty net
  // does not get this far.
  g_companions.zpcepn = [](const std::int32_t*, std::int32_t n, std::int16_t) -> std::int16_t {
    g_pilmarCalls.push_back({"zpcepn", n});
    return -1;
  };
  // Notes the call and passes it on, so the net files are really closed.
  g_companions.zakrfile = [](std::int32_t n) {
    g_pilmarCalls.push_back({"zakrfile", n});
    return pilmar_zakrfile(n);
  };
  click(0, 300, 300); // the first click misses: the first contact is asked again
  EXPECT_EQ(g_ed.ConnectionState, 1);
  EXPECT_EQ(g_ed.PointCount, 0);
  click(1, 300, 300);
  ASSERT_EQ(g_pilmarCalls.size(), 1u);
  EXPECT_EQ(g_pilmarCalls[0].name, "zakrfile");
  // Closed with 0, as no net was made; the direct cycle in the first test passes 2.
  EXPECT_EQ(g_pilmarCalls[0].n, 0);
  EXPECT_FALSE(has("Model/Untitl.i"));
}

TEST_F(RenderConnection, ANetPilmarRefusesLeavesTheDrawing) {
  contact(1, 1, 200, 200);
  contact(2, 1, 400, 200);
  armConnection();
  // 5 plays the refusal; the direct cycle expects 0 for an accepted net.
  g_companions.crtnt = [](const std::int32_t*, std::int32_t, std::int16_t, std::int16_t, std::int16_t) {
    return std::int32_t(5);
  };
  click(0, 200, 200);
  click(0, 400, 200);
  ASSERT_EQ(connections().size(), 1u);
  click(1, 400, 200);
  // The segment was stored while picking, so a refusal at the right button has to take it out
  // again: the count returns from 3 to 2 and one message is shown.
  EXPECT_TRUE(connections().empty());
  EXPECT_EQ(g_doc.EntityCount, 2);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(readBack().size(), 2u);
}

// Nets 2 (K1-K2) and 4 (K3-K4) through the connection command.
class RenderConnectionEdit : public RenderConnection {
protected:
  // Leaves contacts 1 to 5, the first net's segments K1-K2 and K2-K3 as entities 6 and 7, and the
  // second net's K4-K5 as 8. The tests on this fixture count on these numbers.
  void SetUp() override {
    RenderConnection::SetUp();
    contact(1, 1, 200, 200);
    contact(2, 1, 400, 200);
    contact(3, 1, 600, 200);
    contact(4, 1, 200, 400);
    contact(5, 1, 400, 400);
    const std::vector<std::vector<QPoint>> nets = {{{200, 200}, {400, 200}, {600, 200}}, {{200, 400}, {400, 400}}};
    for (const auto& net : nets) {
      armConnection();
      for (const QPoint& q : net) click(0, q.x(), q.y());
      click(1, net.back().x(), net.back().y());
    }
    ASSERT_EQ(connections().size(), 3u);
    messages_.clear();
  }
};

TEST_F(RenderConnectionEdit, DelContactBypassesTheContactAndMissesStayArmed) {
  g_ed.DelContactState = 1;
  // A miss: the command stays armed and the cursor stays clipped to the drawing area, with a
  // margin of 4 above and 2 to the right and below.
  click(0, 500, 300);
  EXPECT_EQ(g_ed.DelContactState, 1);
  EXPECT_EQ(g_ed.DrawAreaMargins, 1);
  const forms::ClipRect clip = forms::clipCursorRect();
  EXPECT_EQ(clip.top, g_ed.DrawAreaRect.top - 4);
  EXPECT_EQ(clip.right, g_ed.DrawAreaRect.right + 2);
  EXPECT_EQ(clip.bottom, g_ed.DrawAreaRect.bottom + 2);

  click(0, 400, 200);
  EXPECT_EQ(g_ed.DelContactState, 0);
  const auto segs = connections();
  // K1-K2 and K2-K3 become one segment K1-K3, so the count falls from 8 to 7. The contact itself
  // stays: 5 contacts and 2 segments.
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].ref3, 3); // K1-K3
  EXPECT_EQ(segs[1].number, 7); // net 4's segment, one lower
  EXPECT_EQ(g_doc.EntityCount, 7);
  EXPECT_EQ(readBack().size(), 7u);
}

TEST_F(RenderConnectionEdit, DelConnectionAsksAndCancelKeepsTheNet) {
  // The question comes once, with the net in the highlight colour on the
  // screen behind it.
  struct Asking : DrawDialogs {
    int oliveSeen = 0;
    int messageBox(const std::string& text, const std::string& caption, int buttons) override {
      // Counted while the question is open, since the back buffer then holds what stands behind
      // the box.
      const QImage& b = MainForm->BackBuffer();
      for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) oliveSeen += b.pixelColor(x, y) == QColor(128, 128, 0);
      return DrawDialogs::messageBox(text, caption, buttons);
    }
  } asking;
  forms::setDialogDriver(&asking);
  // Cancel comes first because it leaves the net in place for the OK pass.
  for (int answer : {forms::mrCancel, forms::mrOk}) {
    SCOPED_TRACE(answer);
    asking.messages.clear();
    asking.oliveSeen = 0;
    asking.messageAnswer = answer;
    g_ed.DelConnectionState = 1;
    click(0, 300, 260); // beside every connection
    EXPECT_EQ(g_ed.DelConnectionState, 1);
    EXPECT_TRUE(asking.messages.empty());
    click(0, 300, 200);
    EXPECT_EQ(g_ed.DelConnectionState, 0);
    ASSERT_EQ(asking.messages.size(), 1u);
    EXPECT_EQ(asking.messages[0], "   Confirmation");
    EXPECT_GT(asking.oliveSeen, 20);
  }
  // asking is a local object, so the driver has to go back to dialogs_ before the test returns.
  forms::setDialogDriver(&dialogs_);
  const auto segs = connections();
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].owner, 4);
  // Both segments of the first net are gone, so the last one falls from 8 to 6.
  EXPECT_EQ(segs[0].number, 6);
  EXPECT_EQ(readBack().size(), 6u);
}

TEST_F(RenderConnection, FreeContactSetsNumberOnAndStopAt99) {
  MainForm->new2Click();
  hover(200, 200);
  click(0, 200, 200);
  MainForm->FormPaint(); // a repaint places nothing again
  click(0, 300, 200);
  click(0, 400, 200);
  click(1, 400, 200);
  EXPECT_EQ(g_ed.ContourState, 0);
  auto pins = contacts();
  // Three clicks, four pins: the first click places pins 0 and 1 on the same spot.
  ASSERT_EQ(pins.size(), 4u);
  EXPECT_EQ(pins.at(0).x, pins.at(1).x);
  EXPECT_EQ(pins.at(3).x, world(400, 200).x);

  // An added set of `clicks` places along the row y, numbered after `count`.
  auto addSet = [](int count, int y, int clicks) {
    MainForm->add2Click();
    g_ed.ContourCount = count;
    hover(200, y);
    for (int i = 0; i < clicks; ++i) click(0, 200 + 100 * i, y);
    click(1, 200, y);
  };
  // An added set has no doubled pin: after 3, two clicks give 4 and 5.
  addSet(3, 300, 2);
  pins = contacts();
  ASSERT_EQ(pins.size(), 6u);
  EXPECT_EQ(pins.at(5).y, world(300, 300).y);

  // 98 and 99 still fit; the third click would make 100 and brings a message instead, so 6 + 2 = 8
  // contacts remain.
  addSet(97, 400, 3);
  pins = contacts();
  EXPECT_EQ(pins.size(), 8u);
  EXPECT_EQ(pins.count(99), 1u);
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(readBack().size(), 8u);
}

TEST_F(RenderConnection, FastenedContactsLandOnThePolyline) {
  const cpoint a = world(100, 300), b = world(500, 300), c = world(500, 500);
  auto pl = fx::Polyline(fx::Header(0, 0, 0.0, ++g_doc.EntityCount), false, {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}});
  ASSERT_TRUE(vxpl_add_polyline(g_doc.PlotDb, pl.as<plot_polyline>()));
  MainForm->new3Click();
  click(0, 505, 300); // 5 pixels from the corner
  click(0, 300, 380); // far from every corner: straight onto the edge
  click(1, 300, 380);
  const auto pins = contacts();
  ASSERT_EQ(pins.size(), 3u);
  EXPECT_EQ(pins.at(0).x, b.x);
  EXPECT_EQ(pins.at(1).x, b.x);
  EXPECT_EQ(pins.at(1).y, b.y);
  // The x of the click is kept, cut to a whole unit; the y is that of the edge, 80 pixels above
  // the click.
  EXPECT_EQ(pins.at(2).x, std::trunc(world(300, 380).x));
  EXPECT_EQ(pins.at(2).y, a.y);
}

TEST_F(RenderConnection, TheMenuCommandsThroughTheMouse) {
  contact(1, 1, 200, 200);
  contact(2, 1, 400, 200);
  contact(3, 1, 600, 200);
  g_doc.ModelFilesActive = 1;
  // A known rectangle for the cursor to be released to; the last checks look for its 0, 1900 and
  // 1000.
  g_ed.SavedClipRect = ScreenRect{0, 0, 1900, 1000};
  auto menu = [](QAction* item) {
    item->setEnabled(true);
    item->trigger();
    QApplication::processEvents();
  };
  menu(MainForm->Creating1);
  ASSERT_EQ(g_ed.ConnectionState, 1);
  for (int x : {200, 400, 600}) {
    hover(x, 200);
    click(0, x, 200);
  }
  click(1, 600, 200);
  ASSERT_EQ(connections().size(), 2u);
  EXPECT_EQ(readBack().size(), 5u);

  menu(MainForm->Delcontact1);
  hover(400, 200);
  click(0, 400, 200);
  EXPECT_EQ(g_ed.DelContactState, 0);
  ASSERT_EQ(connections().size(), 1u);
  EXPECT_EQ(connections()[0].ref3, 3);

  dialogs_.messageAnswer = forms::mrOk;
  menu(MainForm->Delconnection1);
  hover(300, 200);
  // The segment K1-K3 passes through this point, now that K2 is bypassed.
  click(0, 300, 200);
  EXPECT_EQ(g_ed.DelConnectionState, 0);
  EXPECT_TRUE(connections().empty());
  EXPECT_EQ(g_doc.EntityCount, 3);
  EXPECT_EQ(readBack().size(), 3u);
  // The end of each command lets the cursor go.
  const forms::ClipRect clip = forms::clipCursorRect();
  EXPECT_EQ(clip.top, 0);
  EXPECT_EQ(clip.right, 1900);
  EXPECT_EQ(clip.bottom, 1000);
}

} // namespace
