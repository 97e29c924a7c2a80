// Pen colours between the pen table's float channels and 0x00BBGGRR values,
// through the geometry library's conversions.
#pragma once

#include "editor/render/ViewSettings.h"

COLORREF PenColorRef(int pen, const ViewSettings* vs);
void SetPenColorRef(int pen, ViewSettings* vs, COLORREF c);
