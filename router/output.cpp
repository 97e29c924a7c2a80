// Trace output after each net and the files at the end of a pass: the trace
// list BURDA.DAT, the work drawing MRAK.I, the failure files REV.DAT, BAD.G
// and BAD.I, the result drawing S<pass>.I and the next pass's TRPOVT.DAT.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <unordered_map>

#include "platform/sys/sys.h"
#include "router/run.h"

namespace corbeth {

namespace {

void must(RouterContext& ctx, bool ok, const std::string& file) {
  if (!ok) ctx.stop(file + " cannot be written.", 3);
}

std::string i8s(std::initializer_list<long long> v) {
  std::string s;
  for (long long x : v) s += psys::fortran_i(x, 8);
  return s;
}

// Four digits, a point and two truncated decimals; false when the value does
// not fit those seven characters.
bool coord7(float v, std::string& out) {
  if (!(v >= 0.0f && v < 10000.0f)) {
    out = "****.**";
    return false;
  }
  int ip = static_cast<int>(v);
  int d[4] = {ip / 1000, ip / 100 - 10 * (ip / 1000), ip / 10 - 10 * (ip / 100), ip - 10 * (ip / 10)};
  float t10 = v * 10.0f;
  float t100 = v * 100.0f;
  int tenths = static_cast<int>(t10) - 10 * ip;
  int hundredths = static_cast<int>(t100) - 100 * ip - 10 * tenths;
  out.clear();
  for (int k : d) out += static_cast<char>('0' + k);
  out += '.';
  out += static_cast<char>('0' + std::clamp(tenths, 0, 9));
  out += static_cast<char>('0' + std::clamp(hundredths, 0, 9));
  return true;
}

void write_mrak_record(RouterContext& ctx, PassFiles& f, const PointSlot* s, int n) {
  must(ctx, f.mrak.pair(s, n), "MRAK.I");
}

void append_bad(RouterContext& ctx, PassFiles& f, float x1, float y1, float x2, float y2) {
  SlotBuffer<kOutSlots>& b = ctx.badbuf;
  if (b.n >= kOutSlots) flush_bad(ctx, f);
  if (b.n == 0) b.clear_all();
  b.push(x1, y1);
  b.push(x2, y2);
  PointSlot a;
  a.set_x(0.0f);
  a.set_y_int(2);
  b.push_raw(a);
  b.push(kEndX, 0.0f);
}

// Pass 1: the failure is the net's n-th record, so n is its pair. On later
// passes each connection routes the pair read from TRPOVT.DAT, and the net's
// records come in the order of its connections (junction marks aside), so the
// record's ordinal names its pair. (Looking the pair up by the cell of the
// record's first pin names the pair before it whenever the pick kept the ends
// in order, and the failed pair would never be routed again.)
int pair_index(const RouterContext& ctx, int ordinal) {
  if (ctx.run.pass == 1) return ctx.run.polylines;
  if (ordinal >= 1 && ordinal <= ctx.run.net_connections &&
      ordinal <= static_cast<int>(ctx.run.net_pairs.size()))
    return ctx.run.net_pairs[static_cast<std::size_t>(ordinal - 1)];
  return ctx.run.pair;
}

void wrrev(RouterContext& ctx, PassFiles& f, int ordinal, float x1, float y1, float x2, float y2) {
  int net = ctx.run.pass == 1 ? ctx.run.net_to_route : ctx.run.current.net;
  must(ctx, f.rev.line(i8s({5, net, pair_index(ctx, ordinal)})), "REV.DAT");
  const float v[5] = {x1, y1, x2, y2, 9999.0f};
  must(ctx, f.rev.values(v, 5, 8, 2), "REV.DAT");
}

void wrbadg(RouterContext& ctx, PassFiles& f, float x1, float y1, float x2, float y2) {
  must(ctx, f.badg.line("LOM :"), "BAD.G");
  must(ctx, f.badg.line(crdchr(x1, y1, 1)), "BAD.G");
  must(ctx, f.badg.line(crdchr(x2, y2, 0)), "BAD.G");
  std::string t;
  if (!coord7(x1, t) || !coord7(y1, t) || !coord7(x2, t) || !coord7(y2, t))
    ctx.say_repeated("BAD.G: a coordinate of the failed connection does not fit 0000.00 .. 9999.99");
}

// One record of the trace buffer: the trace list and the run's length.
void g4(RouterContext& ctx, PassFiles& f, int first, int n, int kind) {
  if (n > kTraceSlots) ctx.say_repeated(" /G4/  N >1024  = " + std::to_string(n));
  const auto& tb = ctx.search.trbuf;
  if (kind == 12 && n >= 2) {
    must(ctx, f.burda.line(psys::fortran_i(n, 4)), "BURDA.DAT");
    std::vector<float> xs, ys;
    for (int k = 0; k < n; ++k) {
      xs.push_back(tb.at(first + k).x());
      ys.push_back(tb.at(first + k).y());
    }
    xs.push_back(ctx.pinlst.trailing());
    must(ctx, f.burda.values(xs.data(), n + 1, 8, 2), "BURDA.DAT");
    must(ctx, f.burda.values(ys.data(), n, 8, 2), "BURDA.DAT");
  }
  if (kind == 11 || n >= 2) {
    float len = 0.0f;
    if (kind == 11) {
      float dx = tb.at(first + 1).x() - tb.at(first).x();
      float dy = tb.at(first + 1).y() - tb.at(first).y();
      float a = dx * dx;
      float b = dy * dy;
      len = std::sqrt(a + b);
    } else {
      for (int k = 1; k < n; ++k) {
        float dx = tb.at(first + k).x() - tb.at(first + k - 1).x();
        float dy = tb.at(first + k).y() - tb.at(first + k - 1).y();
        float a = dx * dx;
        float b = dy * dy;
        len = len + std::sqrt(a + b);
      }
    }
    ctx.run.total_length = ctx.run.total_length + len;
  }
}

} // namespace

std::int32_t atrcod_pen(int code) { return code > 8 ? code - 8 : code; }

void atrcod(RouterContext& ctx, PointSlot& attr, PointSlot& end, int code) {
  attr.set_y_int(atrcod_pen(code) & 0xff);
  if (std::fabs(end.y() - kEndX) <= 0.0001f)
    end.set_y(0.0f);
  else
    end.set_y(ctx.pinlst.trailing());
}

std::string crdchr(float x, float y, int flag) {
  std::string a, b;
  coord7(x, a);
  coord7(y, b);
  return a + "," + b + (flag == 1 ? ",:" : ";;");
}

void flmrak(RouterContext& ctx, PassFiles& f) {
  SlotBuffer<kOutSlots>& m = ctx.mrkbuf;
  if (m.n > 0) {
    m.at(m.n).set_x(kEndX);
    write_mrak_record(ctx, f, m.slot.data(), m.n);
  }
  m.clear_all();
}

void flush_bad(RouterContext& ctx, PassFiles& f) {
  must(ctx, f.bad.pair(ctx.badbuf.slot.data(), ctx.badbuf.n), "BAD.I");
  ctx.badbuf.clear_all();
}

void g4_xyz(RouterContext& ctx, PassFiles& f) {
  auto& tb = ctx.search.trbuf;
  int npt = tb.n;
  if (npt + ctx.mrkbuf.n > 511) flmrak(ctx, f);
  int s = 1;
  int ordinal = 0; // connection of the record (junction marks are not connections)
  bool routed = false, failed = false;
  for (int i = 1; i <= npt; ++i) {
    if (!tb.at(i).is_end()) continue;
    if (i < 2 || tb.at(i - 1).x() != 102.0f) ++ordinal;
    int kind = 12;
    float ey = tb.at(i).y();
    if (ey < 0.0f && ey != -999.0f) {
      kind = 11;
      ctx.run.polylines = to_i16(ctx.run.polylines + 1, "polyline count");
    }
    ctx.run.net_result = static_cast<std::int16_t>(kind);
    (kind == 12 ? routed : failed) = true;
    int n = i - s - 1;
    if (n > 0) {
      if (s > kTraceSlots) ctx.say_repeated(" /G4 -XYZ/  I0 > 1024 = " + std::to_string(s));
      g4(ctx, f, s, n, kind);
      const int net = ctx.run.pass == 1 ? ctx.run.net_to_route : ctx.run.current.net;
      if (kind == 12 && n >= 2) {
        LaidTrace t;
        t.net = net;
        t.pts.reserve(static_cast<std::size_t>(n));
        for (int k = s; k < s + n; ++k) t.pts.emplace_back(tb.at(k).x(), tb.at(k).y());
        ctx.laid.push_back(std::move(t));
        ++ctx.tallies[net].routed;
      } else if (kind == 11) {
        ++ctx.tallies[net].failed;
      }
      if (kind == 12) {
        ctx.run.polylines = to_i16(ctx.run.polylines + 1, "polyline count");
        atrcod(ctx, tb.at(i - 1), tb.at(i), ctx.run.pass == 1 ? 12 : 9);
        int len = i - s + 1;
        if (ctx.mrkbuf.n + len > kOutSlots) flmrak(ctx, f);
        if (len > kOutSlots) {
          // Longer than the buffer: written as a record of its own.
          write_mrak_record(ctx, f, &tb.at(s), len);
        } else {
          for (int k = s; k <= i; ++k) {
            bool end = tb.at(k).is_end();
            int before = ctx.mrkbuf.n;
            ctx.mrkbuf.push_raw(tb.at(k));
            if (end && before >= 450) flmrak(ctx, f);
          }
        }
      } else {
        ctx.run.failed_conns = to_i16(ctx.run.failed_conns + 1, "failed connections");
        float x1 = tb.at(s).x(), y1 = tb.at(s).y(), x2 = tb.at(s + 1).x(), y2 = tb.at(s + 1).y();
        wrrev(ctx, f, ordinal, x1, y1, x2, y2);
        wrbadg(ctx, f, x1, y1, x2, y2);
        // Every failed connection goes to BAD.I once, whatever the pass.
        append_bad(ctx, f, x1, y1, x2, y2);
      }
    }
    s = i + 1;
  }
  tb.n = 0;
  if (routed && failed) ctx.run.net_result = 5;
}

namespace {

// Every cell of a trace as the checker takes it: each segment from the cell
// of one point to the cell of the next in max(|dx|, |dy|) even steps; cells
// off the grid are passed over. `step(cell, axis)` with the cell's place in
// the grid and the segment's axis (0 along X, 1 along Y, 2 neither).
template <class Step>
void walk_trace(const RouterContext& ctx, const LaidTrace& tr, Step&& step) {
  const int nx = ctx.geo.nx, ny = ctx.geo.ny;
  if (tr.pts.empty()) return;
  int cx2 = ctx.cell_x(tr.pts[0].first), cy2 = ctx.cell_y(tr.pts[0].second);
  for (std::size_t s = 0; s + 1 < tr.pts.size(); ++s) {
    const int cx1 = cx2, cy1 = cy2; // the end of the segment before
    cx2 = ctx.cell_x(tr.pts[s + 1].first), cy2 = ctx.cell_y(tr.pts[s + 1].second);
    const long long dx = static_cast<long long>(cx2) - cx1, dy = static_cast<long long>(cy2) - cy1;
    const long long n = std::max(std::llabs(dx), std::llabs(dy));
    if (n > 2LL * (nx + ny)) continue; // not a trace of this grid
    const std::uint32_t axis = cy1 == cy2 ? 0 : (cx1 == cx2 ? 1 : 2);
    // Along an axis or a diagonal every step is one cell; other slopes
    // round as the checker rounds.
    const bool even = dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy);
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    if (even && ctx.in_grid(cx1, cy1) && ctx.in_grid(cx2, cy2)) {
      // Both ends in the grid: so is every cell between them, one cell's
      // place apart. Most segments are such, and most steps are theirs.
      std::uint32_t c = static_cast<std::uint32_t>(cy1 - 1) * static_cast<std::uint32_t>(nx) +
                        static_cast<std::uint32_t>(cx1 - 1);
      const std::uint32_t dc = static_cast<std::uint32_t>(sy * nx + sx);
      for (long long k = 0; k <= n; ++k, c += dc) step(c, axis);
      continue;
    }
    for (long long k = 0; k <= n; ++k) {
      const int cx = even ? cx1 + sx * static_cast<int>(k) : static_cast<int>(cx1 + dx * k / n);
      const int cy = even ? cy1 + sy * static_cast<int>(k) : static_cast<int>(cy1 + dy * k / n);
      if (!ctx.in_grid(cx, cy)) continue;
      step(static_cast<std::uint32_t>(cy - 1) * static_cast<std::uint32_t>(nx) + static_cast<std::uint32_t>(cx - 1),
           axis);
    }
  }
}

} // namespace

