// Each reader against a floor measured in the same iteration: the file split
// into numbers with std::from_chars and the same entities added with the
// store's adders. The counter "ratio" is reader time over floor time; the
// goal is a ratio below 3.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/exchange/Dxf.h"
#include "editor/exchange/Gerber.h"
#include "editor/exchange/Hpgl.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"

namespace {

// Builds HPGL, DXF and Gerber texts in memory and times the readers on them through fmemopen, so
// no disk access enters the figures. Five benchmarks pass a text, a reader lambda and two flags to
// Compare, which times the reader and then Floor, each on a new database. BM_Hostile instead forks
// a child for each read and takes time and peak memory from outside it. The texts are function
// statics, generated once and shared by later runs, and the library sees only the times given to
// SetIterationTime.
constexpr int kEntities = 100000;
constexpr int kPathPoints = 1000000;

std::string HpglSegments() {
  std::string s = "IN;SP1;";
  for (int i = 0; i < kEntities; ++i) {
    // Rows of 1000 short strokes on a 10 unit grid: i = 12345 gives x = 3450, y = 120 and a stroke
    // to 3455,125.
    const int x = (i % 1000) * 10, y = (i / 1000) * 10;
    s += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD" + std::to_string(x + 5) + "," +
         std::to_string(y + 5) + ";\n";
  }
  return s + "PU;";
}

std::string HpglPath() {
  // One PA carries all the points, so the reader meets a single pen-down path. With the 0,0 of PU,
  // Floor finds 1,000,001 pairs.
  std::string s = "IN;PU0,0;PD;PA";
  for (int i = 0; i < kPathPoints; ++i) s += std::to_string(i % 16000) + "," + std::to_string(i % 11000) + ",";
  return s + ";PU;";
}

std::string DxfLines() {
  std::string s = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < kEntities; ++i) {
    // Entity 2003 runs from 3.5,2.25 to 4.5,3.25. Group codes are numbers too, so Floor parses 13
    // numbers for each LINE.
    const int x = i % 1000, y = i / 1000;
    s += "  0\nLINE\n  8\n0\n 62\n     7\n 10\n" + std::to_string(x) + ".5\n 20\n" + std::to_string(y) +
         ".25\n 11\n" + std::to_string(x + 1) + ".5\n 21\n" + std::to_string(y + 1) + ".25\n";
  }
  return s + "  0\nENDSEC\n  0\nEOF\n";
}

std::string GerberSegments() {
  std::string s = "G54D14*\n";
  for (int i = 0; i < kEntities; ++i) {
    const int x = (i % 1000) * 10, y = (i / 1000) * 10;
    s += "X" + std::to_string(x) + "Y" + std::to_string(y) + "D02*X" + std::to_string(x + 5) + "Y" +
         std::to_string(y + 5) + "D01*\n";
  }
  return s + "D02*M02*\n";
}

// Pads as Protel and older CAM write them: a move to each pad, then the
// flash alone at the current point.
std::string GerberBareFlashes() {
  // With the 2.5 inch format declared here, 10000 is 0.1 inch, so the 0.06 inch pads on that pitch
  // do not touch.
  std::string s = "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.06000*%\nG54D10*\n";
  for (int i = 0; i < kEntities; ++i) {
    const int x = 10000 + (i % 1000) * 10000, y = 10000 + (i / 1000) * 10000;
    s += "X" + std::to_string(x) + "Y" + std::to_string(y) + "D02*\nD03*\n";
  }
  return s + "M02*\n";
}

