// The work-file clean-up that ends a document: Close, Exit and the main
// window's destruction share it. Nothing is saved and nothing is asked.
#pragma once

// Removes the undo snapshot and the commit dump and, in the MODEL regime,
// every work file of the model; closes the document's open streams and
// destroys the database. copiesAlways also removes the snapshot's file copies
// in the DRAFT regime (the window's destruction). Files are only deleted
// inside real folders: with no model folder the snapshot and model steps are
// skipped, and without a drawing folder no dump is looked for elsewhere.
void CleanUpWorkFiles(bool copiesAlways);

