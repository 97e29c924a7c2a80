// Mapping arithmetic pinned with hand-computed reference values.
#include "platform/gdi/recording_device_context.h"

#include <gtest/gtest.h>

using namespace gdi;

namespace {

// One reference pair: lp_to_dp must turn the logical point into exactly this device point.
struct Conv {
  Point logical;
  Point device;
};

} // namespace

// For (300, 700) the formula gives x = (300 - 100) * 500 / 1000 + 10 = 110 and y = (700 - 200) *
// -400 / 2000 + 300 = 200. The negative viewport extent makes device y fall as logical y grows.
TEST(GdiMapping, AnisotropicWithNegativeViewportAndOrigins) {
  RecordingDeviceContext dc;
  dc.set_map_mode(MapMode::Anisotropic);
  ASSERT_TRUE(dc.set_window_ext(1000, 2000));
  ASSERT_TRUE(dc.set_viewport_ext(500, -400));
  dc.set_window_org(100, 200);
  dc.set_viewport_org(10, 300);
  // device = (logical - window origin) * viewport / window + viewport origin,
  // rounded to the nearest pixel with halves going up.
  const Conv cases[] = {
      {{300, 700}, {110, 200}},
      {{301, 700}, {111, 200}},   // 110.5 -> 111
      {{-1, 200}, {-40, 300}},    // -40.5 -> -40
      {{100, 205}, {10, 299}},    // 299
      {{100, 201}, {10, 300}},    // 299.8 -> 300
  };
  for (const Conv& c : cases) {
    EXPECT_EQ(dc.lp_to_dp(c.logical), c.device) << c.logical.x << "," << c.logical.y;
  }
  EXPECT_EQ(dc.dp_to_lp(Point{110, 200}), (Point{300, 700}));
  // The way back is not exact once pixels were rounded: x = (111 - 10) * 1000 / 500 + 100 = 302,
  // although logical 301 also lands on pixel 111.
  EXPECT_EQ(dc.dp_to_lp(Point{111, 201}), (Point{302, 695}));
  Point batch[2] = {{300, 700}, {-1, 200}};
  // The overload with a count overwrites the array in place and must agree with the single-point
  // results above.
  dc.lp_to_dp(batch, 2);
  EXPECT_EQ(batch[0], (Point{110, 200}));
  EXPECT_EQ(batch[1], (Point{-40, 300}));
}

TEST(GdiMapping, IsotropicShrinksTheLargerScale) {
  RecordingDeviceContext dc({800, 600}, {96, 96});
  dc.set_map_mode(MapMode::Isotropic);
  ASSERT_TRUE(dc.set_window_ext(1000, 1000));
  // The window extent is set first, so this call has both scales to compare: 400 / 1000 across and
  // 200 / 1000 down. The larger one is cut to 0.2, which turns 400 into 200, and the sign of y
  // survives.
  ASSERT_TRUE(dc.set_viewport_ext(400, -200));
  EXPECT_EQ(dc.viewport_ext(), (Size{200, -200}));
  dc.set_viewport_org(50, 250);
  EXPECT_EQ(dc.lp_to_dp(Point{1000, 1000}), (Point{250, 50}));
  // 3 * 0.2 + 50 = 50.6 rounds to 51, and one pixel is five logical units, so the way back gives 5
  // and not 3.
  EXPECT_EQ(dc.lp_to_dp(Point{3, -3}), (Point{51, 251}));
  EXPECT_EQ(dc.dp_to_lp(Point{51, 251}), (Point{5, -5}));

  // Pixels twice as tall as wide: the same extents already give equal scales.
  RecordingDeviceContext tall({800, 600}, {96, 48});
  // 400 pixels at 96 to the inch and 200 at 48 are the same length, so nothing is shrunk.
  tall.set_map_mode(MapMode::Isotropic);
  tall.set_window_ext(1000, 1000);
  tall.set_viewport_ext(400, -200);
  EXPECT_EQ(tall.viewport_ext(), (Size{400, -200}));
}

