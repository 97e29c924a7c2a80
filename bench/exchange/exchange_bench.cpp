// Each reader against a floor measured in the same iteration: the file split
// into numbers with std::from_chars and the same entities added with the
// store's adders. The counter "ratio" is reader time over floor time; the
// goal is a ratio below 3.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/exchange/Dxf.h"
#include "editor/exchange/Gerber.h"
#include "editor/exchange/Hpgl.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"

namespace {

constexpr int kEntities = 100000;
constexpr int kPathPoints = 1000000;

std::string HpglSegments() {
  std::string s = "IN;SP1;";
  for (int i = 0; i < kEntities; ++i) {
    const int x = (i % 1000) * 10, y = (i / 1000) * 10;
    s += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD" + std::to_string(x + 5) + "," +
         std::to_string(y + 5) + ";\n";
  }
  return s + "PU;";
}

std::string HpglPath() {
  std::string s = "IN;PU0,0;PD;PA";
  for (int i = 0; i < kPathPoints; ++i) s += std::to_string(i % 16000) + "," + std::to_string(i % 11000) + ",";
  return s + ";PU;";
}

std::string DxfLines() {
  std::string s = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < kEntities; ++i) {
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

// The floor: every number of the text, then segments (four numbers each) or
// one polyline of all the points.
void Floor(const std::string& text, list_db* db, bool onePath, bool reals) {
  std::vector<double> numbers;
  numbers.reserve(text.size() / 3);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if ((*p >= '0' && *p <= '9') || *p == '-') {
      double v = 0;
      std::from_chars_result r;
      if (reals) {
        r = std::from_chars(p, end, v);
      } else {
        long long i = 0;
        r = std::from_chars(p, end, i);
        v = static_cast<double>(i);
      }
      numbers.push_back(v);
      p = r.ptr == p ? p + 1 : r.ptr;
    } else {
      ++p;
    }
  }
  entity_header h{};
  h.mark = 1;
  if (onePath) {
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

} // namespace

BENCHMARK(BM_HpglSegments)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HpglPath)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfLines)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GerberSegments)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
