// Erasing the element designators: each one is drawn once more in white
// over the picture, then the texts are deleted and the numbers closed up.
#pragma once

#include "editor/render/ViewSettings.h"

struct list_db;
namespace gdi {
class DeviceContext;
}

// Returns how many designators were removed.
int EraseDesignators(list_db* db, gdi::DeviceContext& dc, const ViewSettings* vs);
