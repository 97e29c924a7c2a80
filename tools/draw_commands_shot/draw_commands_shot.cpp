// Draws one primitive of each kind through the Draw commands of the main
// window and saves the window as a picture. The circle and the polylines go
// through the mouse handlers; the other kinds take the records the mouse
// move leaves and complete in the paint handler, as their last release does.
// Usage: draw_commands_shot <picture.png>   (run in the start folder)
#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/sys/sys.h"

namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string out = argc > 1 ? argv[1] : "dorvik-draw-commands.png";
  char tmpl[] = "/tmp/orv_shot_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  psys::create_dir(dir + "/Model");
  CreateForms();
  g_doc.StartFolder = dir + "/";
  MainForm->resize(1100, 760);
  MainForm->show();
  Settle();
  MainForm->NewPelmora1Click();
  MainForm->Font.Height = -21;
  Settle();

  // A polyline and a filled polyline by clicks.
  // The mouse move, which this picture does without, empties the vertex
  // buffer of a polyline that has no point yet.
  MainForm->free1Click();
  g_ed.PointCount = 0;
  for (auto [x, y] : {std::pair{80, 420}, {160, 340}, {240, 420}, {320, 340}}) {
    MainForm->MousDn(0, x, y);
    MainForm->MousUp(0, x, y);
  }
  MainForm->MousUp(1, 320, 340);
  MainForm->Polylinefilled1Click();
  g_ed.PointCount = 0;
  for (auto [x, y] : {std::pair{380, 440}, {470, 330}, {560, 440}}) {
    MainForm->MousDn(0, x, y);
    MainForm->MousUp(0, x, y);
  }
  MainForm->MousUp(1, 560, 440);

  // A circle by press and release.
  MainForm->Circle1Click();
  MainForm->MousDn(0, 150, 180);
  g_ed.CirclePreview = circle{{40000, 200000}, 25000};
  MainForm->MousUp(0, 190, 180);

  // The other kinds from the records their last step leaves.
  MainForm->Square1Click();
  g_ed.WindowRect = xy_rect{90000, 170000, 150000, 220000};
  g_ed.RectangleState = 3;
  MainForm->FormPaint();
  MainForm->Rectfilled1Click();
  g_ed.WindowRect = xy_rect{170000, 170000, 230000, 220000};
  g_ed.RectangleState = 6;
  MainForm->FormPaint();
  MainForm->Arc1Click();
  g_ed.NewArc = trcircle{{280000, 195000}, 25000, 0.3, 2.8};
  g_ed.ArcState = 5;
  MainForm->FormPaint();
  MainForm->Ellips1Click();
  g_ed.EllipsePreview = ellip{{350000, 195000}, {0.5, 0.866}, 30000, 15000};
  g_ed.EllipseState = 5;
  MainForm->FormPaint();
  MainForm->Ellarc1Click();
  g_ed.NewEllArc = trellip{{{350000, 110000}, {0, 1}, 35000, 18000}, 0.0, 4.0};
  g_ed.EllipseState = 0;
  g_ed.EllArcState = 4;
  MainForm->FormPaint();
  g_ed.CommandCode = kCmdTextout;
  g_ed.TextString = "Textout 30";
  g_ed.TextAngle = 30;
  g_ed.AnchorPoint = IntPoint{620, 420};
  g_ed.TextState = 3;
  MainForm->FormPaint();
  g_ed.CommandCode = kCmdTextrect;
  g_ed.TextString = "Textrect";
  g_ed.TextAngle = 0;
  g_ed.WindowRect = xy_rect{30000, 20000, 200000, 50000};
  g_ed.TextState = 12;
  MainForm->FormPaint();
  g_ed.CommandCode = kCmdTextdraft;
  g_ed.TextString = "Textdraft";
  g_ed.DraftTextFlag = 1;
  g_ed.SymbolAngle = 15;
  g_ed.AnchorPoint = IntPoint{700, 600};
  g_ed.TextState = 3;
  MainForm->FormPaint();

  MainForm->FormPaint();
  MainForm->Client->update();
  Settle();
  const bool saved = MainForm->grab().save(QString::fromStdString(out));
  std::printf("%s: %d entities%s %s\n", out.c_str(), g_doc.EntityCount, saved ? "" : " (not saved)",
              MainForm->StrokeFontProblem.c_str());
  DestroyForms();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return saved ? 0 : 1;
}
