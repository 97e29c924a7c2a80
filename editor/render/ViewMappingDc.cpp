// The view mapping applied to a device context through its own operations,
// so the extent scaling is the context's integer scaling.
#include "editor/state/EditorState.h"
#include "editor/render/ViewSettings.h"

#include "platform/gdi/device_context.h"

namespace {

ZoomState CurrentZoom() {
  return ZoomState{g_ed.ZoomWindowView, g_ed.ZoomWindowArmed, g_ed.ZoomWindowStarted, g_ed.ZoomOutCount,
                   g_ed.ZoomInCount};
}

void Apply(gdi::DeviceContext& dc, const ClientGeometry& g, const ViewMapping& m) {
  g_ed.PaintClientRect = ScreenRect{m.paintClientRect[0], m.paintClientRect[1], m.paintClientRect[2], m.paintClientRect[3]};
  dc.set_viewport_org(0, g.T);
  // The extents already share one scale; the context keeps them as given, so
  // it and the pure mapping agree to the unit.
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  // The extent already carries the zoom counters' factor (ZoomedExtent), so
  // the context and the pure mapping agree to the unit.
  dc.set_window_ext(m.windowExt[0], m.windowExt[1]);
  ViewportSize[0] = m.viewportExt[0];
  ViewportSize[1] = m.viewportExt[1];
  dc.set_viewport_ext(m.viewportExt[0], m.viewportExt[1]);
  dc.offset_viewport_org(m.viewportOrg[0], m.viewportOrg[1] - g.T);
  dc.set_window_org(m.windowOrg[0], m.windowOrg[1]);
}

} // namespace

bool ApplyViewMapping(gdi::DeviceContext& dc, const ClientGeometry& g) {
  const ViewMapping m = ComputeViewMapping(g, CurrentZoom(), ViewWorldRect, ZoomWorldRect);
  if (!m.applies) return false;
  Apply(dc, g, m);
  return true;
}

void ApplyMoveMapping(gdi::DeviceContext& dc, const ClientGeometry& g) {
  Apply(dc, g, ComputeMoveMapping(g, CurrentZoom(), ViewWorldRect, ZoomWorldRect));
}
