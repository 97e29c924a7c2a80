// Crossing marks and the split of a pass's traces over two layer drawings
// with a third drawing of vias.
#include <algorithm>
#include <unordered_map>

#include "platform/sys/sys.h"
#include "router/run.h"

namespace corbeth {

namespace {

struct Polyline {
  std::vector<float> x, y;
};

enum class Read { kOk, kEnd, kOne, kError };

// One polyline of BURDA.DAT: n in I4, x1..xn and V, y1..yn.
Read read_polyline(TextIn& in, Polyline& p) {
  std::string line;
  long long n = 0;
  if (!in.read_line(line) || !field_i(line, 0, 4, n)) return Read::kError;
  if (n == -1) return Read::kEnd;
  if (n > kTraceSlots || n < -1) return Read::kError;
  if (n <= 1) {
    float v[2];
    if (n == 1 && (!in.values(v, 2, 8, 2) || !in.values(v, 1, 8, 2))) return Read::kError;
    return n == 1 ? Read::kOne : Read::kEnd;
  }
  p.x.assign(static_cast<std::size_t>(n) + 1, 0.0f);
  p.y.assign(static_cast<std::size_t>(n), 0.0f);
  if (!in.values(p.x.data(), static_cast<int>(n) + 1, 8, 2)) return Read::kError;
  if (!in.values(p.y.data(), static_cast<int>(n), 8, 2)) return Read::kError;
  p.x.pop_back(); // the net value
  return Read::kOk;
}

// Visits the cells strictly between the segment's ends at the cell step:
// along x when both ends have the same y, else along y at the first end's x.
template <typename F>
void walk(RouterContext& ctx, float x1, float y1, float x2, float y2, F visit) {
  if (y1 == y2) {
    float lo = std::min(x1, x2), hi = std::max(x1, x2);
    int cy = ctx.cell_y(y1);
    for (float x = lo + ctx.geo.sx; x < hi; x = x + ctx.geo.sx) visit(ctx.cell_x(x), cy);
  } else {
    float lo = std::min(y1, y2), hi = std::max(y1, y2);
    int cx = ctx.cell_x(x1);
    for (float y = lo + ctx.geo.sy; y < hi; y = y + ctx.geo.sy) visit(cx, ctx.cell_y(y));
  }
}

void crsh(RouterContext& ctx, float x1, float y, float x2) {
  walk(ctx, x1, y, x2, y, [&](int cx, int cy) {
    const int v = laid_code(ctx.mget(cx, cy));
    if (v == 9992 || v == 9994 || v == kObstacle) ctx.mput(cx, cy, kCrossMark);
  });
}

void crsv(RouterContext& ctx, float x, float y1, float y2) {
  walk(ctx, x, y1, x, y2, [&](int cx, int cy) {
    const int v = laid_code(ctx.mget(cx, cy));
    if (v == 9991 || v == 9993 || v == kObstacle) ctx.mput(cx, cy, kCrossMark);
  });
}

void crsmrk(RouterContext& ctx) {
  TextIn in;
  if (!in.open(ctx.path("BURDA.DAT"))) ctx.stop("BURDA.DAT cannot be read.", 2);
  Polyline p;
  for (;;) {
    Read r = read_polyline(in, p);
    if (r == Read::kEnd || r == Read::kOne) break; // n <= 1 ends the marking
    if (r == Read::kError) ctx.stop("BURDA.DAT cannot be read.", 2);
    for (std::size_t k = 0; k + 1 < p.x.size(); ++k) {
      if (p.y[k + 1] == p.y[k])
        crsh(ctx, p.x[k], p.y[k], p.x[k + 1]);
      else
        crsv(ctx, p.x[k], p.y[k], p.y[k + 1]);
    }
  }
}

int crsseg(RouterContext& ctx, float x1, float y1, float x2, float y2) {
  bool hit = false;
  walk(ctx, x1, y1, x2, y2, [&](int cx, int cy) {
    if (ctx.mget(cx, cy) == kCrossMark) hit = true;
  });
  if (!hit) return 0;
  return y1 == y2 ? 1 : 2;
}

struct Piece {
  float x1, y1, x2, y2;
  int trace; // its polyline's place in BURDA.DAT
};

struct LayerWriter {
  DrawingWriter out[3]; // layer 1, layer 2, vias
  SlotBuffer<kOutSlots> buf[3];
  bool ok = true;
  std::vector<Piece> pieces[2];
  int trace = 0;

