// Pilmar's files: the connection index, the net list and the routing task,
// read back when a cycle opens on a model that holds nets.
#include "companions/pilmar/pilmar.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

const std::vector<std::string> kNames = {"Serv/Nvesk.ink", "Serv/Shcepn.g", "Veskd8.dat"};


// One cycle as the editor runs it for a finished connection.
void add_net(int pins) {
  float params[8] = {1, 1, 2, 1, 5, 5, 3, 3};
  if (pilmar_podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params) != 0) return;
  std::vector<std::int32_t> pairs;
  std::vector<float> coords;
  for (int i = 0; i < pins; ++i) {
    pairs.insert(pairs.end(), {i + 1, i % 99});
    coords.insert(coords.end(), {1.5f * float(i), 2.0f * float(i)});
  }
  const auto count = static_cast<std::int32_t>(pairs.size());
  pilmar_zpcepn(pairs.data(), count, pilmar_IKZC);
  pilmar_zpkoor(coords.data(), static_cast<std::int32_t>(coords.size()), pilmar_IKZNZ);
  pilmar_crtnt(pairs.data(), count, 1, 2, pilmar_IKZC);
  pilmar_zakrfile(count / 2);
}

} // namespace

std::vector<std::string> FuzzSeeds() {
  fuzz::WorkDir();
  std::vector<std::string> seeds;
  for (const std::vector<int>& nets : std::vector<std::vector<int>>{{2}, {2, 9}, {3, 12, 2, 50}}) {
    fuzz::PutFiles({{"Serv/.keep", ""}}, kNames);
    for (int pins : nets) add_net(pins);
    std::vector<std::pair<int, std::string>> files;
    for (int i = 0; i < 3; ++i) files.emplace_back(i, fuzz::ReadAll(kNames[static_cast<std::size_t>(i)]));
    seeds.push_back(fuzz::Pack(files));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WorkDir();
  fuzz::PutFiles(fuzz::Unpack(data, size, kNames), kNames);
  fuzz::PutFiles({{"Serv/.keep", ""}}, {});
  // Opening reads both headers and the index; a cycle then appends a net
  // after what was read, and a second cycle reads that back.
  add_net(3);
  float params[8] = {};
  if (pilmar_podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params) == 0) pilmar_zakrfile(0);
  return 0;
}
