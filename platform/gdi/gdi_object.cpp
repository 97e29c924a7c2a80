/*
 * Creates pens, brushes and fonts on the heap, hands out a fixed set of shared stock ones, and
 * copies descriptions back out. The caller owns what a create function returns and gives it back
 * through delete_object, which turns down stock and selected objects. Creation returns null when
 * memory runs out, so results need a check before use.
 */
#include "platform/gdi/gdi_object.h"

#include <cstring>
#include <new>

namespace gdi {

GdiObject* create_pen(const PenDesc& desc) {
  auto* o = new (std::nothrow) GdiObject(ObjectKind::Pen);
  if (o) o->pen_ = desc;
  return o;
}

GdiObject* create_pen(PenStyle style, std::int32_t width, ColorRef color) {
  return create_pen(PenDesc{style, width, color});
}

GdiObject* create_brush(const BrushDesc& desc) {
  auto* o = new (std::nothrow) GdiObject(ObjectKind::Brush);
  if (o) o->brush_ = desc;
  return o;
}

GdiObject* create_solid_brush(ColorRef color) {
  return create_brush(BrushDesc{BrushStyle::Solid, color, HatchStyle::Horizontal});
}

GdiObject* create_hatch_brush(HatchStyle hatch, ColorRef color) {
  return create_brush(BrushDesc{BrushStyle::Hatched, color, hatch});
}

GdiObject* create_font(const FontDescription& desc) {
  auto* o = new (std::nothrow) GdiObject(ObjectKind::Font);
  if (o) o->font_ = desc;
  return o;
}

namespace {

FontDescription variable_font_desc() {
  FontDescription f;
  // The struct has no default initializers, so this zeroes the fields not set below, such as
  // lfWidth and lfItalic.
  std::memset(&f, 0, sizeof f);
  f.lfHeight = 12;
  f.lfWeight = kWeightNormal;
  f.lfCharSet = kCharSetAnsi;
  f.lfPitchAndFamily = 0x22; // variable pitch, sans family
  set_face_name(f, "MS Sans Serif");
  return f;
}

} // namespace

// The array order must follow the values of StockObject, since the value is the index.
GdiObject* stock_object(StockObject which) {
  // Made once and never freed: they outlive every device context.
  static GdiObject* const objects[] = {
      create_pen(PenStyle::Solid, 0, rgb(0, 0, 0)),
      create_pen(PenStyle::Solid, 0, rgb(255, 255, 255)),
      create_pen(PenStyle::Null, 0, rgb(0, 0, 0)),
      create_solid_brush(rgb(0, 0, 0)),
      create_solid_brush(rgb(255, 255, 255)),
      create_brush(BrushDesc{BrushStyle::Null, rgb(0, 0, 0), HatchStyle::Horizontal}),
      create_font(variable_font_desc()),
  };
  // Runs once, after the array is built and before a pointer is first returned, so delete_object
  // already refuses these objects when callers get them.
  static const bool marked = [] {
    for (GdiObject* o : objects) o->stock_ = true;
    return true;
  }();
  (void)marked;
  // A negative value would wrap to a huge index, so one comparison covers both ends: 6 gives the
  // font, 7 gives null.
  auto i = static_cast<std::size_t>(which);
  return i < sizeof objects / sizeof objects[0] ? objects[i] : nullptr;
}

bool delete_object(GdiObject* object) {
  // False means the object still exists; one with selections_ at 1 must be unselected before it
  // can be deleted.
  if (!object || object->stock_ || object->selections_ > 0) return false;
  delete object;
  return true;
}

// The kind is checked before the pen is read; on false, *out keeps its old contents.
bool get_pen_desc(const GdiObject* object, PenDesc* out) {
  if (!object || !out || object->kind() != ObjectKind::Pen) return false;
  *out = object->pen();
  return true;
}

bool get_brush_desc(const GdiObject* object, BrushDesc* out) {
  if (!object || !out || object->kind() != ObjectKind::Brush) return false;
  *out = object->brush();
  return true;
}

bool get_font_desc(const GdiObject* object, FontDescription* out) {
  if (!object || !out || object->kind() != ObjectKind::Font) return false;
  *out = object->font();
  return true;
}

} // namespace gdi
