// What the handlers below the shell need of the main window, so that they
// talk to it without knowing it: the window implements these terms and the
// handlers take them by reference.
#pragma once

#include <string>

// The screen cursors the editor sets; 5 is the pick box "Cursrec".
enum CursorShape { crDefault = 0, crArrow = 1, crCross = 2, crHourGlass = 3, crCursrec = 5 };

class WindowTerms {
public:
  // One of the shapes above.
  virtual void SetCursorShape(int shape) = 0;
  // Panel 1 of the status bar.
  virtual void ShowPromptText(const char* text) = 0;
  // Enables or disables controls by component name; unknown names are skipped.
  virtual void EnableControls(const char* const* names, int count, bool enabled) = 0;
  virtual void SetUndoEnabled(bool enabled) = 0;
  // Lays the client out again after a setting that changes its sizes.
  virtual void Relayout() = 0;
  // The paint handler runs now, on the back buffer (a step's completion).
  virtual void PaintNow() = 0;
  // The drawing is painted again at the next paint.
  virtual void Repaint() = 0;
  // View > Original: the whole sheet, the scroll bars back at their start.
  virtual void ShowOriginalView() = 0;
  // A client point of the drawing area to screen coordinates.
  virtual void ClientToScreen(int& x, int& y) const = 0;
  // The Save dialog for a bloc file; the chosen name, or empty on Cancel.
  virtual std::string ChooseBlocFile() = 0;

protected:
  ~WindowTerms() = default;
};

// The main window's terms while it exists, for the dialogs that change what
// it shows; null without a window.
extern WindowTerms* g_windowTerms;
