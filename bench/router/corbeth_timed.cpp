// Corbeth with its connection steps timed, for the benchmark: the CPU time of
// the pick, the search and the trace-back or failure record with the
// clean-up of every connection attempt, that is what an attempt costs
// without the run's start, the grid build of each pass and the result files.
// The figure goes to the file that CORBETH_TIMED_OUT names, as
// "attempts=<n> expansions=<n> cpu=<s> routed=<n> routed_exp=<n>
// budget=<n> budget_exp=<n> front=<n> front_exp=<n>" (expansions: cells the
// waves expanded, in all and in the searches that met the goal, spent the
// step budget, or ran out of front). Not a product.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "router/run.h"

namespace {

double g_cpu = 0;
long g_attempts = 0, g_expansions = 0;
// Searches and their expansions by result: met the goal, budget spent,
// front exhausted.
long g_routed[2] = {}, g_budget[2] = {}, g_front[2] = {};
corbeth::SearchSteps g_inner;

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
  const long e = ctx.search.stats.expansions;
  g_expansions += e;
  long* by = nullptr;
  switch (ctx.search.wavst.result) {
  case corbeth::kRouted: by = g_routed; break;
  case corbeth::kBudgetSpent: by = g_budget; break;
  case corbeth::kFrontEmpty: by = g_front; break;
  default: break;
  }
  if (by) ++by[0], by[1] += e;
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
      std::fprintf(f, "attempts=%ld expansions=%ld cpu=%.6f routed=%ld routed_exp=%ld budget=%ld budget_exp=%ld front=%ld "
                      "front_exp=%ld\n",
                   g_attempts, g_expansions, g_cpu, g_routed[0], g_routed[1], g_budget[0], g_budget[1], g_front[0],
                   g_front[1]);
      std::fclose(f);
    }
  }
  return status;
}
