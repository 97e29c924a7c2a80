// Pens, brushes and fonts: descriptions held in objects that a device context
// selects. Objects are created by the functions below and deleted with
// delete_object; stock objects live for the whole run and are never deleted.
#pragma once

#include "platform/gdi/font_description.h"
#include "platform/gdi/gdi_types.h"

namespace gdi {

// A pen: width in logical units (0 draws one pixel wide whatever the mapping).
struct PenDesc {
  PenStyle style = PenStyle::Solid;
  std::int32_t width = 0;
  ColorRef color = 0;
};

struct BrushDesc {
  BrushStyle style = BrushStyle::Solid;
  ColorRef color = 0;
  HatchStyle hatch = HatchStyle::Horizontal; // used by hatched brushes only
};

enum class ObjectKind : std::uint8_t { Pen, Brush, Font };

enum class StockObject : std::uint8_t {
  BlackPen,
  WhitePen,
  NullPen,
  BlackBrush,
  WhiteBrush,
  NullBrush,
  VariableFont, // the system's variable-width font
};

class GdiObject {
public:
  ObjectKind kind() const { return kind_; }
  bool is_stock() const { return stock_; }
  // Number of device contexts that have the object selected.
  int selections() const { return selections_; }

  const PenDesc& pen() const { return pen_; }
  const BrushDesc& brush() const { return brush_; }
  const FontDescription& font() const { return font_; }

private:
  friend class DeviceContext;
  friend GdiObject* create_pen(const PenDesc&);
  friend GdiObject* create_brush(const BrushDesc&);
  friend GdiObject* create_font(const FontDescription&);
  friend GdiObject* stock_object(StockObject);
  friend bool delete_object(GdiObject*);

  explicit GdiObject(ObjectKind kind) : kind_(kind) {}

  ObjectKind kind_;
  bool stock_ = false;
  int selections_ = 0;
  PenDesc pen_{};
  BrushDesc brush_{};
  FontDescription font_{};
};

GdiObject* create_pen(const PenDesc& desc);
GdiObject* create_pen(PenStyle style, std::int32_t width, ColorRef color);
GdiObject* create_brush(const BrushDesc& desc);
GdiObject* create_solid_brush(ColorRef color);
GdiObject* create_hatch_brush(HatchStyle hatch, ColorRef color);
GdiObject* create_font(const FontDescription& desc);
GdiObject* stock_object(StockObject which);

// Deletes an object. Refused (false, nothing happens) for a null or stock
// object and for one that a device context still has selected.
bool delete_object(GdiObject* object);

// Reading a description back; false when the object is of another kind.
bool get_pen_desc(const GdiObject* object, PenDesc* out);
bool get_brush_desc(const GdiObject* object, BrushDesc* out);
bool get_font_desc(const GdiObject* object, FontDescription* out);

} // namespace gdi
