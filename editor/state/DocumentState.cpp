/*
 * Owns the single document state, its reset and the closing of its streams.
 */
#include "editor/state/DocumentState.h"

#include <utility>

DocumentState g_doc;

void ResetDocumentState() {
  std::string start = g_doc.StartFolder; // never changed after start-up
  g_doc = DocumentState{};
  g_doc.StartFolder = std::move(start);
}

void CloseDocumentStreams() {
  // Each holder is nulled before fclose, so a repeated call closes nothing twice.
  for (std::FILE** holder : {&g_doc.DocumentFile, &g_doc.CompanionFile, &g_doc.ElementListFile, &g_doc.SpecListFile})
    if (std::FILE* f = std::exchange(*holder, nullptr)) std::fclose(f);
}
