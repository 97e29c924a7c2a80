/*
 * Converts pen colours through the geometry library's colour record; an out-of-range pen reads as
 * pen 0 but is ignored on writing.
 */
#include "editor/render/PenColors.h"

#include "geometry/lumet.h"

#include <cstring>

COLORREF PenColorRef(int pen, const ViewSettings* vs) {
  color c;
  GetPenColor(reinterpret_cast<float*>(&c), pen, vs);
  return ko_get_colorref(&c);
}

void SetPenColorRef(int pen, ViewSettings* vs, COLORREF ref) {
  if (pen < 0 || pen > 7) return;
  color c;
  ko_create_color_by_colorref(&c, ref);
  std::memcpy(vs->pens[pen].rgb, &c, sizeof vs->pens[pen].rgb);
}
