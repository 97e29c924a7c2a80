// routeauthor DESCRIPTION [FOLDER]: writes a board and a routing task.
#include <cstdio>
#include <string>

#include "platform/sys/sys.h"
#include "tools/routecheck/routetools.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: routeauthor DESCRIPTION [FOLDER]\n");
    return 2;
  }
  std::string text;
  if (!psys::read_file(argv[1], text)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::string err = routetools::author(text, argc > 2 ? argv[2] : ".");
  if (!err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  return 0;
}
