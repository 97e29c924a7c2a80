// Lumet: plane geometry records and the ko_ functions that work on them.
//
// Records are fixed-layout (little-endian, doubles aligned to 8) because they
// are stored unchanged inside plot entities and dump files; every layout is
// pinned below. Functions take records by address, the out-record first, and
// report through their results only; nothing is thrown across this boundary.
// Memory handed out by an alloc function is freed by its matching free
// function of this library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- constants ---------------------------------------------------------------

// The one geometric tolerance: lengths, distances, parameter differences and
// cross products below it count as zero.
#define KO_LMES_PREC 1e-5

// Logical unit kinds; any other value means micrometres, the base unit.
#define KO_LU_MM 1      /* millimetre */
#define KO_LU_PLOTTER 2 /* plotter unit of 0.025 mm */
#define KO_LU_INCH 3    /* inch */

// A point against a segment or a polyline.
#define KO_CPOINT_INSIDE 0 /* strictly inside (segment interior, closed polyline area) */
#define KO_CPOINT_ON 1     /* on an end within the tolerance / on a polyline edge */
#define KO_CPOINT_OFF 2    /* not on the segment / outside a closed polyline */
#define KO_CPOINT_OPEN 4   /* off an open polyline */

// An object against a rectangle.
#define KO_LAYOUT_ENCLOSES 0   /* the object encloses the rectangle */
#define KO_LAYOUT_ALONG_EDGE 1 /* a segment along an edge line (segments only) */
#define KO_LAYOUT_INSIDE 2     /* the object lies inside the rectangle */
#define KO_LAYOUT_CROSSES 3    /* an edge of the rectangle meets the object */
#define KO_LAYOUT_OUTSIDE 4    /* disjoint */

// Modes of ko_dist_cpoint_segment / ko_dist_cpoint_polyline.
#define KO_DIST_LINE 0    /* distance from the segment's line, nearest = foot */
#define KO_DIST_NEAREST 1 /* nearest point of the segment */
#define KO_DIST_END 2     /* nearest end point */

// Text alignment codes (which point of the text box the origin is).
#define KO_TEXT_LOWER_LEFT 0
#define KO_TEXT_UPPER_LEFT 1
#define KO_TEXT_BASE_LEFT 2
#define KO_TEXT_LOWER_RIGHT 3
#define KO_TEXT_UPPER_RIGHT 4
#define KO_TEXT_BASE_RIGHT 5
#define KO_TEXT_LOWER_CENTRE 6
#define KO_TEXT_UPPER_CENTRE 7
#define KO_TEXT_BASE_CENTRE 8

// ---- records -----------------------------------------------------------------

typedef double linepar; // parameter along a line
typedef double cirpar;  // polar angle on a circle, radians
typedef double ellpar;  // parameter of an ellipse point, radians
typedef uint8_t lunits; // logical unit kind

typedef struct cpoint {
  double x;
  double y;
} cpoint;

typedef struct vect {
  double x;
  double y;
} vect;

// Unit direction of angle a: sin a first, cos a second.
typedef struct direct {
  double sin;
  double cos;
} direct;

typedef struct xy_rect {
  double x1;
  double y1;
  double x2;
  double y2;
} xy_rect;

typedef struct line {
  cpoint origin;
  direct dir;
} line;

typedef struct trline {
  cpoint origin;
  direct dir;
  double t0;
  double t1;
} trline;

typedef struct segment {
  cpoint p1;
  cpoint p2;
} segment;

typedef struct circle {
  cpoint centre;
  double r;
} circle;

// Circular arc from polar angle start to end, counter-clockwise (y up).
// Its first 24 bytes are a circle: the circle functions accept it by a cast.
typedef struct trcircle {
  cpoint centre;
  double r;
  double start;
  double end;
} trcircle;

typedef struct thick_circle {
  circle c;
  double thickness;
} thick_circle;

typedef struct thick_trcircle {
  trcircle c;
  double thickness;
} thick_trcircle;

typedef struct ellip {
  cpoint centre;
  direct axis;
  double a;
  double b;
} ellip;

typedef struct trellip {
  ellip e;
  double start;
  double end;
} trellip;

// n points follow from offset 8; the byte size is 16*(n-1)+24 (ko_get_polyline_size).
typedef struct polyline {
  uint32_t closed;
  uint32_t n;
  cpoint p[1];
} polyline;

typedef struct thick_polyline {
  double thickness;
  polyline pl;
} thick_polyline;

// count polylines follow back to back from offset 8, each of its own size;
// `first` is the first of them (step with ko_get_polyline_size).
typedef struct polylines {
  uint32_t count;
  uint32_t reserved;
  polyline first;
} polylines;

