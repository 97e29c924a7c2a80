// Task input: the routing parameters, the board size and the nets.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/sys/sys.h"
#include "router/run.h"

namespace corbeth {

namespace {

constexpr float kRepeatMark = -99999.0f;

struct Word {
  std::string text;
  std::size_t end = 0; // column after the word's last character
};

std::vector<Word> words_of(const std::string& line) {
  std::vector<Word> w;
  std::size_t i = 0;
  auto sep = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; };
  while (i < line.size()) {
    while (i < line.size() && sep(line[i])) ++i;
    std::size_t b = i;
    while (i < line.size() && !sep(line[i])) ++i;
    if (i > b) w.push_back({line.substr(b, i - b), i});
  }
  return w;
}

// The values of the net just counted, as TextIn::values reads them; a line
// that reads as the run's first reading of the task read it takes that
// reading's values, any other line is taken apart here.
bool net_values(RouterContext& ctx, PassFiles& f, float* out, int n) {
  const std::size_t at = static_cast<std::size_t>(ctx.run.nets_read) - 1;
  const RouterContext::TaskNet* tn =
      ctx.run.nets_read >= 1 && at < ctx.task_nets.size() && ctx.task_nets[at].count == n ? &ctx.task_nets[at] : nullptr;
  std::size_t pos = tn ? tn->text_begin : 0;
  std::string ln;
  const int lines = n <= 0 ? 1 : (n + 9) / 10;
  for (int l = 0, k = 0; l < lines; ++l) {
    if (!f.task.read_line(ln)) return false;
    if (tn && pos < tn->text_end) {
      std::size_t e = ctx.task_text.find('\n', pos);
      if (e == std::string::npos || e > tn->text_end) e = tn->text_end;
      std::string_view cached = std::string_view(ctx.task_text).substr(pos, e - pos);
      if (!cached.empty() && cached.back() == '\r') cached.remove_suffix(1);
      pos = e + 1;
      if (cached == ln) {
        for (int j = 0; j < 10 && k < n; ++j, ++k) out[k] = ctx.task_values[tn->first + static_cast<std::size_t>(k)];
        continue;
      }
    }
    tn = nullptr; // once a line differs, the rest are not matched by position
    for (int j = 0; j < 10 && k < n; ++j, ++k)
      if (!field_f(ln, j * 8, 8, 2, out[k])) return false;
  }
  return true;
}

void read_net_record(RouterContext& ctx, PassFiles& f, long long n_values) {
  if (n_values > kMaxPinValues) ctx.stop("D8 OVERFLOW; /G5/ ID8>500", 2);
  int n = n_values <= 0 ? 0 : static_cast<int>(n_values);
  if (!net_values(ctx, f, ctx.pinlst.values.data(), n))
    ctx.stop("VESKD8.DAT: the values of net " + std::to_string(ctx.run.nets_read) +
                 " cannot be read",
             2);
  ctx.pinlst.npin = static_cast<std::int16_t>(n);
}

// An F field the way the task's writer leaves it: blanks, a sign, digits, a
// point and digits. The quotient of two exact doubles is the correctly
// rounded value, as the general reader's is, so both give the same number.
// False for any other form (the general reader then decides).
bool plain_field(std::string_view line, int col, int w, float& out) {
  if (static_cast<std::size_t>(col) >= line.size()) return false;
  std::string_view f = line.substr(static_cast<std::size_t>(col), static_cast<std::size_t>(w));
  std::size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;
  bool neg = false;
  if (i < f.size() && (f[i] == '-' || f[i] == '+')) neg = f[i++] == '-';
  long long mant = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < f.size(); ++i) {
    const char c = f[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      mant = mant * 10 + (c - '0');
      ++digits;
      decimals += point;
    } else {
      return false;
    }
  }
  if (!point || digits == 0 || digits > 15 || mant == 0) return false; // a zero's sign: the general reader's
  static const double kTen[16] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double v = static_cast<double>(mant) / kTen[decimals];
  out = static_cast<float>(neg ? -v : v);
  return true;
}

