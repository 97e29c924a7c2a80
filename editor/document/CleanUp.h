// The work-file clean-up that ends a document: Close, Exit and the main
// window's destruction share it. Nothing is saved and nothing is asked.
#pragma once

#include <string>

// Removes the undo snapshot and the commit dump and, in the MODEL regime,
// every work file of the model; closes the document's open streams and
// destroys the database. copiesAlways also removes the snapshot's file copies
// in the DRAFT regime (the window's destruction). modelBehindSheet: the
// document shown is a specification sheet standing over a model, whose work
// files go as the model's own would. Files are only deleted inside real
// folders: with no model folder the snapshot and model steps are skipped,
// and without a drawing folder no dump is looked for elsewhere.
void CleanUpWorkFiles(bool copiesAlways, bool modelBehindSheet = false);

// Deletes from a model's folder what its commands wrote there besides the
// work files (the previous and the unsorted routing task, the element
// list's scratch copy, the specification's table, sheets and sheet
// drawings), so that no later model takes them for its own. Nothing is
// deleted in the start folder itself or in a folder that is not a real one.
void RemoveModelCommandFiles(const std::string& dir);

// Every file of a model in its folder: the service files (unless
// serviceFiles is false), the work files with the numbered results and
// Bad.i, and what RemoveModelCommandFiles removes. Empty or unreal folders
// are left alone.
void RemoveModelWorkFiles(const std::string& dir, bool serviceFiles = true);

// Whether dir is the start folder (where the router and the companions keep
// their own files).
bool IsStartFolder(const std::string& dir);
