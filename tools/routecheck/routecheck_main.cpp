// routecheck [FOLDER]: checks the router's results against its task and board.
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
  if (argc > 2 && std::strcmp(argv[1], "--clearance") == 0) {
    char* end = nullptr;
    opts.min_clearance = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(opts.min_clearance >= 0.0) || !(opts.min_clearance < 1e6)) {
      std::fputs(routetools::usage("routecheck").c_str(), stderr);
      return 2;
    }
    at = 3;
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
  return r.violations == 0 ? 0 : 1;
}
