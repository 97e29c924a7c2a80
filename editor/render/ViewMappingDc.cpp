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
  const ZoomState z = CurrentZoom();
  g_ed.PaintClientRect = ScreenRect{m.paintClientRect[0], m.paintClientRect[1], m.paintClientRect[2], m.paintClientRect[3]};
  dc.set_viewport_org(0, g.T);
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  // The unscaled extents first; the zoom counters then scale the window extent.
  const ViewMapping unscaled =
      ComputeMoveMapping(g, ZoomState{m.zoomView ? 1 : 0, 0, 0, 0, 0}, ViewWorldRect, ZoomWorldRect);
  dc.set_window_ext(unscaled.windowExt[0], unscaled.windowExt[1]);
  ViewportSize[0] = m.viewportExt[0];
  ViewportSize[1] = m.viewportExt[1];
  dc.set_viewport_ext(m.viewportExt[0], m.viewportExt[1]);
  dc.offset_viewport_org(m.viewportOrg[0], m.viewportOrg[1] - g.T);
  dc.set_window_org(m.windowOrg[0], m.windowOrg[1]);
  const std::int32_t n = z.ZoomOutCount, k = z.ZoomInCount;
  if (n >= 1) dc.scale_window_ext(n + 1, k > 1 ? k : 1, n + 1, k > 1 ? k : 1);
  if (k >= 1) dc.scale_window_ext(n > 1 ? n : 1, k + 1, n > 1 ? n : 1, k + 1);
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
