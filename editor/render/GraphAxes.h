// The fixed frame of the routing task graph: two X axes (crossings along X
// below, along Y above), their vertical scales 0..10 in 12 mm steps, the
// arrowheads and the names, in world micrometres of the paint's mapping.
#pragma once

namespace gdi {
class DeviceContext;
}

// Draws with the pen selected and the text settings the context has; the
// labels are in a mapped face about 4 mm high, the context's font is put back.
void DrawGraphAxes(gdi::DeviceContext& dc);
