// DXF exchange of the entities both sides know: polylines (POLYLINE and
// LWPOLYLINE, bulges as chords), lines, circles and arcs in millimetres,
// with blocks placed where their INSERTs put them, layers and their
// colours, and the units of the file's header. Colours are ACI numbers
// mapped to and from the editor's eight pens; our own files also name each
// pen's layer, so a round trip keeps every pen. Texts, ellipses and the
// other kinds stay outside and are reported.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "objects/quorn/quorn.h"

// The 0-based pen of an ACI colour number (by the colour of the editor's
// default pens: red pen 4, yellow 6, green 2, cyan 3, blue 1, magenta 5;
// black, white and greys pen 7); others by their nearest basic colour.
std::int32_t DxfColorToPen(std::int32_t colour);
// The ACI colour number of a pen colour: each component counts as full when
// it is 1 within 0.00001. The width takes no part.
std::int32_t PenToDxfColor(float width, float red, float green, float blue);

// Reads the file's entities into the database (at its head, one entity
// number each). A file that cannot be opened adds nothing; false then.
// What was left out is in exchange::LastReport().
bool ReadDxfFile(list_db* db, const std::string& path);
// The same from an open stream.
void ReadDxfStream(list_db* db, std::FILE* in);

// Writes the database as a DXF R12 file in millimetres: header, line type
// and layer tables (one layer a pen, in the pen's colour) and the entities.
// `penColors` is the pen table the colours come from (a pen outside 0..7
// takes pen 0's colour). False when a write failed.
bool WriteDxfFile(list_db* db, std::FILE* out, const float penColors[8][3]);
