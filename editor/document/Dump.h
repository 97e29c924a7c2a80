// The plot-database dump Handler.dat and the two idioms built on it.
//
// Stream: per item of the list, from the head, one kind byte, then for a live
// entity its bytes: the whole entity for arcs (104), circles (88), ellipses
// (104), segments (88) and elliptic arcs (120); for a polyline its 32-bit
// point count, the 56-byte header, the closed flag and the points; for a text
// its 32-bit length, the first 120 bytes and the text record. A deleted entity
// (kind 4) and kinds 3 and above 8 leave only the kind byte. The stream ends
// with 0xFF. The reload puts every entity at the head again, so each
// compaction reverses the order in which the list is walked; callers and
// stored files depend on that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/DrawingReader.h"
#include "objects/tessary/tessary.h"

struct list_db;
class WorkingDrawingWrite;

inline constexpr int kNoEntityLimit = -1;

// The dump of db; with a limit the walk stops before an item once that many
// live entities are in the stream (a deleted entity's byte is not counted).
std::string DumpDb(const list_db* db, int maxEntities = kNoEntityLimit);

struct DumpLoadResult {
  int added = 0;           // live entities added to the database
  bool complete = true;    // false: the stream ended inside an item, which was dropped
  bool addFailed = false;  // the store refused an entity
};
// Adds the entities of a dump stream to db. Every count is bounded by the
// bytes left; a limit stops before an item once that many were added.
DumpLoadResult LoadDbFromDump(list_db* db, std::string_view stream, int maxEntities = kNoEntityLimit);

// Reads a dump file (Handler.dat, its snapshot copy, Handler1.dat) into db.
// False when the file cannot be read or the store refused an entity.
bool LoadDumpFile(list_db* db, const std::string& path, int maxEntities = kNoEntityLimit,
                  DumpLoadResult* result = nullptr);
// Replaces the items of db by those of a dump file: db ends holding what
// LoadDumpFile would have put into an empty database, and the same is
// returned. An old item is released before each new one is added, so the
// new ones take memory the old ones left while it is still in the cache.
bool ReplaceDbFromDumpFile(list_db* db, const std::string& path, int maxEntities = kNoEntityLimit,
                           DumpLoadResult* result = nullptr);

// Undo's restore and the compaction of its commit in one: PlotDb ends as
// ReplaceDbFromDumpFile(PlotDb, path, ...) and then, when that read the
// file (or the store refused an entity), CompactPlotDb() leave it, with the
// same Handler.dat and the same reports; `compacted` says whether the
// compaction ran and succeeded. The compaction writes the items back from
// the file rather than from the store. Returns what ReplaceDbFromDumpFile
// returns.
// `items`, when given, receives the items of the list as the compaction here
// leaves it, from the head, each with its entity's kind: what a walk of
// PlotDb meets, told without the walk. It is left empty when the compaction
// ran as ever (CompactPlotDb, which may copy items) or failed.
struct RestoredItem {
  obj_handle item;
  std::uint8_t kind;
  bool fewPoints; // a polyline of fewer than two points
};
bool ReplacePlotDbAndCompact(const std::string& path, int maxEntities, DumpLoadResult* result, bool* compacted,
                             std::vector<RestoredItem>* items = nullptr);

// Writes the bytes as the file, checking open, write and close.
bool WriteDumpFile(const std::string& path, std::string_view stream);

// The undo snapshot's dump in one walk: deletes every temporary marker (a
// segment or polyline of role 7) in place, lowering entityCount by one for
// each, and writes the file at path with the same bytes as that purge
// followed by DumpDb(db, entityCount). False when the file cannot be written
// whole.
bool WriteSnapshotDump(list_db* db, const std::string& path, int& entityCount);

// Handler.dat in the folder of DrawingPath, entering that folder; empty when
// the folder does not exist.
std::string HandlerPath();

// Both leave the drawing folder current. False (with a message for the
// writer) when the file cannot be written or read.
bool SaveDbToHandler(const list_db* db);
bool LoadDbFromHandler(list_db* db);

// Compaction: dump PlotDb to Handler.dat and rebuild PlotDb from the dump's
// bytes, exactly as reading the file back would. On any failure PlotDb holds
// its items as it did, in their order, and the failure is reported.
bool CompactPlotDb();
// The compaction of a drawing read into an empty PlotDb, taken while it is
// read: each entity is handed on to the working drawing's write as the
// reader adds it, and, for a file whose dump fits the room kept between
// Opens, its dump is kept, so that Handler.dat is written from memory and
// the list turned round by relinking, without walking the store again (a
// larger file is compacted by the walk after the reading). finish() leaves
// the file, the list, the messages and the result CompactPlotDb() would
// leave; where an item would not reload as itself, or the database did not
// start empty, it is CompactPlotDb().
class CompactionWhileReading final : public DrawingReadSink {
public:
  // `fileBytes`: the drawing file's size. `write` is spoiled when the list
  // ends otherwise than as the entities came.
  CompactionWhileReading(list_db* db, std::uint64_t fileBytes, WorkingDrawingWrite* write = nullptr);
  // Whether keeping the dump of a drawing file of that size costs less
  // than the walk it spares: the copies must fit the room kept from one
  // Open to the next, fresh pages for them cost more.
  static bool Pays(std::uint64_t fileBytes);
  ~CompactionWhileReading();
  CompactionWhileReading(const CompactionWhileReading&) = delete;
  CompactionWhileReading& operator=(const CompactionWhileReading&) = delete;
  void added(list_db* db) override;
  bool finish();

private:
  bool fallBack(); // CompactPlotDb(), the write spoiled

  list_db* db_;
  WorkingDrawingWrite* write_;
  bool usable_;
  bool keep_;                         // the dump is kept while reading
  std::size_t told_ = 0;              // entities told of
  std::string bytes_;                 // the items' dumps, the first read first
  std::vector<std::uint64_t> starts_; // where each begins in bytes_
};

// Commit: the compaction, then the working drawing rewritten from PlotDb.
// Nothing is written when the compaction failed.
bool CommitPlotDb();
