// Baseline router for the routing benchmark: a plain A* (binary heap,
// orthogonal steps 10, diagonal 14 in the 8-direction mode) held to Corbeth's
// own limits and layer model, so that a connection attempt costs the same
// work on both sides:
//   - the grid Corbeth builds from the same board and task;
//   - nets in task order, pins in the task reader's chain order; pin k + 1
//     joins the net's tree (its pins 1..k and the traces laid for it on this
//     layer), as Corbeth's tree pick does;
//   - the search box of Corbeth's wave (the ends' box, 100 cells around; the
//     far end is the placed pin nearest to the new one) and its budget of
//     10000 expansions;
//   - a consistent heuristic: the distance to the bounding box of the tree;
//   - every pass a fresh layer (traces of earlier passes are no obstacles),
//     the failed connections of one pass tried again on the next while a pass
//     routes anything; one pass in mode 1.
// Other nets' pins and traces on the layer are obstacles (Corbeth's mode 1
// may cross traces; the baseline never does).
//
// usage: router_baselines FOLDER   (ROUTER_BASELINE_OUT=FILE: the line also there)
// prints: "astar attempts=<n> routed=<n> pass1_attempts=<n> pass1_routed=<n> passes=<n>
//          length=<l> expanded=<n> cpu=<s>"
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <queue>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sys/sys.h"
#include "router/run.h"

using namespace corbeth;

namespace {

constexpr int kMargin = 100;
constexpr long kBudget = 10000;

struct Task {
  int nx = 0, ny = 0, mode = 2;
  float sx = 1, sy = 1;
  std::vector<std::int16_t> grid; // board cells: kObstacle or kFree
  std::vector<std::vector<int>> nets; // pin cells (y * nx + x, 0-based; -1 off the grid)
};

bool load(const std::string& dir, Task& t) {
  RouterContext ctx;
  std::string tmp = (std::filesystem::temp_directory_path() / "baselines-XXXXXX").string();
  std::vector<char> b(tmp.begin(), tmp.end());
  b.push_back('\0');
  if (!mkdtemp(b.data())) return false;
  ctx.dir = b.data();
  bool ok = true;
  try {
    TextIn task;
    if (!task.open(psys::join_path(dir, "VESKD8.DAT"))) throw RouterStop("no task");
    std::string line;
    task.read_line(line);
    for (int i = 0; i < 8; ++i)
      field_f(line, i < 6 ? i * 8 : 48 + (i - 6) * 8, 8, i < 6 ? 2 : 4, ctx.rtprm.p[static_cast<std::size_t>(i)]);
    std::vector<std::vector<std::pair<float, float>>> pins;
    for (;;) {
      long long n = 0;
      if (!task.read_line(line) || !field_i(line, 0, 8, n) || n == 1 || n > kMaxPinValues) break;
      int k = n < 0 ? 0 : static_cast<int>(n);
      if (!task.values(ctx.pinlst.values.data(), k, 8, 2)) break;
      ctx.pinlst.npin = static_cast<std::int16_t>(k);
      std::vector<std::pair<float, float>> p;
      if (k > 0) {
        duppin(ctx.pinlst, ctx.pinsav);
        for (int i = 1; i + 1 < ctx.pinlst.npin; i += 2) p.emplace_back(ctx.pinlst.pin(i), ctx.pinlst.pin(i + 1));
      }
      pins.push_back(p);
    }
    std::string g;
    psys::read_file(psys::join_path(dir, "gabar"), g);
    if (!parse_gabar(g.substr(0, g.find('\n')), ctx.board_x, ctx.board_y)) throw RouterStop("no gabar");
    ctx.geo.sx = ctx.rtprm(7);
    ctx.geo.sy = ctx.rtprm(8);
    PassFiles f;
    if (!f.board.open(psys::join_path(dir, "RIS.I"))) throw RouterStop("no board");
    grdbld(ctx, f);
    t.nx = ctx.geo.nx;
    t.ny = ctx.geo.ny;
    t.sx = ctx.geo.sx;
    t.sy = ctx.geo.sy;
    t.mode = ctx.mode();
    t.grid.resize(static_cast<std::size_t>(t.nx) * t.ny);
    for (int y = 1; y <= t.ny; ++y)
      for (int x = 1; x <= t.nx; ++x) t.grid[static_cast<std::size_t>(y - 1) * t.nx + x - 1] = ctx.mget(x, y);
    for (const auto& p : pins) {
      std::vector<int> cells;
      for (auto [x, y] : p) {
        int cx = ctx.cell_x(x), cy = ctx.cell_y(y);
        cells.push_back(ctx.in_grid(cx, cy) ? (cy - 1) * t.nx + cx - 1 : -1);
      }
      t.nets.push_back(cells);
    }
  } catch (const RouterStop& e) {
    std::fprintf(stderr, "%s\n", e.what());
    ok = false;
  }
  ctx.mclose_delete();
  std::error_code ec;
  std::filesystem::remove_all(ctx.dir, ec);
  return ok;
}

struct Stats {
  long attempts = 0, routed = 0, pass1_attempts = 0, pass1_routed = 0, passes = 0, expanded = 0;
  double length = 0;
};

// One connection still to route: pin `pin` (1-based position > 0) of net `net`.
struct Conn {
  int net, pin;
};

class Layer {
public:
  explicit Layer(const Task& t) : t_(t) {
    const std::size_t n = static_cast<std::size_t>(t.nx) * t.ny;
    owner_.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i)
      if (t.grid[i] == kObstacle) owner_[i] = -2;
    for (std::size_t k = 0; k < t.nets.size(); ++k)
      for (int c : t.nets[k])
        if (c >= 0) owner_[static_cast<std::size_t>(c)] = static_cast<int>(k);
    cost_.assign(n, 0);
    seen_.assign(n, 0);
    from_.assign(n, -1);
    tree_.assign(n, 0);
  }

