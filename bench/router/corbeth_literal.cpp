// Corbeth with the reference form of its open list (the literal word array),
// for the benchmark's comparison of CPU time and outputs. Not a product.
#include "router/run.h"

int main() {
  corbeth::RunOptions opts;
  corbeth::apply_environment(opts);
  opts.literal_open_list = true;
  return corbeth::rtmain(opts);
}