// The floor: every number of the text, then segments (four numbers each) or
// one polyline of all the points.
void Floor(const std::string& text, list_db* db, bool onePath, bool reals) {
  std::vector<double> numbers;
  // A third of the characters is more than the count of numbers in the benchmark texts, so the
  // vector does not regrow inside the timed part.
  numbers.reserve(text.size() / 3);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if ((*p >= '0' && *p <= '9') || *p == '-') {
      double v = 0;
      std::from_chars_result r;
      // The flag must suit the text: read as integers, "3.5" would give two numbers, 3 and 5.
      if (reals) {
        r = std::from_chars(p, end, v);
      } else {
        long long i = 0;
        r = std::from_chars(p, end, i);
        v = static_cast<double>(i);
      }
      numbers.push_back(v);
      // from_chars leaves ptr at the start when nothing parses, as for a lone minus sign; stepping
      // one character on keeps the loop from standing still.
      p = r.ptr == p ? p + 1 : r.ptr;
    } else {
      ++p;
    }
  }
  entity_header h{};
  h.mark = 1;
  if (onePath) {
    // Doubles give the record its alignment. The byte size is rounded up to whole doubles and one
    // is added: 41 bytes would take 7.
    std::vector<double> buf((vxpl_polyline_entity_size(static_cast<uint32_t>(numbers.size() / 2)) + 7) / 8 + 1);
    auto* e = reinterpret_cast<plot_polyline*>(buf.data());
    e->h = h;
    e->pl.n = static_cast<uint32_t>(numbers.size() / 2);
    for (uint32_t k = 0; k < e->pl.n; ++k) e->pl.p[k] = {numbers[2 * k] * 25, numbers[2 * k + 1] * 25};
    vxpl_add_polyline(db, e);
    return;
  }
  // As many segments as the reader makes, whatever the numbers per entity.
  const size_t n = numbers.size();
  for (size_t k = 0; k < static_cast<size_t>(kEntities); ++k) {
    h.number = static_cast<int32_t>(k + 1);
    // Numbers are taken in file order, not matched to coordinates: the 1 of SP1 shifts the HPGL
    // segments by one place. Only the amount of work matters here. The text must hold at least one
    // number, since n is the divisor.
    auto at = [&](size_t j) { return numbers[(4 * k + j) % n] * 25; };
    plot_segment s{h, {{at(0), at(1)}, {at(2), at(3)}}};
    vxpl_add_segment(db, &s);
  }
}

template <class Read>
void Compare(benchmark::State& state, const std::string& text, Read read, bool onePath, bool reals) {
  double readerTotal = 0, floorTotal = 0;
  for (auto _ : state) {
    using Clock = std::chrono::steady_clock;
    // Resetting state, creating and destroying databases and opening the stream all stay outside
    // the two clock intervals.
    ResetDocumentState();
    list_db* db = vxpl_create_db();
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    auto t0 = Clock::now();
    read(db, f);
    auto t1 = Clock::now();
    std::fclose(f);
    vxpl_destroy_db(db);
    db = vxpl_create_db();
    auto t2 = Clock::now();
    Floor(text, db, onePath, reals);
    auto t3 = Clock::now();
    vxpl_destroy_db(db);
    const double reader = std::chrono::duration<double>(t1 - t0).count();
    readerTotal += reader;
    floorTotal += std::chrono::duration<double>(t3 - t2).count();
    // Only the reader's time is reported; the floor shows up in the ratio alone. That ratio
    // divides the sums, so 0.06 s over 0.03 s gives 2.
    state.SetIterationTime(reader);
  }
  state.counters["ratio"] = readerTotal / floorTotal;
}

void BM_HpglSegments(benchmark::State& state) {
  static const std::string text = HpglSegments();
  Compare(state, text, [](list_db* db, std::FILE* f) { ReadHpglFile(db, f, 1); }, false, false);
}

void BM_HpglPath(benchmark::State& state) {
  static const std::string text = HpglPath();
  Compare(state, text, [](list_db* db, std::FILE* f) { ReadHpglFile(db, f, 1); }, true, false);
}

void BM_DxfLines(benchmark::State& state) {
  static const std::string text = DxfLines();
  Compare(state, text, [](list_db* db, std::FILE* f) { ReadDxfStream(db, f); }, false, true);
}

void BM_GerberSegments(benchmark::State& state) {
  static const std::string text = GerberSegments();
  float sizes[kGerberApertureCount];
  DefaultGerberApertures(sizes);
  Compare(state, text, [&](list_db* db, std::FILE* f) { ReadGerberFile(db, f, sizes); }, false, false);
}

void BM_GerberBareFlashes(benchmark::State& state) {
  static const std::string text = GerberBareFlashes();
  float sizes[kGerberApertureCount];
  DefaultGerberApertures(sizes);
  Compare(state, text, [&](list_db* db, std::FILE* f) { ReadGerberFile(db, f, sizes); }, false, false);
}

// ---- hostile files: each read in a child process of its own, whose wall
// time and peak resident memory are the figures (goal: within 5 s and
// 500 MB, one message, nothing kept).

