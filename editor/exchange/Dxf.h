// DXF exchange of the entities both sides know: polylines, lines, circles and
// arcs in millimetres, with the colour numbers 0 to 9 mapped to and from the
// editor's eight pens. Texts, ellipses and elliptic arcs stay outside.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "objects/quorn/quorn.h"

// The 0-based pen of a colour number (0 to 9; others count as 0).
std::int32_t DxfColorToPen(std::int32_t colour);
// The colour number of a pen colour: each component counts as full when it
// is 1 within 0.00001. The width takes no part.
std::int32_t PenToDxfColor(float width, float red, float green, float blue);

// Reads the file's entities into the database (at its head, one entity
// number each). A file that cannot be opened adds nothing; false then.
bool ReadDxfFile(list_db* db, const std::string& path);
// The same from an open stream.
void ReadDxfStream(list_db* db, std::FILE* in);

// Writes the database as one ENTITIES section. `penColors` is the pen table
// the colours come from (a pen outside 0..7 takes pen 0's colour). False
// when a write failed.
bool WriteDxfFile(list_db* db, std::FILE* out, const float penColors[8][3]);
