// Laying out characters: each glyph point (gx, gy) becomes
// (gx * width * 0.023, gy * height * 0.031), sheared by the slant, rotated,
// and moved to the current origin; the origin then advances by the glyph's
// widest x plus a fixed gap, or by 0.8 width for a blank or a missing glyph.
#include <cmath>

#include "companions/vantis/vantis.h"
#include "companions/vantis/vantis_glyphs.h"

extern "C" {

std::int32_t vantis_KTS = 0;
float vantis_XLTS[kVantisStrokeRoom] = {};
float vantis_YLTS[kVantisStrokeRoom] = {};
VantisFont vantis_font = {10.0f, 30.0f, 0, 0, nullptr, nullptr};

void vantis_gradx(std::int32_t /*mode*/, float x, float y, float width, float height, float slant,
                  float rotation, const char* text, std::int32_t n) {
  constexpr double kGap = 0.17241378, kBlank = 0.8, kUnitX = 0.023, kUnitY = 0.031;
  constexpr double kDegree = 0.017453292;
  const double gap = width * kGap;
  const double r = rotation * kDegree;
  const double t = std::tan(slant * kDegree);
  const double c = std::cos(r), s = std::sin(r);
  // Shear first (x' = x + t y), then rotate.
  const double m11 = c, m12 = c * t - s, m21 = s, m22 = s * t + c;

  double ox = x, oy = y;
  for (std::int32_t k = 0; text && k < n; ++k) {
    const auto ch = static_cast<unsigned char>(text[k]);
    double advance = width * kBlank;
    int count = 0;
    const std::int16_t* w = ch == ' ' ? nullptr : vantis::glyph_table().find(ch, count);
    if (w && count > 1) {
      int entries = 0, max_x = 0;
      bool have_prev = false;
      double px = 0, py = 0;
      for (int i = 1; i < count;) {
        if (w[i] == vantis::kPenUp) {
          have_prev = false;
          ++i;
          continue;
        }
        const int gx = w[i], gy = w[i + 1];
        i += 2;
        if (gx > max_x) max_x = gx;
        const double ux = gx * width * kUnitX, uy = gy * height * kUnitY;
        const double qx = m11 * ux + m12 * uy + ox, qy = m21 * ux + m22 * uy + oy;
        // The table refuses glyphs of more than 50 segments, so this stays
        // within the 151 entries; the check keeps it so for any table.
        if (have_prev && entries + 3 <= kVantisStrokeRoom) {
          vantis_XLTS[entries] = static_cast<float>(px);
          vantis_YLTS[entries] = static_cast<float>(py);
          vantis_XLTS[entries + 1] = static_cast<float>(qx);
          vantis_YLTS[entries + 1] = static_cast<float>(qy);
          vantis_XLTS[entries + 2] = vantis::kPenLift;
          vantis_YLTS[entries + 2] = 0.0f;
          entries += 3;
        }
        px = qx;
        py = qy;
        have_prev = true;
      }
      vantis_KTS = entries;
      advance = max_x * width * kUnitX;
    }
    ox += (gap + advance) * c;
    oy += (gap + advance) * s;
  }
  vantis_font.x = static_cast<float>(ox);
  vantis_font.y = static_cast<float>(oy);
}

} // extern "C"
