// Helpers of the router tests: a temporary start folder and small file makers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "router/context.h"
#include "router/fileio.h"

namespace rtest {

struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corbeth-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* p = mkdtemp(buf.data());
    path = p ? p : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  bool exists(const std::string& name) const { return psys::file_exists(file(name)); }
  void write(const std::string& name, const std::string& text) const {
    psys::write_file(file(name), text);
  }
  std::string read(const std::string& name) const {
    std::string s;
    psys::read_file(file(name), s);
    return s;
  }
};

// An item of a drawing: points, attribute (kind, pen word), end pair (width).
inline void add_item(std::vector<corbeth::PointSlot>& rec, const std::vector<std::pair<float, float>>& pts,
                     float kind, std::int32_t pen = 1, float width = 0.0f) {
  for (auto [x, y] : pts) {
    corbeth::PointSlot s;
    s.set(x, y);
    rec.push_back(s);
  }
  corbeth::PointSlot a;
  a.set_x(kind);
  a.set_y_int(pen);
  rec.push_back(a);
  corbeth::PointSlot e;
  e.set(corbeth::kEndX, width);
  rec.push_back(e);
}

// The grid as text, top row (largest y) first: '#' obstacle, '.' free,
// '+' crossing mark, other codes '?'.
inline std::string ascii(corbeth::RouterContext& ctx) {
  std::string s;
  for (int iy = ctx.geo.ny; iy >= 1; --iy) {
    for (int ix = 1; ix <= ctx.geo.nx; ++ix) {
      int c = ctx.mget(ix, iy);
      s += c == corbeth::kObstacle ? '#' : c == corbeth::kFree ? '.' : c == corbeth::kCrossMark ? '+' : '?';
    }
    s += '\n';
  }
  return s;
}

// Routing task text: header, nets (their values, trailing value included),
// end block.
inline std::string task_text(const std::vector<float>& p, const std::vector<std::vector<float>>& nets,
                             bool end_block = true) {
  std::string s;
  for (int i = 0; i < 8; ++i) s += psys::fortran_f(p[static_cast<std::size_t>(i)], 8, i < 6 ? 2 : 4);
  s += psys::fortran_i(2, 8) + "\r\n";
  auto block = [&](const std::vector<float>& v) {
    s += psys::fortran_i(static_cast<long long>(v.size()), 8) + "\r\n";
    std::string line;
    for (std::size_t i = 0; i < v.size(); ++i) {
      line += psys::fortran_f(v[i], 8, 2);
      if ((i + 1) % 10 == 0 || i + 1 == v.size()) {
        s += line + "\r\n";
        line.clear();
      }
    }
    if (v.empty()) s += "\r\n";
  };
  for (const auto& n : nets) block(n);
  if (end_block) block({9888.0f});
  return s;
}

// A 200 x 60 board of step 1 without obstacles, with the given nets; mode
// from p1; RIS2.I only when asked.
inline void author_task(const TempDir& dir, float p1, const std::vector<std::vector<float>>& nets,
                        bool layers = false, bool ris2 = true) {
  dir.write("VESKD8.DAT", task_text({p1, 0, 1, 1, 5, 20, 1, 1}, nets));
  EXPECT_TRUE(corbeth::write_drawing(dir.file("RIS.I"), {}));
  if (ris2) { EXPECT_TRUE(corbeth::write_drawing(dir.file("RIS2.I"), {})); }
  dir.write("gabar", "  200.00   60.00\r\n");
  dir.write("Sloitr.dat", layers ? "Y" : "N");
}

} // namespace rtest