TEST(GdiMapping, ExtentScalingByIntegerFractions) {
  RecordingDeviceContext dc;
  dc.set_map_mode(MapMode::Anisotropic);
  dc.set_window_ext(420000, 297000);
  ASSERT_TRUE(dc.scale_window_ext(3, 1, 3, 1));
  EXPECT_EQ(dc.window_ext(), (Size{1260000, 891000}));
  ASSERT_TRUE(dc.scale_window_ext(1, 4, 1, 4));
  EXPECT_EQ(dc.window_ext(), (Size{315000, 222750}));

  // Odd values make the quotients -3.5 and 2.5, which tells truncation from flooring and from
  // rounding.
  dc.set_window_ext(-7, 5);
  ASSERT_TRUE(dc.scale_window_ext(1, 2, 1, 2));
  EXPECT_EQ(dc.window_ext(), (Size{-3, 2})); // truncated toward zero

  dc.set_viewport_ext(970, -500);
  // The product is formed before the division: -500 * 2 / 3 gives -333, while dividing first would
  // give -332.
  ASSERT_TRUE(dc.scale_viewport_ext(2, 3, 2, 3));
  EXPECT_EQ(dc.viewport_ext(), (Size{646, -333}));

  // Refused: a zero denominator, a result of zero; the extent stays.
  dc.set_window_ext(1, 1);
  EXPECT_FALSE(dc.scale_window_ext(1, 0, 1, 1));
  // 1 * 1 / 2 truncates to zero, and a zero extent cannot serve as a divisor in the mapping.
  EXPECT_FALSE(dc.scale_window_ext(1, 2, 1, 1));
  EXPECT_EQ(dc.window_ext(), (Size{1, 1}));
  EXPECT_FALSE(dc.set_window_ext(0, 5));
}

TEST(GdiMapping, FixedModesAndModeSwitches) {
  RecordingDeviceContext dc({1000, 1000}, {96, 96});
  struct Mode {
    MapMode mode;
    Point logical;
    Point device;
  };
  // At 96 pixels to the inch most entries are one inch long, for example 254 tenths of a
  // millimetre or 1440 twips, hence the repeated 96. In all modes but Text y points up, so a
  // positive logical y comes out negative.
  const Mode modes[] = {
      {MapMode::Text, {17, 23}, {17, 23}},
      {MapMode::LoMetric, {254, 254}, {96, -96}},
      {MapMode::HiMetric, {2540, -2540}, {96, 96}},
      {MapMode::LoEnglish, {100, 50}, {96, -48}},
      {MapMode::HiEnglish, {1000, -1000}, {96, 96}},
      {MapMode::Twips, {1440, 720}, {96, -48}},
  };
  for (const Mode& m : modes) {
    // One context runs through the whole table, so extents left over from the previous mode would
    // show up as a wrong point.
    dc.set_map_mode(m.mode);
    EXPECT_EQ(dc.lp_to_dp(m.logical), m.device) << static_cast<int>(m.mode);
  }
  // Extents of a fixed mode cannot be changed; the call still succeeds.
  dc.set_map_mode(MapMode::LoMetric);
  EXPECT_TRUE(dc.set_window_ext(5, 5));
  EXPECT_EQ(dc.window_ext(), (Size{254, 254}));
  // Anisotropic keeps the extents in force, isotropic starts from LoMetric's.
  EXPECT_EQ(dc.set_map_mode(MapMode::Anisotropic), MapMode::LoMetric);
  EXPECT_EQ(dc.viewport_ext(), (Size{96, -96}));
  // Going through Text first replaces the metric extents, so the 254 read below must have been
  // loaded on entry to Isotropic.
  dc.set_map_mode(MapMode::Text);
  dc.set_map_mode(MapMode::Isotropic);
  EXPECT_EQ(dc.window_ext(), (Size{254, 254}));
  dc.set_window_ext(1000, 1000);
  // Selecting Isotropic again while it is already in force keeps the extents set by the caller.
  dc.set_map_mode(MapMode::Isotropic);
  EXPECT_EQ(dc.window_ext(), (Size{1000, 1000}));
}