std::string trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

long long read_count(RouterContext& ctx, PassFiles& f) {
  std::string line;
  long long n = 0;
  ++ctx.run.nets_read;
  if (!f.task.read_line(line) || !field_i(line, 0, 8, n))
    ctx.stop("VESKD8.DAT: the count of net " + std::to_string(ctx.run.nets_read) +
                 " cannot be read (the task ends early or is damaged)",
             2);
  return n;
}

// Values the run cannot route right with, refused before anything is
// written. Every parameter goes back into REV.DAT and TRPOVT.DAT in its own
// field (6F8.2, 2F8.4), where a later pass reads it: one that does not fit
// would come back as stars. The distance weight and the bend cost below 0
// turn the wave's cost round, so the search no longer finds short ways.
void refuse_parameter(RouterContext& ctx, const char* name, int i, float v, const std::string& as_read) {
  const int decimals = i < 6 ? 2 : 4;
  if (psys::fortran_f(v, 8, decimals).find('*') != std::string::npos)
    ctx.stop("VESKD8.DAT: parameter " + std::string(name) + " is " + as_read +
                 ", which does not fit its field of the task (F8." + std::to_string(decimals) +
                 "); nothing was routed.",
             2);
  if ((i == 2 || i == 4) && v < 0.0f)
    ctx.stop("VESKD8.DAT: parameter " + std::string(name) + " is " + as_read +
                 ", below 0; nothing was routed.",
             2);
}

// A net's trace width goes into BURDA.DAT (F8.2) and the result drawings;
// below 0 it is no width at all.
void refuse_width(RouterContext& ctx, int net, float width) {
  std::string as_written = trimmed(psys::format_fixed(width, 0, 2));
  if (std::fabs(width) >= 1e6f) {
    char g[32];
    std::snprintf(g, sizeof g, "%g", static_cast<double>(width));
    as_written = g;
  }
  if (width < 0.0f)
    ctx.stop("VESKD8.DAT: net " + std::to_string(net) + " has the trace width " + as_written +
                 ", below 0; nothing was routed.",
             2);
  if (psys::fortran_f(width, 8, 2).find('*') != std::string::npos)
    ctx.stop("VESKD8.DAT: net " + std::to_string(net) + " has the trace width " + as_written +
                 ", which does not fit its field of the task (F8.2); nothing was routed.",
             2);
}

// The task's end line (1, then 9888.00) says the task was written whole.
[[noreturn]] void refuse_unended(RouterContext& ctx, int net) {
  ctx.stop("VESKD8.DAT ends in net " + std::to_string(net) +
               " without its end line (1 and 9888.00): the task is incomplete; nothing was routed.",
           2);
}

} // namespace

bool parse_gabar(const std::string& raw, float& x, float& y) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  std::vector<Word> w = words_of(line);
  // Two words right-aligned in columns 1-8 and 9-16, or one word running
  // through both fields: the fixed columns (implied decimals included).
  bool columns = (w.size() >= 2 && w[0].end == 8 && w[1].end == 16) || w.size() < 2;
  if (!columns) {
    double a = 0.0, b = 0.0;
    if (!psys::parse_double(w[0].text, a) || !psys::parse_double(w[1].text, b)) return false;
    x = static_cast<float>(a);
    y = static_cast<float>(b);
    return true;
  }
  return field_f(line, 0, 8, 2, x) && field_f(line, 8, 8, 2, y);
}