// Bezier curve of degree n-1; note that the count stands first.
typedef struct bezier {
  uint32_t n;
  uint32_t reserved;
  cpoint p[1];
} bezier;

// P(t) = c0 + c1 t + c2 t^2 + c3 t^3
typedef struct polynom3 {
  cpoint c0;
  cpoint c1;
  cpoint c2;
  cpoint c3;
} polynom3;

// One piece of a spline chain: the cubic over t0..t1 (t0 is 0, t1 the chord length).
typedef struct trpolynom3 {
  polynom3 p;
  double t0;
  double t1;
} trpolynom3;
// A chain of pieces is an array of them without a header.
typedef trpolynom3 trpolynom3s;

// A line of text of exactly len characters (code page 1251) from offset 52;
// the byte size is len + 56 (ko_get_text_size).
typedef struct text {
  cpoint origin;
  direct dir;
  uint8_t align;
  uint8_t pad[7];
  double height;
  uint32_t len;
  char str[4];
} text;

// Similarity transform: x' = sign_x*scale*(cos*x + sin*y) + tx,
//                       y' = sign_y*scale*(-sin*x + cos*y) + ty.
// Memory only; a null ctrans address means the identity.
typedef struct ctrans {
  double tx;
  double ty;
  double scale;
  direct rot;
  int8_t sign_x;
  int8_t sign_y;
} ctrans;

// ---- units, vectors, rectangles, transforms ----------------------------------

double ko_get_lunits(double v, lunits kind);
double ko_set_lunits(double v, lunits kind);
double ko_conv_lunits(double v, lunits from, lunits to);

double ko_angle_by_direct(const direct* d);
void ko_direct_by_angle(direct* out, double a);

void ko_union_xy_rect(xy_rect* out, const xy_rect* a, const xy_rect* b);
double ko_xy_rect_width(const xy_rect* r);
double ko_xy_rect_height(const xy_rect* r);
void ko_xy_rect_inflate(xy_rect* r, double dx, double dy);
void ko_xy_rect_norm_view(xy_rect* r);

void ko_vect_sum(vect* out, const vect* a, const vect* b);
void ko_vect_dif(vect* out, const vect* a, const vect* b);
void ko_vect_scale(vect* out, const vect* v, double k);
double ko_vect_len(const vect* v);
void ko_vect_dir(direct* out, const vect* v);
double ko_vect_vmult(const vect* a, const vect* b);
double ko_vect_smult(const vect* a, const vect* b);
double ko_dist_cpoints(const cpoint* a, const cpoint* b);
void ko_dir_between_vects(direct* out, const vect* a, const vect* b);

void ko_vector_ctrans(cpoint* out, cpoint p, const ctrans* t);
void ko_xy_rect_ctrans(xy_rect* out, const xy_rect* r, const ctrans* t);
void ko_circle_ctrans(circle* out, const circle* c, const ctrans* t);
void ko_trcircle_ctrans(trcircle* out, const trcircle* c, const ctrans* t);
void ko_map_rect_regions(ctrans* out, const xy_rect* from, const xy_rect* to);

// ---- lines and segments --------------------------------------------------------

double ko_proj_cpoint_on_line(const cpoint* p, const line* l);
double ko_deriv_line_cpoint(const line* l, const cpoint* p);
void ko_conv_linepar_to_cpoint(cpoint* out, const line* l, linepar t);
int ko_line_by_two_points(line* out, const cpoint* p1, const cpoint* p2);
void ko_create_trline_by_segment(trline* out, const segment* s);
int ko_isct_line_segment(linepar* t, const line* l, const segment* s);
uint8_t ko_layout_cpoint_segment(const cpoint* p, const segment* s);
double ko_deriv_segment_cpoint(const segment* s, const cpoint* p);
double ko_dist_cpoint_segment(cpoint* nearest, const cpoint* p, const segment* s, uint32_t mode);
uint8_t ko_layout_rect_segm(xy_rect* r, const segment* s);

// ---- polylines and polyline sets -------------------------------------------------

uint32_t ko_get_polyline_size(const polyline* pl);
uint32_t ko_get_polyline_sizen(uint32_t n);
polyline* ko_alloc_buffer_for_polyline(uint32_t n);
void ko_free_buffer_for_polyline(polyline* pl);
uint32_t ko_get_thick_polyline_sizen(uint32_t n);
void ko_set_thick_polyline(thick_polyline* out, double thickness, const polyline* pl);
void ko_get_polyline_dims(xy_rect* out, const polyline* pl);
void ko_conv_xy_rect_to_polyline(polyline* out, const xy_rect* r);
uint32_t ko_maxn_isct_line_polyline(const line* l, const polyline* pl);
uint32_t ko_isct_line_polyline(linepar** params, const line* l, const polyline* pl, uint32_t all);
uint8_t ko_layout_cpoint_polyline(const cpoint* p, const polyline* pl);
uint8_t ko_layout_rect_polyline(const xy_rect* r, const polyline* pl);
double ko_dist_cpoint_polyline(cpoint* nearest, const cpoint* p, const polyline* pl, uint32_t mode);
// out has room for pl->n points. Returns 1 with the hull closed in out: its
// corners, starting at the corner met first in the input; two points when
// all lie within the tolerance of one line, one when all coincide. Returns 0
// when no hull can be made: nothing written for an empty input, out.n = 0
// for points that are not finite or when memory runs out.
int ko_make_convex_hull(polyline* out, const polyline* pl);
int ko_eqvidist_polyline(uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5);

