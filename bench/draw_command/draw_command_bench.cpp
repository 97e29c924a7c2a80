// A whole Circle command on the 100,000 entities of the mix of bench/common:
// Draw > Circle (snapshot and compaction), the press at the centre, the
// release that completes, commits and redraws; against the baseline of one
// CommitPlotDb plus one DrawPlotDb of the same drawing in the same run.
// Prints the median of five runs of each and their ratio (target: 2.5 or
// less). Run by hand: QT_QPA_PLATFORM=offscreen ./draw_command_bench [entities]
#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/editor_window.h"
#include "bench/common/mixed_entities.h"
#include "bench/common/stroke_font.h"
#include "editor/document/Dump.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/sys/sys.h"

namespace {

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  const int entities = argc > 1 ? std::atoi(argv[1]) : 100000;
  QApplication app(argc, argv);
  benchmix::ShowMainWindow();

  char tmpl[] = "/tmp/orv_draw_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  psys::create_dir(dir + "/Tmp");
  g_doc.ModelFolder = dir;
  g_doc.DrawingPath = dir + "/Untitl.i";
  g_doc.CompanionPath = dir + "/Untitl.ppb";
  g_doc.PlotDb = benchmix::MixedDrawing(entities, true);
  g_doc.EntityCount = entities;
  CommitPlotDb();

  std::vector<double> command, baseline;
  for (int run = 0; run < 5; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    CommitPlotDb();
    {
      QImage img(1000, 700, QImage::Format_RGB32);
      img.fill(Qt::white);
      gdi::QtDeviceContext dc(&img);
      ApplyViewMapping(dc, MainForm->Geometry());
      DrawPlotDb(g_doc.PlotDb, dc, &MainViewSettings);
    }
    baseline.push_back(seconds(t0));

    t0 = std::chrono::steady_clock::now();
    MainForm->Circle1Click();
    MainForm->MousDn(0, 300, 300);
    g_ed.CirclePreview = circle{{100000, 100000}, 5000}; // what the mouse move leaves
    MainForm->MousUp(0, 340, 300);
    command.push_back(seconds(t0));
  }
  const double b = median(baseline), c = median(command);
  std::printf("entities %d  command %.1f ms  commit+redraw %.1f ms  ratio %.2f (target <= 2.5)\n", entities,
              c * 1000, b * 1000, c / b);
  DestroyForms();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
