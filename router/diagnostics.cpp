// Diagnostics of the search.
#include "router/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys/sys.h"

namespace corbeth {

// An empty variable or "0" does not force diagnostics off: the switch file is still looked for and
// can turn them on.
bool diag_enabled(const RouterContext& ctx) {
  const char* env = std::getenv(kDiagEnv);
  if (env && *env && std::strcmp(env, "0") != 0) return true;
  return psys::file_exists(ctx.path(kDiagSwitchFile));
}

std::string diag_line(const RouterContext& ctx) {
  const SearchStats& s = ctx.search.stats;
  const WaveState& w = ctx.search.wavst;
  // Both edges count, so 5..9 is 5 cells wide; a maximum below the minimum means an empty box and
  // gives 0.
  const int bw = w.vis_xmax >= w.vis_xmin ? w.vis_xmax - w.vis_xmin + 1 : 0;
  const int bh = w.vis_ymax >= w.vis_ymin ? w.vis_ymax - w.vis_ymin + 1 : 0;
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "pass %d net %d conn %d result %d expansions %ld reached %ld peak_open %ld box %dx%d "
                "crossings_refused %ld",
                ctx.run.pass, ctx.run.net_to_route, ctx.run.connections, w.result,
                static_cast<long>(s.expansions), static_cast<long>(s.cells_reached),
                static_cast<long>(s.peak_open), bw, bh, static_cast<long>(s.crossings_refused));
  return buf;
}

void diag_connection(RouterContext& ctx) {
  // The answer is kept for the run, so a switch file added later has no effect.
  if (ctx.diag_on < 0) ctx.diag_on = diag_enabled(ctx) ? 1 : 0;
  if (ctx.diag_on == 0) return;
  // A log that cannot be opened loses this line only; the next connection tries again.
  std::FILE* f = psys::open_file(ctx.path(kDiagLogFile), "ab");
  if (!f) return;
  const std::string line = diag_line(ctx);
  std::fprintf(f, "%s\r\n", line.c_str());
  std::fclose(f);
}

} // namespace corbeth
