#include "editor/document/Open.h"

#include <array>

#include "editor/document/CleanUp.h"
#include "editor/document/RoutedTraces.h"
#include "editor/document/WorkFiles.h"
#include "editor/exchange/ExchangeFiles.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "platform/sys/sys.h"

OpenKind OpenKindOf(std::string_view path) {
  const std::string ext = psys::lower_extension(path);
  if (ext == ".i") return {OpenReader::Drawing, kDocDrawing};
  if (ext == ".b") return {OpenReader::Bloc, kDocDrawing};
  if (ext == ".dxf") return {OpenReader::Dxf, kDocDrawing};
  if (ext == ".grf") return {OpenReader::Grf, kDocDrawing};
  std::string name = psys::file_name_of(path);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  if (name == "Veskd8" || name == "VESKD8") return {OpenReader::TaskGraph, kDocRouteGraph};
  // Gerber by its usual extensions or, for other names, DXF and Gerber by
  // what the file begins with; anything else is read as a plot.
  switch (RecognizeExchangeFile(path)) {
  case ExchangeFormat::Gerber: return {OpenReader::Gerber, kDocGerber};
  case ExchangeFormat::Dxf: return {OpenReader::Dxf, kDocDrawing};
  default: return {OpenReader::Hpgl, kDocHpgl};
  }
}

std::int32_t ModelViewOf(const std::string& folder) {
  const std::string path = workfiles::WorkFilePath(folder, "Prizn1.dat");
  if (!psys::file_exists(path)) return kViewNone;
  std::string bytes;
  if (!psys::read_file(path, bytes)) return kViewNone;
  return !bytes.empty() && bytes[0] == 'M' ? kViewBoard : kViewScheme;
}

namespace {

// The flat name of a service file ("Serv\Zapis.ink" -> "Zapis.ink").
std::string_view flat_name(std::string_view rel) {
  const auto slash = rel.rfind('\\');
  return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

// The model's own work files Open takes over (the working drawing and the
// previous drawing are written anew).
constexpr std::array<const char*, 6> kImportedBefore = {"Veskd8.dat", "Ris.i",   "Ris.ppb",
                                                        "Ris2.i",     "Ris_m.i", "Ris_m.ppb"};
constexpr std::array<const char*, 4> kImportedAfter = {"Mrak0.i", workfiles::kBadFile, workfiles::kRoutedViewFile,
                                                       "Podspec.blk"};

} // namespace

bool ImportModelFiles(const std::string& from, const std::string& model) {
  bool ok = true;
  const std::string serv = workfiles::WorkFilePath(model, "Serv");
  if (!psys::dir_exists(serv) && !psys::create_dir(serv)) return false;
  // Whatever an earlier model left here is not this model's: only the
  // files this model brings may be read as its own.
  if (psys::resolve_path(from) != psys::resolve_path(model)) {
    for (const char* rel : workfiles::kServiceFiles)
      if (!psys::file_exists(workfiles::WorkFilePath(from, flat_name(rel)))) workfiles::DeleteWorkFile(model, rel);
    RemoveModelWorkFiles(model, false);
  }
  for (const char* rel : workfiles::kServiceFiles) {
    const std::string src = workfiles::WorkFilePath(from, flat_name(rel));
    if (!psys::file_exists(src)) continue;
    const std::string dst = workfiles::WorkFilePath(model, rel);
    if (psys::file_exists(dst)) {
      if (!psys::delete_file(dst)) ok = false;
      if (std::string_view(rel) == workfiles::kPriznFile) {
        ShowCoreMessage("Prizn.dat,... - old");
        ShowCoreMessage("Close Dorvik and delete files from Serv");
      }
    }
    if (!psys::copy_file(src, dst)) ok = false;
  }
  auto copy_over = [&](std::string_view name) {
    const std::string src = workfiles::WorkFilePath(from, name);
    if (!psys::file_exists(src)) return;
    if (!psys::copy_file(src, workfiles::WorkFilePath(model, name))) ok = false;
  };
  for (const char* name : kImportedBefore) copy_over(name);
  // The traces shown are those this model brings, none of an earlier one.
  if (psys::resolve_path(from) != psys::resolve_path(model)) DeleteRouterResults(model);
  for (const std::string& path : workfiles::NumberedResults(from)) copy_over(psys::file_name_of(path));
  for (const char* name : kImportedAfter) copy_over(name);
  return ok;
}
