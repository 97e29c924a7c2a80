/*
 * Applies one move, rotation and scaling, or one reflection, to an entity record in place,
 * choosing the fields to change by the entity's kind. Both entity functions send defining points
 * through TransformPoint or MirrorPoint and then correct what points do not carry: radii, angles,
 * axes and font fields. EditTransform holds its rotation twice, and dir and angle must agree,
 * because points turn by dir while arcs, ellipses and texts turn by angle.
 */
#include "editor/edit/EditApply.h"

#include <cmath>
#include <numbers>

#include "editor/render/EntityRenderer.h"
#include "objects/quorn/quorn.h"

namespace {

// The fraction is dropped, not rounded: 0.5 radians is -286.48 tenths and gives -286.
std::int32_t TenthsOfDegree(double g) { return TruncToInt32(-g * 1800.0 / std::numbers::pi); }

direct Reflected(const trline& axis, direct d) {
  // The direction 2θ − φ.
  const double s2 = 2.0 * axis.dir.sin * axis.dir.cos;
  const double c2 = axis.dir.cos * axis.dir.cos - axis.dir.sin * axis.dir.sin;
  // A direct holds the sine first. For an axis at 45° s2 is 1 and c2 is 0, so direction 0° (0, 1)
  // becomes 90° (1, 0).
  return direct{s2 * d.cos - c2 * d.sin, c2 * d.cos + s2 * d.sin};
}

double PolarAngle(const circle& c, cpoint p) {
  cirpar a = 0.0;
  ko_conv_cpoint_to_cirpar(&a, &c, &p);
  return a;
}

} // namespace

// The rotation and scaling are about the origin, so turning about another point c needs t = c −
// s·R·c. With scale 2, a quarter turn and t = (10, 0), the point (3, 1) goes to (8, 6).
cpoint TransformPoint(const EditTransform& tr, cpoint p) {
  const double s = tr.scale;
  return cpoint{s * p.x * tr.dir.cos - s * p.y * tr.dir.sin + tr.t.x, s * p.x * tr.dir.sin + s * p.y * tr.dir.cos + tr.t.y};
}

cpoint MirrorPoint(const trline& axis, cpoint p) {
  const double c = axis.dir.cos, s = axis.dir.sin;
  // u is the distance along the axis to the foot f of the perpendicular, which holds only for a
  // unit direction. For a 45° axis through the origin, (3, 1) has its foot at (2, 2) and lands on
  // (1, 3).
  const double u = (p.x - axis.origin.x) * c + (p.y - axis.origin.y) * s;
  const cpoint f{axis.origin.x + u * c, axis.origin.y + u * s};
  return cpoint{2.0 * f.x - p.x, 2.0 * f.y - p.y};
}

void TransformEntity(std::uint8_t kind, void* entity, const EditTransform& tr) {
  switch (kind) {
  case VXPL_SEGMENT: {
    auto* e = static_cast<plot_segment*>(entity);
    e->s.p1 = TransformPoint(tr, e->s.p1);
    e->s.p2 = TransformPoint(tr, e->s.p2);
    break;
  }
  case VXPL_POLYLINE: {
    auto* e = static_cast<plot_polyline*>(entity);
    for (std::uint32_t i = 0; i < e->pl.n; ++i) e->pl.p[i] = TransformPoint(tr, e->pl.p[i]);
    break;
  }
  case VXPL_CIRCLE: {
    auto* e = static_cast<plot_circle*>(entity);
    e->c.centre = TransformPoint(tr, e->c.centre);
    e->c.r *= tr.scale;
    break;
  }
  case VXPL_ARC: {
    auto* e = static_cast<plot_arc*>(entity);
    e->arc.centre = TransformPoint(tr, e->arc.centre);
    e->arc.r *= tr.scale;
    // The sums are not brought back into one turn, so repeated rotations can take both angles past
    // 2π.
    e->arc.start += tr.angle;
    e->arc.end += tr.angle;
    break;
  }
  case VXPL_ELLIP:
  case VXPL_TRELLIP: {
    ellip& e = kind == VXPL_ELLIP ? static_cast<plot_ellip*>(entity)->e : static_cast<plot_trellip*>(entity)->e.e;
    e.centre = TransformPoint(tr, e.centre);
    ko_direct_by_angle(&e.axis, ko_angle_by_direct(&e.axis) + tr.angle);
    e.a *= tr.scale;
    e.b *= tr.scale;
    break;
  }
  case VXPL_TEXT: {
    auto* e = static_cast<plot_text*>(entity);
    e->t.origin = TransformPoint(tr, e->t.origin);
    const double g = ko_angle_by_direct(&e->t.dir) + tr.angle;
    ko_direct_by_angle(&e->t.dir, g);
    e->t.height *= tr.scale;
    e->font.lfOrientation = TenthsOfDegree(g);
    if (!IsStrokeFace(e->font)) e->font.lfEscapement = TenthsOfDegree(g);
    // Font sizes are whole numbers and lose their fraction: a height of 15 scaled by 0.5 becomes
    // 7.
    e->font.lfHeight = TruncToInt32(e->font.lfHeight * tr.scale);
    e->font.lfWidth = TruncToInt32(e->font.lfWidth * tr.scale);
    break;
  }
  default: break;
  }
}

