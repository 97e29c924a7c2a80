// The component viewer's preview: a drawing (.i) or bloc (.b) drawn straight
// from its file, without a plot database, ten times enlarged on a device
// context in 0.1 mm logical units, with the pens of PreviewViewSettings and
// the texts of its .ppb companion.
//
// A file millimetre becomes 100 logical units, and the origin given is added
// to positions; radii, semi-axes, text heights, pen widths and dash lengths
// are scaled the same way. Everything read is checked against what the file
// still holds: a record of more than 512 entries, a record the file ends in,
// an item shorter than its kind needs and a text record longer than the rest
// of the companion are skipped, and drawing goes on with what follows (after
// a broken text, without texts). Pens outside 0..7 draw with pen 0.
#pragma once

#include <cstdint>
#include <cstdio>

#include "companions/common/drawing_records.h"

namespace gdi {
class DeviceContext;
}

// Draws every record of `file` (positioned at its lead byte) with the texts of
// `companion` (null: no texts). 1 at once when there is no file; otherwise 0
// once the end of the file (or the damage that ends it) is reached.
int DrawBlockFilePreview(std::FILE* file, std::FILE* companion, std::int32_t originX, std::int32_t originY,
                         gdi::DeviceContext& dc);

// Draws the items that end within one record's `n` entries; the entries after
// the record's last end pair wait in `carry` for the record that ends their
// item. Reads one companion text per text item; false when the companion
// ended inside a text (the caller then draws no more texts).
bool DrawBlockRecordPreview(std::FILE* companion, const rec::DrawingEntry* entries, int n, std::int32_t originX,
                            std::int32_t originY, gdi::DeviceContext& dc, rec::DrawingItemSplitter& carry);
