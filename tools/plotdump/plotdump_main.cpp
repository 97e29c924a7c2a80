// plotdump [--result] [--model DIR] FILE
//
// Reads FILE (and FILE's .ppb companion, unless it is a router result) the
// way the editor does and prints one line per entity, in file order, on
// standard output: the kind, the header words and the geometry, points in
// integer micrometres and angles in degrees. Everything else goes to
// standard error. Exit status: 0 read whole, 1 damaged (what was read is
// still printed), 2 usage error or a file that cannot be opened.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/document/DrawingReader.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

int usage() {
  std::fputs("usage: plotdump [--result] [--model DIR] FILE\n"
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

int main(int argc, char** argv) {
  std::int32_t flag = kReadPlain;
  std::string model, file;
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
  std::FILE* f = psys::open_file(path, "rb");
  if (!f) {
    std::fprintf(stderr, "plotdump: cannot open %s\n", file.c_str());
    return 2;
  }
  std::FILE* ppb = flag == kReadResult ? nullptr : psys::open_file(companion_of(path), "rb");
  list_db* db = vxpl_create_db();
  int rc = ReadDrawingFile(f, ppb, db, flag);
  std::fclose(f);
  if (ppb) std::fclose(ppb);

  // The database holds the newest entity first: print from the tail.
  std::vector<std::string> lines;
  plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind == plotbytes::kDeleted) return;
    lines.push_back(describe(plotbytes::CopyEntity(item), kind));
  });
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) std::printf("%s\n", it->c_str());
  if (!DrawingReadProblem().empty()) std::fprintf(stderr, "plotdump: %s\n", DrawingReadProblem().c_str());
  vxpl_destroy_db(db);
  return rc == kDrawingDamaged ? 1 : 0;
}
