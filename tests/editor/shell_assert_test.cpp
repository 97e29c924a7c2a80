#include "geometry/lumet.h"
#include "platform/sys/sys.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void MarkedHook(const char* message) { std::fprintf(stderr, "HOOKED %s\n", message); }

void FailInTheLibrary() {
  psys::set_assert_hook(&MarkedHook);
  const double a[2] = {1.0, 1.0}, b[2] = {2.0, 2.0}, c[2] = {1.0, 0.0}, d[2] = {1.0, 1.0};
  double x[2];
  ko_progon3(2, a, b, c, d, x);
}

// The editor replaces the assertion report once; the geometry library, a
// shared library with its own copy of the system layer, must use it too.
TEST(ShellAssertions, LibraryAssertionsReachTheProgramsHook) {
  EXPECT_DEATH(FailInTheLibrary(),
      "HOOKED Assertion failed: .*, file Ko_math, line [0-9]+");
}

} // namespace
