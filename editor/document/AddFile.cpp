/*
 * Picks the reader for an added file, derives the names of the files beside it and merges an
 * opened drawing into the document. The extension decides first, and the content is examined only
 * when the extension is not a known one. MergeOpenDrawing works on the streams already held in
 * g_doc and uses them up.
 */
#include "editor/document/AddFile.h"

#include "editor/document/DrawingReader.h"
#include "editor/document/Dump.h"
#include "editor/exchange/ExchangeFiles.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "platform/sys/sys.h"

#include <initializer_list>

AddReader AddReaderOf(std::string_view path) {
  const std::string ext = psys::lower_extension(path);
  if (ext == ".i") return AddReader::Drawing;
  if (ext == ".b") return AddReader::Bloc;
  if (ext == ".dxf") return AddReader::Dxf;
  if (ext == ".grf") return AddReader::Grf;
  if (ext == ".hpg" || ext == ".plt") return AddReader::Hpgl;
  switch (RecognizeExchangeFile(path)) {
  case ExchangeFormat::Gerber: return AddReader::Gerber;
  case ExchangeFormat::Dxf: return AddReader::Dxf;
  case ExchangeFormat::Hpgl: return AddReader::Hpgl;
  default: return AddReader::None;
  }
}

namespace {

// The path without the extension of its last component.
std::string_view stem_of(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // Only a dot in the last component counts: "dir.x/pic" stays whole, while "dir/pic.bmp" gives
  // "dir/pic".
  const bool hasExt = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return hasExt ? path.substr(0, dot) : path;
}

} // namespace

std::string CompanionPathOf(std::string_view path) { return std::string(stem_of(path)) + ".ppb"; }

std::string PreviewBlocPath(std::string_view picture) { return std::string(stem_of(picture)) + ".b"; }

int MergeOpenDrawing(std::int32_t flag) {
  const int read = g_doc.PlotDb ? ReadDrawingFile(g_doc.DocumentFile, g_doc.CompanionFile, g_doc.PlotDb, flag)
                                : kDrawingNoStream;
  // The loop goes through the addresses of the holders, so both are closed and nulled even when
  // there was no PlotDb to read into.
  for (std::FILE** f : {&g_doc.DocumentFile, &g_doc.CompanionFile}) {
    if (*f) std::fclose(*f);
    *f = nullptr;
  }
  if (read == kDrawingDamaged && !DrawingReadProblem().empty()) ShowCoreMessage(DrawingReadProblem());
  if (g_doc.PlotDb) CommitPlotDb();
  return read;
}
