// What the open document is, where its files lie and how far it is tied to
// a model: one process-wide instance, g_doc, read and written by the file
// commands, the renderer and the command handlers on the UI thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The plot database record of the object store (objects/tessary/tessary.h).
struct list_db;

enum DocumentKindValue : std::int32_t {
  kDocGerber = -1,     // .gbr, thousandths of an inch
  kDocHpgl = 0,        // .plt/.hpg, plotter units of 0.025 mm
  kDocDrawing = 1,     // .i, .b, .dxf, .grf and every new drawing (millimetres)
  kDocRouteGraph = 12, // the routing task shown as its connection graph
};

enum ModelViewValue : std::int32_t {
  kViewNone = 0,
  kViewBoard = 1,
  kViewScheme = 2,
};

struct DocumentState {
  std::int32_t DocumentKind = kDocDrawing;
  std::int32_t ModelRegime = 0;       // 0 DRAFT, 1 MODEL
  std::int32_t ModelFilesActive = 0;  // 1 while the element and net files follow the drawing
  std::int32_t ModelView = kViewNone;
  // Running object number: entities in the drawing and the highest number in use.
  std::int32_t EntityCount = 0;
  std::int32_t SnapshotEntityCount = 0; // EntityCount at the last undo snapshot
  // 1 from the first completed change of the drawing or the model's files
  // until Open, a new document or Save as: Close and Exit then ask first.
  std::int32_t DocumentChanged = 0;
  list_db* PlotDb = nullptr;            // null while no document is open

  // Open streams; whoever closes one sets its holder to null at once.
  std::FILE* DocumentFile = nullptr;
  std::FILE* CompanionFile = nullptr;
  std::FILE* ElementListFile = nullptr; // Serv\Prizn.dat during an Add or a view rebuild
  std::FILE* SpecListFile = nullptr;    // Podspec.blk while the component-list dialog is open

  // Paths use '/' on this platform; stored relative names may use '\'.
  std::string StartFolder;   // ends in '/', set once at main-window creation
  std::string ModelFolder;   // empty when no document is open
  std::string DrawingPath;   // the working drawing; Handler.dat lives beside it
  std::string CompanionPath; // .ppb companion of the current drawing
  std::string PreviousDrawingPath;
  std::string AddedFilePath;
  // The file the document was opened from or last saved as, and the save
  // dialog's filter index of its form (1 drawing, 2 model, 3 HPGL, 4
  // Gerber, 5 DXF): what a Save of the document proposes. Empty for a new
  // document.
  std::string OwnFile;
  std::int32_t OwnFileForm = 0;

  // Routing and specification state of the document side.
  float RouteParams[8] = {0, 0, 0, 0, 0, 0, 0, 0}; // header of the routing task file
  std::int32_t RouteSortMode = 0;                  // 0, 1 or 2
  std::int32_t SpecSheetNext = 0;                  // sheets of the current run already shown
  std::string LastComponentName;
};

extern DocumentState g_doc;

// Closes whichever of the four streams are open and nulls their holders.
void CloseDocumentStreams();

// Back to the values at program start. Closes no stream and destroys no
// database: the caller does that first (Close owns the order).
void ResetDocumentState();
