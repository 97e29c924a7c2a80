// routecheck [FOLDER]: checks the router's results against its task and board.
// Exit status 0 when there is no violation.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/routecheck/routetools.h"

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(routetools::usage("routecheck").c_str(), stdout);
    return 0;
  }
  if (argc > 2 || (argc > 1 && argv[1][0] == '-')) {
    std::fputs(routetools::usage("routecheck").c_str(), stderr);
    return 2;
  }
  std::string err;
  routetools::CheckReport r = routetools::check(argc > 1 ? argv[1] : ".", err);
  if (!err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 2;
  }
  std::fputs(routetools::format(r).c_str(), stdout);
  return r.violations == 0 ? 0 : 1;
}
