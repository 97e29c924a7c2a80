// Baseline routers for the routing benchmark: a plain Lee breadth-first
// router and an A* router, run on the grid Corbeth builds from the same board
// and task, nets in task order, pins in the task reader's chain order, one
// net at a time, every laid trace an obstacle for the nets after it.
//
// usage: router_baselines FOLDER
// prints: "<name> connections=<n> routed=<n> nets=<n> complete=<n> length=<l> expanded=<n> seconds=<s>"
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <queue>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sys/sys.h"
#include "router/run.h"

using namespace corbeth;

namespace {

struct Task {
  int nx = 0, ny = 0, mode = 2;
  float sx = 1, sy = 1;
  std::vector<std::int16_t> grid; // board cells: kObstacle or kFree
  std::vector<std::vector<int>> nets; // pin cells (index y * nx + x, 0-based)
};

bool load(const std::string& dir, Task& t) {
  RouterContext ctx;
  std::string tmp = (std::filesystem::temp_directory_path() / "baselines-XXXXXX").string();
  std::vector<char> b(tmp.begin(), tmp.end());
  b.push_back('\0');
  if (!mkdtemp(b.data())) return false;
  ctx.dir = b.data();
  try {
    TextIn task;
    if (!task.open(psys::join_path(dir, "VESKD8.DAT"))) return false;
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
    if (!parse_gabar(g.substr(0, g.find('\n')), ctx.board_x, ctx.board_y)) return false;
    ctx.geo.sx = ctx.rtprm(7);
    ctx.geo.sy = ctx.rtprm(8);
    PassFiles f;
    if (!f.board.open(psys::join_path(dir, "RIS.I"))) return false;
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
        if (ctx.in_grid(cx, cy)) cells.push_back((cy - 1) * t.nx + cx - 1);
      }
      t.nets.push_back(cells);
    }
    ctx.mclose_delete();
  } catch (const RouterStop& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
  std::error_code ec;
  std::filesystem::remove_all(ctx.dir, ec);
  return true;
}

struct Stats {
  long connections = 0, routed = 0, nets = 0, complete = 0, expanded = 0;
  double length = 0;
};

class Router {
public:
  Router(const Task& t, bool astar) : t_(t), astar_(astar) {
    std::size_t n = static_cast<std::size_t>(t.nx) * t.ny;
    owner_.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i)
      if (t.grid[i] == kObstacle) owner_[i] = -2;
    // Pins belong to their nets: other nets may not pass them.
    for (std::size_t k = 0; k < t.nets.size(); ++k)
      for (int c : t.nets[k]) owner_[static_cast<std::size_t>(c)] = static_cast<int>(k);
    cost_.assign(n, 0);
    seen_.assign(n, 0);
    from_.assign(n, -1);
    tree_.assign(n, 0);
  }

  Stats run() {
    Stats s;
    for (std::size_t k = 0; k < t_.nets.size(); ++k) {
      const auto& pins = t_.nets[k];
      if (pins.size() < 2) continue;
      ++s.nets;
      int net = static_cast<int>(k);
      ++tree_gen_;
      tree_[static_cast<std::size_t>(pins[0])] = tree_gen_;
      std::vector<int> placed = {pins[0]};
      bool all = true;
      for (std::size_t p = 1; p < pins.size(); ++p) {
        ++s.connections;
        if (connect(net, pins[p], placed, s)) {
          ++s.routed;
          placed.push_back(pins[p]);
        } else {
          all = false;
        }
      }
      if (all) ++s.complete;
    }
    return s;
  }

private:
  int x_of(int c) const { return c % t_.nx; }
  int y_of(int c) const { return c / t_.nx; }

  int heuristic(int c, int goal) const {
    int dx = std::abs(x_of(c) - x_of(goal)), dy = std::abs(y_of(c) - y_of(goal));
    if (t_.mode == 0) return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
    return 10 * (dx + dy);
  }

  bool passable(int c, int net) const {
    int o = owner_[static_cast<std::size_t>(c)];
    return o == -1 || o == net;
  }

  bool connect(int net, int src, const std::vector<int>& placed, Stats& s) {
    // The nearest placed pin is the A* target; any cell of the tree ends the search.
    int target = placed[0];
    int best = heuristic(src, target);
    for (int p : placed)
      if (heuristic(src, p) < best) {
        best = heuristic(src, p);
        target = p;
      }
    ++gen_;
    // (f, -g, cell): among equal f the deepest cell first, so an open grid
    // is crossed straight instead of flooding the whole band of equal f.
    using Entry = std::tuple<int, int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    std::queue<int> fifo;
    auto push = [&](int c, int g, int from) {
      seen_[static_cast<std::size_t>(c)] = gen_;
      cost_[static_cast<std::size_t>(c)] = g;
      from_[static_cast<std::size_t>(c)] = from;
      if (astar_)
        open.emplace(g + heuristic(c, target), -g, c);
      else
        fifo.push(c);
    };
    push(src, 0, -1);
    const int dirs = t_.mode == 0 ? 8 : 4;
    static const int dx[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    static const int dy[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    int hit = -1;
    while (astar_ ? !open.empty() : !fifo.empty()) {
      int c;
      if (astar_) {
        auto [key, neg_g, cell] = open.top();
        open.pop();
        c = cell;
        if (-neg_g > cost_[static_cast<std::size_t>(c)]) continue; // stale
      } else {
        c = fifo.front();
        fifo.pop();
      }
      ++s.expanded;
      if (tree_[static_cast<std::size_t>(c)] == tree_gen_) {
        hit = c;
        break;
      }
      int x = x_of(c), y = y_of(c);
      for (int d = 0; d < dirs; ++d) {
        int nx = x + dx[d], ny = y + dy[d];
        if (nx < 0 || ny < 0 || nx >= t_.nx || ny >= t_.ny) continue;
        int n = ny * t_.nx + nx;
        if (!passable(n, net)) continue;
        if (d >= 4 && (owner_[static_cast<std::size_t>(y * t_.nx + nx)] == -2 ||
                       owner_[static_cast<std::size_t>(ny * t_.nx + x)] == -2))
          continue; // no corner cut past an obstacle
        int g = cost_[static_cast<std::size_t>(c)] + (d >= 4 ? 14 : 10);
        if (seen_[static_cast<std::size_t>(n)] == gen_ && (!astar_ || g >= cost_[static_cast<std::size_t>(n)])) continue;
        push(n, g, c);
      }
    }
    if (hit < 0) return false;
    for (int c = hit; c >= 0; c = from_[static_cast<std::size_t>(c)]) {
      int f = from_[static_cast<std::size_t>(c)];
      if (f >= 0) {
        double ddx = (x_of(c) - x_of(f)) * t_.sx, ddy = (y_of(c) - y_of(f)) * t_.sy;
        s.length += std::sqrt(ddx * ddx + ddy * ddy);
      }
      owner_[static_cast<std::size_t>(c)] = net;
      tree_[static_cast<std::size_t>(c)] = tree_gen_;
    }
    return true;
  }

  const Task& t_;
  bool astar_;
  std::vector<int> owner_, cost_, seen_, from_, tree_;
  int gen_ = 0, tree_gen_ = 0;
};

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
  for (bool astar : {false, true}) {
    auto t0 = std::chrono::steady_clock::now();
    Router r(t, astar);
    Stats s = r.run();
    double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s connections=%ld routed=%ld nets=%ld complete=%ld length=%.2f expanded=%ld seconds=%.4f\n",
                astar ? "astar" : "lee", s.connections, s.routed, s.nets, s.complete, s.length, s.expanded, sec);
  }
  return 0;
}
