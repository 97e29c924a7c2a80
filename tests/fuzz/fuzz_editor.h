// What the fuzz targets of the editor's readers share: a fresh editor state
// in the working folder with the companion libraries bound (so stroke texts
// are drawn), and the paths a read drawing takes afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"

namespace fuzz {

// Enters the working folder with the editor's and the document's state reset,
// the default view settings, the companions bound and the stroke font loaded
// (once), and messages swallowed.
void EnterEditor();

// What the user does with a drawing that was read: it is painted on a
// recording device, View > All fits it and it is painted again, and it is
// written in every export format (HPGL, DXF, Gerber and the drawing file
// with its companion). `variant` picks the pen mode and the printing flag.
void PaintFitExport(list_db* db, std::uint32_t variant);

// A drawing of every entity kind the editor makes: a dashed segment, a
// contact, a circle, arcs, ellipses, an open and a closed polyline, texts of
// two and of nine characters in an outline and the stroke face. For seeds
// written by the project's writers.
list_db* SampleDrawing();
// Entities as far out as a real reaches, a contact and labels among them;
// or (`cluster`) a drawing of a few micrometres far out, with a contact.
list_db* FarDrawing(bool cluster);

// The input as one file in the working folder, opened for binary reading.
std::FILE* InputFile(const std::uint8_t* data, std::size_t size, const char* name);

// Reads the input file with `read`, then paints, fits and exports what it
// read (PaintFitExport) unless it made more than kMaxEntitiesUsed entities.
inline constexpr std::int32_t kMaxEntitiesUsed = 20000;
template <class Read>
void ReadThenUse(const std::uint8_t* data, std::size_t size, const char* name, Read&& read) {
  EnterEditor();
  std::FILE* f = InputFile(data, size, name);
  if (!f) return;
  list_db* db = vxpl_create_db();
  g_doc.PlotDb = db;
  read(f, db);
  std::fclose(f);
  // A few bytes may make a drawing as large as the readers' budget allows;
  // painting and writing such drawings is the benchmarks' business, and
  // here would only slow the search for faults to a crawl.
  if (g_doc.EntityCount <= kMaxEntitiesUsed) PaintFitExport(db, size ? data[0] : 0);
  g_doc.PlotDb = nullptr;
  vxpl_destroy_db(db);
}

// The bytes each export writer makes of the sample drawing (`far` 1: the far
// drawing, 2: the far cluster): the HPGL, DXF and Gerber files, and the
// drawing file with its companion packed as two files.
std::string SampleExport(const char* name, int far = 0);

// A model's files by their names relative to the model folder, and the small
// model of the editor's tests (three elements, two nets, its net files and
// routing task by Pilmar, its drawing by the drawing writer) packed in that
// order of names.
extern const std::vector<std::string> kModelNames;
std::string ModelSeed();
// The model's files of the input written into `folder` (created), and extra
// files named after kModelNames in `extra` (an index past kModelNames).
void PutModelFiles(const std::uint8_t* data, std::size_t size, const std::string& folder,
                   const std::vector<std::string>& extra = {});
// Opens the model files of the input as the document in Model/ (MODEL regime,
// model files in use, the drawing read through the model's files) and
// returns its database, which is g_doc.PlotDb.
list_db* OpenModel(const std::uint8_t* data, std::size_t size, const std::vector<std::string>& extra = {});
// Frees the document's database.
void CloseModel();

} // namespace fuzz