void opnbrd(RouterContext& ctx, PassFiles& f) {
  std::string name = ctx.run.pass == 1 ? "RIS.I" : "RIS2.I";
  if (!f.board.open(ctx.path(name)))
    ctx.stop("The board drawing " + name + " cannot be opened.", 2);
  if (!f.task.open(ctx.path("VESKD8.DAT")))
    ctx.stop("The routing task VESKD8.DAT cannot be opened.", 2);
  f.board_name = "RIS.I";
  ctx.mrgn = kSearchMargin;
  // Started without a console, the router cannot ask for the board size.
  TextIn gabar;
  if (!gabar.open(ctx.path("gabar")))
    ctx.stop("Gabar is not: the board size file gabar is missing.", 2);
  std::string line;
  if (!gabar.read_line(line) || !parse_gabar(line, ctx.board_x, ctx.board_y))
    ctx.stop("Error in Gabar-size of field: gabar holds no board size.", 2);
  gabar.close();
  if (!std::isfinite(ctx.board_x) || !std::isfinite(ctx.board_y))
    ctx.stop("Error in Gabar-size of field: the board size is not a finite number.", 2);
  // Too large for the grid whatever else the line holds: a value that ran
  // over its columns leaves the other field empty.
  if (ctx.task_sx > 0.0f && ctx.task_sy > 0.0f &&
      (cell_of(ctx.board_x, ctx.task_sx) > INT16_MAX || cell_of(ctx.board_y, ctx.task_sy) > INT16_MAX)) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Error in Gabar-size of field: the board size %g x %g is too large: with the cell steps %g x %g "
                  "it needs more than 32767 cells along %s.",
                  static_cast<double>(ctx.board_x), static_cast<double>(ctx.board_y), static_cast<double>(ctx.task_sx),
                  static_cast<double>(ctx.task_sy), cell_of(ctx.board_x, ctx.task_sx) > INT16_MAX ? "X" : "Y");
    ctx.stop(text, 2);
  }
  if (!(ctx.board_x > 0.0f) || !(ctx.board_y > 0.0f))
    ctx.stop("Error in Gabar-size of field: the board size must be above 0.", 2);
}

void opnnet(RouterContext& ctx, PassFiles& f, int k) {
  bool ok = f.mrak.open(ctx.path("MRAK.I")) && f.bad.open(ctx.path("BAD.I")) &&
            f.rev.open(ctx.path("REV.DAT")) && f.badg.open(ctx.path("BAD.G"));
  if (!ok) ctx.stop("The pass's output files cannot be created.", 3);
  if (!f.badg.line("PERO,,14")) ctx.stop("BAD.G cannot be written.", 3);
  std::string line;
  if (!f.task.read_line(line)) ctx.stop("VESKD8.DAT: the parameter line cannot be read.", 2);
  for (int i = 0; i < 8; ++i) {
    int col = i < 6 ? i * 8 : 48 + (i - 6) * 8;
    if (!field_f(line, col, 8, i < 6 ? 2 : 4, ctx.rtprm.p[static_cast<std::size_t>(i)]))
      ctx.stop("VESKD8.DAT: parameter p" + std::to_string(i + 1) + " is not a number.", 2);
  }
  ctx.geo.sx = ctx.rtprm(7);
  ctx.geo.sy = ctx.rtprm(8);
  if (!(ctx.geo.sx > 0.0f) || !(ctx.geo.sy > 0.0f))
    ctx.stop("VESKD8.DAT: the cell steps p7 and p8 must be above 0.", 2);
  std::string hdr;
  for (int i = 0; i < 6; ++i) hdr += psys::fortran_f(ctx.rtprm.p[static_cast<std::size_t>(i)], 8, 2);
  hdr += psys::fortran_f(ctx.geo.sx, 8, 4) + psys::fortran_f(ctx.geo.sy, 8, 4);
  if (!f.rev.line(hdr)) ctx.stop("REV.DAT cannot be written.", 3);
  ctx.run.nets_read = 0;
  for (int j = 1; j <= k; ++j) {
    long long n = read_count(ctx, f);
    read_net_record(ctx, f, n);
    if (n <= 0) ctx.pinlst.npin = 0;
  }
  if (ctx.pinlst.npin > 0) duppin(ctx.pinlst, ctx.pinsav);
  ctx.run.net_counter = to_i16(k, "net counter");
}

