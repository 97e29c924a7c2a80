// Corbeth, the console router: routes the task of the current folder.
#include "router/run.h"

int main() {
  corbeth::RunOptions opts;
  corbeth::apply_environment(opts);
  return corbeth::rtmain(opts);
}
