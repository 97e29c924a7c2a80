// Exchange-format tests: a fresh plot database and entity counter per test,
// streams over strings, and the database read back as plain records.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>

#include "editor/exchange/Gerber.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace xt {

// One entity as the tests compare it.
struct Ent {
  int kind = -1;
  entity_header h{};
  std::vector<cpoint> pts; // segment ends, polyline points, circle/arc centre
  bool closed = false;
  double r = 0, start = 0, end = 0, chord = 0;
  std::string chars;
  ::text t{};
  vxpl_font_description font{};
};

// The live entities from the head (newest first).
inline std::vector<Ent> Entities(const list_db* db) {
  std::vector<Ent> out;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS);
    if (item.page == -1) break;
    const uint32_t size = vx_get_boxed_obj_size(item);
    std::vector<double> buf(size / 8 + 8, 0.0);
    vxpl_read_entity(item, buf.data(), size);
    Ent e;
    e.kind = vxpl_entity_kind(item);
    std::memcpy(&e.h, buf.data(), sizeof e.h);
    switch (e.kind) {
    case VXPL_SEGMENT: {
      auto* s = reinterpret_cast<plot_segment*>(buf.data());
      e.pts = {s->s.p1, s->s.p2};
      break;
    }
    case VXPL_POLYLINE: {
      auto* p = reinterpret_cast<plot_polyline*>(buf.data());
      e.closed = p->pl.closed != 0;
      e.pts.assign(p->pl.p, p->pl.p + p->pl.n);
      break;
    }
    case VXPL_CIRCLE: {
      auto* c = reinterpret_cast<plot_circle*>(buf.data());
      e.pts = {c->c.centre};
      e.r = c->c.r;
      e.chord = c->chord_angle;
      break;
    }
    case VXPL_ARC: {
      auto* a = reinterpret_cast<plot_arc*>(buf.data());
      e.pts = {a->arc.centre};
      e.r = a->arc.r;
      e.start = a->arc.start;
      e.end = a->arc.end;
      e.chord = a->chord_angle;
      break;
    }
    case VXPL_TEXT: {
      auto* t = reinterpret_cast<plot_text*>(buf.data());
      e.font = t->font;
      e.t = t->t;
      e.pts = {t->t.origin};
      e.chars.assign(t->t.str, t->t.len);
      break;
    }
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Oldest first: the order in which a reader added them.
inline std::vector<Ent> InOrder(const list_db* db) {
  auto v = Entities(db);
  return std::vector<Ent>(v.rbegin(), v.rend());
}

inline std::string Num(double v) {
  double r = std::round(v * 1000.0) / 1000.0;
  if (r == 0) r = 0; // no "-0"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", r);
  return buf;
}

// "S0 (0,0) (2500,0)": kind letter (A arc, C circle, S segment, P open and
// Q closed polyline, T text), pen, the points rounded to 0.001, then radius,
// angles or the text.
inline std::string Describe(const Ent& e) {
  static const char kLetters[] = "ACE?xSPTe";
  std::string s(1, e.kind >= 0 && e.kind <= 8 ? kLetters[e.kind] : '?');
  if (e.kind == VXPL_POLYLINE && e.closed) s = "Q";
  s += std::to_string(e.h.pen);
  for (const cpoint& p : e.pts) s += " (" + Num(p.x) + "," + Num(p.y) + ")";
  if (e.kind == VXPL_CIRCLE) s += " r" + Num(e.r);
  if (e.kind == VXPL_ARC) s += " r" + Num(e.r) + " " + Num(e.start) + ".." + Num(e.end);
  if (e.kind == VXPL_TEXT) s += " '" + e.chars + "'";
  return s;
}

inline std::vector<std::string> Described(const list_db* db) {
  std::vector<std::string> out;
  for (const Ent& e : InOrder(db)) out.push_back(Describe(e));
  return out;
}

// A stream reading `bytes` (kept alive by the holder).
class InputOf {
public:
  explicit InputOf(std::string bytes) : bytes_(std::move(bytes)) {
    f_ = bytes_.empty() ? std::tmpfile() : fmemopen(bytes_.data(), bytes_.size(), "rb");
  }
  ~InputOf() {
    if (f_) std::fclose(f_);
  }
  operator std::FILE*() const { return f_; }

private:
  std::string bytes_;
  std::FILE* f_;
};

// Whatever `write(FILE*)` puts into a stream.
template <class F>
std::string Written(F&& write) {
  std::FILE* f = std::tmpfile();
  write(f);
  std::fflush(f);
  std::string out;
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// The entities a Gerber file reads back as, in order, with the default
// apertures.
inline std::vector<Ent> GerberReadBack(const std::string& file) {
  list_db* back = vxpl_create_db();
  float sizes[kGerberApertureCount];
  DefaultGerberApertures(sizes);
  InputOf in(file);
  ReadGerberFile(back, in, sizes);
  std::vector<Ent> all = InOrder(back);
  vxpl_destroy_db(back);
  return all;
}

// ---- gerbv, the independent Gerber reader ------------------------------------------------------

inline bool HaveGerbv() { return std::system("command -v gerbv >/dev/null 2>&1") == 0; }

// A folder of its own for gerbv's files, removed at the end.
struct TempDir {
  std::string path;
  TempDir() {
    char dir[] = "/tmp/orv_gerber_XXXXXX";
    if (mkdtemp(dir)) path = dir;
  }
  ~TempDir() {
    if (!path.empty()) (void)std::system(("rm -rf " + path).c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// gerbv run on `in` with `args`; its error stream.
inline std::string Gerbv(const TempDir& dir, const std::string& args, const std::string& in) {
  const std::string errors = dir.path + "/errors.txt";
  (void)std::system(("timeout 60 gerbv " + args + " " + in + " >/dev/null 2>" + errors).c_str());
  std::string said;
  psys::read_file(errors, said);
  return said;
}

// gerbv's picture of a Gerber file: white copper on black, no smoothing,
// `view` the window ("-O 0x0 -W 3x2 -D 1000": origin and size in inches,
// dots an inch).
inline QImage GerbvPicture(const TempDir& dir, const std::string& name, const std::string& file,
                           const std::string& view) {
  const std::string in = dir.path + "/" + name + ".gbr", png = dir.path + "/" + name + ".png";
  {
    std::ofstream f(in, std::ios::binary);
    f << file;
  }
  Gerbv(dir, "-x png -B 0 " + view + " -b '#000000' -f '#FFFFFF' -o " + png, in);
  return QImage(QString::fromStdString(png));
}

// Two of gerbv's pictures of one window compared: the copper dots of each,
// and the dots of copper in the second with no lit dot of the first within
// a dot (edges round a little differently). Copper is what is at least two
// dots wide: gerbv draws a zero-size aperture as a line one dot wide at any
// scale, which stands for no copper.
struct CopperCompare {
  long first = 0, second = 0, added = 0;
  bool same() const { return first > 0 && std::labs(second - first) <= first / 50 && added <= first / 200; }
};
inline CopperCompare CompareCopper(const QImage& a0, const QImage& b0) {
  CopperCompare c;
  if (a0.isNull() || b0.isNull() || a0.size() != b0.size()) return c;
  const QImage a = a0.convertToFormat(QImage::Format_Grayscale8), b = b0.convertToFormat(QImage::Format_Grayscale8);
  const int w = a.width(), h = a.height();
  auto lit = [&](const QImage& i, int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && i.constScanLine(y)[x] > 64;
  };
  // In a square of two by two lit dots.
  auto copper = [&](const QImage& i, int x, int y) {
    if (!lit(i, x, y)) return false;
    for (int dy = -1; dy <= 0; ++dy)
      for (int dx = -1; dx <= 0; ++dx)
        if (lit(i, x + dx, y + dy) && lit(i, x + dx + 1, y + dy) && lit(i, x + dx, y + dy + 1) &&
            lit(i, x + dx + 1, y + dy + 1))
          return true;
    return false;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      c.first += copper(a, x, y);
      if (!copper(b, x, y)) continue;
      ++c.second;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = lit(a, x + dx, y + dy);
      c.added += !near;
    }
  return c;
}
inline std::ostream& operator<<(std::ostream& o, const CopperCompare& c) {
  return o << "copper dots " << c.first << " against " << c.second << ", " << c.added << " new";
}

class ExchangeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetDocumentState();
    db = vxpl_create_db();
  }
  void TearDown() override {
    vxpl_destroy_db(db);
    ResetDocumentState();
  }
  list_db* db = nullptr;
};

// The bytes of a file under tests/fixtures.
inline std::string ReadFixture(const std::string& name) {
  std::string out;
  if (std::FILE* f = std::fopen((std::string(ORV_FIXTURE_DIR) + "/" + name).c_str(), "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

inline std::string Crlf(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

struct Extents {
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  void add(cpoint p) {
    x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
  }
};

// The extents of the drawing's curves in micrometres (texts aside), circles
// and arcs sampled finely.
inline Extents ExtentsOf(const list_db* db) {
  Extents e;
  for (const Ent& ent : Entities(db)) {
    if (ent.kind == VXPL_CIRCLE || ent.kind == VXPL_ARC) {
      double sweep = ent.kind == VXPL_CIRCLE ? 2 * 3.14159265358979323846 : ent.end - ent.start;
      while (sweep <= 0) sweep += 2 * 3.14159265358979323846;
      const double start = ent.kind == VXPL_CIRCLE ? 0 : ent.start;
      for (int k = 0; k <= 36000; ++k) {
        const double a = start + sweep * k / 36000;
        e.add({ent.pts[0].x + ent.r * std::cos(a), ent.pts[0].y + ent.r * std::sin(a)});
      }
    } else if (ent.kind != VXPL_TEXT) {
      for (const cpoint& p : ent.pts) e.add(p);
    }
  }
  return e;
}

} // namespace xt
