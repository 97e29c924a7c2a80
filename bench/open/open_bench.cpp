// File > Open of a drawing of 100,000 entities of mixed kinds, the dialog
// answered as data: the reading, the commit (dump, reload, working drawing)
// and the controls; against the baseline of ReadDrawingFile of the same file
// into a fresh database. Prints the median of five runs of each and their
// ratio (target: 4 or less).
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/mixed_entities.h"
#include "bench/common/timing.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/DrawingWriter.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

namespace {

// The open dialog chooses the drawing with the filter "Draft"; message
// boxes are answered at once.
struct Answer : forms::DialogDriver {
  std::string file;
  int messageBox(const std::string&, const std::string&, int) override { return forms::mrOk; }
  int modal(QDialog&) override { return forms::mrOk; }
  bool fileDialog(forms::FileDialog& d) override {
    d.FileName = file;
    d.FilterIndex = 3;
    return true;
  }
  bool colorDialog(unsigned&) override { return false; }
};

} // namespace

int main(int argc, char** argv) {
  const int entities = argc > 1 ? std::atoi(argv[1]) : 100000;
  QApplication app(argc, argv);
  CreateForms();
  MainForm->resize(1000, 700);

  char tmpl[] = "/tmp/orv_open_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl, drawing = dir + "/Big.i";
  g_doc.StartFolder = dir + "/";
  {
    list_db* db = vxpl_create_db();
    std::vector<double> poly = benchmix::PolylineBuffer();
    for (int i = 0; i < entities; ++i) benchmix::AddMixedEntity(db, i, poly);
    g_doc.DrawingPath = drawing;
    WriteDrawingFile(db, 0);
    vxpl_destroy_db(db);
  }
  Answer answer;
  answer.file = drawing;
  forms::setDialogDriver(&answer);

  std::vector<double> open, baseline;
  for (int run = 0; run < 5; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    {
      list_db* db = vxpl_create_db();
      g_doc.EntityCount = 0;
      std::FILE* f = psys::open_file(drawing, "rb");
      ReadDrawingFile(f, nullptr, db, 0);
      std::fclose(f);
      vxpl_destroy_db(db);
    }
    baseline.push_back(benchtime::SecondsSince(t0));
    if (g_doc.EntityCount != entities) std::printf("the drawing was not read whole: %d\n", g_doc.EntityCount);

    g_doc.EntityCount = 0;
    t0 = std::chrono::steady_clock::now();
    MainForm->FileOpenItemClick();
    open.push_back(benchtime::SecondsSince(t0));
    if (g_doc.EntityCount != entities) std::printf("Open did not read the drawing whole: %d\n", g_doc.EntityCount);
    MainForm->FileCloseItemClick();
  }
  const double b = benchtime::Median(baseline), o = benchtime::Median(open);
  std::printf("entities %d  Open %.1f ms  ReadDrawingFile %.1f ms  ratio %.2f (target <= 4)\n", entities, o * 1000,
              b * 1000, o / b);
  forms::setDialogDriver(nullptr);
  DestroyForms();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
