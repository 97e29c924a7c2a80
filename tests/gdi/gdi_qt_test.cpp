// The Qt surface, offscreen: raster operations on real pixels, and texts in
// the mapped families.
#include "platform/gdi/qt_device_context.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace gdi;

namespace {

// Fonts need an application object; it is made once and destroyed when the
// tests end, so that nothing it holds is left behind.
class AppEnvironment : public ::testing::Environment {
public:
  void TearDown() override { delete app_; }
  static void ensure() {
    static int argc = 1;
    static char name[] = "gdi_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) app_ = new QGuiApplication(argc, argv);
  }

private:
  static inline QGuiApplication* app_ = nullptr;
};

const auto* const app_environment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

void ensure_app() { AppEnvironment::ensure(); }

QImage white_image(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

int dark_pixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) ++n;
  return n;
}

} // namespace

TEST(GdiQt, NotXorLineDrawnTwiceRestoresTheImage) {
  for (int times : {1, 2}) {
    QImage img = white_image(20, 20);
    {
      QtDeviceContext dc(&img);
      dc.set_rop(RasterOp::NotXor);
      for (int i = 0; i < times; ++i) {
        dc.move_to(2, 10);
        dc.line_to(18, 10);
      }
    }
    if (times == 1) {
      EXPECT_EQ(img.pixel(5, 10), qRgb(0, 0, 0));
      EXPECT_EQ(img.pixel(5, 9), qRgb(255, 255, 255));
    } else {
      EXPECT_EQ(dark_pixels(img), 0);
    }
  }
}

TEST(GdiQt, ResumingKeepsTheMappingAndTheSelections) {
  QImage img = white_image(20, 20);
  QtDeviceContext dc(&img);
  dc.set_map_mode(MapMode::Anisotropic);
  dc.set_window_ext(10, 10);
  dc.set_viewport_ext(1, -1);
  dc.set_viewport_org(0, 19);
  dc.set_rop(RasterOp::NotXor);
  dc.move_to(20, 50);
  dc.end();
  EXPECT_EQ(img.pixel(2, 14), qRgb(255, 255, 255)); // nothing drawn yet
  ASSERT_TRUE(dc.resume());
  dc.line_to(150, 50); // from (2, 14) to (15, 14) on the surface
  dc.end();
  EXPECT_EQ(img.pixel(2, 14), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(14, 14), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(2, 13), qRgb(255, 255, 255));
}

TEST(GdiQt, FilledPolygonAndHugeCoordinates) {
  QImage img = white_image(40, 40);
  {
    QtDeviceContext dc(&img);
    GdiObject* brush = create_solid_brush(rgb(0, 0, 0));
    GdiObject* old = dc.select_object(brush);
    const Point tri[3] = {{5, 5}, {35, 5}, {5, 35}};
    dc.polygon(tri, 3);
    dc.select_object(old);
    delete_object(brush);
    // A line whose ends lie far outside the surface is drawn where it crosses it.
    dc.move_to(-2000000000, 30);
    dc.line_to(2000000000, 30);
  }
  EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(30, 20), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(38, 30), qRgb(0, 0, 0));
}

TEST(GdiQt, TextIsMeasuredAndDrawnInTheMappedFamily) {
  ensure_app();
  QImage img = white_image(200, 60);
  QtDeviceContext dc(&img);
  FontDescription f;
  get_font_desc(stock_object(StockObject::VariableFont), &f);
  f.lfHeight = 30;
  set_face_name(f, "Arial Cyr");
  GdiObject* font = create_font(f);
  GdiObject* old = dc.select_object(font);
  Size one, three;
  ASSERT_TRUE(dc.text_extent("W", &one));
  ASSERT_TRUE(dc.text_extent("WWW", &three));
  EXPECT_GT(one.cx, 5);
  EXPECT_NEAR(three.cx, 3 * one.cx, 2);
  EXPECT_NEAR(one.cy, 30, 1); // the cell height asked for
  dc.set_background_mode(BackgroundMode::Transparent);
  dc.text_out(10, 10, "\xC0\xC1\xC2"); // Cyrillic capitals in code page 1251
  dc.select_object(old);
  delete_object(font);
  dc.end();
  EXPECT_GT(dark_pixels(img), 20);
}

