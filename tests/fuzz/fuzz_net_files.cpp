// A model's net files (Serv\Nvesk.ink, Serv\Shcepn.g) as the drawing reader,
// the routing task and the connection list read them, and the connection
// list Handler1.dat that a view rebuild carries the connections over in.
#include "editor/document/ConnectionList.h"
#include "editor/document/NetFiles.h"
#include "editor/document/RouteTask.h"
#include "tests/fuzz/fuzz_editor.h"
#include "tests/fuzz/fuzz_target.h"

namespace {
const std::vector<std::string> kExtra = {"Handler1.dat"};
}

// The test model, and the same with its connection list as the editor saves
// it before a view rebuild.
std::vector<std::string> FuzzSeeds() {
  const std::string model = fuzz::ModelSeed();
  std::vector<std::string> seeds = {model};
  list_db* db = fuzz::OpenModel(reinterpret_cast<const std::uint8_t*>(model.data()), model.size());
  const bool saved = SaveConnections(db, g_doc.ModelFolder);
  const std::string connections = fuzz::ReadAll(fuzz::WorkDir() + "/Model/Handler1.dat");
  fuzz::CloseModel();
  if (saved) {
    const int index = static_cast<int>(fuzz::kModelNames.size());
    seeds.push_back(std::string(1, static_cast<char>(model[0] + 1)) + model.substr(1) +
                    fuzz::Pack({{index, connections}}).substr(1));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  list_db* db = fuzz::OpenModel(data, size, kExtra);
  netfiles::NetIndex index;
  netfiles::NetList list;
  index.Load("Serv\\Nvesk.ink");
  list.Load("Serv\\Shcepn.g");
  for (const netfiles::Net& net : index.nets()) {
    netfiles::SegmentRefs refs;
    for (int i = 0; i <= static_cast<int>(net.elements.size()); ++i) netfiles::ConnectionRefs(net, i, &list, refs);
  }
  index.NetOfSegment(size % 40);
  RestoreConnections(db, g_doc.ModelFolder);
  WriteRouteTask(db);
  fuzz::PaintFitExport(db, size ? data[0] : 0);
  fuzz::CloseModel();
  return 0;
}
