// Builds the sample model with the editor's own pieces: the drawing reader
// places each element as the placing completion does (its record appended
// to Serv\Zapis.ink), the nets go through the Pilmar cycle of Connection >
// Creating with their connection segments in the drawing, the routing task
// is rebuilt from them, and Save as writes the model folder.
#include "tools/startdata/Sample.h"

#include "editor/document/ComponentList.h"
#include "editor/document/Dump.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/RouteTask.h"
#include "editor/document/SaveAs.h"
#include "editor/document/WorkFiles.h"
#include "editor/exchange/ExchangeEntities.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

#include <filesystem>
#include <map>

namespace startdata {

namespace {

struct Contact {
  cpoint at{};
  bool found = false;
};

// The contact of element `elem` with pin number `pin`.
Contact FindContact(const list_db* db, int elem, int pin) {
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT));
    if (item.page == -1) return {};
    const auto s = vxpl_get<plot_segment>(item);
    if (s.h.role == 2 && s.h.owner == elem && s.h.ref1 == pin) return {s.s.p1, true};
  }
}

bool PlaceElement(const Part& part, const std::string& libDir, std::string& error) {
  const std::string scheme = psys::join_path(libDir, part.element + ".b");
  const std::string board = psys::join_path(psys::join_path(libDir, "Mont"), part.element + ".b");
  const auto path = FormatElementListPath(scheme);
  if (!path) {
    error = "the library path " + scheme + " does not fit the element list";
    return false;
  }
  std::string line = *path + FormatElementListTail(part.schemeX, part.schemeY, part.boardX, part.boardY, "");
  std::string list;
  psys::read_file(PriznPath(), list);
  if (!psys::write_file(PriznPath(), list + line)) {
    error = "cannot write the element list";
    return false;
  }
  workfiles::EnterModelFolder();
  std::FILE* f = psys::open_file(board, "rb");
  std::FILE* c = psys::open_file(psys::join_path(psys::folder_of(board), part.element + ".ppb"), "rb");
  if (!f) {
    error = "cannot read " + board;
    if (c) std::fclose(c);
    return false;
  }
  g_ed.PlacingState = 1;
  g_ed.CurrentPoint = {part.boardX, part.boardY};
  const int read = ReadDrawingFile(f, c, g_doc.PlotDb, kReadModel);
  g_ed.PlacingState = 0;
  std::fclose(f);
  if (c) std::fclose(c);
  if (read != kDrawingRead) {
    error = "cannot place " + board + ": " + DrawingReadProblem();
    return false;
  }
  return true;
}

// One Connection > Creating run: the contacts picked in order, a connection
// segment from each to the next, the net recorded by Pilmar.
bool JoinNet(const std::vector<NetPin>& net, const std::map<std::string, int>& elements,
             std::vector<float> params, std::string& error) {
  const CompanionCalls& p = g_companions;
  workfiles::EnterModelFolder();
  p.podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params.data());
  const std::int32_t owner = *p.NNTR + 1;
  const std::int16_t listRecord = *p.IKZC;
  const std::int32_t start = g_doc.EntityCount;
  std::vector<std::int32_t> pins;
  std::vector<float> coords;
  int prevElem = 0, prevPin = 0;
  cpoint prev{};
  for (const NetPin& np : net) {
    const auto e = elements.find(np.designator);
    if (e == elements.end()) {
      error = "the net names no part " + np.designator;
      p.zakrfile(0);
      return false;
    }
    const Contact c = FindContact(g_doc.PlotDb, e->second, np.pin);
    if (!c.found) {
      error = np.designator + " has no pin " + std::to_string(np.pin);
      p.zakrfile(0);
      return false;
    }
    pins.insert(pins.end(), {e->second, np.pin});
    coords.insert(coords.end(), {static_cast<float>(c.at.x * 0.001), static_cast<float>(c.at.y * 0.001)});
    if (prevElem != 0) {
      entity_header h = exchange::NewHeader(3, 0, 0.0);
      h.grouped = 1;
      h.role = 6;
      h.owner = owner;
      h.owner_index = listRecord;
      h.ref1 = prevElem, h.ref2 = prevPin, h.ref3 = e->second, h.ref4 = np.pin;
      const cpoint ends[2] = {prev, c.at};
      if (!exchange::AddPolyline(g_doc.PlotDb, h, ends, 2, false)) {
        error = "the store refused a connection";
        p.zakrfile(0);
        return false;
      }
    }
    prevElem = e->second, prevPin = np.pin, prev = c.at;
  }
  const auto count = static_cast<std::int32_t>(pins.size());
  p.zpcepn(pins.data(), count, listRecord);
  p.zpkoor(coords.data(), static_cast<std::int32_t>(coords.size()), *p.IKZNZ);
  p.crtnt(pins.data(), count, static_cast<std::int16_t>(start), static_cast<std::int16_t>(g_doc.EntityCount),
          listRecord);
  p.zakrfile(static_cast<std::int32_t>(net.size()));
  return true;
}

