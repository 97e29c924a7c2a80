// A task folder of the router: the board drawings RIS.I and RIS2.I, the task
// VESKD8.DAT, the board size gabar and the layer flag Sloitr.dat.
#include "platform/sys/sys.h"
#include "router/run.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/routecheck/routetools.h"

#include <cstdio>
#include <filesystem>

namespace {

const std::vector<std::string> kNames = {"RIS.I", "RIS2.I", "VESKD8.DAT", "gabar", "Sloitr.dat"};


// Boards and steps that keep one run small: the grid of a large board at a
// fine step is a matter of the router's own limits, not of reading its files.
bool small_task(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string gabar, task;
  for (const auto& [name, bytes] : files) {
    if (name == "gabar") gabar = bytes;
    if (name == "VESKD8.DAT") task = bytes;
  }
  float bx = 0, by = 0;
  if (!corbeth::parse_gabar(gabar.substr(0, gabar.find('\n')), bx, by)) return true; // refused early
  if (!(bx > 0 && by > 0 && bx <= 200 && by <= 200)) return false;
  double sx = 0, sy = 0;
  if (task.size() < 64) return true;
  if (!psys::read_fortran_f(task.substr(48, 8), 4, sx) || !psys::read_fortran_f(task.substr(56, 8), 4, sy))
    return true;
  return sx >= 0.5 && sy >= 0.5 && bx / sx * (by / sy) <= 40000;
}

} // namespace

// Tasks authored by the project's task writer (the router checker's author).
std::vector<std::string> FuzzSeeds() {
  const std::string& dir = fuzz::WorkDir();
  const char* const tasks[] = {
      "board 60 40\nstep 1 1\nline 30 5 30 35\npoly 10 25 20 25 20 30 10 30\n"
      "net 0.3 5 10 50 10\nnet 0.3 5 20 50 20 45 35\nnet 0.2 40 2 40 38\nmode 0\nlayers N\n",
      "board 40 30\nstep 1 1\ncircle 20 15 4\narc 10 10 3 0 90\ncontact 5 5\n"
      "net 0.3 2 2 38 28\nmode 2\nlayers Y\n",
  };
  std::vector<std::string> seeds;
  for (const char* t : tasks) {
    const std::string sub = dir + "/author";
    std::filesystem::create_directories(sub);
    if (!routetools::author(t, sub).empty()) continue;
    std::vector<std::pair<int, std::string>> files;
    for (std::size_t i = 0; i < kNames.size(); ++i) files.emplace_back(int(i), fuzz::ReadAll(sub + "/" + kNames[i]));
    seeds.push_back(fuzz::Pack(files));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = fuzz::WorkDir();
  const auto files = fuzz::Unpack(data, size, kNames);
  if (!small_task(files)) return 0;
  std::error_code ec;
  std::filesystem::remove_all(dir + "/task", ec);
  std::filesystem::create_directories(dir + "/task", ec);
  std::filesystem::current_path(dir + "/task", ec);
  fuzz::PutFiles(files, kNames);
  corbeth::RunOptions o;
  o.dir = dir + "/task";
  o.window_x = o.window_y = 64;
  corbeth::rtmain(o);
  std::filesystem::current_path(dir, ec);
  return 0;
}
