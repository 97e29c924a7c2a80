// The paint cycle of the main window as far as it stands: the view mapping
// and the sheet. Completion of armed commands and the drawing of the plot
// database join here.
#include "editor/state/EditorState.h"
#include "editor/shell/Main.h"
#include "editor/render/ViewSettings.h"

#include "platform/gdi/gdi_object.h"
#include "platform/gdi/qt_device_context.h"

#include <cmath>

void TMainForm::FormPaint() {
  QImage& buffer = BackBuffer();
  buffer.fill(Qt::white);
  gdi::QtDeviceContext dc(&buffer);
  if (!ApplyViewMapping(dc, Geometry())) return;
  UpdateMeasureContext();
  // The sheet's outline, so that an empty drawing shows where the sheet lies.
  xy_rect sheet;
  RectMmToWorld(&sheet, SheetFormat);
  const gdi::Point corners[5] = {
      {static_cast<std::int32_t>(sheet.x1), static_cast<std::int32_t>(sheet.y1)},
      {static_cast<std::int32_t>(sheet.x2), static_cast<std::int32_t>(sheet.y1)},
      {static_cast<std::int32_t>(sheet.x2), static_cast<std::int32_t>(sheet.y2)},
      {static_cast<std::int32_t>(sheet.x1), static_cast<std::int32_t>(sheet.y2)},
      {static_cast<std::int32_t>(sheet.x1), static_cast<std::int32_t>(sheet.y1)},
  };
  gdi::GdiObject* pen = gdi::create_pen(gdi::PenStyle::Solid, 0, gdi::rgb(160, 160, 160));
  gdi::GdiObject* old = dc.select_object(pen);
  dc.polyline(corners, 5);
  dc.select_object(old);
  gdi::delete_object(pen);
}
