// The single-level undo: the snapshot taken when a command is armed or a
// file operation is about to change the drawing, and its restore.
//
// The snapshot lives in workfiles::SnapshotDir() (the model folder's Tmp):
// Handler.dat, the database as the dump writes it, and flat copies of the
// model's work files while its element records exist. Snapshot, restore and
// the clean-up all use that one folder.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "editor/document/Dump.h"

struct list_db;

namespace undo {

// The model files the snapshot copies, in order, relative to the model
// folder; each copy lies in the snapshot folder under its bare name.
inline constexpr std::array<const char*, 9> kCopiedFiles = {
    "Serv\\Zapis.ink", "Serv\\Nvesk.ink", "Serv\\Shcepn.g", "Serv\\Prizn.dat", "Serv\\Prizn1.dat",
    "Veskd8.dat",      "Untitl.i",       "Untitl.ppb",     "Podspec.blk"};

// In the snapshot folder beside the copies: the names (as in kCopiedFiles)
// of the model files that did not exist at the snapshot, one a line.
inline constexpr const char* kAbsentList = "Absent.lst";

// True when the Zapis.ink at path holds at least one element record: its
// header (the first line's number, blanks and NULs dropped) is neither 0
// nor 1.
bool HasElementRecords(const char* zapisPath);

} // namespace undo

// Deletes every temporary marker (a segment or polyline of role 7) in place;
// EntityCount goes down by one for each.
void PurgeTempObjects(list_db* db);

// Writes the database snapshot, at most EntityCount live entities. Creates the
// snapshot folder. False when the folder or the file cannot be written, in
// which case no snapshot file is left (Undo then finds none). A null database
// writes nothing and is no failure.
bool SaveUndoDb(const list_db* db);

// Copies the model files into the snapshot folder (without element records
// all but the working drawing) and lists the ones that do not exist.
// Copies of an earlier snapshot are removed first, so a restore never mixes
// two snapshots. False when a copy failed.
bool SaveUndoFiles();

// Removes the file copies of an earlier snapshot (the contact-set commands
// take no file snapshot but must not leave an old one to be restored).
void DropUndoFileCopies();

// The snapshot idiom: purge the markers, save the database, note
// EntityCount, and copy the model files when the model regime or the model
// files are active (unless withFiles is false). True when a snapshot was
// taken; false (with a message saying that Undo is not available) when it
// could not be written.
bool TakeUndoSnapshot(bool withFiles = true);

// Replaces the items of db by those of the database snapshot, at most
// SnapshotEntityCount entities, then deletes the snapshot file. 1 when the
// snapshot existed, else 0 (db is then left empty).
int LoadUndoDb(list_db* db);
// LoadUndoDb(PlotDb) and, when it gives 1, the compaction of the commit
// that follows it, in one (ReplacePlotDbAndCompact); `compacted` says whether
// the compaction succeeded, so that the commit is finished by writing the
// working drawing.
int LoadUndoDbAndCompact(bool* compacted);

// Told of every snapshot of the database written (its number, counted from
// 1 in this process) and of every Undo that gave the database back as that
// snapshot had it, in its order, with the commit's compaction done. Those
// who keep something of the drawing by item may keep it with the snapshot
// and take it back for the restored items, rather than work it out anew.
// `items` are those restored items in the list's order (see
// ReplacePlotDbAndCompact), null when the restore did not tell them; the
// listener may take the vector's contents (swapping in a vector of its own,
// whose room the next Undo reuses).
struct UndoListener {
  void (*taken)(const list_db* db, std::uint64_t snapshot) = nullptr;
  void (*restored)(const list_db* db, std::uint64_t snapshot, std::vector<RestoredItem>* items) = nullptr;
};
void SetUndoListener(const UndoListener& listener);

// Moves the file copies back over the model files (a snapshot without its
// list of absent files only when the copied Zapis.ink has element
// records). A model file whose copy failed keeps its snapshot
// copy and is named in a message. A model file that did not exist at the
// snapshot is removed (the working drawing excepted: Undo's commit writes
// it), so the restored files belong together.
bool RestoreUndoFiles();

// Removes the snapshot, database and files: a change made without one
// (a new document, a file merged into an empty drawing) must not let Undo
// bring back a state from before an earlier change.
void DropUndoSnapshot();

// True while a database snapshot waits in the snapshot folder: Undo is
// offered only then.
bool UndoSnapshotExists();

// Puts the router's results of a model's file snapshot back beside the
// drawing (and removes those made since), so that the commit of Undo shows
// the traces the restored board had. False after a message.
bool RestoreUndoResults();
