/*
 * Lays out two stacked graph frames in millimetres, with zero levels at y = 10 and y = 160. Two
 * local helpers scale every coordinate to micrometres just before drawing, so the layout numbers
 * stay in millimetres. The strokes use whatever pen the caller selected, while the labels use a
 * font that lives only for the call.
 */
#include "editor/render/GraphAxes.h"

#include <cstring>

#include "editor/document/TaskGraph.h"
#include "geometry/lumet.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font_description.h"
#include "platform/gdi/gdi_object.h"

namespace {

constexpr double kMm = 1000.0; // world micrometres per millimetre

void stroke(gdi::DeviceContext& dc, double x1, double y1, double x2, double y2) {
  segment s{};
  s.p1.x = x1 * kMm;
  s.p1.y = y1 * kMm;
  s.p2.x = x2 * kMm;
  s.p2.y = y2 * kMm;
  ko_segment_draw(&s, &dc);
}

void label(gdi::DeviceContext& dc, double x, double y, const char* text) {
  dc.text_out(static_cast<int>(x * kMm), static_cast<int>(y * kMm), text);
}

} // namespace

void DrawGraphAxes(gdi::DeviceContext& dc) {
  stroke(dc, 0, 10, 450, 10);
  stroke(dc, 0, 160, 450, 160);
  stroke(dc, 20, 0, 20, 145);
  stroke(dc, 20, 150, 20, 297);

  gdi::FontDescription face{};
  // A negative height asks GDI for character height rather than cell height.
  face.lfHeight = -4000; // about 4 mm in world micrometres
  face.lfWeight = gdi::kWeightNormal;
  face.lfCharSet = gdi::kCharSetAnsi;
  gdi::set_face_name(face, "Arial");
  gdi::GdiObject* font = gdi::create_font(face);
  // If the font can't be created, the labels are drawn in the context's current font.
  gdi::GdiObject* previous = font ? dc.select_object(font) : nullptr;

  static const char* const kLabels[15] = {"0", "1", "2",  "3",  "4",  "5",  "6", "7",
                                          "8", "9", "10", "11", "12", "13", "14"};
  // Tick i stands where the curve stands for i crossings.
  const double step = kTaskGraphRiseMm;
  for (int i = 0; i <= 10; ++i) {
    // The two-digit "10" starts 4 mm further left, keeping it clear of the tick that begins at x =
    // 18.
    const double x = i <= 9 ? 10 : 6;
    label(dc, x, step * i + 10, kLabels[i]);
    label(dc, x, step * i + 160, kLabels[i]);
    stroke(dc, 18, step * i + 10, 22, step * i + 10);
    stroke(dc, 18, step * i + 160, 22, step * i + 160);
  }
  stroke(dc, 443, 7, 450, 10);
  stroke(dc, 443, 13, 450, 10);
  stroke(dc, 443, 157, 450, 160);
  stroke(dc, 443, 163, 450, 160);
  stroke(dc, 23, 138, 20, 145);
  stroke(dc, 17, 138, 20, 145);
  stroke(dc, 23, 290, 20, 297);
  stroke(dc, 17, 290, 20, 297);

  label(dc, 450, 6, "X");
  label(dc, 450, 156, "Y");
  label(dc, 0, 297, "K.T.");
  label(dc, 0, 145, "K.T.");

  // The old font goes back first, because GDI can't delete a font still selected in a context.
  if (previous) dc.select_object(previous);
  if (font) gdi::delete_object(font);
}