void g5(RouterContext& ctx, PassFiles& f) {
  for (;;) {
    long long n = read_count(ctx, f);
    if (n == 1) {
      ctx.pinlst.npin = 1;
      return;
    }
    read_net_record(ctx, f, n);
    if (ctx.pinlst.npin > 0) duppin(ctx.pinlst, ctx.pinsav);
    if (ctx.run.pass == 1) return;
    ctx.run.net_counter = to_i16(ctx.run.net_counter + 1, "net counter");
    if (ctx.run.net_counter == ctx.run.current.net) return;
    if (ctx.run.net_counter > ctx.run.current.net)
      return; // the failed connection names a net already passed: stop here
  }
}

void duppin(PinList& pl, PinList& saved) {
  int n = pl.npin;
  int pins = (n - 1) / 2;
  for (int a = 1; a <= pins; ++a) {
    float xa = pl.pin(2 * a - 1), ya = pl.pin(2 * a);
    if (xa == kRepeatMark && ya == kRepeatMark) continue;
    for (int b = a + 1; b <= pins; ++b) {
      float xb = pl.pin(2 * b - 1), yb = pl.pin(2 * b);
      if (std::fabs(xa - xb) <= 0.001f && std::fabs(ya - yb) <= 0.001f) {
        pl.pin(2 * b - 1) = kRepeatMark;
        pl.pin(2 * b) = kRepeatMark;
      }
    }
  }
  int kept = 0;
  for (int i = 1; i <= n; ++i) {
    float v = pl.pin(i);
    if (v == kRepeatMark) continue;
    pl.pin(++kept) = v;
  }
  n = kept;
  pl.npin = static_cast<std::int16_t>(n);
  for (int i = 1; n > 5 && i <= n - 5; i += 2) {
    float xi = pl.pin(i), yi = pl.pin(i + 1);
    auto d2 = [&](int j) {
      float dx = pl.pin(j) - xi, dy = pl.pin(j + 1) - yi;
      float a = dx * dx;
      float b = dy * dy;
      return a + b;
    };
    int best = i + 2;
    float bd = d2(best);
    for (int j = i + 4; j + 1 <= n - 1; j += 2) {
      float d = d2(j);
      if (d < bd) {
        bd = d;
        best = j;
      }
    }
    if (best != i + 2) {
      float bx = pl.pin(best), by = pl.pin(best + 1);
      for (int j = best; j > i + 2; j -= 2) {
        pl.pin(j) = pl.pin(j - 2);
        pl.pin(j + 1) = pl.pin(j - 1);
      }
      pl.pin(i + 2) = bx;
      pl.pin(i + 3) = by;
    }
  }
  saved.npin = pl.npin;
  for (int i = 1; i <= n; ++i) saved.pin(i) = pl.pin(i);
}