std::string DxfCopiesOutOfRange() {
  std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n";
  // Ten circles placed in 700 by 700 copies would make 4,900,000 entities, at an x scale of 1e9.
  for (int k = 0; k < 10; ++k) s += "0\nCIRCLE\n10\n" + std::to_string(k) + "\n20\n0\n40\n1\n";
  return s + "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n41\n1e9\n"
             "70\n700\n71\n700\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
}

std::string DxfBulges() {
  std::string s = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n70\n0\n";
  const std::string vertex[2] = {"10\n0\n20\n0\n42\n-9\n", "10\n1\n20\n0\n42\n-9\n"};
  // Each vertex takes 16 bytes, so about 375,000 are written. Alternating between 0,0 and 1,0
  // keeps every bulge on a chord of nonzero length.
  for (std::size_t k = 0; s.size() < 6000000; ++k) s += vertex[k % 2];
  return s + "0\nENDSEC\n0\nEOF\n";
}

std::string DxfUnknownKinds() {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  // Every kind name is different, so anything the reader keeps per kind grows with the file.
  for (int k = 0; k < 100000; ++k) s += "0\nKIND" + std::to_string(k) + "\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// One block of 10 MB of entities of an unknown kind, placed once or never.
std::string DxfBlockOfUnknownEntities(bool placed) {
  std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n";
  while (s.size() < (10u << 20)) s += "0\nX\n";
  s += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  if (placed) s += "0\nINSERT\n2\nB\n10\n0\n20\n0\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// 1.1 million INSERTs that name no block.
std::string DxfEmptyInserts() {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  for (int k = 0; k < 1100000; ++k) s += "0\nINSERT\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// A plot behind 600 KB of random PCL raster rows (CR LF pairs, escapes and
// letters among the data).
std::string HpglBehindRaster() {
  // The literal is split because E is a hex digit and would otherwise be taken into the \x escape.
  std::string s = "\x1b" "E\x1b*r1A";
  std::uint32_t x = 7;
  for (int r = 0; r < 2000; ++r) {
    s += "\x1b*b300W";
    for (int k = 0; k < 300; ++k) {
      // A fixed seed and unsigned wraparound give the same bytes on each run. Each row must hold
      // exactly the 300 bytes its header announces.
      x = x * 1664525u + 1013904223u;
      s += (x & 7) == 0 ? '\r' : ((x >> 3) & 7) == 0 ? '\n' : static_cast<char>(x >> 24);
    }
  }
  return s + "\x1b*rB\x1b%1BIN;SP1;PU0,0;PD400,0;PU;\x1b%0A\x1b" "E";
}

void BM_Hostile(benchmark::State& state) {
  static const std::string files[7] = {DxfCopiesOutOfRange(),
                                       DxfBulges(),
                                       DxfUnknownKinds(),
                                       DxfBlockOfUnknownEntities(true),
                                       DxfBlockOfUnknownEntities(false),
                                       DxfEmptyInserts(),
                                       HpglBehindRaster()};
  const std::string& text = files[state.range(0)];
  // Index 6 is the one HPGL text; a change to the array's order or length must be carried here and
  // into DenseRange below.
  const bool hpgl = state.range(0) == 6;
  double seconds = 0, peakMb = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      list_db* db = vxpl_create_db();
      std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
      if (hpgl) ReadHpglFile(db, f, 1);
      else ReadDxfStream(db, f);
      // _exit skips the exit handlers and stdio flushing inherited from the parent; the database
      // and stream go with the process.
      _exit(0);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this child alone, so one file's peak does not carry into the next.
    // Linux counts ru_maxrss in kilobytes: 512000 becomes 500 MB.
    wait4(child, &status, 0, &usage);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    seconds = std::max(seconds, s);
    peakMb = std::max(peakMb, usage.ru_maxrss / 1024.0);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["worst_s"] = seconds;
  state.counters["peak_MB"] = peakMb;
}

} // namespace

// DenseRange includes both ends, giving one run per file. Registered first, it forks before the
// other benchmarks have built their texts in the parent, whose memory the child inherits.
BENCHMARK(BM_Hostile)->DenseRange(0, 6)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HpglSegments)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HpglPath)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfLines)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GerberSegments)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GerberBareFlashes)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
