// The specification frames of the start folder, written through the
// editor's drawing writer from a description of lines and texts.
//
// Description: "sheet NAME" starts a drawing (NAME.i with NAME.ppb);
// "line x1 y1 x2 y2 [width]" and "text x y height words..." (millimetres,
// UTF-8) add to it; '#' starts a comment.
#include "tools/startdata/Frames.h"

#include "editor/document/DrawingWriter.h"
#include "editor/exchange/ExchangeEntities.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/font_description.h"
#include "platform/sys/sys.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Writes the open sheet and destroys its database whether or not the write succeeded; the caller's
// pointer is nulled through the reference. No open sheet counts as success, which lets the first
// "sheet" line and an empty description pass. The writer is not given the file names, so they are
// set in g_doc before the call.
bool flush_sheet(list_db*& db, const std::string& outDir, const std::string& name) {
  if (!db) return true;
  g_doc.DrawingPath = psys::join_path(outDir, name + ".i");
  g_doc.CompanionPath = psys::join_path(outDir, name + ".ppb");
  const bool ok = WriteDrawingFile(db, kWriteWorking);
  vxpl_destroy_db(db);
  db = nullptr;
  if (!ok) std::cerr << "startdata: cannot write " << g_doc.DrawingPath << "\n";
  return ok;
}

} // namespace

// A sheet has no closing word: it is written when the next "sheet" line comes or the input ends.
// An error therefore leaves the sheets before it on disk and the current one unwritten.
int WriteFrames(const std::string& description, const std::string& outDir) {
  std::ifstream in(description);
  if (!in) {
    std::cerr << "startdata: cannot read " << description << "\n";
    return 1;
  }
  list_db* db = nullptr;
  std::string sheet;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream s(line);
    std::string word;
    if (!(s >> word)) continue;
    if (word == "sheet") {
      // Must come before the new name is read, because `sheet` still holds the name of the drawing
      // being written.
      if (!flush_sheet(db, outDir, sheet)) return 1;
      s >> sheet;
      db = vxpl_create_db();
      // The count lives in the global document state, not in the database, so a new database needs
      // it set back by hand.
      g_doc.EntityCount = 0;
      continue;
    }
    if (!db) {
      std::cerr << "startdata: line " << lineNo << ": no sheet started\n";
      return 1;
    }
    if (word == "line") {
      double x1, y1, x2, y2, w = 0;
      if (!(s >> x1 >> y1 >> x2 >> y2)) {
        std::cerr << "startdata: line " << lineNo << ": a line needs x1 y1 x2 y2\n";
        return 1;
      }
      // The width is optional: when none follows, w is 0.
      s >> w;
      // Millimetres become micrometres, for the width as well: 0.5 is passed on as 500.
      exchange::AddSegment(db, exchange::NewHeader(0, 0, 1000.0 * w), {1000.0 * x1, 1000.0 * y1},
                           {1000.0 * x2, 1000.0 * y2});
    } else if (word == "text") {
      double x, y, h;
      if (!(s >> x >> y >> h)) {
        std::cerr << "startdata: line " << lineNo << ": a text needs x y height\n";
        return 1;
      }
      std::string rest;
      // The words run to the end of the line, with the spaces between them kept.
      std::getline(s >> std::ws, rest);
      const std::string chars = psys::utf8_to_cp1251(rest);
      vxpl_font_description font{};
      font.lfHeight = font.lfWidth = static_cast<std::int32_t>(1000.0 * h);
      font.lfWeight = 100;
      font.lfCharSet = gdi::kCharSetCyrillic;
      gdi::set_face_name(font, "Redarazi");
      text t{};
      t.origin = {1000.0 * x, 1000.0 * y};
      t.dir = {0.0, 1.0};
      t.height = 1000.0 * h;
      exchange::AddText(db, exchange::NewHeader(0, 2, 1.0), font, t, chars);
    } else {
      std::cerr << "startdata: line " << lineNo << ": unknown word " << word << "\n";
      return 1;
    }
  }
  // The last sheet has no "sheet" line after it to trigger its writing.
  return flush_sheet(db, outDir, sheet) ? 0 : 1;
}
