// Lumet: colours, line, fill and marker styles, and the drawing of every
// geometry record on a device context (platform/gdi). Included at the end of
// geometry/lumet.h; include that header, not this one.
//
// Drawing functions draw the caller's world coordinates in the logical units
// of the device context, leaving the mapping to the caller. Every pen, brush
// or font they create is selected, used and deleted within the call, and every
// selection or setting they change is restored before they return.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
namespace gdi {
class DeviceContext;
class GdiObject;
struct PenDesc;
struct BrushDesc;
} // namespace gdi
typedef gdi::DeviceContext* ko_hdc;  // the device context drawn on
typedef gdi::GdiObject* ko_hgdiobj;  // a pen or brush; free with gdi::delete_object
typedef gdi::PenDesc ko_logpen;      // a pen's description (style, width, colour)
typedef gdi::BrushDesc ko_logbrush;  // a brush's description (style, colour, hatch)
#else
typedef struct ko_device_context* ko_hdc;
typedef struct ko_gdi_object* ko_hgdiobj;
typedef struct ko_logpen ko_logpen;
typedef struct ko_logbrush ko_logbrush;
#endif

// A colour as stored by the system: red in the low byte, green, then blue.
typedef uint32_t ko_colorref;

#ifdef __cplusplus
extern "C" {
#endif

// ---- records --------------------------------------------------------------------

// Intensities 0 to 1.
typedef struct color {
  float r;
  float g;
  float b;
} color;

// Dash pattern: entries 0, 2, 4 ... are drawn lengths, 1, 3, 5 ... gaps, in
// coordinate units, repeated along the curve; n = 0 is a solid line. The
// record holds n lengths (room for six is declared; a solid pattern keeps the
// six unused); its size is ko_curve_font_size.
typedef struct curve_font {
  uint32_t n;
  float len[6];
} curve_font;

// Line style; width -1 means no pen.
typedef struct curve_style {
  float width;
  struct color color;
  curve_font font;
} curve_style;

// Fill style: `style` is a brush style (0 solid, 1 none, 2 hatched); hatch
// lines run in the direction `hatch`, `spacing` apart (a magnitude below
// KO_LMES_PREC means a solid fill).
typedef struct fill_area_style {
  uint32_t style;
  uint32_t unused1;
  direct hatch;
  double spacing;
  struct color color;
  uint32_t unused2;
} fill_area_style;

// Point marker: shape 0 dot, 1 diagonal cross, 2 upright cross, 3 both
// crosses, 4 circle, 5 square, 6 triangle; size is the diameter.
typedef struct marker_style {
  uint8_t shape;
  uint8_t unused[3];
  struct color color;
  double size;
} marker_style;

// ---- data exports -------------------------------------------------------------------

// Width 1.0, black, solid.
extern const curve_style ko_default_curve_style;
// Dot, black, size 100.0.
extern const marker_style ko_default_marker_style;

// ---- colours and styles ---------------------------------------------------------------

// Channels are clamped to 0..1 before they are scaled to 0..255 and truncated.
ko_colorref ko_get_colorref(const color* c);
void ko_create_color_by_colorref(color* out, ko_colorref c);
// 28 for a solid pattern, else 4n + 4: the bytes a pattern is copied with.
uint32_t ko_curve_font_size(const curve_font* f);
// 28 for n = 0, else 4n + 24: the room reserved for a pattern of n entries.
uint32_t ko_curve_font_sizen(uint32_t n);
uint32_t ko_curve_style_size(const curve_style* s);
uint32_t ko_fill_area_style_size(void);
// A solid pen of width trunc(width), or a null pen for width -1.0; the caller
// deletes it. The dash pattern is not part of the pen.
ko_hgdiobj ko_create_pen_by_curve_style(const curve_style* s);
// A brush of the style's brush style and colour, hatched crosswise; the caller
// deletes it.
ko_hgdiobj ko_create_brush_by_fill_area_style(const fill_area_style* f);
// Width, colour and the dash pattern of the pen's style (dash {4, 4}, dot
// {1, 4}, dash-dot {8, 2, 1, 2}, dash-dot-dot {5, 2, 1, 2, 1, 2}, any other
// style solid) into out, which needs sizeof(curve_style) bytes (the longest
// pattern fits); the result is the pattern's entry count.
uint32_t ko_create_curve_style_by_logpen(curve_style* out, const ko_logpen* lp);
// Only the style and the colour are written.
void ko_create_fill_area_style_by_logbrush(fill_area_style* out, const ko_logbrush* lb);

// ---- segments and polylines -------------------------------------------------------------

// Dashed drawing walks the pattern by distance; a polyline's pattern continues
// across its vertices, each segment and each member of a set starts it afresh.
// A pattern whose lengths add up to nothing draws solid. Polylines of fewer
// than two points draw nothing (one point only moves the pen).
void ko_segment_draw(const segment* s, ko_hdc dc);
void ko_segment_draw16(const segment* s, ko_hdc dc, const curve_font* font);
void ko_styled_segment_draw(const segment* s, const curve_style* style, ko_hdc dc);
void ko_thick_segment_draw(const segment* s, ko_hdc dc);
void ko_thick_segment_draw16(const segment* s, ko_hdc dc, const curve_font* font);
void ko_polyline_draw(const polyline* pl, ko_hdc dc);
void ko_polyline_draw16(const polyline* pl, ko_hdc dc, const curve_font* font);
void ko_styled_polyline_draw(const polyline* pl, const curve_style* style, ko_hdc dc);
void ko_thick_polyline_draw(const thick_polyline* tpl, ko_hdc dc);
void ko_thick_polyline_draw16(const thick_polyline* tpl, ko_hdc dc, const curve_font* font);
void ko_polylines_draw(const polylines* set, ko_hdc dc);
void ko_polylines_draw16(const polylines* set, ko_hdc dc, const curve_font* font);

// ---- curves ----------------------------------------------------------------------------

// `step` is the chord length of chord-drawn curves in coordinate units (the
// library's own calls use 10.0); a curve is never cut into more than
// KO_MAX_CHORDS chords, longer chords being taken instead.
#define KO_MAX_CHORDS 20000
void ko_circle_draw(const circle* c, ko_hdc dc);
void ko_circle_draw16(const circle* c, ko_hdc dc, double step, const curve_font* font);
void ko_styled_circle_draw(const circle* c, const curve_style* style, ko_hdc dc);
void ko_thick_circle_draw(const thick_circle* tc, ko_hdc dc);
void ko_thick_circle_draw16(const thick_circle* tc, ko_hdc dc, double step, const curve_font* font);
void ko_trcircle_draw(const trcircle* arc, ko_hdc dc);
void ko_trcircle_draw16(const trcircle* arc, ko_hdc dc, double step, const curve_font* font);
void ko_thick_trcircle_draw(const thick_trcircle* tarc, ko_hdc dc);
void ko_thick_trcircle_draw16(const thick_trcircle* tarc, ko_hdc dc, double step, const curve_font* font);
void ko_ellip_draw(const ellip* e, ko_hdc dc, double step);
void ko_ellip_draw16(const ellip* e, ko_hdc dc, double step, const curve_font* font);
void ko_trellip_draw(const trellip* arc, ko_hdc dc, double step);
void ko_trellip_draw16(const trellip* arc, ko_hdc dc, double step, const curve_font* font);

// ---- areas, markers, texts -------------------------------------------------------------------

// 1 when drawn, 0 when working memory could not be had (nothing drawn then).
// Hatching draws at most KO_MAX_HATCH_LINES lines, and only those that cross
// the device's surface.
#define KO_MAX_HATCH_LINES 20000
int ko_filled0_polyline_draw(const polyline* pl, ko_hdc dc);
int ko_filled0_polylines_draw(const polylines* set, ko_hdc dc);
int ko_filled_polyline_draw(const polyline* pl, const fill_area_style* f, ko_hdc dc);
int ko_filled_polylines_draw(const polylines* set, const fill_area_style* f, ko_hdc dc);
int ko_filled_circle_draw(const circle* c, const fill_area_style* f, ko_hdc dc);
void ko_styled_cpoint_draw(const cpoint* p, const marker_style* ms, ko_hdc dc);
// Writes exactly len characters at the origin (left, bottom) in the system's
// serif face, turned by the text's direction; the alignment code is not used.
void ko_text_draw(const text* t, ko_hdc dc);

#ifdef __cplusplus
} // extern "C"
#endif

