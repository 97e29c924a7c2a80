// The component list Podspec.blk, read into groups and laid out on sheets.
#include "companions/specific/specific.h"
#include "platform/sys/sys.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

constexpr const char* kList = "Podspec.blk";

struct Entry {
  const char* name;
  const char* designators;
  const char* parameters;
  const char* remark;
};

std::string pad80(std::string s) {
  s.resize(80, ' ');
  return s;
}

// The list in the layout of the component-list dialog: "0", then per entry
// the pending digit completed by "5" and CR LF, four 80-column lines, "5".
std::string list_of(const std::vector<Entry>& entries) {
  std::string out = "0";
  for (const Entry& e : entries) {
    out += "5\r\n";
    for (const char* f : {e.name, e.designators, e.parameters, e.remark})
      out += pad80(psys::utf8_to_cp1251(*f ? f : " ")) + "\r\n";
    out += "5";
  }
  return out;
}

} // namespace

std::vector<std::string> FuzzSeeds() {
  return {
      list_of({{"Резисторы", "R1-R5,R8", "МЛТ-0,125 10 кОм ±5%", ""}}),
      list_of({{"Конденсаторы", "C1,C2,C3,C4,C5", "К10-17 0,1 мкФ", "Керамические"},
               {"Резисторы", "R1-R5,R8", "МЛТ-0,125 10 кОм", ""},
               {"резисторы", "R6", "МЛТ-0,25 1 кОм", ""},
               {"Микросхемы", "DD1-DD12,DD14,DD15,DD17-DD40", "К155ЛА3", "a long remark of a line"}}),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WorkDir();
  fuzz::PutFiles({{kList, std::string(reinterpret_cast<const char*>(data), size)}}, {kList});
  specific_obspel();
  return 0;
}
