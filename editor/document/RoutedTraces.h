// The router's traces: the result drawings the router left in the model
// folder (S0001.I and its successors, Bad.i) are the user's work, whatever
// the task's kind. The drawing holds them only as temporary markers, which
// every write of the drawing purges; so after each write of the working
// drawing of the view they were routed in they are read in again, for as
// long as that view is still the one they were routed for. A board or scheme
// whose contacts or connections changed since loses them, with one message,
// and the stale result files go.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct list_db;

// After a write of the working drawing: shows the traces of the view shown,
// or drops them when its elements or connections changed. Does nothing
// outside a model, nor in the view the traces were not routed in.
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

// The view as routed is the one in db now, in the model's current view
// (after a run).
void RecordRoutedBoard(const list_db* db);
// The view the results in `dir` were routed in (kViewBoard, kViewScheme),
// or 0 when there are none or a model saved before the view was kept with
// its results does not say.
int RoutedResultsView(const std::string& dir);
// Deletes the results in `dir` (S000k.I, Bad.i and the view they were
// routed in) and forgets the board.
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
// pass), then a line for each connection that failed (the first ten, then
// how many more): its net, its end pins (by designator where the element
// list holds one, `designators`[k - 1] for element k) and why, as the
// router's log `routerLog` (CORBETH.LOG) says it. The net is the router's
// own: the one its log names for the connection, else the net of the task
// it routed (`routerTask`, its VESKD8.DAT) that holds both pins; only
// without either, the net of the drawn connection whose ends lie nearest.
std::string RouteRunReport(const list_db* db, const LoadedResults& r, std::string_view routerLog = {},
                           const std::vector<std::string>& designators = {}, std::string_view routerTask = {});
