// The routing grid: one window of cells in memory, the rest of the grid in the
// swap file VESKM1.SCR, one fixed-size record per tile. Every cell access of
// the router goes through mget and mput.
#include "router/context.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <sys/statvfs.h>
#include <sys/types.h>

#include "platform/sys/sys.h"

static_assert(std::endian::native == std::endian::little,
              "the swap file and the drawing files hold little-endian words");

namespace corbeth {

void slot_index_fault(int index, int capacity) {
  throw RouterStop("buffer index " + std::to_string(index) + " outside 1.." +
                   std::to_string(capacity));
}

int cell_of(float v, float s) {
  // Kept as three single-precision operations in this order; the build forbids
  // contraction, so the rounding is that of the stored 32-bit values.
  volatile float a = v / s;
  volatile float b = 0.01f / s;
  volatile float c = a + b;
  float t = c + 1.501f;
  if (std::isnan(t)) return INT_MIN;
  if (t >= 2147483520.0f) return INT_MAX;
  if (t <= -2147483520.0f) return INT_MIN;
  return static_cast<int>(t); // truncates towards zero
}

float coord_of(int c, float s) {
  float d = static_cast<float>(c - 1);
  return d * s;
}

std::int16_t to_i16(long long v, const char* what) {
  if (v < INT16_MIN || v > INT16_MAX)
    throw RouterStop(std::string("value out of 16-bit range: ") + what + " = " + std::to_string(v));
  return static_cast<std::int16_t>(v);
}

float& PinList::pin(int k) {
  if (k < 1 || k > kMaxPinValues) slot_index_fault(k, kMaxPinValues);
  return values[static_cast<std::size_t>(k - 1)];
}
float PinList::pin(int k) const {
  if (k < 1 || k > kMaxPinValues) slot_index_fault(k, kMaxPinValues);
  return values[static_cast<std::size_t>(k - 1)];
}

RouterContext::RouterContext() = default;

RouterContext::~RouterContext() {
  if (win.swap) std::fclose(win.swap);
  if (log) std::fclose(log);
}

std::string RouterContext::path(const std::string& name) const {
  return psys::join_path(dir, name);
}

void RouterContext::say(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  if (log_path.empty()) return;
  if (!log) log = psys::open_file(log_path, "ab");
  if (log) {
    std::fprintf(log, "%s\r\n", text.c_str());
    std::fflush(log);
  }
}

void RouterContext::stop(const std::string& text, int exit_code) {
  throw RouterStop(text, exit_code);
}

void RouterContext::say_repeated(const std::string& text) {
  auto [it, fresh] = repeated_at.emplace(text, repeated.size());
  if (fresh)
    repeated.emplace_back(text, 1);
  else
    ++repeated[it->second].second;
}

void RouterContext::flush_repeated() {
  for (const auto& [text, count] : repeated)
    say(count > 1 ? text + "   (" + std::to_string(count) + " times)" : text);
  repeated.clear();
  repeated_at.clear();
}

void RouterContext::say_once(const std::string& text) {
  if (said_once.insert(text).second) say(text);
}

void RouterContext::check_signal() {
  if (int sig = stop_signal())
    stop("The router was stopped by signal " + std::to_string(sig) + ".", 128 + sig);
}

namespace {

std::string paging_text(const RouterContext& ctx, bool write_fault, int ix, int iy, int code) {
  // The two grid shapes kept their own wording.
  std::string t;
  if (ctx.geo.ny < ctx.geo.nx)
    t = write_fault ? " /M1CG/ ошибка при записи  ix,iy,M=" : " /M1CG/ ошибка при чтении  ix,iy,M=";
  else
    t = write_fault ? "  /M1CV/ ошибка записи IX,IY,M" : "  /M1CV/  ошибка чтения IX,IY,M";
  return t + " " + std::to_string(ix) + " " + std::to_string(iy) + " " + std::to_string(code);
}

long record_of(const GridWindow& w, int ix0, int iy0) {
  return static_cast<long>(iy0 / w.tile_y) * w.ntx + ix0 / w.tile_x + 1;
}

bool seek_record(GridWindow& w, long record) {
  off_t bytes = static_cast<off_t>(w.tile_x) * w.tile_y * 2;
  return fseeko(w.swap, static_cast<off_t>(record - 1) * bytes, SEEK_SET) == 0;
}

bool write_tile(GridWindow& w, const std::vector<std::int16_t>& cells, long record) {
  if (w.fail_write_at > 0 && --w.fail_write_at == 0) return false;
  if (!w.swap || !seek_record(w, record)) return false;
  std::size_t n = cells.size();
  if (std::fwrite(cells.data(), 2, n, w.swap) != n) return false;
  ++w.writes;
  return true;
}

bool read_tile(GridWindow& w, std::vector<std::int16_t>& cells, long record) {
  if (w.fail_read_at > 0 && --w.fail_read_at == 0) return false;
  if (!w.swap || !seek_record(w, record)) return false;
  std::size_t n = cells.size();
  if (std::fread(cells.data(), 2, n, w.swap) != n) return false;
  ++w.reads;
  return true;
}

// Brings the tile holding (ix, iy) into the window as its current tile: from
// the other resident tiles when it is one of them, else from the swap file
// into the place of the least recently used, which is written out first when
// it changed. A failure ends the run: the window then holds nothing that
// could be trusted as any tile.
void page_in(RouterContext& ctx, int ix, int iy) {
  GridWindow& w = ctx.win;
  const int nx0 = ((ix - 1) / w.tile_x) * w.tile_x;
  const int ny0 = ((iy - 1) / w.tile_y) * w.tile_y;
  auto window_code = [&]() -> int {
    long a = ix - w.ix0 - 1, b = iy - w.iy0 - 1;
    if (a < 0 || b < 0 || a >= w.tile_x || b >= w.tile_y) return 0;
    return w.cells[static_cast<std::size_t>(b * w.tile_x + a)];
  };
  auto swap_current = [&](GridTile& t) {
    std::swap(w.cells, t.cells);
    std::swap(w.ix0, t.ix0);
    std::swap(w.iy0, t.iy0);
    std::swap(w.dirty, t.dirty);
    std::swap(w.used, t.used);
    t.valid = true;
  };
  w.alt_ix0 = w.alt_iy0 = -(1 << 30);
  w.alt_cells = nullptr;
  w.alt_dirty = nullptr;
  // The tile that was current stays reachable as the alternate one.
  auto keep_alternate = [&](GridTile& t) {
    w.alt_ix0 = t.ix0;
    w.alt_iy0 = t.iy0;
    w.alt_cells = t.cells.data();
    w.alt_dirty = &t.dirty;
  };
  for (GridTile& t : w.others)
    if (t.valid && t.ix0 == nx0 && t.iy0 == ny0) {
      swap_current(t);
      w.used = ++w.clock;
      keep_alternate(t);
      return;
    }
  if (w.others.empty()) { // the single window of the classic router
    if (w.dirty && !write_tile(w, w.cells, record_of(w, w.ix0, w.iy0)))
      ctx.stop(paging_text(ctx, true, ix, iy, window_code()), 3);
    w.dirty = false;
  } else {
    GridTile* victim = &w.others[0];
    for (GridTile& t : w.others) {
      if (!t.valid) {
        victim = &t;
        break;
      }
      if (t.used < victim->used) victim = &t;
    }
    if (victim->valid && victim->dirty &&
        !write_tile(w, victim->cells, record_of(w, victim->ix0, victim->iy0)))
      ctx.stop(paging_text(ctx, true, ix, iy, window_code()), 3);
    victim->dirty = false;
    if (victim->cells.size() != w.cells.size()) victim->cells.assign(w.cells.size(), std::int16_t{0});
    swap_current(*victim); // the current tile stays resident; its old buffer is read into
    w.dirty = false;
    keep_alternate(*victim);
  }
  if (!read_tile(w, w.cells, record_of(w, nx0, ny0))) {
    std::fill(w.cells.begin(), w.cells.end(), std::int16_t{0});
    w.alt_ix0 = w.alt_iy0 = -(1 << 30);
    ctx.stop(paging_text(ctx, false, ix, iy, 0), 3);
  }
  w.ix0 = nx0;
  w.iy0 = ny0;
  w.used = ++w.clock;
}

} // namespace

void RouterContext::mopen(int nx, int ny) {
  if (nx < 1 || ny < 1 || nx > INT16_MAX || ny > INT16_MAX)
    stop("grid size out of range: NX=" + std::to_string(nx) + " NY=" + std::to_string(ny), 2);
  if (win.cfg_x < 1 || win.cfg_y < 1) stop("grid window size out of range", 2);
  mclose_delete();
  // Until the new window stands, no access may reach the old one.
  win.single = false;
  win.cells.clear();
  win.tile_x = win.tile_y = 0;
  win.alt_ix0 = win.alt_iy0 = -(1 << 30);
  win.alt_cells = nullptr;
  win.alt_dirty = nullptr;
  geo.nx = static_cast<std::int16_t>(nx);
  geo.ny = static_cast<std::int16_t>(ny);
  win.tile_x = std::min(win.cfg_x, nx);
  win.tile_y = std::min(win.cfg_y, ny);
  win.ntx = (nx + win.tile_x - 1) / win.tile_x;
  long ntiles = static_cast<long>((ny + win.tile_y - 1) / win.tile_y) * win.ntx;
  if (ntiles > INT16_MAX) stop("grid needs too many tiles: " + std::to_string(ntiles), 2);
  win.ntiles = static_cast<int>(ntiles);
  win.ix0 = 0;
  win.iy0 = 0;
  win.dirty = false;
  win.reads = win.writes = 0;
  win.swap_path = path("VESKM1.SCR");
  // A swap file left by a killed run holds nothing of use, and its space
  // counts as free for this one.
  psys::delete_file(win.swap_path);
  const long long need = static_cast<long long>(win.ntiles) * win.tile_x * win.tile_y * 2;
  if (need > (1LL << 30))
    say_once("The routing grid of " + std::to_string(nx) + " x " + std::to_string(ny) +
             " cells needs a swap file VESKM1.SCR of " + std::to_string((need + (1 << 20) - 1) >> 20) +
             " MiB, more than 1 GB; a coarser cell step needs less.");
  long long avail = win.free_bytes;
  if (avail < 0) {
    struct statvfs fs {};
    avail = statvfs(dir.c_str(), &fs) == 0 ? static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize)
                                            : -1;
  }
  if (avail >= 0 && need > avail) {
    auto size = [](long long b) {
      return b >= (1LL << 20) ? std::to_string((b + (1 << 20) - 1) >> 20) + " MiB"
                              : std::to_string((b + 1023) >> 10) + " KiB";
    };
    stop("The routing grid of " + std::to_string(nx) + " x " + std::to_string(ny) +
             " cells needs a swap file VESKM1.SCR of " + size(need) + ", but the folder has only " +
             size(avail) + " free. Choose a coarser cell step or free some space.",
         3);
  }
  win.cells.assign(static_cast<std::size_t>(win.tile_x) * win.tile_y, std::int16_t{0});
  win.single = win.ntiles == 1;
  win.used = win.clock = 0;
  const long long tile_bytes = static_cast<long long>(win.tile_x) * win.tile_y * 2;
  long long resident = win.cfg_resident > 0 ? win.cfg_resident
                                             : std::clamp<long long>((96LL << 20) / tile_bytes, 4, 16);
  resident = std::min<long long>(resident, win.ntiles);
  win.others.assign(static_cast<std::size_t>(std::max<long long>(resident - 1, 0)), GridTile{});
  win.swap = psys::open_file(win.swap_path, "w+b");
  if (!win.swap) stop("          /G12  M1OV/ ERROR  ERROR  ERROR !!!!!", 3);
  // Writing the last record makes every record exist; unwritten ones read as zeros.
  if (!write_tile(win, win.cells, win.ntiles) || std::fflush(win.swap) != 0)
    stop(paging_text(*this, true, 1, 1, 0), 3);
}

std::int16_t* RouterContext::paged_ptr(int ix, int iy) {
  if (win.cells.empty()) stop("the routing grid is used before it is opened", 4);
  page_in(*this, ix, iy);
  return &win.cells[static_cast<std::size_t>(iy - win.iy0 - 1) * win.tile_x + (ix - win.ix0 - 1)];
}

void RouterContext::mclose_delete() {
  if (win.swap) {
    std::fclose(win.swap);
    win.swap = nullptr;
    psys::delete_file(win.swap_path);
  }
}

} // namespace corbeth
