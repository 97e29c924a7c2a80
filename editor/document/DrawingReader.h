// Reads a drawing file (.i, bloc .b, router result .I) and its .ppb text
// companion into a plot database, and in a model gives every entity the
// element, contact and connection attributes that the model's work files
// (Serv\Zapis.ink, Serv\Nvesk.ink, Serv\Shcepn.g) say it has.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "companions/common/drawing_records.h"

struct list_db;
struct entity_header;

enum DrawingReadFlag : std::int32_t {
  kReadPlain = 0,  // a drawing by itself
  kReadModel = 1,  // a model's drawing (the caller passes ModelRegime)
  kReadResult = 2, // a router result: what no model file explains becomes a temporary marker
};

enum DrawingReadResult : int {
  kDrawingRead = 0,    // read to its end byte
  kDrawingNoStream = 1,// no stream given; nothing done
  kDrawingDamaged = 2, // reading stopped at damage; what was read whole was added
};

// Told of every entity a read adds, right after it was put at the head of
// the database, while its bytes are still in the cache.
class DrawingReadSink {
public:
  virtual void added(list_db* db) = 0;

protected:
  ~DrawingReadSink() = default;
};

// Reads the drawing from `file` (positioned at its first byte) and the texts'
// records from `companion` (may be null: texts are left out). Both stay open.
// A file past the reading budget is damaged, and nothing of it is read.
// While an element is placed in a model, its record is appended to
// Serv\Zapis.ink once the file was read whole.
// `sink`, when given, is told of each entity added.
int ReadDrawingFile(std::FILE* file, std::FILE* companion, list_db* db, std::int32_t flag,
                    DrawingReadSink* sink = nullptr);

// Whether the stream holds a whole drawing file (every record framed, within
// the 512 entries a record may hold, and its end byte), read from its
// current position, which it is given back. A file that is not whole is
// refused before any of it reaches a drawing or the model's files.
bool DrawingFileWhole(std::FILE* file, std::string* why = nullptr);

// DrawingFileWhole, and besides whether the companion (may be null) holds a
// whole record for every text of the drawing, read in step as the reader
// reads them. Both streams are given back their positions. `textsDamaged`
// tells which of the two broke.
bool DrawingAndTextsWhole(std::FILE* file, std::FILE* companion, std::string* why = nullptr,
                          bool* textsDamaged = nullptr);

// Whether the drawing in the stream, from its current position (given back),
// makes no more than the drawing files' reading budget allows
// (exchange::kDrawingEntityBudget). Only a file too long to be sure of is
// read through for it.
bool DrawingFileWithinBudget(std::FILE* file);
// The one message of a drawing or bloc file past that budget.
std::string DrawingBudgetMessage();

// While one lives, the reads share what they look up in the model folder
// (the folder, which work files exist, the element records and the net
// files) instead of looking again for every file; the records the reads
// append are kept in step and written to Serv\Zapis.ink when the batch
// ends. For a batch of element reads in which nothing else reads or changes
// the model's files (the view rebuild).
class ModelReadBatch {
public:
  ModelReadBatch();
  ~ModelReadBatch();
  // Writes the records kept back; false (and a message) when that failed.
  bool Finish();
  ModelReadBatch(const ModelReadBatch&) = delete;
  ModelReadBatch& operator=(const ModelReadBatch&) = delete;

private:
  bool owner_ = false;
};

// Why the last ReadDrawingFile stopped early or left something out (a damaged
// record, a damaged connection index); empty when all went well.
const std::string& DrawingReadProblem();

// Converts the items that end within one pair record; leading points of an
// item that ends in a later record are not kept. False when the companion
// ended inside a text's record (reading must stop).
bool ConvertDrawingRecord(std::FILE* companion, const rec::DrawingEntry* entries, int n, list_db* db,
                          std::int32_t* counter, std::int32_t flag);

// Fills grouped, role, owner, owner_index, number and ref1..ref4 of `h` for
// the entity numbered *counter, from the model files of the read under way
// (defaults outside a read).
void ReadModelAttributes(const std::int32_t* counter, entity_header* h, std::int16_t kind, std::int32_t flag);

// The process-wide contact numbering (pin counter and last contact's owner)
// back to 0.
void ResetContactNumbering();
