#include "editor/document/TextMeasure.h"

#include <cstring>

#include "editor/document/DrawingWriter.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace {

gdi::DeviceContext* g_measureDc = nullptr;

// The entity's font is created, selected for the measure and deleted again.
bool measure_in_context(const void* fontDesc, std::string_view text, double* width, double* descent) {
  if (!g_measureDc) return false;
  gdi::FontDescription desc;
  std::memcpy(&desc, fontDesc, sizeof desc);
  desc.lfFaceName[sizeof desc.lfFaceName - 1] = '\0';
  gdi::GdiObject* font = gdi::create_font(desc);
  if (!font) return false;
  gdi::GdiObject* old = g_measureDc->select_object(font);
  gdi::Size extent;
  gdi::TextMetrics metrics;
  bool ok = g_measureDc->text_extent(text, &extent) && g_measureDc->text_metrics(&metrics);
  g_measureDc->select_object(old);
  gdi::delete_object(font);
  if (!ok) return false;
  *width = extent.cx;
  *descent = metrics.descent;
  return true;
}

} // namespace

void SetTextMeasureContext(gdi::DeviceContext* dc) {
  g_measureDc = dc;
  SetTextMeasure(dc ? measure_in_context : nullptr);
}
