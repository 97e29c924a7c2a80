// The exchange format of a file chosen by its extension, as Open chooses it,
// and the file read or written in that format.
#pragma once

#include <cstdint>
#include <string_view>

#include "objects/quorn/quorn.h"

enum class ExchangeFormat { None, Hpgl, Dxf, Gerber, TextGraphics };

// By the extension, without regard to case: .plt and .hpg HPGL, .dxf, the
// usual Gerber extensions (.gbr, .gbx, .ger, .gtl, .gbl, .gto, .art and
// the other layer names), .grf text graphics; None for any other name.
ExchangeFormat ExchangeFormatOf(std::string_view path);
// By the first bytes of a file: a Gerber, DXF (text or binary) or HPGL
// file is known by what it begins with; None when nothing fits.
ExchangeFormat ExchangeFormatOfContent(std::string_view head);
// By the extension, and for any other name by the file's first bytes.
ExchangeFormat RecognizeExchangeFile(std::string_view path);

// Reads the file into the database in its format (HPGL pens limited by
// `plotterMode`, Gerber with the apertures Open passes), recognised as
// RecognizeExchangeFile does. False when the format is None or the file
// does not open. What was left out is in exchange::LastReport().
bool ReadExchangeFile(list_db* db, std::string_view path, std::int32_t plotterMode);

// Writes the database in HPGL, DXF or Gerber (`penColors` gives the DXF
// colours, `penWidthsMm` the Gerber apertures). False for the other
// formats, a file that cannot be created or a failed write.
bool WriteExchangeFile(list_db* db, std::string_view path, ExchangeFormat format, const float penColors[8][3],
                       const float* penWidthsMm = nullptr);
