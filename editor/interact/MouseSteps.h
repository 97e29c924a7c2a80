// The press and release handlers step every interactive command; these are
// their pieces that tests and the Esc key reach without a window event.
#pragma once

// Replaces the extension of the last path component by "b" (a name without
// one gets ".b"); dots in folder names are left alone.
#include <string>
std::string BlocFileName(const std::string& chosen);