uint32_t ko_get_polylines_size(const polylines* set);
polylines* ko_alloc_buffer_for_polylines(uint32_t count, const uint32_t* n);
void ko_free_buffer_for_polylines(polylines* set);
void ko_get_polylines_dims(xy_rect* out, const polylines* set);
uint32_t ko_maxn_isct_line_polylines(const line* l, const polylines* set);
// *params is null (an array of 100 is then taken) or an array of at least 100
// from ko_alloc_buffer_for_linepars; it is replaced by a larger one as it
// fills, so free the final *params with ko_free_buffer_for_linepars. Every
// member is walked as closed, whatever its flag, and parameters closer than
// the tolerance are all kept, in ascending order. Returns the count stored;
// when memory runs out, the parameters found until then.
uint32_t ko_isct_line_polylines(linepar** params, const line* l, const polylines* set, uint32_t all);
linepar* ko_alloc_buffer_for_linepars(uint32_t count);
void ko_free_buffer_for_linepars(linepar* params);

// ---- circles and arcs --------------------------------------------------------------

void ko_get_circle_dims(xy_rect* out, const circle* c);
void ko_get_trcircle_dims(xy_rect* out, const trcircle* c);
void ko_conv_cirpar_to_cpoint(cpoint* out, const circle* c, cirpar a);
int ko_conv_cpoint_to_cirpar(cirpar* a, const circle* c, const cpoint* p);
int ko_isct_line_circle(linepar t[2], const line* l, const circle* c);
int ko_isct_line_trcircle(linepar t[2], const line* l, trcircle* arc);
double ko_deriv_circle_cpoint(const circle* c, const cpoint* p);
double ko_deriv_trcircle_cpoint(trcircle* arc, const cpoint* p);
uint8_t ko_layout_rect_circle(xy_rect* r, const circle* c);
uint8_t ko_layout_rect_trcircle(xy_rect* r, trcircle* arc);
void ko_set_thick_circle(thick_circle* out, double thickness, const circle* c);
void ko_set_thick_trcircle(thick_trcircle* out, double thickness, const trcircle* arc);

// ---- ellipses and elliptic arcs --------------------------------------------------

void ko_set_ellip_c_va_vb(ellip* out, const cpoint* c, const cpoint* va, const cpoint* vb);
void ko_set_trellip_c_va_vb(trellip* out, const cpoint* c, const cpoint* va, const cpoint* vb,
                            double start_deg, double end_deg);
void ko_set_trellip_ellip(trellip* out, const ellip* e, double start, double end);
void ko_conv_ellpar_to_cpoint(cpoint* out, const ellip* e, ellpar t);
int ko_conv_cpoint_to_ellpar(ellpar* t, const ellip* e, const cpoint* p);
void ko_get_ellip_dims(xy_rect* out, const ellip* e);
void ko_get_trellip_dims(xy_rect* out, trellip* arc);
int ko_isct_line_ellip(linepar t[2], const line* l, const ellip* e);
int ko_isct_line_trellip(linepar t[2], const line* l, trellip* arc);
double ko_deriv_point_ellip(const ellip* e, const cpoint* p);
double ko_deriv_point_trellip(const trellip* arc, const cpoint* p);
uint8_t ko_layout_rect_ellip(xy_rect* r, const ellip* e);
uint8_t ko_layout_rect_trellip(xy_rect* r, trellip* arc);

// ---- Bezier curves, splines, numeric helpers ---------------------------------------

// The two curve conversions take their input first and the output second.
void ko_conv_bezier_to_polyline(const bezier* bz, polyline* out, uint32_t m);
int ko_get_bezier_pnt(cpoint* out, const bezier* bz, double t);
int ko_get_bezier_tangent(vect* out, const bezier* bz, double t);
// out has room for n-1 pieces. Returns 1, or 0 (nothing written) when the
// points cannot carry a spline (fewer than two, repeated neighbours).
int ko_conv_cubspline_to_trpolynom3s(const polyline* points, trpolynom3s* out);
void ko_get_polynom3_pnt(cpoint* out, const polynom3* p, double t);
void ko_get_polynom3_tangent(vect* out, const polynom3* p, double t);
// Solves the tridiagonal system a[i]*x[i-1] + b[i]*x[i] + c[i]*x[i+1] = d[i],
// i = 0 .. n-1 (a[0] and c[n-1] must be 0), by forward and back sweep.
// Returns 1 with x written, or 0 when n is 0 or a pivot falls below the
// tolerance (x then untouched).
int ko_progon3(uint32_t n, const double* a, const double* b, const double* c, const double* d, double* x);

