// The element records and the element list of a model (Serv\Zapis.ink,
// Serv\Prizn.dat), read and rewritten in place by the maintenance operations.
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include "editor/document/ElementRecords.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

const std::vector<std::string> kNames = {"Model/Serv/Zapis.ink", "Model/Serv/Prizn.dat"};

void enter_model() {
  const std::string& dir = fuzz::WorkDir();
  std::filesystem::create_directories(dir + "/Model/Serv");
  std::filesystem::current_path(dir);
  ResetEditorState();
  ResetDocumentState();
  g_doc.StartFolder = dir + "/";
  g_doc.ModelFolder = dir + "/Model";
  SetCoreMessageHandler([](std::string_view) {});
}


// A value for an operation's argument, taken from the input's last bytes.
std::int32_t argument(const std::uint8_t* data, std::size_t size, std::size_t k) {
  static const std::int32_t pool[] = {0, 1, 2, 3, 4, 7, -1, 99998, 99999, 100000, INT_MIN, INT_MAX, 12};
  if (size <= k) return pool[k % std::size(pool)];
  return pool[data[size - 1 - k] % std::size(pool)];
}

} // namespace

// Models placed element by element through the writers, one with a copy.
std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (int elements : {1, 3, 6}) {
    enter_model();
    fuzz::PutFiles({}, kNames);
    WriteEmptyElementRecords();
    for (int i = 0; i < elements; ++i) {
      AppendElementRecord({i * 10, i * 10 + 9, kElementRecordClass});
      BeginElementListLine("/lib/elem" + std::to_string(i) + ".b");
      CompleteElementListLine(1000 * i, -500 * i);
    }
    if (elements > 1) {
      const double d[2] = {250, 250};
      g_ed.CopyKind = 2;
      g_doc.EntityCount = 200;
      std::int32_t first = 0;
      CopyElementRecord(d, 1, &first);
    }
    // The writers work in the model folder; the names are the working folder's.
    std::filesystem::current_path(fuzz::WorkDir());
    seeds.push_back(fuzz::Pack({{0, fuzz::ReadAll(kNames[0])}, {1, fuzz::ReadAll(kNames[1])}}));
    if (seeds.back().size() < 40) std::abort(); // a seed of empty files fuzzes nothing
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enter_model();
  fuzz::PutFiles(fuzz::Unpack(data, size, kNames), kNames);
  std::int32_t H = 0;
  std::vector<ElementRecord> records;
  std::vector<ElementListLine> lines;
  ReadElementRecords(H, records);
  ReadElementList(lines);
  ShiftElementRecords(argument(data, size, 0), argument(data, size, 1));
  DeleteElementRecord(argument(data, size, 2), argument(data, size, 3));
  const double point[2] = {double(argument(data, size, 4)), 1e9};
  g_doc.ModelView = size % 2 ? kViewBoard : kViewScheme;
  TransformElementPosition(point, argument(data, size, 5), 0.5, 3.0);
  g_ed.CopyKind = 1 + static_cast<int>(size % 2);
  g_doc.EntityCount = argument(data, size, 6);
  std::int32_t first = 0;
  CopyElementRecord(point, argument(data, size, 7), &first);
  AppendElementRecord({argument(data, size, 8), argument(data, size, 9), 99999.0});
  ReadElementRecords(H, records);
  ReadElementList(lines);
  return 0;
}