TEST(GdiMapping, WorldTransformOnlyInAdvancedMode) {
  RecordingDeviceContext dc;
  const WorldTransform quarter_turn{0.0f, 1.0f, -1.0f, 0.0f, 10.0f, 20.0f};
  EXPECT_FALSE(dc.set_world_transform(quarter_turn));
  dc.set_graphics_mode(GraphicsMode::Advanced);
  // A matrix with zero determinant has no inverse, and dp_to_lp needs one.
  EXPECT_FALSE(dc.set_world_transform(WorldTransform{0, 0, 0, 0, 1, 1})); // singular
  ASSERT_TRUE(dc.set_world_transform(quarter_turn));
  // x = 5 * 0 + 0 * -1 + 10 = 10 and y = 5 * 1 + 0 * 0 + 20 = 25: the turn comes first, then the
  // shift.
  EXPECT_EQ(dc.lp_to_dp(Point{5, 0}), (Point{10, 25}));
  EXPECT_EQ(dc.lp_to_dp(Point{0, 5}), (Point{5, 20}));
  EXPECT_EQ(dc.dp_to_lp(Point{10, 25}), (Point{5, 0}));
  // Back in the compatible mode the transform is not applied.
  dc.set_graphics_mode(GraphicsMode::Compatible);
  EXPECT_EQ(dc.lp_to_dp(Point{5, 0}), (Point{5, 0}));
}

TEST(GdiMapping, CurrentPositionStaysOnTheDeviceAcrossMappingChanges) {
  RecordingDeviceContext dc;
  dc.set_map_mode(MapMode::Anisotropic);
  dc.set_window_ext(10, 10);
  dc.set_viewport_ext(1, 1);
  dc.move_to(100, 200);
  EXPECT_EQ(dc.current_device_position(), (Point{10, 20}));
  // From here one logical unit is one pixel. The line must still start at device (10, 20); a
  // position remembered in logical units would start it at (100, 200).
  dc.set_window_ext(1, 1);
  dc.line_to(30, 40);
  ASSERT_EQ(dc.records().size(), 1u);
  EXPECT_EQ(dc.records()[0].points, (std::vector<Point>{{10, 20}, {30, 40}}));
  EXPECT_EQ(dc.current_position(), (Point{30, 40}));
}

TEST(GdiMapping, ConversionSaturatesAtTheIntegerRange) {
  RecordingDeviceContext dc;
  dc.set_map_mode(MapMode::Anisotropic);
  dc.set_window_ext(1, 1);
  dc.set_viewport_ext(1000, -1000);
  // The products are 2e12 and -2e12, far outside 32 bits, so they stop at the two ends instead of
  // wrapping to the other sign. The lower end is written as a difference because 2147483648 does
  // not fit an int.
  EXPECT_EQ(dc.lp_to_dp(Point{2000000000, 2000000000}),
            (Point{2147483647, -2147483647 - 1}));
}

TEST(GdiMapping, LogicalBoundsCoverTheSurface) {
  RecordingDeviceContext dc({200, 100});
  dc.set_map_mode(MapMode::Anisotropic);
  dc.set_window_ext(1000, 1000);
  dc.set_viewport_ext(100, -100);
  dc.set_viewport_org(0, 100);
  double x1, y1, x2, y2;
  // The margin of 10 is in pixels: device x runs from -10 to 210, which at ten units a pixel is
  // -100 to 2100. Device y from -10 to 110 maps to 1100 down to -100, and the results come back in
  // ascending order despite the flip.
  ASSERT_TRUE(dc.logical_bounds(10, &x1, &y1, &x2, &y2));
  EXPECT_DOUBLE_EQ(x1, -100);
  EXPECT_DOUBLE_EQ(x2, 2100);
  EXPECT_DOUBLE_EQ(y1, -100);
  EXPECT_DOUBLE_EQ(y2, 1100);
  // Built without a surface size, this context has no rectangle to convert, so the call reports
  // failure.
  RecordingDeviceContext unbounded;
  EXPECT_FALSE(unbounded.logical_bounds(0, &x1, &y1, &x2, &y2));
}
