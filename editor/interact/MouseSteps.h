// The press and release handlers step every interactive command; these are
// their pieces that tests and the Esc key reach without a window event.
#pragma once

#include <string>

class WindowTerms;

// Replaces the extension of the last path component by "b" (a name without
// one gets ".b"); dots in folder names are left alone.
std::string BlocFileName(const std::string& chosen);

// The release of `button` (0 left, 1 right) at client point (x, y): the
// point that ends the step, the completion handed to the paint handler, the
// ends and cancels of the right button. After the right button the Draw and
// Edit menus are enabled and the last shape command is armed again.
// Returns 0 when nothing was cancelled (the window may arm its own last
// command again), 1 when a shape or pick was ended, 2 when a window or pick
// was given up.
int ReleaseMouse(WindowTerms& form, int button, int x, int y);
