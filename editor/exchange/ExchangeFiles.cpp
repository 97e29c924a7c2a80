#include "editor/exchange/ExchangeFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/exchange/Dxf.h"
#include "editor/exchange/ExchangeText.h"
#include "editor/exchange/Gerber.h"
#include "editor/exchange/Grf.h"
#include "editor/exchange/Hpgl.h"
#include "editor/exchange/PrinterWrapper.h"
#include "platform/sys/sys.h"

namespace {

// Two letters and a terminator or a number, as IN; or SP1;.
bool LooksLikeHpgl(std::string_view s) {
  return s.size() >= 3 && std::isalpha(static_cast<unsigned char>(s[0])) &&
         std::isalpha(static_cast<unsigned char>(s[1])) &&
         (s[2] == ';' || std::isdigit(static_cast<unsigned char>(s[2])) || s[2] == '-' || s[2] == ' ');
}

// Behind a printer wrapper (the reset and job-language lines only a plot or
// a printed page follows) two letters are enough, as in BPINPS.
bool PlotBehindWrapper(std::string_view plot) {
  return plot.size() >= 2 && std::isalpha(static_cast<unsigned char>(plot[0])) &&
         std::isalpha(static_cast<unsigned char>(plot[1]));
}

} // namespace

ExchangeFormat ExchangeFormatOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return ExchangeFormat::None;
  std::string ext(path.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == "plt" || ext == "hpg") return ExchangeFormat::Hpgl;
  if (ext == "dxf") return ExchangeFormat::Dxf;
  for (const char* g : {"gbr", "gbx", "ger", "gtl", "gbl", "gto", "gbo", "gts", "gbs", "gtp", "gbp", "gko", "art", "pho", "cmp",
                        "sol"})
    if (ext == g) return ExchangeFormat::Gerber;
  if (ext == "grf") return ExchangeFormat::TextGraphics;
  return ExchangeFormat::None;
}

ExchangeFormat ExchangeFormatOfContent(std::string_view head) {
  if (head.substr(0, 18) == "AutoCAD Binary DXF") return ExchangeFormat::Dxf;
  std::size_t i = 0;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
  const std::string_view rest = head.substr(i);
  // DXF: a group code 0 or 999 (a comment) first, its value on the next line.
  if (rest.size() > 2 && (rest[0] == '0' || rest.substr(0, 3) == "999") &&
      rest.find_first_of("\r\n") != std::string_view::npos) {
    const std::size_t eol = rest.find_first_of("\r\n");
    std::string_view code = rest.substr(0, eol);
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    if (code == "0" || code == "999") return ExchangeFormat::Dxf;
  }
  // Gerber: parameter blocks, a comment or a select block of words.
  for (const char* mark : {"%FS", "%MO", "%AD", "%TF", "G04", "G54D", "G75*", "G01*", "G71*", "G70*"})
    if (rest.substr(0, 3) == std::string_view(mark).substr(0, 3) && rest.find(mark) != std::string_view::npos)
      return ExchangeFormat::Gerber;
  if (head.find("%FS") != std::string_view::npos && head.find('*') != std::string_view::npos)
    return ExchangeFormat::Gerber;
  // HPGL, also behind a printer wrapper.
  const std::string_view plot = exchange::AfterPrinterWrapper(rest);
  if (plot.size() != rest.size()) return PlotBehindWrapper(plot) ? ExchangeFormat::Hpgl : ExchangeFormat::None;
  return LooksLikeHpgl(rest) ? ExchangeFormat::Hpgl : ExchangeFormat::None;
}

ExchangeFormat RecognizeExchangeFile(std::string_view path) {
  const ExchangeFormat byName = ExchangeFormatOf(path);
  if (byName != ExchangeFormat::None) return byName;
  std::FILE* f = psys::open_file(path, "rb");
  if (!f) return ExchangeFormat::None;
  char head[4096];
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  ExchangeFormat format = ExchangeFormatOfContent(std::string_view(head, n));
  // A wrapper may run on past the head (raster rows, a thousand job-language
  // lines): the plot behind it is looked for through the whole file, as the
  // reader will step over it.
  if (format == ExchangeFormat::None && n == sizeof head && std::fseek(f, 0, SEEK_SET) == 0) {
    exchange::TextInput in(f);
    if (exchange::SkipPrinterWrapper(in)) {
      const int a = in.get(), b = a == EOF ? EOF : in.get();
      const char plot[2] = {static_cast<char>(a), static_cast<char>(b)};
      if (b != EOF && PlotBehindWrapper(std::string_view(plot, 2))) format = ExchangeFormat::Hpgl;
    }
  }
  std::fclose(f);
  return format;
}

bool ReadExchangeFile(list_db* db, std::string_view path, std::int32_t plotterMode) {
  const ExchangeFormat format = RecognizeExchangeFile(path);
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

bool WriteExchangeFile(list_db* db, std::string_view path, ExchangeFormat format, const float penColors[8][3],
                       const float* penWidthsMm) {
  if (format != ExchangeFormat::Hpgl && format != ExchangeFormat::Dxf && format != ExchangeFormat::Gerber) return false;
  // Written beside the target and put in its place only when whole, so a
  // failed write leaves the old file as it was.
  const std::string target = psys::native_path(path);
  const std::size_t slash = target.find_last_of('/');
  std::string temp = (slash == std::string::npos ? std::string(".") : target.substr(0, slash)) + "/.orv-exchange-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  bool ok = false;
  switch (format) {
  case ExchangeFormat::Hpgl: ok = WriteHpglFile(db, f); break;
  case ExchangeFormat::Dxf: ok = WriteDxfFile(db, f, penColors); break;
  case ExchangeFormat::Gerber: ok = WriteGerberFile(db, f, penWidthsMm); break;
  default: break;
  }
  ok = std::fclose(f) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}
