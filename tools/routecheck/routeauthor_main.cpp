// routeauthor DESCRIPTION [FOLDER]: writes a board and a routing task.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sys/sys.h"
#include "tools/routecheck/routetools.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    // Asking for help prints to standard output with status 0, while a missing argument prints to
    // standard error with status 2.
    std::fputs(routetools::usage("routeauthor").c_str(), argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  std::string text;
  if (!psys::read_file(argv[1], text)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  // An empty string means success. Status 1 covers a bad description or unwritable files, and 2 an
  // unreadable input.
  std::string err = routetools::author(text, argc > 2 ? argv[2] : ".");
  if (!err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  return 0;
}
