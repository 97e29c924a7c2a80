// Corbeth, the console router: routes the task of the current folder.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "router/run.h"

int main() {
  corbeth::RunOptions opts;
  // A smaller grid window (cells "X" x "Y") makes the grid page through its
  // swap file; used to measure paging, results do not depend on it.
  if (const char* w = std::getenv("CORBETH_WINDOW")) {
    int x = 0, y = 0;
    if (std::sscanf(w, "%dx%d", &x, &y) == 2 && x >= 8 && y >= 8 && x <= 32767 && y <= 32767) {
      opts.window_x = x;
      opts.window_y = y;
    }
  }
  return corbeth::rtmain(opts);
}