void scan_task(RouterContext& ctx) {
  ctx.task_pins.clear();
  ctx.task_nets.clear();
  ctx.task_values.clear();
  ctx.task_text.clear();
  // Read whole and taken apart in memory; the passes take the values of
  // every net read whole from here.
  std::string& text = ctx.task_text;
  if (!psys::read_file(ctx.path("VESKD8.DAT"), text)) return; // the pass says so
  std::size_t at = 0;
  auto next_line = [&](std::string_view& line) {
    if (at >= text.size()) return false;
    std::size_t e = text.find('\n', at);
    if (e == std::string::npos) e = text.size();
    line = std::string_view(text).substr(at, e - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = e + 1;
    return true;
  };
  std::string_view line;
  if (!next_line(line)) return;
  static const char* const kNames[8] = {"p1", "p2", "p3 (distance weight)", "p4 (step cost)",
                                        "p5 (bend cost)", "p6 (crossing cost)", "p7 (cell step X)",
                                        "p8 (cell step Y)"};
  for (int i = 0; i < 8; ++i) {
    float v = 0.0f;
    const int col = i < 6 ? i * 8 : 48 + (i - 6) * 8;
    if (!field_f(line, col, 8, i < 6 ? 2 : 4, v)) continue;
    if (i == 6) ctx.task_sx = v;
    if (i == 7) ctx.task_sy = v;
    const std::string as_read = trimmed(std::string(line.substr(static_cast<std::size_t>(col), 8)));
    if (!std::isfinite(v))
      ctx.stop("VESKD8.DAT: parameter " + std::string(kNames[i]) + " is not a finite number (" + as_read +
                   "); nothing was routed.",
               2);
    refuse_parameter(ctx, kNames[i], i, v, as_read);
  }
  // Anything the pass's own reading refuses ends the scan without a word:
  // the pass then stops with its message.
  float v[kMaxPinValues];
  for (int net = 1;; ++net) {
    long long n = 0;
    if (!next_line(line)) refuse_unended(ctx, net);
    if (!field_i(line, 0, 8, n) || n > kMaxPinValues) return;
    if (n == 1) {
      // Nothing to route is no result: the editor would take an empty
      // result drawing for a routed board.
      if (net == 1) ctx.stop("VESKD8.DAT holds no net: there is nothing to route.", 2);
      return;
    }
    const int k = n <= 0 ? 0 : static_cast<int>(n);
    const int lines = k == 0 ? 1 : (k + 9) / 10;
    const std::size_t text_begin = at;
    for (int l = 0, i = 0; l < lines; ++l) {
      if (!next_line(line)) refuse_unended(ctx, net);
      for (int j = 0; j < 10 && i < k; ++j, ++i)
        if (!plain_field(line, j * 8, 8, v[i]) && !field_f(line, j * 8, 8, 2, v[i])) return;
    }
    for (int i = 0; i < k; ++i)
      if (!std::isfinite(v[i]))
        ctx.stop("VESKD8.DAT: net " + std::to_string(net) + " holds a value that is not a finite number (value " +
                     std::to_string(i + 1) + "); nothing was routed.",
                 2);
    if (k > 0) refuse_width(ctx, net, v[k - 1]);
    for (int i = 0; i + 2 < k; i += 2) ctx.task_pins.push_back({v[i], v[i + 1], net});
    ctx.task_nets.push_back({n, text_begin, std::min(at, text.size()), ctx.task_values.size()});
    ctx.task_values.insert(ctx.task_values.end(), v, v + k);
  }
}

void block_task_pins(RouterContext& ctx) {
  for (const TaskPin& p : ctx.task_pins) {
    const int cx = ctx.cell_x(p.x), cy = ctx.cell_y(p.y);
    if (ctx.in_grid(cx, cy)) ctx.mput(cx, cy, kObstacle);
  }
}

void nxtnet(RouterContext& ctx, PassFiles& f) {
  // The picks rewrite the pins they join to the tree in `pin`; the saved list
  // still names every pin of the net. Blocking by `pin` would leave the cell
  // of such a pin as it was, and after a failed tree connection in mode 1 that
  // cell still holds the tree mark 0, which the next net's wave takes for its
  // own tree: a trace of that net would end on this net's pin.
  auto block = [&](int i) {
    if (i < 1 || i + 1 > kMaxPinValues || i + 1 > ctx.pinsav.npin) return;
    int cx = ctx.cell_x(ctx.pinsav.pin(i)), cy = ctx.cell_y(ctx.pinsav.pin(i + 1));
    if (ctx.in_grid(cx, cy)) ctx.mput(cx, cy, kObstacle);
  };
  if (ctx.run.pass == 1) {
    for (int i = 1; i <= ctx.run.idx - 2; i += 2) block(i);
    g5(ctx, f);
  } else {
    block(2 * ctx.run.pair - 1);
    block(2 * ctx.run.pair + 1);
  }
}

} // namespace corbeth
