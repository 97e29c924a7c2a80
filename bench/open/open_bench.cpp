// File > Open of the mix of bench/common at 1,000 to 1,000,000 entities,
// the dialog answered as data: the reading, the commit (dump, reload,
// working drawing) and the controls; and from the menu to the painted
// window (Open and the paint it asks for). Baseline: decoding the same
// numbers, every record of the file read and each of its numbers turned into
// a double, in the same run; ReadDrawingFile into a fresh database is shown
// beside it, and so is the raw writing of the three files the Open's commit
// writes (their bytes written with plain calls, the drawing and its texts
// beside their old copies and renamed over them, as the commit does): no
// Open can cost less than the decoding plus that. Prints the median of five
// runs (three at 1,000,000). A drawing past the reading budget is refused
// by Open, and is not measured.
// Goal: Open within 3x of the decoding.
// Usage: QT_QPA_PLATFORM=offscreen ./open_bench [entities...]
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "bench/common/editor_window.h"
#include "bench/common/mixed_entities.h"
#include "bench/common/stroke_font.h"
#include "companions/common/drawing_records.h"
#include "bench/common/timing.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/DrawingWriter.h"
#include "editor/exchange/ReadBudget.h"
#include "editor/shell/Main.h"
#include "editor/shell/StartUp.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/forms/forms.h"
#include "platform/sys/sys.h"

namespace {

// Every number of the drawing file decoded: the record pairs read and each
// entry's two floats turned into doubles, and the texts' companion read
// whole; the sum keeps the work.
double DecodeNumbers(const std::string& file, const std::string& companion, long* entries) {
  rec::DrawingRecordReader reader;
  double sum = 0;
  *entries = 0;
  if (reader.open(file) != 0) return sum;
  std::vector<rec::DrawingEntry> pair;
  while (reader.next(pair) == 0) {
    for (const rec::DrawingEntry& e : pair) {
      float x, y;
      std::memcpy(&x, &e.x, 4);
      std::memcpy(&y, &e.y, 4);
      sum += static_cast<double>(x) + static_cast<double>(y);
    }
    *entries += static_cast<long>(pair.size());
  }
  reader.close();
  std::string texts;
  psys::read_file(companion, texts);
  for (char ch : texts) sum += static_cast<unsigned char>(ch);
  return sum;
}

// Writes `bytes` to `path` whole with plain calls; with `beside`, to a file
// beside it that then takes its name.
void WriteRaw(const std::string& path, const std::string& bytes, bool beside) {
  const std::string target = beside ? path + ".raw" : path;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (beside) (void)std::rename(target.c_str(), path.c_str());
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<int> sizes = benchmix::SizesFromArgs(argc, argv);
  QApplication app(argc, argv);
  benchmix::ShowMainWindow();

  char tmpl[] = "/tmp/orv_open_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl, drawing = dir + "/Big.i";
  g_doc.StartFolder = dir + "/";
  benchmix::OpenDraftAnswers answer;
  answer.file = drawing;
  std::printf("%9s %10s %12s %9s %10s %7s %14s %7s %5s\n", "entities", "decode ms", "ReadDrawing", "files ms",
              "Open ms", "ratio", "to painted ms", "ratio", "goal");
  for (int entities : sizes) {
    if (static_cast<std::uint64_t>(entities) > exchange::kDrawingEntityBudget) {
      std::printf("%9d  refused: past the reading budget of %llu entities\n", entities,
                  static_cast<unsigned long long>(exchange::kDrawingEntityBudget));
      continue;
    }
    {
      list_db* db = benchmix::MixedDrawing(entities);
      g_doc.DrawingPath = drawing;
      WriteDrawingFile(db, 0);
      vxpl_destroy_db(db);
    }
    forms::setDialogDriver(&answer);
    std::vector<double> open, painted, decode, reader, files;
    std::string handler, drawingBytes, texts;
    const int runs = entities >= 1000000 ? 3 : 5;
    for (int run = 0; run < runs; ++run) {
      long numbers = 0;
      auto t0 = std::chrono::steady_clock::now();
      volatile double sink = DecodeNumbers(drawing, dir + "/Big.ppb", &numbers);
      (void)sink;
      decode.push_back(benchtime::SecondsSince(t0));

      // Changed, as a file just written is: the reading's look at its size
      // is not spared by an earlier look at the same bytes.
      ::utimensat(AT_FDCWD, drawing.c_str(), nullptr, 0);
      t0 = std::chrono::steady_clock::now();
      {
        list_db* db = vxpl_create_db();
        g_doc.EntityCount = 0;
        std::FILE* f = psys::open_file(drawing, "rb");
        std::FILE* c = psys::open_file(dir + "/Big.ppb", "rb");
        ReadDrawingFile(f, c, db, 0);
        std::fclose(f);
        if (c) std::fclose(c);
        vxpl_destroy_db(db);
      }
      reader.push_back(benchtime::SecondsSince(t0));
      if (g_doc.EntityCount != entities) std::printf("the drawing was not read whole: %d\n", g_doc.EntityCount);

      g_doc.EntityCount = 0;
      ::utimensat(AT_FDCWD, drawing.c_str(), nullptr, 0);
      t0 = std::chrono::steady_clock::now();
      MainForm->FileOpenItemClick();
      open.push_back(benchtime::SecondsSince(t0));
      QApplication::processEvents(); // the paint the Open asked for
      painted.push_back(benchtime::SecondsSince(t0));
      if (g_doc.EntityCount != entities) std::printf("Open did not read the drawing whole: %d\n", g_doc.EntityCount);
      if (run == runs - 1) { // the files as the last commit left them
        psys::read_file(psys::folder_of(g_doc.DrawingPath) + "/Handler.dat", handler);
        psys::read_file(g_doc.DrawingPath, drawingBytes);
        psys::read_file(g_doc.CompanionPath, texts);
        if (handler.empty() || drawingBytes.empty() || texts.empty()) std::printf("the commit's files were not found\n");
      }
      MainForm->FileCloseItemClick();
      QApplication::processEvents();
    }
    forms::setDialogDriver(nullptr);
    // Timed apart from the Opens, whose figures their write-back would blur.
    const std::string scratch = dir + "/raw/";
    psys::create_dir(scratch);
    for (int run = 0; run < runs; ++run) {
      WriteRaw(scratch + "Untitl.i", drawingBytes, false); // the old copies the commit replaces
      WriteRaw(scratch + "Untitl.ppb", texts, false);
      ::unlink((scratch + "Handler.dat").c_str()); // the Close deleted it
      const auto t0 = std::chrono::steady_clock::now();
      WriteRaw(scratch + "Handler.dat", handler, false);
      WriteRaw(scratch + "Untitl.i", drawingBytes, true);
      WriteRaw(scratch + "Untitl.ppb", texts, true);
      files.push_back(benchtime::SecondsSince(t0));
    }
    const double d = benchtime::Median(decode), r = benchtime::Median(reader), o = benchtime::Median(open),
                 p = benchtime::Median(painted), w = benchtime::Median(files);
    std::printf("%9d %10.1f %12.1f %9.1f %10.1f %7.2f %14.1f %7.2f %5.1f %s\n", entities, d * 1000, r * 1000,
                w * 1000, o * 1000, o / d, p * 1000, p / d, 3.0, o / d <= 3.0 ? "ok" : "OVER");
  }
  DestroyForms();
  (void)std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
