/*
 * Checks that RoundToGridKnot moves a point, in integers or doubles, to the nearest multiple of
 * GridWorldStep on each axis.
 */
#include "core_test_support.h"

#include "editor/interact/GridSnap.h"

namespace {

class InteractGridKnot : public ::testing::Test {
protected:
  void SetUp() override { ResetEditorState(); }
  void TearDown() override { ResetEditorState(); }
};

TEST_F(InteractGridKnot, NearestKnotWithHalfwayAwayFromZero) {
  g_ed.GridWorldStep = {5000.0, 5000.0};
  struct Row {
    std::int32_t in, out;
  };
  // 7500 is 1.5 steps and goes to 2, giving 10000; 7499 falls to 5000. -2500 is -0.5 steps and
  // goes to -1, giving -5000.
  for (Row r : {Row{7499, 5000}, Row{7500, 10000}, Row{-7500, -10000}, Row{-2499, 0}, Row{-2500, -5000},
                Row{0, 0}, Row{5000, 5000}}) {
    std::int32_t p[2] = {r.in, r.in};
    RoundToGridKnot(p);
    EXPECT_EQ(p[0], r.out) << r.in;
    EXPECT_EQ(p[1], r.out) << r.in;
    double d[2] = {double(r.in), double(r.in)};
    RoundToGridKnot(d);
    EXPECT_EQ(d[0], r.out) << r.in;
  }
}

TEST_F(InteractGridKnot, AxesHaveTheirOwnStepAndAZeroStepKeepsTheValue) {
  g_ed.GridWorldStep = {0.0, 2000.0};
  std::int32_t p[2] = {1234, 2999};
  RoundToGridKnot(p);
  EXPECT_EQ(p[0], 1234);
  EXPECT_EQ(p[1], 2000);
  g_ed.GridWorldStep = {1e-300, 1e-300}; // far below a unit: the knot is beyond int range
  std::int32_t q[2] = {7, -7};
  RoundToGridKnot(q);
  // A knot that does not fit the integer leaves the coordinate unchanged.
  EXPECT_EQ(q[0], 7);
  EXPECT_EQ(q[1], -7);
}

} // namespace
