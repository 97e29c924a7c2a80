// The edit engine on the recording context: 100 micrometres per pixel, y up,
// so the pick aperture is about ±400 micrometres, with the plotter's pens.
#pragma once

#include "editor/edit/PickEngine.h"
#include "editor/render/ViewSettings.h"
#include "platform/gdi/recording_device_context.h"

struct EngineView {
  gdi::RecordingDeviceContext dc;
  ViewSettings vs{};
  EngineView() {
    dc.set_map_mode(gdi::MapMode::Anisotropic);
    dc.set_window_ext(100, 100);
    dc.set_viewport_ext(1, -1);
    vs.PlotterMode = 1;
  }
  void call(list_db*& db, double x, double y, int mode) {
    const double p[2] = {x, y};
    PickTransformDb(db, dc, &vs, p, mode, 0.0, 1.0);
  }
  void pick(list_db*& db, double x, double y) { call(db, x, y, pickengine::kPick); }
};
