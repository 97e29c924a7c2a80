// routedump FILE...: the records and items of drawing files as text.
#include <cstdio>

#include "tools/routecheck/routetools.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::fputs(routetools::dump(argv[i]).c_str(), stdout);
  return argc > 1 ? 0 : 2;
}
