// routedump FILE...: the records and items of drawing files as text.
#include <cstdio>
#include <cstring>

#include "tools/routecheck/routetools.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(routetools::usage("routedump").c_str(), argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (int i = 1; i < argc; ++i) std::fputs(routetools::dump(argv[i]).c_str(), stdout);
  return 0;
}