bool WriteList(const std::vector<ListEntry>& list, const std::string& folder, std::string& error) {
  complist::SpecListFile file;
  if (!file.Open(folder, error)) return false;
  for (const ListEntry& e : list) {
    if (!file.Write({psys::utf8_to_cp1251(e.name), psys::utf8_to_cp1251(e.designators),
                     psys::utf8_to_cp1251(e.parameters), psys::utf8_to_cp1251(e.remark)})) {
      error = "cannot write the component list";
      return false;
    }
  }
  return true;
}

} // namespace

bool WriteSample(const Sample& sample, const std::string& libDir, const std::string& workDir,
                 const std::string& target, std::string& error) {
  std::error_code ec;
  std::filesystem::remove_all(workDir, ec);
  const std::string model = psys::join_path(workDir, "Model");
  if (!psys::create_dir(workDir) || !psys::create_dir(model) || !psys::create_dir(psys::join_path(model, "Serv"))) {
    error = "cannot create the working model folder in " + workDir;
    return false;
  }
  // A new model as File > NewModel leaves it, in the board view.
  g_doc.StartFolder = workDir + "/";
  g_doc.ModelFolder = model;
  g_doc.DrawingPath = psys::join_path(model, "Untitl.i");
  g_doc.CompanionPath = psys::join_path(model, "Untitl.ppb");
  g_doc.DocumentKind = kDocDrawing;
  g_doc.ModelRegime = 1;
  g_doc.ModelFilesActive = 1;
  g_doc.ModelView = kViewBoard;
  g_doc.EntityCount = 0;
  g_doc.PlotDb = vxpl_create_db();
  ResetContactNumbering();
  if (!WriteViewFlag(kViewBoard)) {
    error = "cannot write the view flag";
    return false;
  }
  std::map<std::string, int> elements;
  for (const Part& part : sample.parts) {
    if (!PlaceElement(part, libDir, error)) return false;
    elements[part.designator] = static_cast<int>(elements.size()) + 1;
  }
  for (const auto& net : sample.nets)
    if (!JoinNet(net, elements, sample.routeParams, error)) return false;
  // Everything was added at the head, so one compaction puts the list in
  // number order: the drawing is written in the order the reader numbers
  // it, and the model reads back with the same object numbers.
  if (!CommitPlotDb()) {
    error = "cannot commit the connections";
    return false;
  }
  if (WriteRouteTask(g_doc.PlotDb) != 0) {
    error = "the routing task cannot be made";
    return false;
  }
  if (!WriteList(sample.list, model, error)) return false;
  if (!SaveModelAs(target)) {
    error = "cannot save the model as " + target;
    return false;
  }
  vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = nullptr;
  psys::set_current_dir(psys::folder_of(workDir));
  std::filesystem::remove_all(workDir, ec);
  return true;
}

} // namespace startdata
