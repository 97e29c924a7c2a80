// The exchange format of a file chosen by its extension, as Open chooses it,
// and the file read or written in that format.
#pragma once

#include <cstdint>
#include <string_view>

#include "objects/quorn/quorn.h"

enum class ExchangeFormat { None, Hpgl, Dxf, Gerber, TextGraphics };

// By the extension, without regard to case: .plt and .hpg HPGL, .dxf, .gbr
// Gerber, .grf text graphics; None for any other name.
ExchangeFormat ExchangeFormatOf(std::string_view path);

// Reads the file into the database in its format (HPGL pens limited by
// `plotterMode`, Gerber with the apertures Open passes). False when the
// format is None or the file does not open.
bool ReadExchangeFile(list_db* db, std::string_view path, std::int32_t plotterMode);

// Writes the database in HPGL, DXF or Gerber (`penColors` gives the DXF
// colours). False for the other formats, a file that cannot be created or a
// failed write.
bool WriteExchangeFile(list_db* db, std::string_view path, ExchangeFormat format, const float penColors[8][3]);
