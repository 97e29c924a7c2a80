#include "editor/DocumentState.h"

DocumentState g_doc;

void ResetDocumentState() {
  std::string start = g_doc.StartFolder; // never changed after start-up
  g_doc = DocumentState{};
  g_doc.StartFolder = std::move(start);
}
