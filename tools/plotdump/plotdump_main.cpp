// plotdump [--result] [--model DIR] FILE
// plotdump --write hpgl|dxf|gerber IN OUT
//
// Reads FILE (and FILE's .ppb companion, unless it is a router result) the
// way the editor does and prints one line per entity, in file order, on
// standard output: the kind, the header words and the geometry, points in
// integer micrometres and angles in degrees. HPGL (.plt, .hpg), DXF, Gerber
// (.gbr and the other layer names, or by content) and text graphics (.grf)
// files are read as Open chooses them; what a reader or writer left out is
// said once on standard error. With --write, IN (any readable file) is written to OUT in
// the format named. Everything else goes to standard error. Exit status: 0
// read (or written) whole, 1 damaged (what was read is still printed), 2
// usage error or a file that cannot be opened or written.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/document/DrawingReader.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/exchange/ExchangeFiles.h"
#include "editor/exchange/ExchangeReport.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

int usage() {
  std::fputs("usage: plotdump [--result] [--model DIR] FILE\n"
             "       plotdump --write hpgl|dxf|gerber IN OUT\n"
             "  --result     read FILE as a router result (unexplained entities become markers)\n"
             "  --model DIR  read FILE as a drawing of the model in DIR\n",
             stderr);
  return 2;
}

std::string um(double v) { return std::to_string(std::llround(v)); }
std::string pt(const cpoint& p) { return "(" + um(p.x) + "," + um(p.y) + ")"; }
std::string deg(double rad) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", rad * 180.0 / M_PI);
  return b;
}
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

std::string header_words(const entity_header& h) {
  char b[256];
  std::snprintf(b, sizeof b,
                "pen=%d lt=%d width=%s mark=%d grouped=%d role=%d owner=%d oi=%d number=%d refs=%d,%d,%d,%d",
                h.pen, h.line_type, um(h.width).c_str(), h.mark, h.grouped, h.role, h.owner, h.owner_index,
                h.number, h.ref1, h.ref2, h.ref3, h.ref4);
  return b;
}

std::string quoted(std::string_view cp1251) {
  std::string out = "\"";
  for (char c : psys::cp1251_to_utf8(cp1251)) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out + "\"";
}

std::string describe(const std::string& e, std::uint8_t kind) {
  entity_header h;
  std::memcpy(&h, e.data(), sizeof h);
  std::string words = header_words(h);
  switch (kind) {
  case plotbytes::kSegment: {
    plot_segment s;
    std::memcpy(&s, e.data(), sizeof s);
    return "segment " + words + " " + pt(s.s.p1) + " " + pt(s.s.p2);
  }
  case plotbytes::kPolyline: {
    std::uint32_t n = plotbytes::Get<std::uint32_t>(e, plotbytes::kPolyCount);
    std::string line = "polyline " + words + " closed=" +
                       std::to_string(plotbytes::Get<std::uint32_t>(e, plotbytes::kPolyClosed)) +
                       " n=" + std::to_string(n);
    for (std::uint32_t i = 0; i < n && plotbytes::kPolyPoints + 16 * (i + 1) <= e.size(); ++i)
      line += " " + pt({plotbytes::Get<double>(e, plotbytes::kPolyPoints + 16 * i),
                        plotbytes::Get<double>(e, plotbytes::kPolyPoints + 16 * i + 8)});
    return line;
  }
  case plotbytes::kCircle: {
    plot_circle c;
    std::memcpy(&c, e.data(), sizeof c);
    return "circle " + words + " centre=" + pt(c.c.centre) + " r=" + um(c.c.r);
  }
  case plotbytes::kArc: {
    plot_arc a;
    std::memcpy(&a, e.data(), sizeof a);
    return "arc " + words + " centre=" + pt(a.arc.centre) + " r=" + um(a.arc.r) + " start=" + deg(a.arc.start) +
           " end=" + deg(a.arc.end);
  }
  case plotbytes::kEllipse: {
    plot_ellip el;
    std::memcpy(&el, e.data(), sizeof el);
    return "ellipse " + words + " centre=" + pt(el.e.centre) + " a=" + um(el.e.a) + " b=" + um(el.e.b) +
           " sin=" + num(el.e.axis.sin) + " cos=" + num(el.e.axis.cos);
  }
  case plotbytes::kEllArc: {
    plot_trellip el;
    std::memcpy(&el, e.data(), sizeof el);
    return "ellarc " + words + " centre=" + pt(el.e.e.centre) + " a=" + um(el.e.e.a) + " b=" + um(el.e.e.b) +
           " sin=" + num(el.e.e.axis.sin) + " cos=" + num(el.e.e.axis.cos) + " start=" + deg(el.e.start) +
           " end=" + deg(el.e.end);
  }
  case plotbytes::kText: {
    if (e.size() < plotbytes::kTextChars) return "text " + words;
    std::uint32_t len = plotbytes::Get<std::uint32_t>(e, plotbytes::kTextLen);
    len = std::min<std::uint32_t>(len, static_cast<std::uint32_t>(e.size() - plotbytes::kTextChars));
    cpoint origin{plotbytes::Get<double>(e, plotbytes::kTextRecord), plotbytes::Get<double>(e, plotbytes::kTextRecord + 8)};
    return "text " + words + " origin=" + pt(origin) +
           " height=" + um(plotbytes::Get<double>(e, plotbytes::kTextRecord + 40)) + " " +
           quoted(std::string_view(e.data() + plotbytes::kTextChars, len));
  }
  default: return "kind" + std::to_string(kind) + " " + words;
  }
}

