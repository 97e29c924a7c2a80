// Mouse-move fixtures: a window-less host that keeps what the move showed,
// a recording device context, a view whose pixel is a whole number of
// micrometres, and the parity of what the not-exclusive-or previews left.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "editor/interact/MouseMove.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/recording_device_context.h"

namespace mvx {

struct FakeHost : MoveHost {
  std::string prompt = "<none>";
  int shape = 0;
  int disabled = 0;
  int cursorSets = 0;
  std::int32_t cursorX = 0, cursorY = 0;
  void SetCursorShape(int s) override { shape = s; }
  void SetPrompt(const std::string& t) override { prompt = t; }
  void DisableEditAndDraw() override { ++disabled; }
  void ClientToScreen(std::int32_t& x, std::int32_t& y) override {
    x += 1000;
    y += 2000;
  }
  void SetCursorPos(std::int32_t x, std::int32_t y) override {
    ++cursorSets;
    cursorX = x;
    cursorY = y;
  }
};

// A primitive as the screen keeps it: a line without its direction, the box
// and ends of an arc, the box of an ellipse. Figures of no extent leave
// nothing on the screen and are not kept.
using Figure = std::vector<int>;

inline bool FigureOf(const gdi::RecordedPrimitive& r, Figure& out) {
  using K = gdi::RecordedPrimitive::Kind;
  switch (r.kind) {
  case K::Line: {
    gdi::Point a = r.points[0], b = r.points[1];
    if (a.x == b.x && a.y == b.y) return false;
    if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y)) std::swap(a, b);
    out = {0, a.x, a.y, b.x, b.y};
    return true;
  }
  case K::Ellipse:
    if (r.box.right == r.box.left && r.box.bottom == r.box.top) return false;
    out = {1, r.box.left, r.box.top, r.box.right, r.box.bottom};
    return true;
  case K::Arc:
    if (r.box.right == r.box.left && r.box.bottom == r.box.top) return false;
    out = {2, r.box.left, r.box.top, r.box.right, r.box.bottom, r.points[0].x, r.points[0].y, r.points[1].x,
           r.points[1].y};
    return true;
  default:
    out = {9 + int(r.kind)};
    for (const auto& p : r.points) {
      out.push_back(p.x);
      out.push_back(p.y);
    }
    return true;
  }
}

// The figures drawn an odd number of times, with their count.
inline std::map<Figure, int> Survivors(const std::vector<gdi::RecordedPrimitive>& recs) {
  std::map<Figure, int> odd;
  for (const auto& r : recs) {
    Figure f;
    if (!FigureOf(r, f)) continue;
    if (odd.erase(f) == 0) odd[f] = 1;
  }
  return odd;
}

class MoveFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ResetEditorState();
    ResetDocumentState();
    savedView_ = ViewWorldRect;
    savedZoom_ = ZoomWorldRect;
    g_doc.DocumentKind = kDocDrawing;
    db_ = vxpl_create_db();
    g_doc.PlotDb = db_;
    SetView(0, 0, 100);
  }
  void TearDown() override {
    g_doc.PlotDb = nullptr;
    if (db_) vxpl_destroy_db(db_);
    ViewWorldRect = savedView_;
    ZoomWorldRect = savedZoom_;
    ResetEditorState();
    ResetDocumentState();
  }

  // The drawing area is 974 by 724 pixels; each shows k by k micrometres,
  // with (x1, y1) the world's lower left corner.
  void SetView(double x1, double y1, double k) {
    ViewWorldRect = xy_rect{x1, y1, x1 + 974 * k, y1 + 724 * k};
  }
  // The client point of a world point under the move's mapping.
  gdi::Point Dev(std::int32_t wx, std::int32_t wy) {
    gdi::RecordingDeviceContext m;
    ApplyMoveMapping(m, g);
    return m.lp_to_dp(gdi::Point{wx, wy});
  }
  gdi::Point World(gdi::Point d) {
    gdi::RecordingDeviceContext m;
    ApplyMoveMapping(m, g);
    return m.dp_to_lp(d);
  }
  void Move(gdi::Point d) { RunMouseMove(dc, g, host, d.x, d.y); }
  void MoveW(std::int32_t wx, std::int32_t wy) { Move(Dev(wx, wy)); }

  ClientGeometry g{1000, 800, 30, 20, 16, 16};
  gdi::RecordingDeviceContext dc;
  FakeHost host;
  list_db* db_ = nullptr;

private:
  xy_rect savedView_{}, savedZoom_{};
};

} // namespace mvx
