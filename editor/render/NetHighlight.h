// The net under the cursor drawn thick, for the Del connection command.
#pragma once

#include <cstdint>

struct list_db;
struct ViewSettings;
namespace gdi {
class DeviceContext;
}

// net 0: the net of the first connection segment under the 6-pixel aperture
// of `point` is drawn thick in olive and its index record returned (-1
// without a hit). net > 0: that net is drawn again in its pens' colours of
// `vs`; -1.
std::int32_t HighlightConnection(list_db* db, gdi::DeviceContext& dc, const std::int32_t point[2],
                                 const ViewSettings* vs, std::int32_t net);