  // Routes the connections in order; returns those that failed.
  std::vector<Conn> route(const std::vector<Conn>& todo, Stats& s, bool first) {
    std::vector<Conn> failed;
    int net = -1;
    for (const Conn& c : todo) {
      if (c.net != net) { // a new net: its tree is its pins placed so far
        net = c.net;
        ++tree_gen_;
        tree_box_[0] = tree_box_[1] = 1 << 30;
        tree_box_[2] = tree_box_[3] = -1;
      }
      ++s.attempts;
      if (first) ++s.pass1_attempts;
      const auto& pins = t_.nets[static_cast<std::size_t>(net)];
      std::vector<int> placed;
      for (int k = 0; k < c.pin; ++k)
        if (pins[static_cast<std::size_t>(k)] >= 0) placed.push_back(pins[static_cast<std::size_t>(k)]);
      for (int p : placed) mark_tree(p);
      const int src = pins[static_cast<std::size_t>(c.pin)];
      if (src >= 0 && !placed.empty() && connect(net, src, placed, s)) {
        ++s.routed;
        if (first) ++s.pass1_routed;
      } else {
        failed.push_back(c);
      }
    }
    return failed;
  }

private:
  int x_of(int c) const { return c % t_.nx; }
  int y_of(int c) const { return c / t_.nx; }

  void mark_tree(int c) {
    tree_[static_cast<std::size_t>(c)] = tree_gen_;
    const int x = x_of(c), y = y_of(c);
    tree_box_[0] = std::min(tree_box_[0], x);
    tree_box_[1] = std::min(tree_box_[1], y);
    tree_box_[2] = std::max(tree_box_[2], x);
    tree_box_[3] = std::max(tree_box_[3], y);
  }

  // Distance to the tree's bounding box: never more than to any tree cell,
  // and it changes by at most one step's cost per step.
  int heuristic(int c) const {
    const int x = x_of(c), y = y_of(c);
    const int dx = std::max({tree_box_[0] - x, 0, x - tree_box_[2]});
    const int dy = std::max({tree_box_[1] - y, 0, y - tree_box_[3]});
    if (t_.mode == 0) return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
    return 10 * (dx + dy);
  }

