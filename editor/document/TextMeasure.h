// Text boxes of the drawing writer are measured in a device context whose
// logical units are world micrometres: the shell hands in the main window's
// context once its mapping is set. Without one the writer uses fixed
// measures (see DrawingWriter.cpp), so the logic runs without a window.
#pragma once

#include <cstddef>

namespace gdi {
class DeviceContext;
}

// Null goes back to the fixed measures. The context must outlive its use.
// Measures are kept by font and text while the context and its mapping stay
// the same; installing a context (again) forgets them.
void SetTextMeasureContext(gdi::DeviceContext* dc);
// Forgets the kept measures: the fonts of the system changed.
void ForgetTextMeasures();
// How many text measures are kept now (they are bounded), for the tests.
std::size_t KeptTextMeasures();
