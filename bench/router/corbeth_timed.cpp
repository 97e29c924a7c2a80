// Corbeth with its connection steps timed, for the benchmark: the CPU time of
// the pick, the search and the trace-back or failure record with the
// clean-up of every connection attempt, that is what an attempt costs
// without the run's start, the grid build of each pass and the result files.
// The figure goes to the file that CORBETH_TIMED_OUT names, as
// "attempts=<n> expansions=<n> cpu=<s>" (expansions: cells the waves
// expanded). Not a product.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "router/run.h"

namespace {

double g_cpu = 0;
long g_attempts = 0, g_expansions = 0;
corbeth::SearchSteps g_inner;
long g_by[8][3];

double cpu_now() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void pick(corbeth::RouterContext& ctx) {
  ++g_attempts;
  const double t = cpu_now();
  g_inner.pick(ctx);
  g_cpu += cpu_now() - t;
}

void wave(corbeth::RouterContext& ctx) {
  const double t = cpu_now();
  g_inner.wave(ctx);
  g_cpu += cpu_now() - t;
  g_expansions += ctx.search.stats.expansions;
  int r = ctx.search.wavst.result; if (r < 0 || r > 7) r = 7;
  g_by[r][0]++; g_by[r][1] += ctx.search.stats.expansions; g_by[r][2] += ctx.search.wavst.restarted;
}

void finish(corbeth::RouterContext& ctx) {
  const double t = cpu_now();
  g_inner.finish(ctx);
  g_cpu += cpu_now() - t;
}

} // namespace

int main() {
  corbeth::RunOptions opts;
  corbeth::apply_environment(opts);
  g_inner = opts.steps;
  opts.steps.pick = pick;
  opts.steps.wave = wave;
  opts.steps.finish = finish;
  const int status = corbeth::rtmain(opts);
  if (const char* out = std::getenv("CORBETH_TIMED_OUT")) {
    if (std::FILE* f = std::fopen(out, "w")) {
      std::fprintf(f, "attempts=%ld expansions=%ld cpu=%.6f\n", g_attempts, g_expansions, g_cpu);
      std::fclose(f);
    }
  }
  for (int r = 0; r < 8; ++r) if (g_by[r][0]) std::fprintf(stderr, "result %d: %ld attempts, %ld expansions, %ld restarted\n", r, g_by[r][0], g_by[r][1], g_by[r][2]);
  return status;
}