void MirrorEntity(std::uint8_t kind, void* entity, const trline& axis, double textWidth) {
  switch (kind) {
  case VXPL_SEGMENT: {
    auto* e = static_cast<plot_segment*>(entity);
    e->s.p1 = MirrorPoint(axis, e->s.p1);
    e->s.p2 = MirrorPoint(axis, e->s.p2);
    break;
  }
  case VXPL_POLYLINE: {
    auto* e = static_cast<plot_polyline*>(entity);
    for (std::uint32_t i = 0; i < e->pl.n; ++i) e->pl.p[i] = MirrorPoint(axis, e->pl.p[i]);
    break;
  }
  case VXPL_CIRCLE: {
    auto* e = static_cast<plot_circle*>(entity);
    e->c.centre = MirrorPoint(axis, e->c.centre);
    break;
  }
  case VXPL_ARC: {
    // The ends change places so the arc keeps its counter-clockwise sense.
    auto* e = static_cast<plot_arc*>(entity);
    // Both end points are taken from the old circle, before the centre is overwritten below.
    const circle c{e->arc.centre, e->arc.r};
    cpoint s{}, en{};
    ko_conv_cirpar_to_cpoint(&s, &c, e->arc.start);
    ko_conv_cirpar_to_cpoint(&en, &c, e->arc.end);
    const circle moved{MirrorPoint(axis, e->arc.centre), e->arc.r};
    e->arc.centre = moved.centre;
    // An arc from 0° to 90° about the origin, mirrored in the vertical through it, gets its start
    // from the old end, 90°, and its end from the old start, 180°.
    e->arc.start = PolarAngle(moved, MirrorPoint(axis, en));
    e->arc.end = PolarAngle(moved, MirrorPoint(axis, s));
    break;
  }
  case VXPL_ELLIP: {
    ellip& e = static_cast<plot_ellip*>(entity)->e;
    e.centre = MirrorPoint(axis, e.centre);
    e.axis = Reflected(axis, e.axis);
    break;
  }
  case VXPL_TRELLIP: {
    trellip& arc = static_cast<plot_trellip*>(entity)->e;
    cpoint b{}, en{};
    // The ends are fixed as points while the ellipse is still the old one; they are turned back
    // into parameters, exchanged as for an arc, on the reflected ellipse.
    ko_conv_ellpar_to_cpoint(&b, &arc.e, arc.start);
    ko_conv_ellpar_to_cpoint(&en, &arc.e, arc.end);
    arc.e.centre = MirrorPoint(axis, arc.e.centre);
    arc.e.axis = Reflected(axis, arc.e.axis);
    const cpoint mb = MirrorPoint(axis, b), me = MirrorPoint(axis, en);
    ellpar t = arc.start;
    // When the point cannot be converted, the old parameter stays.
    if (ko_conv_cpoint_to_ellpar(&t, &arc.e, &me)) arc.start = t;
    t = arc.end;
    if (ko_conv_cpoint_to_ellpar(&t, &arc.e, &mb)) arc.end = t;
    break;
  }
  case VXPL_TEXT: {
    auto* e = static_cast<plot_text*>(entity);
    const double h = static_cast<double>(e->font.lfHeight / 2);
    const double cosAxis = std::fabs(axis.dir.cos);
    // Axes within about 2.5° of horizontal count as horizontal; the text width then plays no part.
    const bool horizontal = std::fabs(cosAxis - 1.0) <= 0.001;
    // The far end of the text becomes its new origin, as it still reads the same way. In a
    // vertical axis at x = 50, a text from 10 to 40 has its end at 40 mirrored to 60 and so covers
    // 60 to 90.
    cpoint r{e->t.origin.x + textWidth, e->t.origin.y + cosAxis * h};
    if (horizontal) r.x = e->t.origin.x;
    e->t.origin = MirrorPoint(axis, r);
    // The second half height completes the first: in the axis y = 0, an origin at y = 20 with
    // lfHeight 8 goes to 24, then −24, then −28.
    if (horizontal) e->t.origin.y -= h;
    break;
  }
  default: break;
  }
}
