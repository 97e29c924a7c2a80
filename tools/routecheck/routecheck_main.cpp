// routecheck [--clearance MM] [--pens W0,...,W7] [FOLDER]: checks the router's results against its task and board.
// Exit status 0 when there is no violation.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/routecheck/routetools.h"

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(routetools::usage("routecheck").c_str(), stdout);
    return 0;
  }
  routetools::CheckOptions opts;
  int at = 1;
  auto refuse = [] {
    std::fputs(routetools::usage("routecheck").c_str(), stderr);
    return 2;
  };
  // Options are taken in pairs and need a value after them. An option left without one falls
  // through to the test below the loop, which refuses it for its leading dash.
  while (argc > at + 1 && (std::strcmp(argv[at], "--clearance") == 0 || std::strcmp(argv[at], "--pens") == 0)) {
    const char* v = argv[at + 1];
    char* end = nullptr;
    if (std::strcmp(argv[at], "--clearance") == 0) {
      opts.min_clearance = std::strtod(v, &end);
      // The range tests are negated comparisons so that NaN, which fails every comparison, is
      // refused as well.
      if (end == v || *end != '\0' || !(opts.min_clearance >= 0.0) || !(opts.min_clearance < 1e6)) return refuse();
    } else {
      // Eight widths, separated by commas: the pens 0 to 7.
      for (std::size_t k = 0; k < opts.pens.size(); ++k) {
        opts.pens[k] = std::strtod(v, &end);
        if (end == v || !(opts.pens[k] >= 0.0) || !(opts.pens[k] < 1e6)) return refuse();
        // A comma is required after the first seven widths and the text must end after the eighth,
        // so both "0.3,1.4" and a list of nine are refused.
        if (k + 1 < opts.pens.size() && *end != ',') return refuse();
        v = end + 1;
      }
      if (*end != '\0') return refuse();
    }
    at += 2;
  }
  if (argc > at + 1 || (argc > at && argv[at][0] == '-')) {
    std::fputs(routetools::usage("routecheck").c_str(), stderr);
    return 2;
  }
  std::string err;
  routetools::CheckReport r = routetools::check(argc > at ? argv[at] : ".", err, opts);
  if (!err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 2;
  }
  std::fputs(routetools::format(r).c_str(), stdout);
  // Status 1 is kept for violations; a folder that cannot be checked gives 2 above.
  return r.violations == 0 ? 0 : 1;
}
