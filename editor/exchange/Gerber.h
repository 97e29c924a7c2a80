// Gerber photoplotter files in the small subset this editor reads and
// writes: blocks of letter-number words ending in '*', coordinates as whole
// thousandths of an inch, draws, moves and flashes, apertures chosen by D
// code. Parameter blocks and aperture definitions are neither read nor written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "editor/exchange/ExchangeText.h"
#include "objects/quorn/quorn.h"

struct GerberWord {
  char letter; // G, M, D, X, Y, R, or 0 for a number standing without a letter
  std::int32_t value;
};

struct GerberBlock {
  std::vector<GerberWord> words;
};

// Reads the words of one block into `block`; 1 when the block ended with
// '*', 0 at the end of input. A G54 word sets `gSeen` as soon as it is read.
int ReadGerberBlock(exchange::TextInput& in, GerberBlock& block, bool& gSeen);

// Aperture sizes in inches by D code, as Open and Add pass them.
constexpr int kGerberApertureCount = 100;
void DefaultGerberApertures(float sizes[kGerberApertureCount]);

// Adds the file's entities at the head of the database, one entity number
// each; 0 for a null stream, else 1.
int ReadGerberFile(list_db* db, std::FILE* in, const float apertures[kGerberApertureCount]);
// Writes the whole database; false when a write failed.
bool WriteGerberFile(list_db* db, std::FILE* out);

// The reader's builders. A flash is a segment of one point with role
// contact and ref1 1, so the editor draws it as a contact mark.
void AddGerberSegment(list_db* db, const cpoint two[2], std::int32_t pen, std::int32_t lineType);
void AddGerberPolyline(list_db* db, const cpoint* points, std::uint32_t count, bool closed, std::int32_t pen,
                       std::int32_t lineType);
void AddGerberFlash(list_db* db, cpoint at, std::int32_t pen, std::int32_t lineType);
// A flash of the aperture at a position in thousandths of an inch; pen 5.
void FlashGerberAperture(list_db* db, cpoint thousandths);
