// Stand-in search steps for the pass-loop tests: every connection becomes a
// straight trace between its pins, except those whose first pin lies at
// x >= 100 on pass 1 (or on every pass when `fail_always`), which fail.
#pragma once

#include "router/run.h"

namespace rtest {

inline bool& fail_always() {
  static bool v = false;
  return v;
}

inline void stub_pick(corbeth::RouterContext& ctx) { ctx.search.wavst.result = 0; }
inline void stub_wave(corbeth::RouterContext&) {}
inline void stub_finish(corbeth::RouterContext& ctx) {
  int i1 = ctx.run.pass == 1 ? ctx.run.idx - 4 : 2 * ctx.run.pair - 1;
  float x1 = ctx.pinlst.pin(i1), y1 = ctx.pinlst.pin(i1 + 1);
  float x2 = ctx.pinlst.pin(i1 + 2), y2 = ctx.pinlst.pin(i1 + 3);
  bool fail = x1 >= 100.0f && (ctx.run.pass == 1 || fail_always());
  auto& tb = ctx.search.trbuf;
  tb.push(x1, y1);
  if (!fail && x1 != x2 && y1 != y2) tb.push(x2, y1); // an L: one bend
  tb.push(x2, y2);
  tb.push(0.0f, 0.0f);
  tb.push(corbeth::kEndX, fail ? -6.0f : 1.0f);
}

inline corbeth::SearchSteps stub_steps() {
  corbeth::SearchSteps s;
  s.pick = stub_pick;
  s.wave = stub_wave;
  s.finish = stub_finish;
  return s;
}

} // namespace rtest
