// A text's painted extent, measured as the renderer draws it: every pixel
// the renderer leaves for a text lies inside it, for tabs on the outline
// fonts' stops, every family of the face table in every alignment and turn,
// and the stroke font at every slant up to 89 degrees with its widest glyphs
// and a wide pen.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "editor/render/EntityRenderer.h"
#include "editor/render/ViewSettings.h"
#include "platform/gdi/qt_device_context.h"
#include "tests/editor/render_support.h"
#include "tests/editor/shell_support.h"

namespace {

class TextBounds : public FreshStateTest {};

// Pixels of the text's drawing outside its painted extent, and inside it.
std::pair<int, int> Drawn(fx::Buffer& b, int worldPerPixel) {
  QImage img(1000, 800, QImage::Format_RGB32);
  img.fill(Qt::white);
  gdi::Rect box;
  {
    gdi::QtDeviceContext dc(&img);
    dc.set_map_mode(gdi::MapMode::Anisotropic);
    dc.set_window_ext(worldPerPixel, worldPerPixel);
    dc.set_viewport_ext(1, -1);
    dc.set_viewport_org(500, 400);
    ViewSettings vs{};
    SetDefaultViewSettings(vs);
    vs.PlotterMode = 1;
    list_db* db = vxpl_create_db();
    vxpl_add_text(db, b.as<plot_text>());
    DrawPlotDb(db, dc, &vs);
    vxpl_destroy_db(db);
    plot_text* e = b.as<plot_text>();
    EXPECT_TRUE(PaintedTextBounds(&e->t, e->font, e->h.width, dc, &box));
  }
  int outside = 0, inside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (img.pixel(x, y) == qRgb(255, 255, 255)) continue;
      const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
      (in ? inside : outside) += 1;
    }
  return {outside, inside};
}

TEST_F(TextBounds, EveryPixelOfATextLiesInItsPaintedExtent) {
  ShellApp();
  StrokeFontScope font;
  const char* faces[] = {"Arial Cyr", "TIMES NEW ROMAN CYR", "Courier New", "Unknown face"};
  const char* chars[] = {"R1\t10k", "A\t\t\t\tB", "\tW", "Wg\xC6\xD9|", "fff\xE9j"};
  int seen = 0;
  for (const char* face : faces)
    for (int height : {0, 3000, 15000, 40000})
      for (int turn : {0, 300, 900, 2250})
        for (int k = 0; k < 5; ++k) {
          fx::Buffer b = FaceText(fx::Header(1, 0, 100.0, 1), chars[k], face, 10000, -7000, height);
          plot_text* e = b.as<plot_text>();
          e->t.align = static_cast<std::uint8_t>((k * 2 + turn / 300) % 9);
          e->font.lfEscapement = turn;
          e->font.lfWidth = k == 3 ? height / 2 : 0;
          e->font.lfWeight = k % 2 ? 700 : 400;
          e->font.lfItalic = k == 4;
          const auto [outside, inside] = Drawn(b, 100);
          EXPECT_EQ(outside, 0) << face << " height " << height << " turn " << turn << " text " << k;
          seen += inside > 0;
        }
  // The stroke font: every slant, turned, in each alignment, a pen 2 mm wide.
  for (int slant = 0; slant <= 89; ++slant) {
    fx::Buffer b = FaceText(fx::Header(1, 0, 2000.0, 1), slant % 2 ? "AB" : "\xC6\xD8\xD9W", "Redarazi", 3000,
                            -2000, 4000);
    plot_text* e = b.as<plot_text>();
    e->t.height = 4000;
    e->t.align = static_cast<std::uint8_t>(slant % 9);
    e->font.lfEscapement = -10 * slant;
    e->font.lfOrientation = -10 * ((slant * 37) % 360);
    const auto [outside, inside] = Drawn(b, 200);
    EXPECT_EQ(outside, 0) << "stroke text slanted " << slant;
    seen += inside > 0;
  }
  EXPECT_GT(seen, 300);
}

} // namespace
