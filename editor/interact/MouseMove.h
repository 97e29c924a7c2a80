// The main window's mouse move: the cursor in world and display units, the
// step's prompt and cursor shape, and the rubber-band preview of the armed
// command. Each move draws the previous preview once more in the
// not-exclusive-or mix, which takes it off the picture, and then the preview
// for the new cursor; nothing of the drawing is repainted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/render/ViewSettings.h"

namespace gdi {
class DeviceContext;
}

// What the move needs of the main window.
class MoveHost {
public:
  // The cursor shapes a move sets.
  enum Shape { Arrow = 1, Cross = 2, PickBox = 5 };
  virtual ~MoveHost() = default;
  virtual void SetCursorShape(int shape) = 0;
  // The text of the status bar's second panel.
  virtual void SetPrompt(const std::string& text) = 0;
  // The Edit and Draw menus are switched off while a window is asked for
  // after a pick that found nothing.
  virtual void DisableEditAndDraw() = 0;
  // Client to screen coordinates of the drawing area.
  virtual void ClientToScreen(std::int32_t& x, std::int32_t& y) = 0;
  // Puts the mouse cursor at a screen point.
  virtual void SetCursorPos(std::int32_t screenX, std::int32_t screenY) = 0;
};

// One move to the client point (x, y) on the main window's device context.
void RunMouseMove(gdi::DeviceContext& dc, const ClientGeometry& g, MoveHost& host, std::int32_t x,
                  std::int32_t y);

// The cursor as the prompt shows it: millimetres in drawings and the routing
// graph, plotter units in HPGL plots, thousandths of an inch in Gerber plots.
struct DisplayPoint {
  double x = 0.0, y = 0.0;
};
DisplayPoint DisplayOfWorld(std::int32_t documentKind, std::int32_t wx, std::int32_t wy);

// The prompt text: each "%.3f", "%f" or "%d" of the format takes the next of
// the two values, written without the locale.
std::string FormatStepPrompt(std::string_view format, const DisplayPoint& d);
// Formats the prompt and shows it in the status bar.
void ShowStepPrompt(MoveHost& host, std::string_view format, const DisplayPoint& d);