#ifdef __cplusplus
#define KO_GRAPH_LAYOUT_CHECK(c, m) static_assert(c, m)
#else
#define KO_GRAPH_LAYOUT_CHECK(c, m) _Static_assert(c, m)
#endif
KO_GRAPH_LAYOUT_CHECK(sizeof(color) == 12 && offsetof(color, g) == 4 && offsetof(color, b) == 8, "color");
KO_GRAPH_LAYOUT_CHECK(sizeof(curve_font) == 28 && offsetof(curve_font, len) == 4, "curve_font");
KO_GRAPH_LAYOUT_CHECK(sizeof(curve_style) == 44 && offsetof(curve_style, color) == 4 &&
                          offsetof(curve_style, font) == 16,
                      "curve_style");
KO_GRAPH_LAYOUT_CHECK(sizeof(fill_area_style) == 48 && offsetof(fill_area_style, hatch) == 8 &&
                          offsetof(fill_area_style, spacing) == 24 && offsetof(fill_area_style, color) == 32,
                      "fill_area_style");
KO_GRAPH_LAYOUT_CHECK(sizeof(marker_style) == 24 && offsetof(marker_style, color) == 4 &&
                          offsetof(marker_style, size) == 16,
                      "marker_style");
#undef KO_GRAPH_LAYOUT_CHECK