std::string companion_of(const std::string& path) {
  std::string name = psys::file_name_of(path);
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot));
  return base + ".ppb";
}

} // namespace

// Reads a file into the database: an exchange format by its extension,
// anything else as a drawing. 0 whole, 1 damaged, 2 not opened.
int read_file(const std::string& path, const std::string& shown, list_db* db, std::int32_t flag) {
  if (RecognizeExchangeFile(path) != ExchangeFormat::None) {
    if (ReadExchangeFile(db, path, 1)) {
      // What the reader left out, once; a file it stopped reading is damaged.
      const bool stopped = exchange::LastReport().stopped();
      if (const std::string left = exchange::TakeReportMessage(); !left.empty())
        std::fprintf(stderr, "plotdump: %s: %s\n", shown.c_str(), left.c_str());
      return stopped ? 1 : 0;
    }
    std::fprintf(stderr, "plotdump: cannot open %s\n", shown.c_str());
    return 2;
  }
  std::FILE* f = psys::open_file(path, "rb");
  if (!f) {
    std::fprintf(stderr, "plotdump: cannot open %s\n", shown.c_str());
    return 2;
  }
  std::FILE* ppb = flag == kReadResult ? nullptr : psys::open_file(companion_of(path), "rb");
  int rc = ReadDrawingFile(f, ppb, db, flag);
  std::fclose(f);
  if (ppb) std::fclose(ppb);
  if (!DrawingReadProblem().empty()) std::fprintf(stderr, "plotdump: %s\n", DrawingReadProblem().c_str());
  return rc == kDrawingDamaged ? 1 : 0;
}

// --write FORMAT IN OUT, with the editor's default pen colours for DXF.
int write_file(const std::string& format, const std::string& in, const std::string& out) {
  const ExchangeFormat f = format == "hpgl"     ? ExchangeFormat::Hpgl
                           : format == "dxf"    ? ExchangeFormat::Dxf
                           : format == "gerber" ? ExchangeFormat::Gerber
                                                : ExchangeFormat::None;
  if (f == ExchangeFormat::None) return usage();
  list_db* db = vxpl_create_db();
  int rc = read_file(psys::resolve_path(in), in, db, kReadPlain);
  if (rc != 2) {
    ViewSettings vs{};
    SetDefaultViewSettings(vs);
    float pens[8][3];
    for (int p = 0; p < 8; ++p) GetPenColor(pens[p], p, &vs);
    float widths[8];
    for (int p = 0; p < 8; ++p) widths[p] = GetPenWidth(p, &vs);
    if (!WriteExchangeFile(db, psys::resolve_path(out), f, pens, widths)) {
      std::fprintf(stderr, "plotdump: cannot write %s\n", out.c_str());
      rc = 2;
    } else if (const std::string left = exchange::TakeReportMessage(); !left.empty()) {
      std::fprintf(stderr, "plotdump: %s: %s\n", out.c_str(), left.c_str());
    }
  }
  vxpl_destroy_db(db);
  return rc;
}

int main(int argc, char** argv) {
  std::int32_t flag = kReadPlain;
  std::string model, file;
  if (argc >= 2 && std::string(argv[1]) == "--write") return argc == 5 ? write_file(argv[2], argv[3], argv[4]) : usage();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--result") flag = kReadResult;
    else if (a == "--model" && i + 1 < argc) model = argv[++i];
    else if (a == "--help" || a == "-h") return usage(), 0;
    else if (!a.empty() && a[0] == '-') return usage();
    else if (file.empty()) file = a;
    else return usage();
  }
  if (file.empty()) return usage();
  std::string path = psys::resolve_path(file);
  if (!model.empty()) {
    std::string dir = psys::resolve_path(model);
    if (!psys::dir_exists(dir)) {
      std::fprintf(stderr, "plotdump: no model folder %s\n", model.c_str());
      return 2;
    }
    g_doc.ModelFolder = dir;
    g_doc.DrawingPath = psys::join_path(dir, "Untitl.i");
    g_doc.ModelRegime = 1;
    if (flag == kReadPlain) flag = kReadModel;
  }
  list_db* db = vxpl_create_db();
  const int rc = read_file(path, file, db, flag);
  if (rc == 2) {
    vxpl_destroy_db(db);
    return 2;
  }

  // The database holds the newest entity first: print from the tail.
  std::vector<std::string> lines;
  plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind == plotbytes::kDeleted) return;
    lines.push_back(describe(plotbytes::CopyEntity(item), kind));
  });
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) std::printf("%s\n", it->c_str());
  vxpl_destroy_db(db);
  return rc;
}