int check_shorts(RouterContext& ctx, PassFiles& f) {
  // The first trace to reach a cell owns it, and later traces are held
  // against it. Only the cells that matter are kept: those two steps reach
  // and those a step shares with a pin. A bit per cell of the grid finds
  // them. Between searches the search's list of touched cells holds nothing
  // (every search starts it afresh), so the bits live there when they fit:
  // on a large board a page the run has not touched yet costs more than the
  // whole walk. A grid too large for it gets memory of its own.
  const int nx = ctx.geo.nx, ny = ctx.geo.ny;
  if (nx < 1 || ny < 1) return 0;
  const std::size_t words = (static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) + 31) / 32;
  if (words > static_cast<std::size_t>(TouchedCells::kMax) && ctx.check_bits.size() < words)
    ctx.check_bits.resize(words);
  const std::span<std::uint32_t> bit(
      words <= static_cast<std::size_t>(TouchedCells::kMax) ? ctx.search.touched.cell.get() : ctx.check_bits.data(),
      words);
  std::fill(bit.begin(), bit.end(), 0);
  ctx.search.touched.active = false;
  ctx.search.touched.count = 0;
  auto test = [&](std::uint32_t c) { return (bit[c / 32] >> (c % 32) & 1) != 0; };
  auto set = [&](std::uint32_t c) { bit[c / 32] |= std::uint32_t{1} << (c % 32); };
  // The task's pins by cell.
  std::vector<std::pair<std::uint32_t, int>> pins; // cell, net
  for (const TaskPin& p : ctx.task_pins) {
    const int cx = ctx.cell_x(p.x), cy = ctx.cell_y(p.y);
    if (ctx.in_grid(cx, cy))
      pins.emplace_back(static_cast<std::uint32_t>(cy - 1) * static_cast<std::uint32_t>(nx) + static_cast<std::uint32_t>(cx - 1),
                        p.net);
  }
  std::sort(pins.begin(), pins.end());
  // First walk: the cells reached again, and the pins' cells any step reaches.
  std::vector<std::uint32_t> shared;
  for (const LaidTrace& tr : ctx.laid)
    walk_trace(ctx, tr, [&](std::uint32_t c, std::uint32_t) {
      if (test(c))
        shared.push_back(c);
      else
        set(c);
    });
  for (const auto& [c, net] : pins)
    if (test(c)) shared.push_back(c);
  std::fill(bit.begin(), bit.end(), 0);
  for (std::uint32_t c : shared) set(c);
  // A shared cell's place among them is the count of bits before its own,
  // taken from a running count at every eighth word: no list to sort or
  // search. Most words hold no bit, and a word's bits are counted in
  // registers, not by the library call the compiler makes for a processor
  // without a count instruction.
  auto ones = [](std::uint32_t v) -> std::uint32_t {
    if (v == 0) return 0;
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return (((v + (v >> 4)) & 0x0f0f0f0fu) * 0x01010101u) >> 24;
  };
  constexpr std::size_t kBlock = 8;
  std::vector<std::uint32_t> before((bit.size() + kBlock - 1) / kBlock);
  std::uint32_t cells_shared = 0;
  for (std::size_t w = 0; w < bit.size(); ++w) {
    if (w % kBlock == 0) before[w / kBlock] = cells_shared;
    cells_shared += ones(bit[w]);
  }
  auto place = [&](std::uint32_t c) {
    const std::size_t w = c / 32;
    std::uint32_t n = before[w / kBlock];
    for (std::size_t v = w / kBlock * kBlock; v < w; ++v) n += ones(bit[v]);
    return n + ones(bit[w] & ((std::uint32_t{1} << (c % 32)) - 1));
  };
  // Per shared cell: the step that owns it, as (trace + 1) << 3 | axis
  // (0: none yet; a pass's counts are 16-bit, so its traces fit), and bit 2
  // when a pin lies there.
  std::vector<std::uint32_t> owners(cells_shared, 0);
  constexpr std::uint32_t kPinHere = 4;
  for (const auto& [c, net] : pins)
    if (test(c)) owners[place(c)] |= kPinHere;
  // What each trace shares first in the walk: the cell and the other net
  // (0: none), and when the walk met it.
  const int mode = ctx.mode();
  struct Hit {
    int cx = 0, cy = 0, net = 0;
    bool pin = false;
    std::uint64_t seq = UINT64_MAX;
  };
  std::vector<Hit> hit(ctx.laid.size());
  auto note = [&](std::size_t t, std::uint64_t at, std::uint32_t c, int other, bool pin) {
    if (at < hit[t].seq)
      hit[t] = {static_cast<int>(c % static_cast<std::uint32_t>(nx)) + 1,
                static_cast<int>(c / static_cast<std::uint32_t>(nx)) + 1, other, pin, at};
  };
  // Second walk, through those cells only: the first step into a shared
  // cell owns it; each later one is held against that step, and every one
  // against the pins of the cell. The walk's running count orders the hits.
  auto visit = [&](std::size_t t, std::uint32_t c, std::uint32_t axis, std::uint64_t at) {
    const int net = ctx.laid[t].net;
    std::uint32_t& o = owners[place(c)];
    if (o & kPinHere) {
      // On another net's pin, unless the cell holds one of its own.
      bool own = false;
      int other = 0;
      for (auto p = std::lower_bound(pins.begin(), pins.end(), std::make_pair(c, INT32_MIN));
           p != pins.end() && p->first == c; ++p) {
        own = own || p->second == net;
        if (other == 0 && p->second != net) other = p->second;
      }
      if (!own && other != 0) note(t, at, c, other, true);
    }
    if (o >> 3 == 0) {
      o |= static_cast<std::uint32_t>(t + 1) << 3 | axis;
      return;
    }
    const std::size_t first = (o >> 3) - 1;
    const std::uint32_t first_axis = o & 3;
    const int owner = ctx.laid[first].net;
    if (net == owner) return;
    if (mode == 1 && axis != 2 && first_axis != 2 && axis != first_axis) return; // a crossing
    note(t, at, c, owner, false);
    note(first, at, c, net, false);
  };
  std::uint64_t seq = 0;
  for (std::size_t t = 0; t < ctx.laid.size(); ++t)
    walk_trace(ctx, ctx.laid[t], [&](std::uint32_t c, std::uint32_t axis) {
      if (test(c)) visit(t, c, axis, seq);
      ++seq;
    });
  int found = 0;
  std::unordered_map<int, int> lost; // net -> its traces not counted
  for (std::size_t t = 0; t < ctx.laid.size(); ++t) {
    if (hit[t].net == 0) continue;
    ++found;
    const LaidTrace& tr = ctx.laid[t];
    ++lost[tr.net];
    auto f2 = [](float v) { return psys::format_fixed(v, 0, 2); };
    const auto& a = tr.pts.front();
    const auto& b = tr.pts.back();
    const std::string text = "Net " + std::to_string(tr.net) + ": the trace from (" + f2(a.first) + ", " +
                             f2(a.second) + ") to (" + f2(b.first) + ", " + f2(b.second) + ") shares cell (" +
                             std::to_string(hit[t].cx) + ", " + std::to_string(hit[t].cy) + ") with " +
                             (hit[t].pin ? "a pin of net " : "a trace of net ") + std::to_string(hit[t].net) +
                             "; it is not counted as routed.";
    ctx.say(text);
    ctx.shorts.push_back({a.first, a.second, b.first, b.second});
    ctx.run.failed_conns = to_i16(ctx.run.failed_conns + 1, "failed connections");
  }
  // The nets' counts in the report follow.
  RunState& r = ctx.run;
  for (const auto& [net, k] : lost) {
    RouterContext::NetTally& nt = ctx.tallies[net];
    if (nt.counted == 0) continue;
    const int now = nt.routed > k ? 5 : 11;
    auto count = [&](int result, int by) {
      std::int16_t& c = result == 5 ? r.partly_nets : (result == 12 ? r.routed_nets : r.unrouted_nets);
      c = static_cast<std::int16_t>(c + by);
    };
    count(nt.counted, -1);
    count(now, +1);
    nt.counted = now;
  }
  // Every short of the run stays in this pass's failure files.
  for (const ShortConnection& c : ctx.shorts) {
    wrbadg(ctx, f, c.x1, c.y1, c.x2, c.y2);
    append_bad(ctx, f, c.x1, c.y1, c.x2, c.y2);
  }
  ctx.split_nets.clear();
  for (const LaidTrace& t : ctx.laid) ctx.split_nets.push_back(t.net);
  ctx.laid.clear();
  ctx.tallies.clear();
  return found;
}

