// HPGL plot files: the reader of the subset that plotters and our own writer
// produce (pen moves with any number of coordinate pairs, absolute and
// relative, arcs, circles, pens, line types and labels, in either case and
// with decimal coordinates) and the writer of the whole plot database. Coordinates in files are
// plotter units of 0.025 mm; the database holds micrometres.
#pragma once

#include <cstdint>
#include <cstdio>

#include "editor/exchange/ExchangeText.h"
#include "objects/quorn/quorn.h"

// The next token of the stream; the same record is stored in *out. Numbers
// and labels of any length are read; an integer beyond 32 bits saturates.
// Mnemonics are given in upper case whatever case the file wrote them in;
// `number` (optional) gets a number's value in full precision;
// `printerDataCut` (optional) is set when the input ended inside the data a
// printer command announced.
hpgl_token ReadHpglToken(hpgl_token* out, exchange::TextInput& in, double* number = nullptr,
                         bool* printerDataCut = nullptr);

// Adds the file's entities at the head of the database, one entity number
// each. `plotterMode` is the view's (1 plotter: pens up to 7; 0
// photoplotter: pens up to 4). A null stream adds nothing.
void ReadHpglFile(list_db* db, std::FILE* in, std::int32_t plotterMode);

// The reader's builders: header words as the reader makes them (mark 1,
// the next entity number, widths as the reader's rules give).
void AddHpglSegment(list_db* db, const cpoint two[2], std::int32_t pen, std::int32_t lineType);
void AddHpglPolyline(list_db* db, const cpoint* points, std::uint32_t count, bool closed, std::int32_t pen,
                     std::int32_t lineType);
// Chord below 10 degrees: one circle; otherwise a ring of chords, an open
// polyline whose last point is its first (an outline, as a plotter draws it).
void AddHpglCircle(list_db* db, const hpgl_circ_params& c, std::int32_t pen, std::int32_t lineType);
// Chord below 10 degrees: one counter-clockwise arc; otherwise a run of
// segments. Returns the pen position where the sweep ends.
cpoint AddHpglArc(list_db* db, const hpgl_arc_params& a, std::int32_t pen, std::int32_t lineType);

// Writes the whole database; false when a write failed.
bool WriteHpglFile(list_db* db, std::FILE* out);