TEST(GdiQt, ArcsRunCounterClockwiseOnTheSurface) {
  struct Case {
    Point start, end;
    bool upper_right, lower_left;
  };
  // Box (0, 0)-(40, 40): from three o'clock to twelve is the upper-right
  // quarter; the other way round is the remaining three quarters; equal rays
  // give the whole ellipse.
  const Case cases[] = {
      {{40, 20}, {20, 0}, true, false},
      {{20, 0}, {40, 20}, false, true},
      {{40, 20}, {40, 20}, true, true},
  };
  for (const Case& k : cases) {
    QImage img = white_image(41, 41);
    {
      QtDeviceContext dc(&img);
      dc.arc(0, 0, 40, 40, k.start.x, k.start.y, k.end.x, k.end.y);
    }
    auto dark_near = [&](int cx, int cy) {
      for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x)
          if (qGray(img.pixel(x, y)) < 128) return true;
      return false;
    };
    EXPECT_EQ(dark_near(34, 6), k.upper_right) << k.end.x;
    EXPECT_EQ(dark_near(6, 34), k.lower_left) << k.end.x;
  }
}

TEST(GdiQt, PicturesAreCopiedAtTheirDevicePlace) {
  QImage img = white_image(20, 20);
  Bitmap pic;
  pic.width = 2;
  pic.height = 1;
  pic.pixels = {rgb(255, 0, 0), rgb(0, 0, 255)};
  {
    QtDeviceContext dc(&img);
    EXPECT_TRUE(dc.bit_blt(3, 4, pic));
    pic.pixels.pop_back();
    EXPECT_FALSE(dc.bit_blt(0, 0, pic)); // size and pixels disagree
  }
  EXPECT_EQ(img.pixel(3, 4), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(4, 4), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(5, 4), qRgb(255, 255, 255));
}

TEST(GdiQt, HugeEllipsesAndArcsDrawTheirVisiblePart) {
  const int R = 1000000000;
  for (bool whole : {true, false}) {
    QImage img = white_image(40, 40);
    {
      QtDeviceContext dc(&img);
      dc.select_object(stock_object(StockObject::NullBrush));
      // The right-most part of the curve passes down the column x = 20.
      if (whole)
        dc.ellipse(20 - 2 * R, 20 - R, 20, 20 + R);
      else
        // From 26.6 degrees below the centre to as far above: no sampled point
        // of the walk need fall near the widest point.
        dc.arc(20 - 2 * R, 20 - R, 20, 20 + R, 20, 20 + R / 2, 20, 20 - R / 2);
    }
    int dark_in_column = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 18; x <= 21; ++x)
        if (qGray(img.pixel(x, y)) < 128) {
          ++dark_in_column;
          break;
        }
    EXPECT_GT(dark_in_column, 30) << whole;
    EXPECT_EQ(img.pixel(5, 20), qRgb(255, 255, 255)) << whole;
  }
}

TEST(GdiQt, ALineOfNoLengthIsARoundDotOfAWidePen) {
  for (int width : {1, 10}) {
    SCOPED_TRACE(width);
    QImage img = white_image(30, 30);
    {
      QtDeviceContext dc(&img);
      GdiObject* pen = create_pen(PenStyle::Solid, width, rgb(0, 0, 0));
      GdiObject* old = dc.select_object(pen);
      dc.move_to(15, 15);
      dc.line_to(15, 15);
      dc.select_object(old);
      delete_object(pen);
    }
    if (width == 1) {
      EXPECT_EQ(dark_pixels(img), 0); // the end pixel is left out, so nothing
    } else {
      EXPECT_NEAR(dark_pixels(img), 79, 12); // pi x 5 x 5
      EXPECT_EQ(img.pixel(15, 15), qRgb(0, 0, 0));
      EXPECT_EQ(img.pixel(15, 22), qRgb(255, 255, 255));
    }
  }
}
