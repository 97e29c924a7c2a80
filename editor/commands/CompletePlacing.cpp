// The completions of a placing and of a Save bloc: the clicked point taken to
// world units, tied to the grid and snapped like every completed point, then
// the file read there into the drawing, or the picked entities written out
// relative to it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/document/AddFile.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/Dump.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/interact/GridSnap.h"
#include "editor/commands/CompleteDraw.h"
#include "editor/commands/CompletionBlocks.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

// CurrentPoint in world units, on the grid knot under the tie "All" or
// "First point" and then on an object under an object snap; the reader and
// the writer take it from CurrentPoint.
void TakePlacingPoint(PaintContext& pc, std::int32_t p[2]) {
  complete::DeviceToLogical(pc.dc, g_ed.CurrentPoint, p);
  if (g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1) RoundToGridKnot(p);
  complete::SnapPoint(pc.dc, p);
  g_ed.CurrentPoint = IntPoint{p[0], p[1]};
}

// The element's line of Serv\Prizn.dat gets the placing point as its scheme
// and board point; false when it could not be written.
bool FinishElementListLine(const std::int32_t p[2]) {
  bool ok = true;
  if (ElementListLinePending()) ok = CompleteElementListLine(p[0], p[1]);
  if (g_doc.ElementListFile) {
    const std::string tail = FormatElementListTail(p[0], p[1], p[0], p[1], "");
    const bool written = std::fwrite(tail.data(), 1, tail.size(), g_doc.ElementListFile) == tail.size();
    ok = std::fclose(g_doc.ElementListFile) == 0 && written && ok;
    g_doc.ElementListFile = nullptr;
  }
  return ok;
}

void CloseStream(std::FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

// The placement ends with nothing put down: no entity, no record, no line.
void DropPlacement() {
  CloseStream(g_doc.DocumentFile);
  CloseStream(g_doc.CompanionFile);
  DropElementListLine();
  CloseStream(g_doc.ElementListFile);
  g_ed.PlacingState = 0;
}

std::int32_t ElementRecordCount() {
  std::int32_t last = 0;
  std::vector<ElementRecord> records;
  // A model whose records are not written yet has none.
  ReadElementRecords(last, records);
  return static_cast<std::int32_t>(records.size());
}

// Takes back every entity numbered above `count`, with its number.
void TakeBackAbove(std::int32_t count) {
  plotbytes::ForEachItem(g_doc.PlotDb, [count](obj_handle item, std::uint8_t kind) {
    if (kind != VXPL_DELETED && vxpl_get<entity_header>(item).number > count) vxpl_delete_entity(item);
  });
  g_doc.EntityCount = count;
}

} // namespace

void CompletePlacing(PaintContext& pc) {
  std::int32_t p[2];
  TakePlacingPoint(pc, p);
  // The reader's model files are found from the model folder; a folder
  // that does not exist leaves the current one.
  if (!g_doc.ModelFolder.empty()) psys::set_current_dir(g_doc.ModelFolder);
  // A damaged bloc (or texts file) is refused whole: half of an element
  // would leave its list line and its record out of step with the drawing.
  std::string why;
  if (g_doc.DocumentFile && !DrawingAndTextsWhole(g_doc.DocumentFile, g_doc.CompanionFile, &why)) {
    ShowCoreMessage("The file to be placed is damaged (" + why + "); nothing was placed.");
    DropPlacement();
    return;
  }
  // In a model an element is its entities, its record and its list line
  // together: a placement that could not record it takes the rest back.
  const bool element = ElementListLinePending() || g_doc.ElementListFile != nullptr;
  const std::int32_t before = element ? ElementRecordCount() : 0;
  const std::int32_t count = g_doc.EntityCount;
  MergeOpenDrawing(g_doc.ModelRegime);
  if (element && ElementRecordCount() != before + 1) {
    if (g_doc.PlotDb && g_doc.EntityCount != count) {
      TakeBackAbove(count);
      CommitPlotDb();
    }
    ShowCoreMessage("The element could not be recorded in the model's files; nothing was placed.");
    DropPlacement();
    return;
  }
  if (!FinishElementListLine(p) && element) {
    // Without its line the element would vanish at the next rebuild and
    // set every later line against the wrong record: it goes again.
    if (g_doc.PlotDb) {
      TakeBackAbove(count);
      CommitPlotDb();
    }
    DeleteElementRecord(before + 2, 0);
    ShowCoreMessage("The element list Serv\\Prizn.dat could not be written; nothing was placed.");
  }
  g_ed.PlacingState = 0;
}

void CompleteSaveBloc(PaintContext& pc) {
  std::int32_t p[2];
  TakePlacingPoint(pc, p);
  // The writer names the bloc's companion after DrawingPath; both go back
  // to the working drawing's afterwards.
  const std::string companion = g_doc.CompanionPath;
  if (g_doc.PlotDb && !WriteDrawingFile(g_doc.PlotDb, kWriteWorking)) {
    // The writer reported why; the entities it did not reach are plain
    // again, so the next edit does not act on them.
    plotbytes::ForEachItem(g_doc.PlotDb, [](obj_handle item, std::uint8_t kind) {
      if (kind != VXPL_DELETED) plotbytes::PutHeaderWord(item, plotbytes::kMark, 1);
    });
  }
  g_ed.SaveBlocState = 0;
  g_doc.DrawingPath = g_doc.PreviousDrawingPath;
  g_doc.CompanionPath = companion;
}
