#include "editor/exchange/ExchangeFiles.h"

#include <cstdio>
#include <string>

#include "editor/exchange/Dxf.h"
#include "editor/exchange/Gerber.h"
#include "editor/exchange/Grf.h"
#include "editor/exchange/Hpgl.h"
#include "platform/sys/sys.h"

ExchangeFormat ExchangeFormatOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return ExchangeFormat::None;
  std::string ext(path.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == "plt" || ext == "hpg") return ExchangeFormat::Hpgl;
  if (ext == "dxf") return ExchangeFormat::Dxf;
  if (ext == "gbr") return ExchangeFormat::Gerber;
  if (ext == "grf") return ExchangeFormat::TextGraphics;
  return ExchangeFormat::None;
}

bool ReadExchangeFile(list_db* db, std::string_view path, std::int32_t plotterMode) {
  const ExchangeFormat format = ExchangeFormatOf(path);
  if (format == ExchangeFormat::None || !db) return false;
  std::FILE* f = psys::open_file(path, "rb");
  if (!f) return false;
  switch (format) {
  case ExchangeFormat::Hpgl: ReadHpglFile(db, f, plotterMode); break;
  case ExchangeFormat::Dxf: ReadDxfStream(db, f); break;
  case ExchangeFormat::Gerber: {
    float sizes[kGerberApertureCount];
    DefaultGerberApertures(sizes);
    ReadGerberFile(db, f, sizes);
    break;
  }
  case ExchangeFormat::TextGraphics: ReadGrfFile(f, db); break;
  case ExchangeFormat::None: break;
  }
  std::fclose(f);
  return true;
}

bool WriteExchangeFile(list_db* db, std::string_view path, ExchangeFormat format, const float penColors[8][3]) {
  if (format != ExchangeFormat::Hpgl && format != ExchangeFormat::Dxf && format != ExchangeFormat::Gerber) return false;
  std::FILE* f = psys::open_file(path, "wb");
  if (!f) return false;
  bool ok = false;
  switch (format) {
  case ExchangeFormat::Hpgl: ok = WriteHpglFile(db, f); break;
  case ExchangeFormat::Dxf: ok = WriteDxfFile(db, f, penColors); break;
  case ExchangeFormat::Gerber: ok = WriteGerberFile(db, f); break;
  default: break;
  }
  return std::fclose(f) == 0 && ok;
}
