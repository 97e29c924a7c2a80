// The geometric edits applied to one entity record: the move, rotation and
// scaling T(p) = s·R(a)·p + t, and the reflection in a line.
#pragma once

#include <cstdint>

#include "geometry/lumet.h"

struct EditTransform {
  cpoint t{};
  direct dir{0.0, 1.0}; // (sin a, cos a)
  double angle = 0.0;   // a, radians
  double scale = 1.0;
};

cpoint TransformPoint(const EditTransform& tr, cpoint p);
cpoint MirrorPoint(const trline& axis, cpoint p);

// `entity` is the whole record of a plot entity of `kind` (its counts within
// the record). A text's angle g is stored as trunc(-g·1800/π) tenths of a
// degree in lfOrientation (and lfEscapement unless it is a stroke-font text),
// so a text keeps its rotation through every edit.
void TransformEntity(std::uint8_t kind, void* entity, const EditTransform& tr);

// The reflection. A text keeps its reading direction and its box is
// reflected: `textWidth` is its measured width. An ellipse's axis φ becomes
// 2θ − φ for an axis line at θ.
void MirrorEntity(std::uint8_t kind, void* entity, const trline& axis, double textWidth);
