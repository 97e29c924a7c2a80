// The router's traces on the board: the result drawings the router left in
// the model folder (S0001.I and its successors, Bad.i) are the user's work.
// The drawing holds them only as temporary markers, which every write of the
// drawing purges; so after each write of the board's working drawing they are
// read in again, for as long as the board is still the one they were routed
// for. A board whose contacts or connections changed since loses them, with
// one message, and the stale result files go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct list_db;

// After a write of the working drawing: shows the traces of the current
// board, or drops them when the board changed. Does nothing outside the
// board view of a model.
void ShowRoutedTraces(list_db* db);

// What one loading of the results gave.
struct LoadedResults {
  int drawings = 0;                 // S000k.I read
  int failed = 0;                   // failed connections read from Bad.i
  std::vector<std::vector<double>> failedEnds; // x1, y1, x2, y2 of each
};
// Reads S0001.I ... and Bad.i of `dir` into db as temporary markers (Bad.i's
// marked with exchange::kFailedConnectionOwner), as a run leaves them.
LoadedResults LoadRouterResults(list_db* db, const std::string& dir);

// The board as routed is the one in db now (after a run, or a model opened
// with its results).
void RecordRoutedBoard(const list_db* db);
// Deletes the results in `dir` (S000k.I, Bad.i) and forgets the board.
void DeleteRouterResults(const std::string& dir);

// Edit > Undo right after a run takes the run back: its traces and result
// files go with it. Any other command's undo snapshot ends that.
void SetRunUndoable(bool undoable);
// Called by Undo before it restores the snapshot.
void TakeBackRunForUndo();

// The traces as they were last read into the drawing, kept apart from it:
// an undo snapshot takes the drawing's markers away whenever a command is
// armed, while the board, and so its traces, stay as they were until a
// change is written. The paint draws these when the drawing it shows is
// the board they were read for and holds no marker of its own; null
// otherwise.
list_db* RoutedTracesApart(const list_db* shown);
// Counts every change of the traces kept apart (kept anew or dropped).
std::uint64_t RoutedTracesApartChanges();

// The message after a run: connections routed of all, layers (one per
// pass), and the nets of the connections that failed, named by their net
// and end pins.
std::string RouteRunReport(const list_db* db, const LoadedResults& r);