void endpas(RouterContext& ctx, PassFiles& f) {
  f.task.close();
  must(ctx, f.badg.line("END;"), "BAD.G");
  std::string badg_path = f.badg.path();
  must(ctx, f.badg.close(), "BAD.G");
  TextIn check;
  std::string l1, l2;
  bool none = !check.open(badg_path) || !check.read_line(l1) || !check.read_line(l2) ||
              l2.substr(0, 4) == "END;";
  check.close();
  if (none) {
    psys::delete_file(badg_path);
    // BAD.I starts again with one empty record.
    must(ctx, f.bad.close() && f.bad.open(ctx.path("BAD.I")) && f.bad.pair(nullptr, 0), "BAD.I");
  }
  must(ctx, f.rev.line(psys::fortran_i(1, 8)), "REV.DAT");
  must(ctx, f.rev.line(psys::fortran_f(9888.0, 8, 2)), "REV.DAT");
  must(ctx, f.rev.close(), "REV.DAT");
}

std::string result_name(int pass) {
  return "S" + psys::fortran_i(pass, 4, 4) + ".I";
}

void respas(RouterContext& ctx, PassFiles& f) {
  (void)f;
  std::string name = result_name(ctx.run.pass);
  DrawingReader in;
  DrawingWriter m2, res;
  bool opened = in.open(ctx.path("MRAK.I"));
  must(ctx, m2.open(ctx.path("MRAK2.I")), "MRAK2.I");
  must(ctx, res.open(ctx.path(name)), name);
  std::vector<PointSlot> pts;
  while (opened) {
    std::int16_t n = 0;
    if (in.count(n) != DrawingReader::kOk || n <= 0) break;
    if (in.points(pts, n) != DrawingReader::kOk) break;
    must(ctx, m2.pair(pts.data(), n), "MRAK2.I");
    must(ctx, res.pair(pts.data(), n), name);
  }
  in.close();
  must(ctx, m2.close(), "MRAK2.I");
  must(ctx, res.close(), name);

  TextIn rev;
  if (!rev.open(ctx.path("REV.DAT"))) return;
  TextOut trp;
  must(ctx, trp.open(ctx.path("TRPOVT.DAT")), "TRPOVT.DAT");
  std::string line;
  float hdr[8] = {};
  if (!rev.read_line(line)) return;
  for (int i = 0; i < 8; ++i) field_f(line, i < 6 ? i * 8 : 48 + (i - 6) * 8, 8, i < 6 ? 2 : 4, hdr[i]);
  std::string h;
  for (int i = 0; i < 8; ++i) h += psys::fortran_f(hdr[i], 8, i < 6 ? 2 : 4);
  must(ctx, trp.line(h), "TRPOVT.DAT");
  for (;;) {
    long long c = 0, net = 0, pair = 0;
    if (!rev.read_line(line) || !field_i(line, 0, 8, c) || !field_i(line, 8, 8, net) ||
        !field_i(line, 16, 8, pair))
      break;
    must(ctx, trp.line(i8s({c, net, pair})), "TRPOVT.DAT");
    int n = c <= 0 ? 0 : static_cast<int>(std::min<long long>(c, kMaxPinValues));
    std::vector<float> v(static_cast<std::size_t>(std::max(n, 1)));
    if (!rev.values(v.data(), n, 8, 2)) break;
    if (n > 0) must(ctx, trp.values(v.data(), n, 8, 2), "TRPOVT.DAT");
    if (c <= 3) break;
  }
  must(ctx, trp.close(), "TRPOVT.DAT");
}

} // namespace corbeth
