// Files past the whole-file reading budget, one or more for every reader of
// outside data, named with the extension Add and Open read them by. Small
// ones reach the budget through repeats (blocks in blocks, a grid of
// rectangles), the others through what they draw.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "companions/common/drawing_records.h"
#include "companions/common/record_files.h"
#include "editor/document/DrawingReader.h"
#include "editor/exchange/ReadBudget.h"
#include "exchange_support.h"
#include "platform/sys/sys.h"

namespace budgetfx {

// HPGL arcs of 36 chords each, one more than the entities allow.
inline std::string HpglArcs() {
  std::string s = "IN;PU100,0;PD;";
  for (std::uint64_t k = 0; k * 37 <= exchange::kFileEntityBudget; ++k) s += "AA0,0,360,10;";
  return s;
}

// One pen-down HPGL path of more points than the budget allows.
inline std::string HpglPath() {
  std::string s = "PU0,0;PD";
  for (std::uint64_t k = 0; k <= exchange::kFilePointBudget; ++k) s += k % 2 ? "1,1," : "0,0,";
  return s + "0,0;";
}

// Whole Gerber circles of a radius over a centimetre: at most 222 chords a
// turn, so one more circle than the points allow.
inline std::string GerberCircles() {
  std::string s = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*G75*G03*X500000Y0D02*";
  for (std::uint64_t k = 0; k * 222 <= exchange::kFilePointBudget; ++k) s += "X500000Y0I-500000J0D01*";
  return s + "M02*";
}

// One Gerber path of whole circles in 5 MB, nearly ten times the points the
// budget allows: refused before the path takes the memory of all of them.
inline std::string GerberCirclePath(std::size_t bytes = 5u << 20) {
  std::string s = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*G75*G03*X500000Y0D02*";
  const std::string circle = "X500000Y0I-500000J0D01*";
  s.reserve(bytes + circle.size() + 8);
  while (s.size() < bytes) s += circle;
  return s + "M02*";
}

// A block of ten circles placed 700 x 700 times at a scale of 1e9 in x:
// every copy lies beyond the drawing's range, so none is drawn (389 bytes).
inline std::string DxfCopiesOutOfRange() {
  std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n";
  for (int k = 0; k < 10; ++k) s += "0\nCIRCLE\n10\n" + std::to_string(k) + "\n20\n0\n40\n1\n";
  return s + "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n41\n1e9\n"
             "70\n700\n71\n700\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
}

// One LWPOLYLINE of 6 MB whose vertices bulge nearly to whole turns: its
// arcs' chords are far more points than the budget allows.
inline std::string DxfBulges() {
  std::string s = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n70\n0\n";
  const std::string vertex[2] = {"10\n0\n20\n0\n42\n-9\n", "10\n1\n20\n0\n42\n-9\n"};
  for (std::size_t k = 0; s.size() < 6000000; ++k) s += vertex[k % 2];
  return s + "0\nENDSEC\n0\nEOF\n";
}

// A DXF file of `kinds` entities of as many kinds no reader knows.
inline std::string DxfUnknownKinds(int kinds) {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  for (int k = 0; k < kinds; ++k) s += "0\nKIND" + std::to_string(k) + "\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// A drawing file of one segment more than the drawing files' entities allow
// (or of `segments`), 128 to a record pair; the full pairs are one pair
// repeated, so the file is quick to make however long it is.
inline std::string DrawingOfTooManySegments(std::uint64_t segments = exchange::kDrawingEntityBudget + 1) {
  auto bits = [](float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  };
  auto pairOf = [&](std::uint64_t items) {
    std::string count, data;
    rec::put_i16(count, static_cast<std::int16_t>(items * 4));
    for (std::uint64_t i = 0; i < items; ++i) {
      const float x = static_cast<float>(i);
      for (const auto& [ex, ey] : {std::pair{bits(x), bits(0.0f)}, std::pair{bits(x + 1), bits(1.0f)},
                                   std::pair{bits(0.0f), 0x01000001u}, std::pair{rec::kDrawingEndMark, bits(0.0f)}}) {
        rec::put_u32(data, ex);
        rec::put_u32(data, ey);
      }
    }
    return rec::frame_record(count.data(), count.size()) + rec::frame_record(data.data(), data.size());
  };
  const std::string full = pairOf(128);
  std::string out = "\x4B";
  out.reserve(segments / 128 * full.size() + full.size() + 2);
  for (std::uint64_t k = 0; k < segments / 128; ++k) out += full;
  if (segments % 128) out += pairOf(segments % 128);
  return out + "\x82";
}

// A DXF file whose one block keeps `bytes` of entities of a kind no reader
// knows (four bytes each), placed once by an INSERT or never.
inline std::string DxfBlockOfUnknownEntities(std::size_t bytes, bool placed) {
  std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n";
  s.reserve(bytes + 200);
  while (s.size() < bytes) s += "0\nX\n";
  s += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  if (placed) s += "0\nINSERT\n2\nB\n10\n0\n20\n0\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// A DXF file of `n` INSERTs that name no block (nine bytes each).
inline std::string DxfEmptyInserts(std::size_t n) {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  s.reserve(n * 9 + 64);
  for (std::size_t k = 0; k < n; ++k) s += "0\nINSERT\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// The plot of the printer-wrapped files below: one segment.
inline constexpr const char* kWrappedPlot = "IN;SP1;PU0,0;PD400,0;PU;";

// The plot behind a printer's reset and a page of PCL raster: `rows` rows of
// `rowBytes` bytes of data each, random from `seed` (so holding CR LF pairs,
// escapes, letters and digits), with the raster's start and end; the plot
// in HP-GL/2 after it, and the return to the printer's language.
inline std::string PclRasterThenPlot(std::size_t rows, std::size_t rowBytes, std::uint32_t seed = 1) {
  std::string s = "\x1b" "E\x1b*t300R\x1b*r1A";
  s.reserve(rows * (rowBytes + 12) + 64);
  std::uint32_t x = seed;
  for (std::size_t r = 0; r < rows; ++r) {
    s += "\x1b*b" + std::to_string(rowBytes) + "W";
    for (std::size_t k = 0; k < rowBytes; ++k) {
      x = x * 1664525u + 1013904223u;
      // One byte in eight a CR LF pair's first half, so rows hold them.
      const char c = static_cast<char>(x >> 24);
      s += (x & 7) == 0 ? '\r' : ((x >> 3) & 7) == 0 ? '\n' : c;
    }
  }
  return s + "\x1b*rB\x1b%1B" + kWrappedPlot + "\x1b%0A\x1b" "E";
}

// The plot behind `n` PCL escapes (a cursor move each).
inline std::string EscapesThenPlot(std::size_t n) {
  std::string s = "\x1b" "E";
  for (std::size_t k = 0; k < n; ++k) s += "\x1b*p" + std::to_string(k % 3000) + "x" + std::to_string(k % 2000) + "Y";
  return s + "\x1b%1B" + kWrappedPlot;
}

// The plot behind `n` job-language lines.
inline std::string JobLinesThenPlot(std::size_t n) {
  std::string s = "\x1b%-12345X";
  for (std::size_t k = 0; k < n; ++k) s += "@PJL COMMENT line " + std::to_string(k) + " of the job\r\n";
  return s + "@PJL ENTER LANGUAGE=HPGL2\r\n" + kWrappedPlot + "\x1b%-12345X";
}

// The peak resident memory taken while `read` runs, in megabytes: the
// kernel's high-water mark is set back to the present first. -1 where the
// system keeps no such mark.
template <class F>
double PeakGrowthMb(F&& read) {
  auto status = [](const char* field) {
    std::string text;
    if (!psys::read_file("/proc/self/status", text)) return -1.0;
    const std::size_t at = text.find(field);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + std::strlen(field)) / 1024.0;
  };
  std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
  if (!clear || std::fputs("5", clear) < 0 || std::fclose(clear) != 0) return -1;
  const double before = status("VmRSS:");
  read();
  const double peak = status("VmHWM:");
  return before < 0 || peak < 0 ? -1 : peak - before;
}

struct File {
  const char* name;
  std::string bytes;
  std::string message = exchange::ReadBudget::Message(); // what the refusal says
};

// Every reader's file past the budget: HPGL, DXF, Gerber, text graphics, the
// drawing file and the bloc.
inline std::vector<File> Files() {
  return {{"arcs.plt", HpglArcs()},
          {"path.plt", HpglPath()},
          {"blocks.dxf", xt::ReadFixture("repro/dxf_nested_blocks.dxf")},
          {"far.dxf", DxfCopiesOutOfRange()},
          {"bulges.dxf", DxfBulges()},
          {"inserts.dxf", DxfEmptyInserts(exchange::kFileEntityBudget + 1)},
          {"circles.gbr", GerberCircles()},
          {"circle_path.gbr", GerberCirclePath()},
          {"rectangles.grf", xt::ReadFixture("repro/grf_million_rectangles.grf")},
          {"segments.i", DrawingOfTooManySegments(), DrawingBudgetMessage()},
          {"segments.b", DrawingOfTooManySegments(), DrawingBudgetMessage()}};
}

// The message of DxfUnknownKinds(kinds): ten kinds named, the rest counted.
inline std::string UnknownKindsMessage(int kinds) {
  std::string s = "Not read from the file: ";
  for (int k = 0; k < std::min(kinds, 10); ++k) s += (k ? ", 1 DXF KIND" : "1 DXF KIND") + std::to_string(k) + " entities";
  if (kinds > 10) s += ", and " + std::to_string(kinds - 10) + " other kinds";
  return s + ".";
}

// Files near the budget that make no entity at all: read whole, one short
// message, nothing added.
inline std::vector<File> NothingDrawnFiles() {
  return {{"kinds.dxf", DxfUnknownKinds(100000), UnknownKindsMessage(100000)}};
}

} // namespace budgetfx
