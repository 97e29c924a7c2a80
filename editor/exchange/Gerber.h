// Gerber photoplotter files (RS-274X): blocks of letter-number words ending
// in '*' and parameter blocks between '%'. The reader honours the format
// statement (digits, zero omission, absolute or incremental), the units,
// the image offset, aperture definitions (their diameters, and the extent
// of an aperture macro's primitives, become the widths of tracks and pads;
// a pad's round hole leaves a ring), draws, arcs, moves, flashes (also an
// operation code alone, at the current point) and regions (filled
// polylines); a file without a format statement is read as whole
// thousandths of an inch. What makes no copper (zero-size apertures) and
// sizes out of range are left out and reported. The writer writes
// millimetres with six decimals, fewer where a large drawing needs them to
// keep every coordinate within 31 bits, behind a header that other
// programs read: format, units and a round aperture for every width a track
// or pad has, and filled polylines as regions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/exchange/ExchangeText.h"
#include "objects/quorn/quorn.h"

struct GerberWord {
  char letter; // G, M, D, X, Y, I, J, R, or 0 for a number standing without a letter
  std::int32_t value; // saturating at 32 bits
  double number = 0;  // the same, without saturation
  int digits = 0;     // digits written, for trailing-zero formats
};

struct GerberBlock {
  std::vector<GerberWord> words;
  // The text between '%' and '%' of a parameter block (its own '*'s
  // included); empty for a block of words.
  std::string parameters;
  bool isParameters = false;
};

// Reads one block into `block`: a block of words ending with '*', or a
// whole parameter block between '%' signs. 1 when the block ended, 0 at the
// end of input. A G54 word sets `gSeen` as soon as it is read; a G04
// comment is skipped to its '*'.
int ReadGerberBlock(exchange::TextInput& in, GerberBlock& block, bool& gSeen);

// Aperture sizes in inches by D code, as Open and Add pass them.
constexpr int kGerberApertureCount = 100;
void DefaultGerberApertures(float sizes[kGerberApertureCount]);

// Adds the file's entities at the head of the database, one entity number
// each; 0 for a null stream, else 1.
int ReadGerberFile(list_db* db, std::FILE* in, const float apertures[kGerberApertureCount]);
// Writes the whole database; false when a write failed. Every track and
// pad is drawn at its own width, its pen's where it has none: pens 0 to 4 at
// their own widths keep D14 to D18, every other width gets a round aperture
// of its own from D19 on; one wider than a metre, which no reader takes for
// an aperture, is left out and reported. Pen widths are given in
// millimetres; without them, the sizes Open passes (pen 5 a 0.060-inch pad).
bool WriteGerberFile(list_db* db, std::FILE* out, const float* penWidthsMm = nullptr);

// The reader's builders. A flash is a segment of one point with role
// contact and ref1 1, so the editor draws it as a contact mark; its width is
// the pad's.
void AddGerberSegment(list_db* db, const cpoint two[2], std::int32_t pen, std::int32_t lineType);
void AddGerberPolyline(list_db* db, const cpoint* points, std::uint32_t count, bool closed, std::int32_t pen,
                       std::int32_t lineType);
void AddGerberFlash(list_db* db, cpoint at, std::int32_t pen, std::int32_t lineType, double width = 0.0);
// A flash of the aperture at a position in thousandths of an inch; pen 5.
void FlashGerberAperture(list_db* db, cpoint thousandths);