  bool connect(int net, int src, const std::vector<int>& placed, Stats& s) {
    // The far end of the box: the placed pin nearest to the new one.
    int target = placed[0];
    long best = -1;
    for (int p : placed) {
      const long dx = x_of(p) - x_of(src), dy = y_of(p) - y_of(src);
      if (best < 0 || dx * dx + dy * dy < best) best = dx * dx + dy * dy, target = p;
    }
    const int bx0 = std::min(x_of(src), x_of(target)) - kMargin, bx1 = std::max(x_of(src), x_of(target)) + kMargin;
    const int by0 = std::min(y_of(src), y_of(target)) - kMargin, by1 = std::max(y_of(src), y_of(target)) + kMargin;
    ++gen_;
    using Entry = std::tuple<int, int, int>; // (f, -g, cell)
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    auto push = [&](int c, int g, int from) {
      seen_[static_cast<std::size_t>(c)] = gen_;
      cost_[static_cast<std::size_t>(c)] = g;
      from_[static_cast<std::size_t>(c)] = from;
      open.emplace(g + heuristic(c), -g, c);
    };
    push(src, 0, -1);
    const int dirs = t_.mode == 0 ? 8 : 4;
    static const int dx[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    static const int dy[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    int hit = -1;
    long steps = 0;
    while (!open.empty()) {
      auto [key, neg_g, c] = open.top();
      open.pop();
      if (-neg_g > cost_[static_cast<std::size_t>(c)]) continue; // stale
      if (++steps > kBudget) break;
      ++s.expanded;
      if (tree_[static_cast<std::size_t>(c)] == tree_gen_) {
        hit = c;
        break;
      }
      const int x = x_of(c), y = y_of(c);
      for (int d = 0; d < dirs; ++d) {
        const int nx = x + dx[d], ny = y + dy[d];
        if (nx < 0 || ny < 0 || nx >= t_.nx || ny >= t_.ny || nx < bx0 || nx > bx1 || ny < by0 || ny > by1) continue;
        const int n = ny * t_.nx + nx;
        const int o = owner_[static_cast<std::size_t>(n)];
        if (o != -1 && o != net) continue;
        if (d >= 4 && (owner_[static_cast<std::size_t>(y * t_.nx + nx)] == -2 ||
                       owner_[static_cast<std::size_t>(ny * t_.nx + x)] == -2))
          continue; // no corner cut past an obstacle
        const int g = cost_[static_cast<std::size_t>(c)] + (d >= 4 ? 14 : 10);
        if (seen_[static_cast<std::size_t>(n)] == gen_ && g >= cost_[static_cast<std::size_t>(n)]) continue;
        push(n, g, c);
      }
    }
    if (hit < 0) return false;
    for (int c = hit; c >= 0; c = from_[static_cast<std::size_t>(c)]) {
      const int f = from_[static_cast<std::size_t>(c)];
      if (f >= 0) {
        const double ddx = (x_of(c) - x_of(f)) * t_.sx, ddy = (y_of(c) - y_of(f)) * t_.sy;
        s.length += std::sqrt(ddx * ddx + ddy * ddy);
      }
      owner_[static_cast<std::size_t>(c)] = net;
      mark_tree(c);
    }
    return true;
  }

  const Task& t_;
  std::vector<int> owner_, cost_, seen_, from_, tree_;
  int gen_ = 0, tree_gen_ = 0;
  int tree_box_[4] = {0, 0, 0, 0};
};

double cpu_now() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: router_baselines FOLDER\n");
    return 2;
  }
  Task t;
  if (!load(argv[1], t)) {
    std::fprintf(stderr, "cannot load the task in %s\n", argv[1]);
    return 2;
  }
  const double c0 = cpu_now();
  Stats s;
  std::vector<Conn> todo;
  for (std::size_t k = 0; k < t.nets.size(); ++k)
    for (std::size_t p = 1; p < t.nets[k].size(); ++p) todo.push_back({static_cast<int>(k), static_cast<int>(p)});
  const int max_passes = t.mode == 1 ? 1 : 20;
  for (int pass = 1; pass <= max_passes && !todo.empty(); ++pass) {
    Layer layer(t);
    ++s.passes;
    const std::size_t before = todo.size();
    todo = layer.route(todo, s, pass == 1);
    if (todo.size() == before) break; // the layer routed nothing
  }
  const double cpu = cpu_now() - c0;
  char line[400];
  std::snprintf(line, sizeof line,
                "astar attempts=%ld routed=%ld pass1_attempts=%ld pass1_routed=%ld passes=%ld length=%.2f expanded=%ld "
                "cpu=%.4f\n",
                s.attempts, s.routed, s.pass1_attempts, s.pass1_routed, s.passes, s.length, s.expanded, cpu);
  std::fputs(line, stdout);
  // Under a launcher that drops standard output (router_measure), the line
  // goes to this file as well.
  if (const char* out = std::getenv("ROUTER_BASELINE_OUT"))
    if (std::FILE* f = std::fopen(out, "w")) {
      std::fputs(line, f);
      std::fclose(f);
    }
  return 0;
}