// ---- text ---------------------------------------------------------------------------

uint32_t ko_get_text_size(const text* t);
uint32_t ko_get_text_sizen(uint32_t len);
text* ko_alloc_buffer_for_text(uint32_t len);
void ko_free_buffer_for_text(text* t);
void ko_get_text_dims(xy_rect* out, double w, double base, const text* t);
void ko_get_text_dimsa(polyline* out, double w, double base, const text* t);
uint8_t ko_layout_rect_text(xy_rect* r, double w, double base, const text* t);

#ifdef __cplusplus
} // extern "C"
#endif

// ---- layouts (interface: stored in entities and files) ----------------------------
#ifdef __cplusplus
#define KO_LAYOUT_CHECK(c, m) static_assert(c, m)
#else
#define KO_LAYOUT_CHECK(c, m) _Static_assert(c, m)
#endif
KO_LAYOUT_CHECK(sizeof(cpoint) == 16 && offsetof(cpoint, y) == 8, "cpoint");
KO_LAYOUT_CHECK(sizeof(vect) == 16, "vect");
KO_LAYOUT_CHECK(sizeof(direct) == 16 && offsetof(direct, sin) == 0 && offsetof(direct, cos) == 8, "direct");
KO_LAYOUT_CHECK(sizeof(xy_rect) == 32 && offsetof(xy_rect, x2) == 16 && offsetof(xy_rect, y2) == 24, "xy_rect");
KO_LAYOUT_CHECK(sizeof(line) == 32 && offsetof(line, dir) == 16, "line");
KO_LAYOUT_CHECK(sizeof(trline) == 48 && offsetof(trline, t0) == 32 && offsetof(trline, t1) == 40, "trline");
KO_LAYOUT_CHECK(sizeof(segment) == 32 && offsetof(segment, p2) == 16, "segment");
KO_LAYOUT_CHECK(sizeof(circle) == 24 && offsetof(circle, r) == 16, "circle");
KO_LAYOUT_CHECK(sizeof(trcircle) == 40 && offsetof(trcircle, r) == 16 && offsetof(trcircle, start) == 24 &&
                    offsetof(trcircle, end) == 32,
                "trcircle");
KO_LAYOUT_CHECK(sizeof(thick_circle) == 32 && offsetof(thick_circle, thickness) == 24, "thick_circle");
KO_LAYOUT_CHECK(sizeof(thick_trcircle) == 48 && offsetof(thick_trcircle, thickness) == 40, "thick_trcircle");
KO_LAYOUT_CHECK(sizeof(ellip) == 48 && offsetof(ellip, axis) == 16 && offsetof(ellip, a) == 32 &&
                    offsetof(ellip, b) == 40,
                "ellip");
KO_LAYOUT_CHECK(sizeof(trellip) == 64 && offsetof(trellip, start) == 48 && offsetof(trellip, end) == 56, "trellip");
KO_LAYOUT_CHECK(sizeof(polyline) == 24 && offsetof(polyline, n) == 4 && offsetof(polyline, p) == 8, "polyline");
KO_LAYOUT_CHECK(sizeof(thick_polyline) == 32 && offsetof(thick_polyline, pl) == 8, "thick_polyline");
KO_LAYOUT_CHECK(offsetof(polylines, reserved) == 4 && offsetof(polylines, first) == 8, "polylines");
KO_LAYOUT_CHECK(sizeof(bezier) == 24 && offsetof(bezier, p) == 8, "bezier");
KO_LAYOUT_CHECK(sizeof(polynom3) == 64 && offsetof(polynom3, c3) == 48, "polynom3");
KO_LAYOUT_CHECK(sizeof(trpolynom3) == 80 && offsetof(trpolynom3, t0) == 64 && offsetof(trpolynom3, t1) == 72,
                "trpolynom3");
KO_LAYOUT_CHECK(sizeof(text) == 56 && offsetof(text, dir) == 16 && offsetof(text, align) == 32 &&
                    offsetof(text, height) == 40 && offsetof(text, len) == 48 && offsetof(text, str) == 52,
                "text");
#undef KO_LAYOUT_CHECK

// Colours, styles and drawing.
#include "geometry/lumet_graph.h"
