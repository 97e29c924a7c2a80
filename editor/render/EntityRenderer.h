// The entity renderer: every entity of a plot database drawn on a device
// context whose logical units are world micrometres, with the pens of a
// ViewSettings record, marked entities in olive, dashed line types, filled
// closed polylines, the snap markers of the "middle" and "centre" snaps, and
// texts in the stroke font or in an outline font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/render/ViewSettings.h"
#include "platform/gdi/font_description.h"
#include "platform/gdi/gdi_types.h"

struct list_db;
struct obj_handle;
struct text;
namespace gdi {
class DeviceContext;
}

// Draws every live entity in list order; a null database draws nothing. A
// mark left over from an ended edit (no edit step, no Save bloc) is cleared
// in the database as the entity is drawn.
void DrawPlotDb(list_db* db, gdi::DeviceContext& dc, const ViewSettings* vs);
// The given items as DrawPlotDb draws them, in the order given.
void DrawPlotItems(const std::vector<obj_handle>& items, gdi::DeviceContext& dc, const ViewSettings* vs);
// Clears a mark left over from an ended edit exactly where DrawPlotDb would
// clear it as it draws the item.
void ClearEndedMark(const obj_handle& item, std::uint8_t kind);

// One text in an outline font made from the description, with a transparent
// background and the alignment of the text's code (0..8; any other code keeps
// the context's alignment). The caller sets the text colour.
void DrawGdiText(const text* t, gdi::DeviceContext& dc, gdi::FontDescription font);

// One text in the stroke font, character by character, with the pen selected
// in the device context. Heights and angles come from the description
// (lfHeight, lfEscapement and lfOrientation in tenths of a degree, stored
// negated). Draws nothing while the stroke font is not bound.
void DrawStrokeText(const text* t, const gdi::FontDescription& font, gdi::DeviceContext& dc);

// The device pixels a text entity's drawing may touch, measured as it is
// drawn: the stroke font's segments widened by the pen's width (logical
// units), an outline font's advance and cell with its alignment and turn.
// An empty rectangle when nothing is drawn; false when it cannot be bounded.
bool PaintedTextBounds(const text* t, gdi::FontDescription font, double penWidth, gdi::DeviceContext& dc,
                       gdi::Rect* out);

// How far the stroke font's character walk takes a text's origin: the
// width the pick measures it by; 0 while the stroke font is not bound.
double StrokeTextRun(const text* t, const gdi::FontDescription& font);

// True when the description selects the stroke font: the face name is exactly
// "Redarazi" (letter case counts).
bool IsStrokeFace(const gdi::FontDescription& font);

// The logical length of k device pixels at a logical point: how far the
// logical image of its device point moved k pixels to the right lies from it.
double LogicalLengthOfPixels(gdi::DeviceContext& dc, double x, double y, int k);

// A double as a 32-bit device or logical integer, truncated toward zero; a
// value that is not finite gives 0 and one beyond the 32-bit range the
// nearest end of it, so no conversion ever overflows.
std::int32_t TruncToInt32(double v);

// A double as a float for the stroke font's calls: a value beyond the float
// range gives the nearest end of it, one that is not finite 0.
float ToStrokeFloat(double v);

// The characters of a text record: `len` bytes from its character field.
// The record's declared array holds only the first four; the rest follow it
// in the entity's bytes, so they are reached from the record's own address.
inline const char* TextChars(const text* t) { return reinterpret_cast<const char*>(t) + offsetof(text, str); }