  void item(int b, std::initializer_list<std::pair<float, float>> pts, float kind, int pen) {
    for (auto [x, y] : pts) buf[b].push(x, y);
    PointSlot a;
    a.set_x(kind);
    a.set_y_int(pen);
    buf[b].push_raw(a);
    buf[b].push(kEndX, 0.0f);
  }
  void flush(int b) {
    if (buf[b].n > 0 && !out[b].pair(buf[b].slot.data(), buf[b].n)) ok = false;
    buf[b].clear_all();
  }
  void laywr(float x1, float y1, float x2, float y2, int layer, bool change, int pos) {
    int b = layer - 1;
    int pen = layer == 1 ? 2 : 4;
    if (change) {
      item(b, {{x1, y1}}, 102.0f, layer == 1 ? 5 : 3);
      item(2, {{x1, y1}}, 108.0f, 6);
      if (buf[2].n > 507) flush(2);
    }
    item(b, {{x1, y1}, {x2, y2}}, 0.0f, pen);
    pieces[b].push_back({x1, y1, x2, y2, trace});
    if (pos == 1) item(b, {{x1, y1}}, 106.0f, pen);
    if (pos == 3) item(b, {{x2, y2}}, 106.0f, pen);
    if (buf[b].n >= 485) flush(b);
  }
};

// Each cell of a layer that pieces of two nets reach, named once in the
// log; their count. A piece's cells are taken as the checker takes them:
// from the cell of one end to the other's in max(|dx|, |dy|) even steps.
int shared_layer_cells(RouterContext& ctx, const LayerWriter& w, int first) {
  int found = 0;
  auto net_of = [&](int k) {
    return k < static_cast<int>(ctx.split_nets.size()) ? ctx.split_nets[static_cast<std::size_t>(k)] : -1 - k;
  };
  for (int b = 0; b < 2; ++b) {
    std::unordered_map<std::uint32_t, std::pair<int, bool>> owner; // cell -> net, named
    for (const Piece& p : w.pieces[b]) {
      const int net = net_of(p.trace);
      const int cx1 = ctx.cell_x(p.x1), cy1 = ctx.cell_y(p.y1), cx2 = ctx.cell_x(p.x2), cy2 = ctx.cell_y(p.y2);
      const int n = std::max(std::abs(cx2 - cx1), std::abs(cy2 - cy1));
      for (int k = 0; k <= n; ++k) {
        const int cx = n ? cx1 + (cx2 - cx1) * k / n : cx1, cy = n ? cy1 + (cy2 - cy1) * k / n : cy1;
        if (!ctx.in_grid(cx, cy)) continue;
        const auto [o, fresh] =
            owner.emplace(static_cast<std::uint32_t>(cx) << 16 | static_cast<std::uint32_t>(cy), std::make_pair(net, false));
        if (fresh || o->second.first == net || o->second.second) continue;
        o->second.second = true;
        ++found;
        auto name = [](int v) { return v > 0 ? "net " + std::to_string(v) : std::string("a trace"); };
        ctx.say("SL" + std::to_string(first + b) + ".I: " + name(o->second.first) + " and " + name(net) +
                " share cell (" + std::to_string(cx) + ", " + std::to_string(cy) + ") on one layer.");
      }
    }
  }
  return found;
}

int cross(RouterContext& ctx) {
  TextIn in;
  LayerWriter w;
  int first = ctx.run.pass == 1 ? 1 : 4;
  for (int k = 0; k < 3; ++k) {
    std::string name = "SL" + std::to_string(first + k) + ".I";
    if (!w.out[k].open(ctx.path(name))) ctx.stop(name + " cannot be written.", 3);
  }
  bool read_ok = in.open(ctx.path("BURDA.DAT"));
  Polyline p;
  int traces = 0;
  while (read_ok) {
    Read r = read_polyline(in, p);
    if (r == Read::kEnd) break;
    if (r == Read::kOne) continue;
    if (r == Read::kError) {
      read_ok = false;
      break;
    }
    int n = static_cast<int>(p.x.size());
    w.trace = traces++;
    std::vector<int> cls(static_cast<std::size_t>(n - 1));
    for (int s = 0; s + 1 < n; ++s)
      cls[static_cast<std::size_t>(s)] = crsseg(ctx, p.x[s], p.y[s], p.x[s + 1], p.y[s + 1]);
    // Mode 1 crosses traces. A point where the trace runs straight on
    // (where a restarted search's halves met) lies inside the run, though at
    // the end of its pieces: a crossing there is the pieces' on either side,
    // however short they are, or they would stay on the layer of the trace
    // they cross.
    for (int s = 1; ctx.mode() == 1 && s + 1 < n; ++s) {
      const float ax = p.x[s] - p.x[s - 1], ay = p.y[s] - p.y[s - 1];
      const float bx = p.x[s + 1] - p.x[s], by = p.y[s + 1] - p.y[s];
      const bool straight_on = (ay == 0.0f && by == 0.0f && ax * bx > 0.0f) || (ax == 0.0f && bx == 0.0f && ay * by > 0.0f);
      if (!straight_on || ctx.mget(ctx.cell_x(p.x[s]), ctx.cell_y(p.y[s])) != kCrossMark) continue;
      const int c = ay == 0.0f ? 1 : 2;
      cls[static_cast<std::size_t>(s - 1)] = cls[static_cast<std::size_t>(s)] = c;
    }
    int layer = 1;
    for (int c : cls)
      if (c != 0) {
        layer = c;
        break;
      }
    cls[0] = layer;
    auto laysg = [&](int s, int pos) {
      int c = cls[static_cast<std::size_t>(s)];
      if (c == 0) c = layer;
      bool change = c != layer;
      w.laywr(p.x[s], p.y[s], p.x[s + 1], p.y[s + 1], c, change, pos);
      layer = c;
    };
    for (int s = 0; s + 1 < n; ++s) {
      int pos = s == 0 ? 1 : (s == n - 2 ? 3 : 2);
      laysg(s, pos);
      if (n == 2) laysg(s, 3);
    }
  }
  if (read_ok) {
    for (int k = 0; k < 3; ++k) w.flush(k);
  } else {
    ctx.say("      /CROSS/    ERROR READ \"BURDA\"");
  }
  for (int k = 0; k < 3; ++k)
    if (!w.out[k].close()) w.ok = false;
  if (!w.ok) ctx.stop("A layer drawing cannot be written.", 3);
  return read_ok ? shared_layer_cells(ctx, w, first) : 0;
}

} // namespace

int laysw(RouterContext& ctx) {
  std::string text;
  if (!psys::file_exists(ctx.path("Sloitr.dat")) || !psys::read_file(ctx.path("Sloitr.dat"), text))
    return 0;
  if (text.empty() || (text[0] != 'Y' && text[0] != 'y')) return 0;
  crsmrk(ctx);
  const int shared = cross(ctx);
  ctx.mclose_delete();
  return shared;
}

} // namespace corbeth
