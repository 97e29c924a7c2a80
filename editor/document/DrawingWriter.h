// Writes the plot database as a drawing file (through Stebbon, bound by
// export number in g_companions) with its .ppb companion: the working drawing and blocs
// (mode 0) and the router's input drawings (modes 1 to 4).
//
// .ppb companion: per text item, in item order, a 32-bit length, the text
// entity's first 120 bytes and its text record with origin and height in
// millimetres (origin relative to the base point for a bloc).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

struct list_db;
struct obj_handle;

enum DrawingWriteMode : std::int32_t {
  kWriteWorking = 0,  // DrawingPath (a bloc while SaveBlocState is 4)
  kWriteRis = 1,      // Ris.i, router's first input
  kWriteRisM = 2,     // Ris_m.i, board view
  kWriteRis2 = 3,     // Ris2.i, router's later passes; no texts, no companion
  kWriteRispr = 4,    // Rispr.i, principal-scheme view
};

// Width of a text in the entity's font and the font's descent, both in the
// logical units of the drawing (world micrometres). `fontDesc` is the
// entity's 60-byte font description.
using TextMeasureFn = bool (*)(const void* fontDesc, std::string_view text, double* width, double* descent);
// Installs the measuring function (the shell's, measuring in the main
// window's device context); returns the previous one.
TextMeasureFn SetTextMeasure(TextMeasureFn fn);

// Writes the drawing; false after a reported failure (nothing usable written).
// In a model the working drawing is written in the order of the entities'
// numbers, whatever order the list is in: the reader numbers what it reads
// in file order, and the element records and the net index name entities by
// those numbers.
bool WriteDrawingFile(list_db* db, std::int32_t mode);

// WriteDrawingFile(db, kWriteWorking) with its entities handed over one by
// one before it is finished, in the order its walk of db would meet them
// (Open hands each over as it reads it, while it is in the cache). They go
// to the drawing library at once, into a temporary beside the working
// drawing, and the texts into the companion's temporary; the store is not
// changed. finish() completes the drawing and puts both in place, and does
// and returns all else WriteDrawingFile would do and return then. An entity
// the write would change (a temporary marker, a picked entity) spoils the
// taking, and so does spoil() and anything unusual about the target:
// finish() then is WriteDrawingFile. Dropped without finish(), the
// temporaries are removed and the old files keep their bytes.
class WorkingDrawingWrite {
public:
  struct State;
  WorkingDrawingWrite();
  ~WorkingDrawingWrite();
  WorkingDrawingWrite(const WorkingDrawingWrite&) = delete;
  WorkingDrawingWrite& operator=(const WorkingDrawingWrite&) = delete;
  void entity(obj_handle item, std::uint8_t kind);
  void spoil();
  bool finish(list_db* db);

private:
  std::unique_ptr<State> s_;
};

// What a write does with the temporary markers it meets (the router's traces
// among them). Every write purges them, except while one of these lives: a
// Save as keeps the document as it is, and writes the traces into a draft as
// ordinary drawing entities.
enum class MarkerWriting { kPurge, kSkip, kWriteAsDrawing };
class MarkerWritingScope {
public:
  explicit MarkerWritingScope(MarkerWriting how);
  ~MarkerWritingScope();
  MarkerWritingScope(const MarkerWritingScope&) = delete;
  MarkerWritingScope& operator=(const MarkerWritingScope&) = delete;

private:
  MarkerWriting previous_;
};
